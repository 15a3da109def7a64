// Feeds arbitrary bytes to the comic-strip player as its strip description, then plays the strip
// named "s" for a few hundred updates with clicks, draws it and closes it: every description must
// load or fail cleanly, and nothing the objects and actors do with what loaded may go out of
// bounds. Every image name resolves to a small picture, so the drawing paths run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "framework/files/DataPath.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/screens/Comix.h"
#include "game/screens/ComixHost.h"

namespace {

class SilentChannel : public KCComixChannel {
public:
    void Play() override {}
    void Stop() override {}
    void SetPan(float) override {}
    void SetVolume(float) override {}
};

class SilentTrack : public KCComixTrack {
public:
    void Play() override {}
    void Stop() override {}
    void SetPan(float) override {}
    void SetVolume(int) override {}
};

class FuzzHost : public KCComixHost {
public:
    std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) override {
        if (fileName.empty() || fileName[0] == 'x') {
            return nullptr;
        }
        auto image = std::make_unique<Zest::MemoryImage>();
        image->Create(8 + static_cast<int>(fileName.size() % 8), 8);
        image->GetArgbBits()[0] = 0xFF808080;
        return image;
    }
    std::wstring GetText(const std::string&) override { return L"a few words to wrap"; }
    std::unique_ptr<KCComixChannel> CreateChannel(const std::string&) override {
        return std::make_unique<SilentChannel>();
    }
    KCComixTrack* GetSingleTrack(const std::string&) override { return &mTrack; }
    bool IsAppActive() override { return true; }
    bool IsModalLoopRunning() override { return false; }
    void StopMusic() override {}
    void PauseBoard() override {}
    void ResumeBoard() override {}
    void PlayCafeMusic() override {}
    void NextDay() override {}

private:
    SilentTrack mTrack;
};

std::string GameFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fuzz-comix-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "cfg");
    return folder.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = GameFolder();
    Zest::SetDataFolder(folder);
    {
        std::ofstream out(folder + "/cfg/comix.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static FuzzHost host;
    static Zest::MemoryImage target;
    if (target.GetWidth() == 0) {
        target.Create(96, 64);
    }
    KCComix comix(host);
    comix.Load("s");
    comix.Show();
    Zest::Graphics g(&target);
    for (int i = 0; i < 300; ++i) {
        comix.Update();
        if (i % 97 == 50) {
            comix.SkipEpisode();
        }
        if (i % 100 == 0) {
            comix.Draw(g);
        }
    }
    comix.ButtonDepress(1);
    return 0;
}
