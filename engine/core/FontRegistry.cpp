/*
 * Builds fonts from the description's "font" elements and keeps them by name under a mutex, since
 * loading and lookup may run on different threads. A static atomic pointer records which registry
 * answers GetFontByName: InstallLookup sets it together with the hook, and the destructor clears
 * both only while the pointer still names this registry, so destroying a replaced registry leaves
 * the newer one installed.
 */
#include "engine/core/FontRegistry.h"

#include <atomic>

#include "engine/core/EngineGlobals.h"
#include "framework/fonts/ImageFont.h"
#include "framework/fonts/SysFont.h"

namespace {

// A system font element without a size.
constexpr int kDefaultPointSize = 12;

std::atomic<KCFont*> sInstalled{nullptr};

std::unique_ptr<Zest::Font> CreateSystemFont(XmlNode element) {
    std::string face;
    int size = kDefaultPointSize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    XmlGetAttrStdString(element, "face", face);
    XmlGetAttrInt(element, L"size", size);
    XmlGetAttrBool(element, L"bold", bold);
    XmlGetAttrBool(element, L"italic", italic);
    XmlGetAttrBool(element, L"underline", underline);
    // The engine's form: ANSI characters at a fixed 96 dots per inch.
    return std::make_unique<Zest::SysFont>(face, size, bold, italic, underline);
}

std::unique_ptr<Zest::Font> CreateImageFont(XmlNode element, Zest::FontHost* fontHost) {
    std::string face;
    float scale = 1.0f;
    XmlGetAttrStdString(element, "face", face);
    XmlGetAttrFloat(element, L"scale", scale);
    auto font = std::make_unique<Zest::ImageFont>(fontHost, face);
    font->SetScale(scale);
    font->Prepare();
    return font;
}

}  // namespace

KCFont::KCFont(Zest::FontHost* fontHost) : mFontHost(fontHost) {}

KCFont::~KCFont() {
    KCFont* self = this;
    if (sInstalled.compare_exchange_strong(self, nullptr)) {
        gFontLookup = nullptr;
    }
}

void KCFont::LoadFromXml(XmlNode root) {
    for (XmlNode element : XmlSelectNodes(root, "font")) {
        std::string name;
        std::string type;
        XmlGetAttrStdString(element, "name", name);
        XmlGetAttrStdString(element, "type", type);
        std::unique_ptr<Zest::Font> font;
        if (type == "System") {
            font = CreateSystemFont(element);
        } else if (type == "Image") {
            font = CreateImageFont(element, mFontHost);
        } else {
            // An unknown type stores nothing, so an earlier font of that name stays in place.
            continue;
        }
        // Only the insertion is guarded; the font is built before the lock is taken.
        std::lock_guard<std::mutex> guard(mMutex);
        mFonts[name] = std::move(font);
    }
}

Zest::Font* KCFont::GetFont(const std::string& name) {
    std::lock_guard<std::mutex> guard(mMutex);
    // operator[] inserts a null entry for an unknown name, which is how missing names get added to
    // the map.
    return mFonts[name].get();
}

void KCFont::InstallLookup() {
    sInstalled = this;
    gFontLookup = &KCFont::LookupInstalled;
}

Zest::Font* KCFont::LookupInstalled(const std::string& name) {
    KCFont* registry = sInstalled.load();
    return registry != nullptr ? registry->GetFont(name) : nullptr;
}
