// The custom mouse cursors: cursor modes of the user-interface description, each a texture with
// a hot spot, and the current mode, whose picture is drawn over every frame. The system uses
// the modes "normal" (the default), "active" (over something clickable) and "text" (over text
// entry); the description may define any others. "cursors" children of the root:
//
//   mode                       cursor mode name (required; the first entry of a mode wins)
//   image                      texture id (required; must be registered)
//   hot_spot_x, hot_spot_y     hot spot from the image's top left (0)
//
// Cursor images are locked as they load and stay loaded until ReleaseAll. The framework's
// cursor calls are made on the main thread only: a mode asked for on another thread (the
// loading thread sets "normal" after loading) is recorded and applied by the main thread's
// next Draw or Enable.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/ImageRegistry.h"
#include "engine/core/Xml.h"

namespace Zest {
class Graphics;
}

class KCRegistryHost;

struct KCCursorImage {
    KCImageHandle mHandle;
    int mHotSpotX = 0;
    int mHotSpotY = 0;
};

class KCCursorManager {
public:
    explicit KCCursorManager(KCRegistryHost& host) : mHost(host) {}
    KCCursorManager(const KCCursorManager&) = delete;
    KCCursorManager& operator=(const KCCursorManager&) = delete;
    ~KCCursorManager() { ReleaseAll(); }

    // Reads every "cursors" child of the root; nothing without a texture registry.
    void Load(XmlNode root, const KCImageRegistry* textures);
    // One "cursors" element; false when it was skipped.
    bool LoadEntry(XmlNode element, const KCImageRegistry& textures);

    // An undefined mode shows the system arrow; a defined one hides it and the manager draws
    // the mode's picture. Off the main thread the mode is recorded for the main thread.
    void SetMode(const std::string& name);
    // SetMode with the current mode again.
    void Refresh();
    // Applies a mode recorded on another thread; main thread only.
    void ApplyRequestedMode();

    void Enable();
    void Disable() { mEnabled = false; }
    bool IsEnabled() const { return mEnabled; }
    // The current mode's picture at the mouse position less the hot spot, when enabled.
    void Draw(Zest::Graphics& graphics);
    // Back to the system cursor; every entry's image is released.
    void ReleaseAll();

    const std::string& GetMode() const { return mModeName; }
    bool HasCurrentEntry() const { return mCurrent != nullptr; }

private:
    void ApplyMode(const std::string& name);
    // Forgets a request from another thread that a later call on the main thread overrides.
    void DropRequest();
    void ShowSystemArrow();

    KCRegistryHost& mHost;
    std::map<std::string, KCCursorImage> mEntries;
    KCCursorImage* mCurrent = nullptr;
    std::string mModeName;
    std::atomic<bool> mEnabled{true};

    // A mode (or a refresh) asked for off the main thread.
    std::mutex mRequestMutex;
    std::optional<std::string> mRequestedMode;
    bool mRefreshRequested = false;
};
