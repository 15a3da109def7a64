// The comic-strip player's surroundings in the running game: pictures through the application's
// image loading (plain memory images when no application runs, as in tools and tests), texts
// from the localisation table, channels of the sound manager, single tracks of the music, the
// application's focus, size, update period and modal-loop flag, and the rules board around the
// strip: its pause, the cafe's music that begins play, and the won day's debriefing that goes on
// to the next day after a closing strip. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/screens/ComixHost.h"

class KCBoard_Game3;
class KCLocTable;
class KCMusicTrack;

// An image file of the game's folder with its pixels committed: a display image of the running
// application, else a memory image; null when it cannot be read.
std::unique_ptr<Zest::Image> LoadComixImage(const std::string& fileName);

// A strip played on its own, as the comic renderer and the content checks play it: the game
// folder's pictures and texts, no sound, always in front, and nothing around it to pause or
// continue (the host's defaults).
class KCComixStandaloneHost : public KCComixHost {
public:
    // The table outlives the host.
    explicit KCComixStandaloneHost(const KCLocTable& texts) : mTexts(texts) {}

    std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) override;
    std::wstring GetText(const std::string& id) override;
    std::unique_ptr<KCComixChannel> CreateChannel(const std::string&) override { return nullptr; }
    KCComixTrack* GetSingleTrack(const std::string&) override { return nullptr; }
    bool IsAppActive() override { return true; }
    bool IsModalLoopRunning() override { return false; }

private:
    const KCLocTable& mTexts;
};

class KCComixGameHost : public KCComixHost {
public:
    // The board outlives the host (the host belongs to the board's comic player).
    explicit KCComixGameHost(KCBoard_Game3& board);
    ~KCComixGameHost() override;

    std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) override;
    std::wstring GetText(const std::string& id) override;
    std::unique_ptr<KCComixChannel> CreateChannel(const std::string& soundId) override;
    KCComixTrack* GetSingleTrack(const std::string& musicId) override;

    bool IsAppActive() override;
    bool IsModalLoopRunning() override;
    int GetUpdatePeriod() override;
    int GetAppWidth() override;
    int GetAppHeight() override;

    void StopMusic() override;
    void CloseBoxesOverTheLevel() override;
    void PauseBoard() override;
    void ResumeBoard() override;
    void PlayCafeMusic() override;
    // The won day's debriefing goes on to the next day without replay; nothing while the board
    // has no debriefing of that class.
    void NextDay() override;

private:
    class Track;

    KCBoard_Game3& mBoard;
    // One adapter per music track asked for, kept while the host lives.
    std::map<KCMusicTrack*, std::unique_ptr<Track>> mTracks;
};
