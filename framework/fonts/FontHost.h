// What fonts need of the application: the shared image files that font layers draw from, copies
// of images, the screen's dots per inch, and the fatal-error box that shows description errors. The
// application installs itself as the host; without one, errors go to the log and no image file is
// found.
#pragma once

#include <string>

#include "framework/graphics/SharedImageHandle.h"

namespace Zest {

class Image;
class MemoryImage;

class FontHost {
public:
    virtual ~FontHost() = default;

    // Shows the text and returns; the caller decides whether loading goes on.
    virtual void ShowFatalErrorWide(const std::wstring& text);
    // The shared image of the file (names compared without case). created, when given, tells
    // whether this request loaded it. The handle holds no image when the file cannot be read.
    virtual SharedImageHandle GetSharedImage(const std::string& fileName,
                                             const std::string& variant, bool* created);
    // A new image holding a copy of the given one; the caller owns it.
    virtual MemoryImage* CopyImage(Image* image);
    // The dots per inch of the main window's screen.
    virtual int GetScreenDpi() { return 96; }

    // The installed host, or a default one that logs errors and finds no image files.
    static FontHost* Get();
    static void Set(FontHost* host);
};

}  // namespace Zest
