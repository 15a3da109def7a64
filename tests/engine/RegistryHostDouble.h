// The registries' host for tests: image files become memory images painted by the test, loads
// and live images are counted, cursor calls are recorded as text, and the mouse position and
// the main thread are chosen by the test.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/RegistryHost.h"
#include "framework/graphics/MemoryImage.h"

namespace EngineTest {

class RegistryHostDouble : public KCRegistryHost {
public:
    using Painter = std::function<uint32_t(int x, int y)>;

    // The file loads as a picture of the size; every pixel from the painter.
    void SetPicture(const std::string& file, int width, int height, Painter painter) {
        mPictures[file] = Picture{width, height, std::move(painter)};
    }
    void SetPicture(const std::string& file, int width, int height, uint32_t argb) {
        SetPicture(file, width, height, [argb](int, int) { return argb; });
    }

    int Loads(const std::string& file) const {
        std::lock_guard<std::mutex> guard(mMutex);
        const auto found = mLoads.find(file);
        return found != mLoads.end() ? found->second : 0;
    }
    int LiveImages() const {
        std::lock_guard<std::mutex> guard(mMutex);
        return mLive;
    }
    // The cursor calls since the last look, then forgotten.
    std::vector<std::string> TakeCursorCalls() { return std::exchange(mCursorCalls, {}); }

    std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) override {
        std::lock_guard<std::mutex> guard(mMutex);
        ++mLoads[fileName];
        const auto found = mPictures.find(fileName);
        if (found == mPictures.end()) {
            return nullptr;  // a file that does not decode
        }
        const Picture& picture = found->second;
        auto image = std::make_unique<CountedImage>(*this);
        image->Create(picture.width, picture.height);
        uint32_t* bits = image->GetArgbBits();
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                bits[y * picture.width + x] = picture.painter(x, y);
            }
        }
        image->BitsChanged();
        ++mLive;
        return image;
    }
    void EnableCustomCursors(bool on) override {
        mCursorCalls.push_back(std::string("EnableCustomCursors ") + (on ? "on" : "off"));
    }
    void SetCursor(int kind) override {
        mCursorCalls.push_back("SetCursor " + std::to_string(kind));
    }
    void SetCursorImage(int kind, Zest::Image* image) override {
        mCursorCalls.push_back("SetCursorImage " + std::to_string(kind) +
                               (image != nullptr ? " image" : " none"));
    }
    int GetMouseX() override { return mMouseX; }
    int GetMouseY() override { return mMouseY; }
    bool IsMainThread() override { return std::this_thread::get_id() == mMainThread; }
    Zest::FontHost* GetFontHost() override { return nullptr; }

    int mMouseX = 0;
    int mMouseY = 0;

private:
    struct Picture {
        int width = 0;
        int height = 0;
        Painter painter;
    };

    class CountedImage : public Zest::MemoryImage {
    public:
        explicit CountedImage(RegistryHostDouble& host) : mHost(host) {}
        ~CountedImage() override {
            std::lock_guard<std::mutex> guard(mHost.mMutex);
            --mHost.mLive;
        }

    private:
        RegistryHostDouble& mHost;
    };

    mutable std::mutex mMutex;
    std::map<std::string, Picture> mPictures;
    std::map<std::string, int> mLoads;
    int mLive = 0;
    std::vector<std::string> mCursorCalls;
    const std::thread::id mMainThread = std::this_thread::get_id();
};

}  // namespace EngineTest
