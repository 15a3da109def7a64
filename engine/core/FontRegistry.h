// The font registry: every font of the user-interface description by name, a system font or an
// image font. "font" children of the description's root:
//
//   name                       font name
//   type                       "System" or "Image" (exact); any other type makes no font
//   face                       System: the typeface; Image: the image-font description file
//   size                       System: point size (12 when missing)
//   bold, italic, underline    System: booleans (false when missing)
//   scale                      Image: scale factor (1 when missing)
//
// A later font of a name replaces an earlier one. Looking up a name that is not registered adds
// it without a font, so it answers null from then on too. The registry installs itself as the
// lookup behind GetFontByName.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Xml.h"

namespace Zest {
class Font;
class FontHost;
}  // namespace Zest

class KCFont {
public:
    // Image fonts are built with the host; null means the installed one.
    explicit KCFont(Zest::FontHost* fontHost);
    KCFont(const KCFont&) = delete;
    KCFont& operator=(const KCFont&) = delete;
    // Uninstalls itself from GetFontByName when installed.
    virtual ~KCFont();

    void LoadFromXml(XmlNode root);
    // The font of the name, or null.
    Zest::Font* GetFont(const std::string& name);
    // Makes this registry the one GetFontByName asks.
    void InstallLookup();

private:
    static Zest::Font* LookupInstalled(const std::string& name);

    Zest::FontHost* mFontHost;
    // Fonts are loaded on the loading thread and looked up from any thread.
    std::mutex mMutex;
    std::map<std::string, std::unique_ptr<Zest::Font>> mFonts;
};
