// What the texture, font and cursor registries need of the application: image files loaded into
// display images, the cursor calls of the framework, the last mouse position of the widget
// manager, the host that image fonts draw their layers from, and whether the caller runs on the
// main thread. The engine hands its registries one host (AppRegistryHost.h forwards to the
// application); tests hand them a double that counts loads and records cursor calls.
#pragma once

#include <memory>
#include <string>

namespace Zest {
class FontHost;
class Image;
}  // namespace Zest

class KCRegistryHost {
public:
    virtual ~KCRegistryHost() = default;

    // The image file loaded and committed to the display, owned by the caller; null when it
    // cannot be read or decoded. Called on whichever thread locks a texture first.
    virtual std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) = 0;

    // The framework's cursor calls; main thread only.
    virtual void EnableCustomCursors(bool on) = 0;
    virtual void SetCursor(int kind) = 0;
    virtual void SetCursorImage(int kind, Zest::Image* image) = 0;

    // The mouse position the widget manager saw last, in screen pixels.
    virtual int GetMouseX() = 0;
    virtual int GetMouseY() = 0;

    // True on the thread that runs the main loop.
    virtual bool IsMainThread() = 0;

    // The host image fonts are built with; null means the installed one.
    virtual Zest::FontHost* GetFontHost() = 0;
};
