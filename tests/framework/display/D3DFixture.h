// A display running in 3D on the software 3D device, for the tests of the 3D layer and its
// texture pieces: an application (the images' host) owning a windowed 1024 x 768 display, the
// device's caps chosen per test, and helpers to make images and read the draw surface.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/app/ZestAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/display/ScreenVertex.h"
#include "framework/display/TextureData.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/D3D.h"
#include "platform/DDraw.h"

namespace Zest {

class D3DFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mApp.mAuto3D = false;
        mApp.mTest3D = false;
        mApp.mDisplay = new DDInterface(&mApp);
        Restart(Plat::D3DDeviceCaps{});
    }
    void TearDown() override {
        Plat::ResetDDConfig();
        gLastD3DError.clear();
        gRenderTargetFailed = false;
        gTextureLimits = TextureLimits{};
    }

    // Starts the display in 3D again on a device with these caps.
    void Restart(const Plat::D3DDeviceCaps& caps) {
        Plat::DDConfig config;
        config.device3D = true;
        config.caps3D = caps;
        Plat::SetDDConfig(config);
        Display().mIs3D = true;
        ASSERT_EQ(Display().Init(nullptr, true), RESULT_OK) << Display().mErrorText;
        gLastD3DError.clear();
    }
    // A device whose textures are at most side x side.
    static Plat::D3DDeviceCaps MaxSide(int side) {
        Plat::D3DDeviceCaps caps;
        caps.maxTextureWidth = side;
        caps.maxTextureHeight = side;
        return caps;
    }

    DDInterface& Display() { return *mApp.mDisplay; }
    D3DInterface& D3D() { return *Display().mD3D; }
    Plat::D3DDevice& Device() { return *D3D().GetDevice(); }

    // An image of the given pixels (row by row), its alpha flags checked.
    static std::unique_ptr<MemoryImage> MakeImage(int width, int height,
                                                  const std::vector<uint32_t>& pixels) {
        auto image = std::make_unique<MemoryImage>();
        image->SetBits(pixels.data(), width, height, true);
        return image;
    }
    static std::unique_ptr<MemoryImage> Solid(int width, int height, uint32_t argb) {
        return MakeImage(width, height, std::vector<uint32_t>(std::size_t(width) * height, argb));
    }

    // The draw surface's pixel (0x00RRGGBB), after the scene has ended.
    uint32_t Pixel(int x, int y) {
        D3D().Flush();
        Plat::DDSurfaceDesc desc;
        EXPECT_FALSE(Plat::DDFailed(Display().mDrawSurface->Lock(
            nullptr, &desc, Plat::kDDLockWait | Plat::kDDLockReadOnly)));
        uint32_t value = 0;
        std::memcpy(&value,
                    static_cast<uint8_t*>(desc.pixels) + std::size_t(y) * desc.pitch + x * 4, 4);
        Display().mDrawSurface->Unlock();
        return value & 0xFFFFFF;
    }

    // The pixels of the area, row by row.
    std::vector<uint32_t> Pixels(const Rect& area) {
        D3D().Flush();
        Plat::DDSurfaceDesc desc;
        EXPECT_FALSE(Plat::DDFailed(Display().mDrawSurface->Lock(
            nullptr, &desc, Plat::kDDLockWait | Plat::kDDLockReadOnly)));
        std::vector<uint32_t> pixels;
        for (int y = area.mY; y < area.mY + area.mHeight; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(desc.pixels) +
                                                                std::size_t(y) * desc.pitch);
            for (int x = area.mX; x < area.mX + area.mWidth; ++x) {
                pixels.push_back(row[x] & 0xFFFFFF);
            }
        }
        Display().mDrawSurface->Unlock();
        return pixels;
    }

    // The draw calls of the trace.
    std::vector<Plat::D3DTraceEntry> Draws() {
        std::vector<Plat::D3DTraceEntry> draws;
        for (const Plat::D3DTraceEntry& entry : Device().Trace()) {
            if (entry.kind == Plat::D3DTraceEntry::Kind::Draw) {
                draws.push_back(entry);
            }
        }
        return draws;
    }
    template <typename Vertex>
    static std::vector<Vertex> VerticesOf(const Plat::D3DTraceEntry& entry) {
        std::vector<Vertex> vertices(std::size_t(entry.vertexCount));
        std::memcpy(vertices.data(), entry.vertices.data(),
                    std::min(entry.vertices.size(), vertices.size() * sizeof(Vertex)));
        return vertices;
    }

    ZestAppBase mApp;
};

}  // namespace Zest
