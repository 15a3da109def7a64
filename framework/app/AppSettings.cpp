#include "framework/app/AppSettings.h"

#include <algorithm>

#include "framework/audio/MusicInterface.h"

namespace Zest {

namespace {

// A stored volume in percent as a volume of 0.0-1.0.
double StoredVolume(int percent) {
    return std::clamp(percent, 0, 100) / 100.0;
}

}  // namespace

AppSettings::AppSettings(std::string configRoot) : mRegistry({}, std::move(configRoot)) {}

void AppSettings::LoadSettings(const std::string& registryKey) {
    mSettingsLoaded = true;
    mRegistry.SetRegistryKey(registryKey);
    if (registryKey.empty()) {
        return;
    }
    // The store may have been written by another tool: what is read is kept in range.
    int value = 0;
    if (mRegistry.RegistryReadInteger(kMusicVolumeValue, value)) {
        mMusicVolume = StoredVolume(value);
    }
    if (mRegistry.RegistryReadInteger(kSfxVolumeValue, value)) {
        mSfxVolume = StoredVolume(value);
    }
    if (mRegistry.RegistryReadInteger(kMutedValue, value)) {
        mMuteCount = std::clamp(value, 0, kMaxStoredMuteCount);
    }
    mRegistry.RegistryReadInteger(kPreferredXValue, mPreferredX);
    mRegistry.RegistryReadInteger(kPreferredYValue, mPreferredY);
    if (mRegistry.RegistryReadInteger(kCustomCursorsValue, value)) {
        EnableCustomCursors(value != 0);
    }
    mRegistry.RegistryReadBoolean(kWaitForVSyncValue, mWaitForVSync);
    mRegistry.RegistryWriteInteger(kInProgressValue, 1);
}

void AppSettings::SaveSettings(bool windowed) {
    // Volumes are stored as whole percent, cut rather than rounded: 0.57 is stored as 56.
    mRegistry.RegistryWriteInteger(kMusicVolumeValue, static_cast<int>(mMusicVolume * 100));
    mRegistry.RegistryWriteInteger(kSfxVolumeValue, static_cast<int>(mSfxVolume * 100));
    mRegistry.RegistryWriteInteger(kMutedValue, mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    mRegistry.RegistryWriteInteger(kScreenModeValue, windowed ? 0 : 1);
    mRegistry.RegistryWriteInteger(kPreferredXValue, mPreferredX);
    mRegistry.RegistryWriteInteger(kPreferredYValue, mPreferredY);
    mRegistry.RegistryWriteInteger(kCustomCursorsValue, mCustomCursorsEnabled ? 1 : 0);
    mRegistry.RegistryWriteInteger(kInProgressValue, 0);
    mRegistry.RegistryWriteInteger(kWaitForVSyncValue, mWaitForVSync ? 1 : 0);
}

void AppSettings::SetMusicVolume(double volume) {
    mMusicVolume = volume;
    if (mMusicInterface != nullptr) {
        mMusicInterface->SetMasterVolume(mMuteCount > 0 ? 0.0 : volume);
    }
}

void AppSettings::SetSfxVolume(double volume) {
    mSfxVolume = volume;
}

void AppSettings::Mute(bool automatic) {
    ++mMuteCount;
    if (automatic) {
        ++mAutoMuteCount;
    }
    ApplyVolumes();
}

void AppSettings::Unmute(bool automatic) {
    // An automatic unmute without an automatic mute to match (the first focus report of a run)
    // must not undo the user's own muting.
    if (mMuteCount <= 0 || (automatic && mAutoMuteCount <= 0)) {
        return;
    }
    --mMuteCount;
    if (automatic) {
        --mAutoMuteCount;
    }
    ApplyVolumes();
}

void AppSettings::ApplyVolumes() {
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

}  // namespace Zest
