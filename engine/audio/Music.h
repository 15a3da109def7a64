// The music player: streams declared under music ids in the global configuration ("music/stream"
// elements under the root of cfg\cfg.xml), each a list of tracks with its rule for the next one.
// Changing the music id fades the old stream's track out over two seconds and the new stream's
// next track in over one; tracks loop until they are changed. Comic-strip sound objects play a
// stream's single track directly, without fades.
//
// Streams are loaded once on the loading thread; changes and the volume come from the main
// thread, while the fades run on the sound library's worker thread (MusicTrack.h).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/MusicTracks.h"
#include "engine/core/Xml.h"

// KCTracksRandom for "random", KCTracksSync for "sync", KCTracksStepByStep for "stepbystep",
// null for anything else (matched exactly).
std::unique_ptr<KCTracks> CreateTracks(const std::string& type);

class KCMusic {
public:
    KCMusic() = default;
    KCMusic(const KCMusic&) = delete;
    KCMusic& operator=(const KCMusic&) = delete;

    // Registers every "music/stream" element under the root, in document order. A stream of a
    // wrong type is reported and skipped. A stream without a name (the empty name included, which
    // stands for "no music"), with a name already taken, or with a track without a path is
    // reported and ends the loading with false; the streams after it are not registered.
    bool LoadMusic(XmlNode root);
    // An unknown id changes nothing, except that the empty id stops the current music (keeping
    // its id). Otherwise the current stream, if any, fades out, the new one's next track fades in
    // and the id becomes the current one; changing to the current id restarts it that way.
    void Change(const std::string& id);
    // The music volume (0-100), applied to the music channel group and to every later fade step.
    void SetVolume(int volume);
    // The stream's only track; null for an unknown id or a stream without exactly one track.
    KCMusicTrack* GetSingleTrack(const std::string& id) const;

    const std::string& GetCurrentId() const { return mCurrentId; }
    // Null for an unknown id.
    KCTracks* FindStream(const std::string& id) const;

private:
    // Reads one stream element into the map; false when loading must end.
    bool LoadStream(XmlNode stream);

    std::string mCurrentId;
    std::map<std::string, std::unique_ptr<KCTracks>> mStreams;
};
