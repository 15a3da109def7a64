/*
 * Default host behaviour that fonts fall back on, and the process-wide pointer to the installed
 * host. Fatal errors become a single log line. Shared image files are never found. Copies keep an
 * image's pixels only when it is a memory image.
 */
#include "framework/fonts/FontHost.h"

#include <algorithm>
#include <atomic>

#include "framework/app/Log.h"
#include "framework/app/Strings.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {

namespace {

// Null until an application calls Set. Get then hands out the built-in default.
std::atomic<FontHost*> gHost{nullptr};

}  // namespace

void FontHost::ShowFatalErrorWide(const std::wstring& text) {
    std::wstring line = text;
    std::replace(line.begin(), line.end(), L'\r', L' ');
    std::replace(line.begin(), line.end(), L'\n', L' ');
    // Characters above Latin-1 cannot be narrowed; the log still gets the text around them.
    for (wchar_t& c : line) {
        // Each character outside Latin-1 becomes one '?', so the logged line keeps its length.
        if (static_cast<unsigned>(c) > 255) {
            c = L'?';
        }
    }
    LogWrite("%s", ToNarrowString(line).c_str());
}

SharedImageHandle FontHost::GetSharedImage(const std::string& /*fileName*/,
                                           const std::string& /*variant*/, bool* created) {
    if (created != nullptr) {
        *created = false;
    }
    return SharedImageHandle();
}

MemoryImage* FontHost::CopyImage(Image* image) {
    auto* copy = new MemoryImage();
    // Only a memory image has pixels to copy. Any other image yields a blank image of the same
    // size. A null image yields an empty one with no attributes.
    if (auto* memory = dynamic_cast<MemoryImage*>(image)) {
        copy->SetBits(memory->GetArgbBits(), memory->GetWidth(), memory->GetHeight(), true);
    } else if (image != nullptr) {
        copy->Create(image->GetWidth(), image->GetHeight());
    }
    if (image != nullptr) {
        copy->CopyAttributes(*image);
    }
    return copy;
}

FontHost* FontHost::Get() {
    // Created on first call and kept for the process's life, so callers may hold the pointer.
    static FontHost defaultHost;
    FontHost* host = gHost.load();
    return host != nullptr ? host : &defaultHost;
}

void FontHost::Set(FontHost* host) {
    gHost.store(host);
}

}  // namespace Zest
