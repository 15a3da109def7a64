// Doubles of the comic-strip player's surroundings: a host that hands out pictures by name and
// records what the player asks of the game, sound doubles that record their calls, and a target
// image that records matrix blits with the drawing context's mask fields.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/app/Matrix3.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/screens/ComixHost.h"

namespace ComixTest {

// A picture of one colour.
inline std::unique_ptr<Zest::MemoryImage> SolidImage(int width, int height, uint32_t argb) {
    auto image = std::make_unique<Zest::MemoryImage>();
    image->Create(width, height);
    uint32_t* bits = image->GetArgbBits();
    std::fill_n(bits, image->PixelCount(), argb);
    image->BitsChanged();
    return image;
}

// Records each call as "<name> <call> <value>" into a shared list.
class RecordingChannel : public KCComixChannel {
public:
    RecordingChannel(std::string name, std::vector<std::string>& log)
        : mName(std::move(name)), mLog(log) {}
    void Play() override { mLog.push_back(mName + " play"); }
    void Stop() override { mLog.push_back(mName + " stop"); }
    void SetPan(float pan) override { mLog.push_back(mName + " pan " + Number(pan)); }
    void SetVolume(float volume) override { mLog.push_back(mName + " volume " + Number(volume)); }

    static std::string Number(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

class RecordingTrack : public KCComixTrack {
public:
    RecordingTrack(std::string name, std::vector<std::string>& log)
        : mName(std::move(name)), mLog(log) {}
    void Play() override { mLog.push_back(mName + " play"); }
    void Stop() override { mLog.push_back(mName + " stop"); }
    void SetPan(float pan) override {
        mLog.push_back(mName + " pan " + RecordingChannel::Number(pan));
    }
    void SetVolume(int volume) override {
        mLog.push_back(mName + " volume " + std::to_string(volume));
    }

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

class HostDouble : public KCComixHost {
public:
    // Pictures by normalised name; every request is recorded.
    std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) override {
        requested.push_back(fileName);
        if (auto made = makers.find(fileName); made != makers.end()) {
            return made->second();
        }
        auto found = pictures.find(fileName);
        if (found == pictures.end()) {
            return nullptr;
        }
        return SolidImage(found->second.width, found->second.height, found->second.argb);
    }
    std::wstring GetText(const std::string& id) override {
        return L"text of " + std::wstring(id.begin(), id.end());
    }
    std::unique_ptr<KCComixChannel> CreateChannel(const std::string& soundId) override {
        if (sounds.count(soundId) == 0) {
            return nullptr;
        }
        return std::make_unique<RecordingChannel>(soundId, soundLog);
    }
    KCComixTrack* GetSingleTrack(const std::string& musicId) override {
        if (music.count(musicId) == 0) {
            return nullptr;
        }
        auto& track = tracks[musicId];
        if (!track) {
            track = std::make_unique<RecordingTrack>(musicId, soundLog);
        }
        return track.get();
    }
    bool IsAppActive() override { return active; }
    bool IsModalLoopRunning() override { return modal; }
    void StopMusic() override { ++musicStops; }
    void PauseBoard() override { ++pauseCount; }
    void ResumeBoard() override { --pauseCount; }
    // Like the rules board: the head-up display, the briefing (which pauses the board until its
    // "start") and the cafe's music.
    void PlayCafeMusic() override {
        ++playsBegun;
        ++pauseCount;
    }
    void NextDay() override { ++nextDays; }

    struct Picture {
        int width;
        int height;
        uint32_t argb;
    };
    std::map<std::string, Picture> pictures;
    // Pictures made by a function, looked up before the solid ones.
    std::map<std::string, std::function<std::unique_ptr<Zest::Image>()>> makers;
    std::vector<std::string> requested;
    std::set<std::string> sounds;
    std::set<std::string> music;
    std::map<std::string, std::unique_ptr<RecordingTrack>> tracks;
    std::vector<std::string> soundLog;
    bool active = true;
    bool modal = false;
    int musicStops = 0;
    int pauseCount = 0;
    int playsBegun = 0;
    int nextDays = 0;
};

// A target that records each matrix blit with the context's mask fields, and each fill.
class RecordingTarget : public Zest::Image {
public:
    struct Blit {
        Zest::Image* image = nullptr;
        float x = 0;
        float y = 0;
        Zest::Matrix3 matrix;
        Zest::Rect clip;
        Zest::Color color;
        Zest::Rect src;
        Zest::Image* mask = nullptr;
        Zest::Rect maskSrc;
        Zest::Rect maskRect;
        Zest::Matrix3 maskMatrix;
    };

    RecordingTarget() {
        mWidth = 1024;
        mHeight = 768;
    }
    void FillRect(const Zest::Rect& rect, const Zest::Color& color, int) override {
        fills.push_back({rect, color});
    }
    void BltMatrix(Zest::Image* image, float x, float y, const Zest::Matrix3& matrix,
                   const Zest::Rect& clipRect, const Zest::Color& color, int,
                   const Zest::Rect& srcRect, bool, Zest::Image* maskImage,
                   const Zest::Rect& maskSrcRect, const Zest::Rect& maskRect,
                   const Zest::Matrix3& maskMatrix) override {
        blits.push_back({image, x, y, matrix, clipRect, color, srcRect, maskImage, maskSrcRect,
                         maskRect, maskMatrix});
    }

    std::vector<Blit> blits;
    std::vector<std::pair<Zest::Rect, Zest::Color>> fills;
};

}  // namespace ComixTest
