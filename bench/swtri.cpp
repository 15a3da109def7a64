// The software triangle rasterizer. First, translucent screen-sized scenes against pixman's
// transformed composite in interleaved rounds, printed as ratios with the key ones on the last
// line. Then Google Benchmark's runs: a rotated 512x512 textured quad through each family of
// span fillers against a plain memcpy, and the scenes against the plain reference of the tests
// and against pixman.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchRounds.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/swtri/TriRasterizer.h"
#include "tests/framework/swtri/TriReference.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace {

using Zest::Color;
using Zest::MemoryImage;
using Zest::Rect;
using Zest::TriRasterizer;
using Zest::TriVertex;

constexpr int kSize = 768;
constexpr int kQuad = 512;

struct Scene {
    MemoryImage texture;
    std::vector<uint32_t> target = std::vector<uint32_t>(kSize * kSize, 0x80402010);
    TriVertex strip[4];

    explicit Scene(bool translucent) {
        std::vector<uint32_t> texels(256 * 256);
        for (int i = 0; i < 256 * 256; ++i) {
            const uint32_t alpha = translucent ? static_cast<uint32_t>((i * 7) & 0xFF) : 0xFF;
            texels[i] = alpha << 24 | static_cast<uint32_t>(i * 2654435761u >> 8);
        }
        texture.SetBits(texels.data(), 256, 256, true);
        // Turned by 0.3 radians about the centre of the target.
        const float c = std::cos(0.3f) * kQuad / 2;
        const float s = std::sin(0.3f) * kQuad / 2;
        const float m = kSize / 2.0f;
        strip[0] = {m - c + s, m - s - c, 0, 0, 0xFFFFFFFF};
        strip[1] = {m + c + s, m + s - c, 1, 0, 0xC0FF8040};
        strip[2] = {m - c - s, m - s + c, 0, 1, 0x80FFFFFF};
        strip[3] = {m + c - s, m + s + c, 1, 1, 0xFF4080FF};
    }

    void Draw(const Color& color, int format, bool linear, bool vertexColors) {
        TriRasterizer::DrawTriangleStrip(strip, 4, &texture, color, 0, Rect(0, 0, kSize, kSize),
                                         target.data(), kSize * 4, format, linear, vertexColors);
    }
};

// Arguments: format code, translucent texture, linear, tinted, vertex colours.
void BM_Quad(benchmark::State& state) {
    Scene scene(state.range(1) != 0);
    const Color color = state.range(3) != 0 ? Color(200, 180, 255, 220) : Color::White;
    for (auto _ : state) {
        scene.Draw(color, static_cast<int>(state.range(0)), state.range(2) != 0,
                   state.range(4) != 0);
        benchmark::DoNotOptimize(scene.target.data());
    }
    state.SetItemsProcessed(state.iterations() * kQuad * kQuad);
}
BENCHMARK(BM_Quad)
    ->ArgNames({"format", "alpha", "linear", "tint", "vcol"})
    ->Args({0x8888, 0, 0, 0, 0})  // T
    ->Args({0x8888, 1, 0, 0, 0})  // TB
    ->Args({0x8888, 0, 1, 0, 0})  // TBL
    ->Args({0x8888, 1, 0, 1, 1})  // TBVM
    ->Args({0x888, 1, 0, 0, 0})   // RGB888 TB
    ->Args({0x888, 1, 1, 1, 0})   // RGB888 TBML
    ->Args({0x565, 0, 0, 0, 0});  // RGB565 T

// The floor: copying as many 32-bit pixels as the quad covers.
void BM_MemcpyQuadPixels(benchmark::State& state) {
    std::vector<uint32_t> source(kQuad * kQuad, 0xFF102030);
    std::vector<uint32_t> target(kQuad * kQuad);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * kQuad * kQuad);
}
BENCHMARK(BM_MemcpyQuadPixels);

}  // namespace

// ---- Screen-sized scenes against the plain reference and pixman ------------------------------
//
// The scenes a memory image blit produces: a 1024x768 target, either one textured quad over
// the whole screen (as is, turned by 30 degrees about the centre, or a half-size texture scaled
// up twice) or 200 sprites of 128x128. Each is drawn by the rasterizer with the fillers a
// memory image reaches (no vertex colours), by the plain reference used in the tests, and by
// pixman's transformed OVER composite with nearest and bilinear filtering. Items are the quads'
// pixels (their area), the same for all three, so the Mpixels/s figures compare directly.

namespace {

using Zest::TriReference::Texture;
using Zest::TriTest::Canvas;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kSprite = 128;
constexpr int kSpriteCount = 200;

enum SceneKind { kIdentity, kRotated, kScaled, kSprites };

// One drawing of a scene: the texture's size, where each quad goes and how its corners map.
struct Placement {
    double x, y;  // where the texture's top-left corner lands before turning
    double angle;
    double scale;
};

struct ScreenScene {
    int textureWidth;
    int textureHeight;
    std::vector<Placement> quads;

    explicit ScreenScene(SceneKind kind) {
        switch (kind) {
            case kIdentity:
                textureWidth = kScreenWidth;
                textureHeight = kScreenHeight;
                quads.push_back({0, 0, 0, 1});
                break;
            case kRotated:
                textureWidth = kScreenWidth;
                textureHeight = kScreenHeight;
                quads.push_back({0, 0, 30 * M_PI / 180, 1});
                break;
            case kScaled:
                textureWidth = kScreenWidth / 2;
                textureHeight = kScreenHeight / 2;
                quads.push_back({0, 0, 0, 2});
                break;
            case kSprites:
                textureWidth = kSprite;
                textureHeight = kSprite;
                for (int i = 0; i < kSpriteCount; ++i) {
                    quads.push_back({static_cast<double>((i * 173) % (kScreenWidth - kSprite)),
                                     static_cast<double>((i * 97) % (kScreenHeight - kSprite)), 0,
                                     1});
                }
                break;
        }
    }

    int64_t PixelsPerDraw() const {
        return static_cast<int64_t>(quads.size()) * textureWidth * textureHeight *
               static_cast<int64_t>(quads[0].scale * quads[0].scale);
    }

    // The quad's corners, turned about the screen centre for a full-screen quad.
    std::vector<TriVertex> Strip(const Placement& p) const {
        const double w = textureWidth * p.scale;
        const double h = textureHeight * p.scale;
        const double cx = p.x + w / 2;
        const double cy = p.y + h / 2;
        const double corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
        std::vector<TriVertex> strip;
        for (int i = 0; i < 4; ++i) {
            const double dx = p.x + corners[i][0] - cx;
            const double dy = p.y + corners[i][1] - cy;
            TriVertex vertex;
            vertex.x =
                static_cast<float>(cx + dx * std::cos(p.angle) - dy * std::sin(p.angle) - 0.5);
            vertex.y =
                static_cast<float>(cy + dx * std::sin(p.angle) + dy * std::cos(p.angle) - 0.5);
            vertex.u = i % 2 == 0 ? 0.0f : 1.0f;
            vertex.v = i < 2 ? 0.0f : 1.0f;
            strip.push_back(vertex);
        }
        return strip;
    }
};

std::vector<uint32_t> ScreenTexels(int width, int height, bool translucent) {
    std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint32_t alpha = translucent ? static_cast<uint32_t>((i * 7) & 0xFF) : 0xFF;
        texels[i] = alpha << 24 | static_cast<uint32_t>(i * 2654435761u >> 8);
    }
    return texels;
}

// A scene drawn by the rasterizer.
class RasterizedScreen {
public:
    RasterizedScreen(SceneKind kind, int format, bool translucent, bool linear, bool tinted)
        : mScene(kind),
          mFormat(format),
          mLinear(linear),
          mColor(tinted ? Color(200, 180, 255, 220) : Color::White) {
        const std::vector<uint32_t> texels =
            ScreenTexels(mScene.textureWidth, mScene.textureHeight, translucent);
        mTexture.SetBits(texels.data(), mScene.textureWidth, mScene.textureHeight, true);
        for (const Placement& p : mScene.quads) {
            mStrips.push_back(mScene.Strip(p));
        }
    }
    void Draw() {
        for (const auto& strip : mStrips) {
            TriRasterizer::DrawTriangleStrip(
                strip.data(), 4, &mTexture, mColor, 0, Rect(0, 0, kScreenWidth, kScreenHeight),
                mTarget.data(), kScreenWidth * 4, mFormat, mLinear, false);
        }
        benchmark::DoNotOptimize(mTarget.data());
    }
    int64_t Pixels() const { return mScene.PixelsPerDraw(); }

private:
    ScreenScene mScene;
    int mFormat;
    bool mLinear;
    Color mColor;
    MemoryImage mTexture;
    std::vector<std::vector<TriVertex>> mStrips;
    std::vector<uint32_t> mTarget = std::vector<uint32_t>(kScreenWidth * kScreenHeight, 0xFF402010);
};

// pixman's OVER composite of the same scene, each quad through its inverse transform.
class PixmanScreen {
public:
    PixmanScreen(SceneKind kind, bool bilinear, bool translucent)
        : mScene(kind),
          mTexels(ScreenTexels(mScene.textureWidth, mScene.textureHeight, translucent)) {
        if (translucent) {
            // pixman wants premultiplied colour.
            for (uint32_t& t : mTexels) {
                const uint32_t a = t >> 24;
                t = a << 24 | (((t >> 16) & 0xFF) * a / 255) << 16 |
                    (((t >> 8) & 0xFF) * a / 255) << 8 | ((t & 0xFF) * a / 255);
            }
        }
        mSource =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, mScene.textureWidth, mScene.textureHeight,
                                     mTexels.data(), mScene.textureWidth * 4);
        mDestination = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenWidth, kScreenHeight,
                                                mTarget.data(), kScreenWidth * 4);
        pixman_image_set_filter(mSource, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                                nullptr, 0);
    }
    ~PixmanScreen() {
        pixman_image_unref(mSource);
        pixman_image_unref(mDestination);
    }
    void Draw() {
        for (const Placement& p : mScene.quads) {
            // Destination to source: undo the turn about the quad's centre and the scale.
            const double w = mScene.textureWidth * p.scale;
            const double h = mScene.textureHeight * p.scale;
            const double cx = p.x + w / 2;
            const double cy = p.y + h / 2;
            const double c = std::cos(p.angle) / p.scale;
            const double s = std::sin(p.angle) / p.scale;
            pixman_transform_t transform;
            pixman_transform_init_identity(&transform);
            transform.matrix[0][0] = pixman_double_to_fixed(c);
            transform.matrix[0][1] = pixman_double_to_fixed(s);
            transform.matrix[0][2] =
                pixman_double_to_fixed(mScene.textureWidth / 2.0 - c * cx - s * cy);
            transform.matrix[1][0] = pixman_double_to_fixed(-s);
            transform.matrix[1][1] = pixman_double_to_fixed(c);
            transform.matrix[1][2] =
                pixman_double_to_fixed(mScene.textureHeight / 2.0 + s * cx - c * cy);
            pixman_image_set_transform(mSource, &transform);
            const bool fullScreen = mScene.quads.size() == 1;
            const int x = fullScreen ? 0 : static_cast<int>(p.x);
            const int y = fullScreen ? 0 : static_cast<int>(p.y);
            const int width = fullScreen ? kScreenWidth : kSprite;
            const int height = fullScreen ? kScreenHeight : kSprite;
            pixman_image_composite32(PIXMAN_OP_OVER, mSource, nullptr, mDestination, x, y, 0, 0, x,
                                     y, width, height);
        }
        benchmark::DoNotOptimize(mTarget.data());
    }

private:
    ScreenScene mScene;
    std::vector<uint32_t> mTexels;
    std::vector<uint32_t> mTarget = std::vector<uint32_t>(kScreenWidth * kScreenHeight, 0xFF402010);
    pixman_image_t* mSource = nullptr;
    pixman_image_t* mDestination = nullptr;
};

// Arguments: scene, format code, translucent texture, linear, tinted.
void BM_Screen(benchmark::State& state) {
    RasterizedScreen screen(static_cast<SceneKind>(state.range(0)),
                            static_cast<int>(state.range(1)), state.range(2) != 0,
                            state.range(3) != 0, state.range(4) != 0);
    for (auto _ : state) {
        screen.Draw();
    }
    state.SetItemsProcessed(state.iterations() * screen.Pixels());
}

// The same scenes through the plain reference of the tests.
void BM_ScreenReference(benchmark::State& state) {
    const ScreenScene scene(static_cast<SceneKind>(state.range(0)));
    Texture texture;
    texture.width = scene.textureWidth;
    texture.height = scene.textureHeight;
    texture.texels = ScreenTexels(scene.textureWidth, scene.textureHeight, state.range(2) != 0);
    const bool translucent = state.range(2) != 0;
    Canvas canvas(kScreenWidth, kScreenHeight, 4, 1);
    canvas.Fill(0xFF402010);
    const Color color = state.range(4) != 0 ? Color(200, 180, 255, 220) : Color::White;
    std::vector<std::vector<TriVertex>> strips;
    for (const Placement& p : scene.quads) {
        strips.push_back(scene.Strip(p));
    }
    for (auto _ : state) {
        for (const auto& strip : strips) {
            Zest::TriReference::DrawStrip(strip, &texture, translucent, translucent, color,
                                          canvas.Bounds(), canvas, static_cast<int>(state.range(1)),
                                          state.range(3) != 0, false);
        }
        benchmark::DoNotOptimize(canvas.Bits());
    }
    state.SetItemsProcessed(state.iterations() * scene.PixelsPerDraw());
}

// Argument 1: 0 nearest, 1 bilinear.
void BM_ScreenPixman(benchmark::State& state) {
    PixmanScreen screen(static_cast<SceneKind>(state.range(0)), state.range(1) != 0,
                        state.range(2) != 0);
    for (auto _ : state) {
        screen.Draw();
    }
    state.SetItemsProcessed(state.iterations() *
                            ScreenScene(static_cast<SceneKind>(state.range(0))).PixelsPerDraw());
}

// The variants a memory image reaches: T, TB, TBL, TM, TBM, TBML, on ARGB8888 and RGB888.
void ScreenVariants(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "format", "alpha", "linear", "tint"});
    for (int scene = kIdentity; scene <= kSprites; ++scene) {
        for (int format : {0x8888, 0x888}) {
            for (const auto& flags : {std::array<int, 3>{0, 0, 0},
                                      {1, 0, 0},
                                      {1, 1, 0},
                                      {0, 0, 1},
                                      {1, 0, 1},
                                      {1, 1, 1}}) {
                b->Args({scene, format, flags[0], flags[1], flags[2]});
            }
        }
    }
}
BENCHMARK(BM_Screen)->Apply(ScreenVariants);

void ReferenceVariants(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "format", "alpha", "linear", "tint"});
    for (int scene = kIdentity; scene <= kSprites; ++scene) {
        b->Args({scene, 0x8888, 1, 0, 0});
        b->Args({scene, 0x8888, 1, 1, 0});
    }
}
BENCHMARK(BM_ScreenReference)->Apply(ReferenceVariants)->Unit(benchmark::kMillisecond);

void PixmanVariants(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "bilinear", "alpha"});
    for (int scene = kIdentity; scene <= kSprites; ++scene) {
        for (int bilinear = 0; bilinear < 2; ++bilinear) {
            b->Args({scene, bilinear, 1});
        }
    }
}
BENCHMARK(BM_ScreenPixman)->Apply(PixmanVariants);

// The translucent scenes side by side with pixman, nearest and bilinear, in interleaved rounds.
void CompareScreens() {
    const std::pair<SceneKind, const char*> scenes[] = {{kIdentity, "as is"},
                                                        {kRotated, "turned 30"},
                                                        {kScaled, "scaled 2x"},
                                                        {kSprites, "sprites"}};
    BenchRounds::Rounds rounds;
    std::vector<std::unique_ptr<RasterizedScreen>> ours;
    std::vector<std::unique_ptr<PixmanScreen>> theirs;
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    std::vector<std::string> names;
    for (const auto& [kind, title] : scenes) {
        for (bool bilinear : {false, true}) {
            const std::string name = std::string(title) + (bilinear ? " bilinear" : " nearest");
            ours.push_back(std::make_unique<RasterizedScreen>(kind, 0x8888, true, bilinear, false));
            theirs.push_back(std::make_unique<PixmanScreen>(kind, bilinear, true));
            rounds.Add(name, [screen = ours.back().get()] { screen->Draw(); });
            rounds.Add(name + " pixman", [screen = theirs.back().get()] { screen->Draw(); });
            rows.push_back({name, {name + " pixman"}});
            rows.push_back({name + " pixman", {name + " pixman"}});
            names.push_back(name);
        }
    }
    rounds.Run(9, 0.02);
    std::printf("translucent 1024x768 scenes through the rasterizer (ARGB8888) and pixman OVER\n");
    rounds.Print(rows, {"x pixman"});
    std::string key = "key ratios (time over pixman):";
    for (const std::string& name : names) {
        char part[64];
        std::snprintf(part, sizeof part, " %s %.2f;", name.c_str(),
                      rounds.Ratio(name, name + " pixman"));
        key += part;
    }
    std::printf("%s\n", key.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    CompareScreens();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
