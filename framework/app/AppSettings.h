// The framework's own settings kept under the application's registry key (volumes, mute, window
// position, custom cursors, the wait for the vertical blank, the in-progress marker), and the
// volumes with their nested mute counts. The application object owns one and forwards its
// operations of the same names here.
#pragma once

#include <string>

#include "framework/app/Registry.h"

namespace Zest {

class MusicInterface;

// The names of the framework's values below the registry key.
inline constexpr const char* kMusicVolumeValue = "MusicVolume";
inline constexpr const char* kSfxVolumeValue = "SfxVolume";
inline constexpr const char* kMutedValue = "Muted";
inline constexpr const char* kScreenModeValue = "ScreenMode";
inline constexpr const char* kPreferredXValue = "PreferredX";
inline constexpr const char* kPreferredYValue = "PreferredY";
inline constexpr const char* kCustomCursorsValue = "CustomCursors";
inline constexpr const char* kInProgressValue = "InProgress";
inline constexpr const char* kWaitForVSyncValue = "WaitForVSync";
inline constexpr const char* kIs3DValue = "Is3D";
// Set (a true boolean), the software 3D device is present; otherwise the program runs as on a
// machine without 3D.
inline constexpr const char* kSoftware3DValue = "Software3D";
inline constexpr const char* kTest3DRuntimeErrorValue = "Test3D\\RuntimeError";

// The largest mute count taken from the store; a larger count is read as this one.
inline constexpr int kMaxStoredMuteCount = 16;

class AppSettings {
public:
    explicit AppSettings(std::string configRoot = {});
    virtual ~AppSettings() = default;

    Registry& GetRegistry() { return mRegistry; }

    // Reads the values present under the key (the application passes its registry key after
    // any redirection by its "RegistryKey" text) and marks the run as in progress.
    void LoadSettings(const std::string& registryKey);
    // Writes every value, the in-progress marker cleared; failed writes are ignored.
    void SaveSettings(bool windowed);

    double GetMusicVolume() const { return mMusicVolume; }
    double GetSfxVolume() const { return mSfxVolume; }
    // Stores the volume and hands the music player the volume, or 0 while muted.
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void EnableCustomCursors(bool on) { mCustomCursorsEnabled = on; }
    void Mute(bool automatic);
    void Unmute(bool automatic);
    bool IsMuted() const { return mMuteCount > 0; }

    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    int mPreferredX = -1;  // -1: centre the window
    int mPreferredY = -1;
    bool mCustomCursorsEnabled = false;
    bool mWaitForVSync = false;
    bool mSettingsLoaded = false;
    MusicInterface* mMusicInterface = nullptr;  // owned by the application

private:
    // Re-applies both volumes through the overridable setters.
    void ApplyVolumes();

    Registry mRegistry;
};

}  // namespace Zest
