/*
 * Forwards each registry-host call to the application object it wraps, and answers 0 for the mouse
 * position while the application has no widget manager.
 */
#include "engine/core/AppRegistryHost.h"

#include "framework/app/ZestAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/System.h"

std::unique_ptr<Zest::Image> KCAppRegistryHost::GetImage(const std::string& fileName) {
    // The returned unique_ptr takes ownership of the image pointer the application hands back.
    return std::unique_ptr<Zest::Image>(mApp.GetImage(fileName, true));
}

void KCAppRegistryHost::EnableCustomCursors(bool on) {
    mApp.EnableCustomCursors(on);
}

void KCAppRegistryHost::SetCursor(int kind) {
    mApp.SetCursor(kind);
}

void KCAppRegistryHost::SetCursorImage(int kind, Zest::Image* image) {
    mApp.SetCursorImage(kind, image);
}

int KCAppRegistryHost::GetMouseX() {
    return mApp.mWidgetManager != nullptr ? mApp.mWidgetManager->mLastMouseX : 0;
}

int KCAppRegistryHost::GetMouseY() {
    return mApp.mWidgetManager != nullptr ? mApp.mWidgetManager->mLastMouseY : 0;
}

bool KCAppRegistryHost::IsMainThread() {
    // Before the application knows its main thread, only the main thread exists.
    return mApp.mMainThreadId == 0 || Plat::CurrentThreadId() == mApp.mMainThreadId;
}

Zest::FontHost* KCAppRegistryHost::GetFontHost() {
    // The application object itself serves as the font host.
    return &mApp;
}
