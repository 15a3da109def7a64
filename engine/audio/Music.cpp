/*
 * Loads music streams from XML into a map keyed by stream name and switches which stream plays.
 * LoadMusic hands each stream element to LoadStream, which reads the name, type and track paths
 * and builds the list through CreateTracks. Change finds streams through FindStream, stops the
 * current one and starts the next. mCurrentId is the only record of what plays.
 */
#include "engine/audio/Music.h"

#include "engine/audio/SoundLayer.h"
#include "engine/audio/SoundSystem.h"
#include "engine/core/EngineUtil.h"

namespace {

// The same group number MusicTrack.cpp gives every music channel, so the group volume reaches all
// of them.
constexpr int kMusicGroup = -1;
// Names, types and paths are read up to 127 characters.
constexpr std::size_t kNameBufferSize = 128;

// False, leaving the text alone, when the attribute is missing.
bool ReadText(XmlNode element, const wchar_t* attribute, std::string& text) {
    char buffer[kNameBufferSize] = {};
    if (!XmlGetAttrString(element, attribute, buffer, sizeof buffer)) {
        return false;
    }
    text = buffer;
    return true;
}

}  // namespace

std::unique_ptr<KCTracks> CreateTracks(const std::string& type) {
    if (type == "random") {
        return std::make_unique<KCTracksRandom>();
    }
    if (type == "sync") {
        return std::make_unique<KCTracksSync>();
    }
    if (type == "stepbystep") {
        return std::make_unique<KCTracksStepByStep>();
    }
    return nullptr;
}

bool KCMusic::LoadMusic(XmlNode root) {
    for (const XmlNode stream : XmlSelectNodes(root, "music/stream")) {
        if (!LoadStream(stream)) {
            return false;
        }
    }
    return true;
}

bool KCMusic::LoadStream(XmlNode stream) {
    std::string name;
    // The empty id means "no music" to Change, so no stream may carry it.
    if (!ReadText(stream, L"name", name) || name.empty()) {
        LogWrite("KCMusic::LoadMusic failed. Stream node has no name");
        return false;
    }
    if (mStreams.contains(name)) {
        LogWrite("KCMusic::LoadMusic failed. Stream node with name '%s' already exists",
                 name.c_str());
        return false;
    }
    std::string type = "stepbystep";
    // A missing type attribute leaves the default, so such a stream steps through its tracks in
    // order.
    ReadText(stream, L"type", type);
    std::unique_ptr<KCTracks> tracks = CreateTracks(type);
    if (tracks == nullptr) {
        LogWrite("KCMusic::LoadMusic failed. Stream node with name '%s' has wrong type '%s'",
                 name.c_str(), type.c_str());
        // True lets LoadMusic go on with the next stream, while this one never enters the map.
        return true;
    }
    for (const XmlNode element : XmlSelectNodes(stream, "track")) {
        std::string path;
        if (!ReadText(element, L"path", path)) {
            LogWrite("KCMusic::LoadMusic failed. Stream node '%s' has a track without path",
                     name.c_str());
            return false;
        }
        tracks->AddTrack(std::make_unique<KCMusicTrack>(path));
    }
    // The stream is registered only after every track is read, so a failing track leaves no
    // partial stream. A stream without track elements is registered with an empty list.
    mStreams.emplace(name, std::move(tracks));
    return true;
}

void KCMusic::Change(const std::string& id) {
    KCTracks* next = FindStream(id);
    // The lookup comes first, so an unknown non-empty id returns before the current music is
    // touched.
    if (next == nullptr && !id.empty()) {
        return;
    }
    // At start mCurrentId is empty, which no stream can carry, so nothing is stopped.
    if (KCTracks* current = FindStream(mCurrentId)) {
        LogWrite("KCMusic::Change: Stopping music with ID '%s'", mCurrentId.c_str());
        current->Stop();
    }
    if (next == nullptr) {
        return;
    }
    LogWrite("KCMusic::Change: Start playing music with ID '%s'", id.c_str());
    next->Play();
    // Only a found stream becomes current, so after the empty id stops the music, mCurrentId still
    // names the stopped stream.
    mCurrentId = id;
}

void KCMusic::SetVolume(int volume) {
    // The volume is stored even before sound is ready, so fades started later scale by it.
    gMusicVolume = volume;
    if (gSoundReady) {
        GetSoundLayer().GroupSetVolume(kMusicGroup, volume);
    }
}

KCMusicTrack* KCMusic::GetSingleTrack(const std::string& id) const {
    const KCTracks* stream = FindStream(id);
    if (stream == nullptr || stream->GetTracks().size() != 1) {
        return nullptr;
    }
    return stream->GetTracks().front().get();
}

KCTracks* KCMusic::FindStream(const std::string& id) const {
    const auto entry = mStreams.find(id);
    return entry != mStreams.end() ? entry->second.get() : nullptr;
}
