// Sound effects: samples declared by name in the global configuration ("sounds/sound" elements
// under the root of cfg\cfg.xml) and played by name from anywhere in the engine and the game.
// Each sound belongs to a named group; groups become channel groups of the sound library, numbered
// 1, 2, 3 ... in order of first use, so that one volume reaches every effect and the game can
// pause, resume or stop all sounds of a group at once (the "game" group pauses with the board).
// Objects that control their own sound (workers, the boss, comic-strip objects) hold a
// KCSoundChannel that they restart, stop, pause, pan and attenuate.
//
// Sounds are loaded on the loading thread before anything plays them; every other call runs on
// the main thread. While gSoundReady is false nothing reaches the library (the game runs silently)
// except a channel's pan and volume, which are handed on regardless.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Xml.h"

class KCSoundManager;

// Nested pausing: the first pause and the matching last resume are the ones that act. A resume with
// nothing paused is ignored, so the count never falls below 0 (from where pausing would never act
// again).
class KCPauseCount {
public:
    // True when this pause is the first.
    bool Pause() { return mCount++ == 0; }
    // True when this resume ends the last pause.
    bool Resume() { return mCount > 0 && --mCount == 0; }

private:
    int mCount = 0;
};

class KCSound {
public:
    // Takes the group's id from the manager; loads nothing yet.
    KCSound(KCSoundManager& manager, std::string path, int groupId, bool loop);
    KCSound(const KCSound&) = delete;
    KCSound& operator=(const KCSound&) = delete;

    // Loads the file when the library is ready. A file that cannot be loaded leaves sample 0,
    // whose plays are silent.
    void Load();
    // Stops and frees the sample; sample 0 afterwards.
    void Unload();
    // One play to the end at the manager's volume, even for a sound declared to loop; the channel
    // is not kept.
    void Play();
    // A new channel at the manager's volume, looping when the sound was declared so; 0 when none
    // started (or the library is not ready).
    int PlayOnNewChannel();
    // Nested pause of every channel of the sample: the first pause pauses, the matching last
    // resume resumes; a resume with nothing paused does nothing.
    void Pause();
    void Resume();
    void Stop();

    int GetSample() const { return mSample; }
    const std::string& GetPath() const { return mPath; }
    int GetGroupId() const { return mGroupId; }
    bool IsLoop() const { return mLoop; }

private:
    KCSoundManager& mManager;
    int mSample = 0;
    std::string mPath;
    int mGroupId;
    bool mLoop;
    KCPauseCount mPauses;
};

// A channel of one sound that its owner restarts, stops, pauses, pans and attenuates. The
// destructor stops it. The sound must outlive the channel.
class KCSoundChannel {
public:
    explicit KCSoundChannel(KCSound& sound) : mSound(&sound) {}
    ~KCSoundChannel();
    KCSoundChannel(const KCSoundChannel&) = delete;
    KCSoundChannel& operator=(const KCSoundChannel&) = delete;

    // Restarts the channel while the library still knows it, otherwise starts a new one.
    void Play();
    void Stop();
    // Nested: paused from the first pause until the matching last resume; a resume with nothing
    // paused does nothing.
    void Pause();
    void Resume();
    // Values 0-100, truncated.
    void SetPan(float pan);
    void SetVolume(float volume);

    int GetChannel() const { return mChannel; }

private:
    KCSound* mSound;
    int mChannel = 0;
    KCPauseCount mPauses;
};

class KCSoundManager {
public:
    KCSoundManager() = default;
    // Unloads every sound and forgets the groups.
    ~KCSoundManager();
    KCSoundManager(const KCSoundManager&) = delete;
    KCSoundManager& operator=(const KCSoundManager&) = delete;

    // One sound per "sounds/sound" element under the root, in document order; a later sound of a
    // name replaces the earlier one, whose sample is freed.
    void LoadSounds(XmlNode root);
    // Nothing for an empty or undeclared name.
    void PlaySound(const std::string& name);
    // A channel of the named sound, owned by the caller; null for an undeclared name.
    std::unique_ptr<KCSoundChannel> CreateChannel(const std::string& name);
    // The volume (0-100) of every group now and of every later play.
    void SetVolume(int volume);
    int GetVolume() const { return mVolume; }
    // Nested pause of every sound of the group; nothing for a group never declared.
    void PauseGroup(const std::string& group);
    void ResumeGroup(const std::string& group);
    void StopGroup(const std::string& group);
    // Stops, frees and forgets every sound.
    void UnloadAll();

    // The group's channel-group id, or a new one (the last id + 1) for a new group name.
    int EnterGroup(const std::string& group);
    // 0 for a group never declared.
    int GetGroupId(const std::string& group) const;
    // Null for an undeclared name.
    KCSound* FindSound(const std::string& name) const;

private:
    template <typename Action>
    void ForEachSoundOfGroup(const std::string& group, Action action);

    std::map<std::string, std::unique_ptr<KCSound>> mSounds;
    std::map<std::string, int> mGroups;
    int mLastGroupId = 0;
    int mVolume = 100;
};
