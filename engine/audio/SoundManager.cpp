/*
 * Reads the named sound effects from the configuration, one KCSound per element, and plays them
 * through the sound layer. The manager owns every KCSound in a name-keyed map and hands out group
 * ids as group names first appear. Each sound reads the manager's volume at every play. A
 * KCSoundChannel keeps the channel number its play returned and restarts that channel while the
 * layer still reports it.
 */
#include "engine/audio/SoundManager.h"

#include <utility>

#include "engine/audio/SoundLayer.h"
#include "engine/audio/SoundSystem.h"
#include "framework/app/IntConversion.h"

namespace {

// Names, groups and paths are read up to 127 characters.
constexpr std::size_t kNameBufferSize = 128;
constexpr int kPlayFrequency = 44100;
constexpr int kCenterPan = 50;

std::string ReadName(XmlNode element, const wchar_t* attribute) {
    // Zero-filled so the returned string ends at the first zero even where nothing is copied into
    // the buffer.
    char buffer[kNameBufferSize] = {};
    XmlGetAttrString(element, attribute, buffer, sizeof buffer);
    return buffer;
}

// A play started at once, at the centre, at the given volume.
Plat::SoundPlay PlayOf(int groupId, int volume, bool loop) {
    Plat::SoundPlay play;
    play.loop = loop;
    play.group = groupId;
    play.start = true;
    play.priority = 0;
    play.volume = volume;
    play.frequency = kPlayFrequency;
    play.pan = kCenterPan;
    return play;
}

}  // namespace

KCSound::KCSound(KCSoundManager& manager, std::string path, int groupId, bool loop)
    : mManager(manager), mPath(std::move(path)), mGroupId(groupId), mLoop(loop) {}

void KCSound::Load() {
    if (!gSoundReady) {
        return;
    }
    Plat::SampleDefaults defaults;
    defaults.group = mGroupId;
    defaults.priority = 0;
    defaults.frequency = 0;  // the file's own
    defaults.volume = 100;
    defaults.pan = kCenterPan;
    defaults.minDistance = 1.0f;
    defaults.maxDistance = 1.0e9f;
    mSample = GetSoundLayer().SampleLoadFile(mPath.c_str(), &defaults);
}

void KCSound::Unload() {
    if (!gSoundReady) {
        return;
    }
    KCSoundLayer& layer = GetSoundLayer();
    // Stops the sample's channels before freeing it; mSample is then reset to 0, so later calls on
    // this sound name no sample.
    layer.SampleStop(mSample);
    layer.SampleUnload(mSample);
    mSample = 0;
}

void KCSound::Play() {
    if (gSoundReady) {
        // The volume is read from the manager at each play, so a SetVolume made after loading
        // reaches the next play; looping is forced off here.
        GetSoundLayer().SamplePlay(mSample, PlayOf(mGroupId, mManager.GetVolume(), false));
    }
}

int KCSound::PlayOnNewChannel() {
    if (!gSoundReady) {
        return 0;
    }
    // The returned channel number is what KCSoundChannel keeps to restart, pause and stop this one
    // play.
    return GetSoundLayer().SamplePlay(mSample, PlayOf(mGroupId, mManager.GetVolume(), mLoop));
}

void KCSound::Pause() {
    // The count is touched only after gSoundReady is checked, so pauses made while the library is
    // off are not counted at all.
    if (gSoundReady && mPauses.Pause()) {
        GetSoundLayer().SamplePause(mSample, true);
    }
}

void KCSound::Resume() {
    if (gSoundReady && mPauses.Resume()) {
        GetSoundLayer().SamplePause(mSample, false);
    }
}

void KCSound::Stop() {
    if (gSoundReady) {
        GetSoundLayer().SampleStop(mSample);
    }
}

KCSoundChannel::~KCSoundChannel() {
    Stop();
}

void KCSoundChannel::Play() {
    if (!gSoundReady) {
        return;
    }
    KCSoundLayer& layer = GetSoundLayer();
    // A channel the layer still knows is restarted in place and mChannel is kept; otherwise the
    // new play's number replaces mChannel.
    if (layer.ChannelStatus(mChannel) != Plat::kChannelGone) {
        layer.ChannelStart(mChannel);
        return;
    }
    mChannel = mSound->PlayOnNewChannel();
}

void KCSoundChannel::Stop() {
    if (!gSoundReady) {
        return;
    }
    KCSoundLayer& layer = GetSoundLayer();
    if (layer.ChannelStatus(mChannel) != Plat::kChannelGone) {
        layer.ChannelStop(mChannel);
    }
}

void KCSoundChannel::Pause() {
    if (gSoundReady && mPauses.Pause()) {
        GetSoundLayer().ChannelPause(mChannel, true);
    }
}

void KCSoundChannel::Resume() {
    if (gSoundReady && mPauses.Resume()) {
        GetSoundLayer().ChannelPause(mChannel, false);
    }
}

void KCSoundChannel::SetPan(float pan) {
    GetSoundLayer().ChannelSetPan(mChannel, Zest::TruncToInt(pan));
}

void KCSoundChannel::SetVolume(float volume) {
    GetSoundLayer().ChannelSetVolume(mChannel, Zest::TruncToInt(volume));
}

KCSoundManager::~KCSoundManager() {
    UnloadAll();
    mGroups.clear();
}

void KCSoundManager::LoadSounds(XmlNode root) {
    for (const XmlNode element : XmlSelectNodes(root, "sounds/sound")) {
        const std::string name = ReadName(element, L"name");
        const int groupId = EnterGroup(ReadName(element, L"group"));
        bool loop = false;
        XmlGetAttrBool(element, L"loop", loop);
        // The new sound loads its sample before the map is consulted, so for a duplicate name both
        // samples are briefly loaded before the earlier one is freed.
        auto sound = std::make_unique<KCSound>(*this, ReadName(element, L"path"), groupId, loop);
        sound->Load();
        // operator[] inserts an empty pointer for a new name, so entry is null exactly when the
        // name was not seen before.
        std::unique_ptr<KCSound>& entry = mSounds[name];
        if (entry != nullptr) {
            // The earlier sound of the name can no longer be reached: free its sample.
            entry->Unload();
        }
        entry = std::move(sound);
    }
}

void KCSoundManager::PlaySound(const std::string& name) {
    if (name.empty()) {
        return;
    }
    if (KCSound* sound = FindSound(name)) {
        sound->Play();
    }
}

std::unique_ptr<KCSoundChannel> KCSoundManager::CreateChannel(const std::string& name) {
    KCSound* sound = FindSound(name);
    return sound != nullptr ? std::make_unique<KCSoundChannel>(*sound) : nullptr;
}

void KCSoundManager::SetVolume(int volume) {
    mVolume = volume;
    // Stored before the readiness check, so the value still reaches every later play even when no
    // group can be updated now.
    if (!gSoundReady) {
        return;
    }
    for (const auto& [group, id] : mGroups) {
        GetSoundLayer().GroupSetVolume(id, volume);
    }
}

template <typename Action>
void KCSoundManager::ForEachSoundOfGroup(const std::string& group, Action action) {
    const int id = GetGroupId(group);
    // Group ids start at 1, so 0 can only mean a name never entered.
    if (id == 0 || !gSoundReady) {
        return;
    }
    for (const auto& [name, sound] : mSounds) {
        if (sound->GetGroupId() == id) {
            action(*sound);
        }
    }
}

void KCSoundManager::PauseGroup(const std::string& group) {
    ForEachSoundOfGroup(group, [](KCSound& sound) { sound.Pause(); });
}

void KCSoundManager::ResumeGroup(const std::string& group) {
    ForEachSoundOfGroup(group, [](KCSound& sound) { sound.Resume(); });
}

void KCSoundManager::StopGroup(const std::string& group) {
    ForEachSoundOfGroup(group, [](KCSound& sound) { sound.Stop(); });
}

void KCSoundManager::UnloadAll() {
    for (const auto& [name, sound] : mSounds) {
        sound->Unload();
    }
    // Clearing the map destroys every KCSound, so channels made from these sounds must already be
    // gone.
    mSounds.clear();
}

int KCSoundManager::EnterGroup(const std::string& group) {
    // The candidate id is mLastGroupId + 1 and is kept only on insertion: groups "ui", "game",
    // "ui" get 1, 2, then 1 again, leaving mLastGroupId at 2.
    auto [entry, added] = mGroups.try_emplace(group, mLastGroupId + 1);
    if (added) {
        ++mLastGroupId;
    }
    return entry->second;
}

int KCSoundManager::GetGroupId(const std::string& group) const {
    const auto entry = mGroups.find(group);
    return entry != mGroups.end() ? entry->second : 0;
}

KCSound* KCSoundManager::FindSound(const std::string& name) const {
    const auto entry = mSounds.find(name);
    return entry != mSounds.end() ? entry->second.get() : nullptr;
}
