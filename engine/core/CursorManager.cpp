/*
 * Loads cursor entries from the description and switches between them, hiding the system cursor
 * and drawing the chosen picture itself. A call off the main thread only records a mode or a
 * refresh under mRequestMutex. ApplyRequestedMode, run from Draw and Enable, takes that record and
 * applies it on the main thread. A call made on the main thread first drops any record it
 * supersedes.
 */
#include "engine/core/CursorManager.h"

#include <cstdint>

#include "engine/core/RegistryHost.h"
#include "framework/app/IntConversion.h"
#include "framework/app/ZestAppBase.h"
#include "framework/graphics/Graphics.h"

namespace {

constexpr size_t kNameSize = 128;

}  // namespace

void KCCursorManager::Load(XmlNode root, const KCImageRegistry* textures) {
    if (textures == nullptr) {
        return;
    }
    XmlForEachNode(root, "cursors", [&](XmlNode element) {
        LoadEntry(element, *textures);
        return true;
    });
}

bool KCCursorManager::LoadEntry(XmlNode element, const KCImageRegistry& textures) {
    char mode[kNameSize];
    char image[kNameSize];
    if (!XmlGetAttrString(element, L"mode", mode, sizeof(mode)) ||
        !XmlGetAttrString(element, L"image", image, sizeof(image))) {
        return false;
    }
    KCImageHandle handle = textures.GetHandle(image);
    // A later element for a mode already present, or one whose texture is unknown, is skipped
    // without touching the existing entry.
    if (handle.IsEmpty() || mEntries.contains(mode)) {
        return false;
    }
    KCCursorImage& entry = mEntries[mode];
    entry.mHandle = handle;
    // Locked so the image stays loaded while the entry may be drawn; ReleaseAll resets the handle.
    entry.mHandle.Lock();
    XmlGetAttrInt(element, L"hot_spot_x", entry.mHotSpotX);
    XmlGetAttrInt(element, L"hot_spot_y", entry.mHotSpotY);
    return true;
}

void KCCursorManager::SetMode(const std::string& name) {
    if (!mHost.IsMainThread()) {
        std::lock_guard<std::mutex> guard(mRequestMutex);
        mRequestedMode = name;
        // A recorded mode supersedes a pending refresh; Refresh below records nothing while a mode
        // is already pending.
        mRefreshRequested = false;
        return;
    }
    DropRequest();  // older than this call
    ApplyMode(name);
}

void KCCursorManager::Refresh() {
    if (!mHost.IsMainThread()) {
        std::lock_guard<std::mutex> guard(mRequestMutex);
        if (!mRequestedMode) {
            mRefreshRequested = true;
        }
        return;
    }
    DropRequest();
    // A copy is passed because ApplyMode clears or assigns mModeName, which a reference to it
    // would alias.
    ApplyMode(std::string(mModeName));
}

void KCCursorManager::DropRequest() {
    std::lock_guard<std::mutex> guard(mRequestMutex);
    mRequestedMode.reset();
    mRefreshRequested = false;
}

void KCCursorManager::ApplyRequestedMode() {
    std::optional<std::string> mode;
    bool refresh = false;
    {
        std::lock_guard<std::mutex> guard(mRequestMutex);
        // Swapping empties the record under the lock, and ApplyMode then runs outside it.
        mode.swap(mRequestedMode);
        refresh = mRefreshRequested;
        mRefreshRequested = false;
    }
    if (mode) {
        ApplyMode(*mode);
    } else if (refresh) {
        ApplyMode(std::string(mModeName));
    }
}

void KCCursorManager::ApplyMode(const std::string& name) {
    const auto found = mEntries.find(name);
    if (found == mEntries.end()) {
        mModeName.clear();
        mCurrent = nullptr;
        ShowSystemArrow();
        return;
    }
    if (found->second.mHandle.IsEmpty()) {
        // An entry whose image ReleaseAll has reset leaves the current mode and cursor unchanged.
        return;
    }
    mCurrent = &found->second;
    mModeName = name;
    // Cursor kind 12 without an image of its own: the system cursor disappears and the manager
    // draws the picture.
    mHost.EnableCustomCursors(true);
    mHost.SetCursor(Zest::kCursorCustomOnly);
    mHost.SetCursorImage(Zest::kCursorCustomOnly, nullptr);
}

void KCCursorManager::ShowSystemArrow() {
    mHost.EnableCustomCursors(false);
    mHost.SetCursor(Zest::WidgetHost::kCursorArrow);
    mHost.SetCursorImage(Zest::kCursorCustomOnly, nullptr);
}

void KCCursorManager::Enable() {
    // A mode recorded during loading is applied before drawing is switched on.
    ApplyRequestedMode();
    mEnabled = true;
}

void KCCursorManager::Draw(Zest::Graphics& graphics) {
    ApplyRequestedMode();
    if (!mEnabled || mCurrent == nullptr || mCurrent->mHandle.IsEmpty()) {
        return;
    }
    Zest::Image* image = mCurrent->mHandle.GetImage();
    if (image == nullptr) {
        return;
    }
    // Hot spots come from the description: the difference is taken wide.
    graphics.DrawImage(image, Zest::ClampToInt(int64_t{mHost.GetMouseX()} - mCurrent->mHotSpotX),
                       Zest::ClampToInt(int64_t{mHost.GetMouseY()} - mCurrent->mHotSpotY));
}

void KCCursorManager::ReleaseAll() {
    mModeName.clear();
    mCurrent = nullptr;
    ShowSystemArrow();
    for (auto& [mode, entry] : mEntries) {
        // Entries stay in the map with empty handles, and LoadEntry skips modes already present,
        // so later requests for these modes leave the cursor as it is.
        entry.mHandle.Reset();
    }
}
