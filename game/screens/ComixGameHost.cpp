/*
 * Adapts the engine, its audio and the rules board to the comic player's host interfaces. Sound
 * channels and music tracks are wrapped in small forwarding adapters, and the track adapters are
 * cached per track. Images come from the running application when there is one, and otherwise from
 * a memory image built from the decoded file. Queries about the application fall back to the base
 * host's defaults when no engine exists, and the steps around a strip are forwarded to the board.
 */
#include "game/screens/ComixGameHost.h"

#include "engine/audio/Music.h"
#include "engine/audio/MusicTrack.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/LocTable.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "game/screens/Debriefing.h"
#include "game/screens/GameScreenHost.h"
#include "game/world/RulesBoard.h"

namespace {

class Channel : public KCComixChannel {
public:
    // Owns the sound manager's channel, so destroying the adapter destroys the channel as well.
    explicit Channel(std::unique_ptr<KCSoundChannel> channel) : mChannel(std::move(channel)) {}
    void Play() override { mChannel->Play(); }
    void Stop() override { mChannel->Stop(); }
    void SetPan(float pan) override { mChannel->SetPan(pan); }
    void SetVolume(float volume) override { mChannel->SetVolume(volume); }

private:
    std::unique_ptr<KCSoundChannel> mChannel;
};

}  // namespace

// A strip plays its tracks at once and stops them at once, without the music's fades.
class KCComixGameHost::Track : public KCComixTrack {
public:
    explicit Track(KCMusicTrack& track) : mTrack(track) {}
    void Play() override { mTrack.Play(false); }
    void Stop() override { mTrack.Stop(false); }
    void SetPan(float pan) override { mTrack.SetPan(pan); }
    void SetVolume(int volume) override { mTrack.SetVolume(volume); }

private:
    KCMusicTrack& mTrack;
};

std::unique_ptr<Zest::Image> LoadComixImage(const std::string& fileName) {
    if (gEngine != nullptr) {
        // Wrapping the engine's raw pointer in unique_ptr gives the caller its deletion.
        return std::unique_ptr<Zest::Image>(gEngine->GetImage(fileName, true));
    }
    // Without an application the picture stays in memory.
    std::unique_ptr<Zest::ImageLib::Image> loaded = Zest::ImageLib::GetImage(fileName, true);
    // A failed load and a load without pixel data both give null.
    if (!loaded || !loaded->mBits) {
        return nullptr;
    }
    auto image = std::make_unique<Zest::MemoryImage>();
    image->SetBits(loaded->mBits.get(), loaded->mWidth, loaded->mHeight, true);
    return image;
}

std::unique_ptr<Zest::Image> KCComixStandaloneHost::GetImage(const std::string& fileName) {
    return LoadComixImage(fileName);
}

std::wstring KCComixStandaloneHost::GetText(const std::string& id) {
    return mTexts.GetText(id);
}

KCComixGameHost::KCComixGameHost(KCBoard_Game3& board) : mBoard(board) {}

KCComixGameHost::~KCComixGameHost() = default;

std::unique_ptr<Zest::Image> KCComixGameHost::GetImage(const std::string& fileName) {
    return LoadComixImage(fileName);
}

std::wstring KCComixGameHost::GetText(const std::string& id) {
    KCLocTable* table = GetLocTable();
    // Lookup order: the host's own table first, then the UI services' table.
    if (table == nullptr && gUiServices != nullptr) {
        table = gUiServices->mLocTable;
    }
    if (table == nullptr) {
        // Without any table the id is marked with a leading $, and each byte becomes one wide
        // character, so "intro" gives L"$intro".
        return L"$" + std::wstring(id.begin(), id.end());
    }
    return table->GetText(id);
}

std::unique_ptr<KCComixChannel> KCComixGameHost::CreateChannel(const std::string& soundId) {
    KCSoundManager* sounds = GetSoundManager();
    if (sounds == nullptr) {
        return nullptr;
    }
    std::unique_ptr<KCSoundChannel> channel = sounds->CreateChannel(soundId);
    if (channel == nullptr) {
        return nullptr;
    }
    return std::make_unique<Channel>(std::move(channel));
}

KCComixTrack* KCComixGameHost::GetSingleTrack(const std::string& musicId) {
    KCMusic* music = GetMusic();
    KCMusicTrack* track = music != nullptr ? music->GetSingleTrack(musicId) : nullptr;
    if (track == nullptr) {
        return nullptr;
    }
    // On the first request for a track, operator[] inserts an empty entry and the adapter is
    // created; later requests return the same pointer, which stays valid while the host lives.
    std::unique_ptr<Track>& adapter = mTracks[track];
    if (adapter == nullptr) {
        adapter = std::make_unique<Track>(*track);
    }
    return adapter.get();
}

bool KCComixGameHost::IsAppActive() {
    // Without an engine, as in tools and tests, the strip counts as focused and never as running
    // inside a modal loop.
    return gEngine == nullptr || gEngine->mActive;
}

bool KCComixGameHost::IsModalLoopRunning() {
    return gEngine != nullptr && gEngine->mModalLoop;
}

int KCComixGameHost::GetUpdatePeriod() {
    // These three queries fall back to the base host's 10 ms, 1024 and 768 when no engine runs.
    return gEngine != nullptr ? gEngine->mUpdatePeriodMs : KCComixHost::GetUpdatePeriod();
}

int KCComixGameHost::GetAppWidth() {
    return gEngine != nullptr ? gEngine->mWidth : KCComixHost::GetAppWidth();
}

int KCComixGameHost::GetAppHeight() {
    return gEngine != nullptr ? gEngine->mHeight : KCComixHost::GetAppHeight();
}

void KCComixGameHost::StopMusic() {
    if (KCMusic* music = GetMusic()) {
        music->Change("");
    }
}

void KCComixGameHost::CloseBoxesOverTheLevel() {
    GameScreenHost().CloseBoxesOverTheLevel();
}

void KCComixGameHost::PauseBoard() {
    mBoard.Pause();
}

void KCComixGameHost::ResumeBoard() {
    mBoard.Resume();
}

void KCComixGameHost::PlayCafeMusic() {
    mBoard.PlayCafeMusic();
}

void KCComixGameHost::NextDay() {
    if (KCBoard_Debriefing* debriefing = mBoard.GetDebriefing()) {
        debriefing->NextDay(false);
    }
}
