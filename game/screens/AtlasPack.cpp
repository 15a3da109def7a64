/*
 * Loads a texture atlas pack from its XML index, keeping one image per page and a map from cell
 * name to placement, and resolves image names either to a cell or to a plain image file. A
 * KCImageRef holds either a pointer into the pack's cell map or an owned image; the pointer stays
 * valid while the pack lives, since map entries do not move.
 */
#include "game/screens/AtlasPack.h"

#include "engine/core/EngineUtil.h"
#include "engine/core/Xml.h"
#include "framework/app/Strings.h"
#include "framework/graphics/Image.h"
#include "game/screens/ComixHost.h"

namespace {

// The cell's fields in index order, after `name`.
struct CellField {
    const char* mName;
    // Pointers to members let one loop read every integer attribute of an image node into its cell
    // field.
    int KCAtlasCell::*mField;
};
constexpr CellField kCellFields[] = {
    {"atlas", &KCAtlasCell::mAtlas},
    {"offsetX", &KCAtlasCell::mOffsetX},
    {"offsetY", &KCAtlasCell::mOffsetY},
    {"atlasX", &KCAtlasCell::mAtlasX},
    {"atlasY", &KCAtlasCell::mAtlasY},
    {"W", &KCAtlasCell::mW},
    {"H", &KCAtlasCell::mH},
    {"origW", &KCAtlasCell::mOrigW},
    {"origH", &KCAtlasCell::mOrigH},
};

}  // namespace

KCAtlasPack::KCAtlasPack(const std::string& name, KCImageLoader& loader) {
    XmlDocumentPtr document = XmlOpenDocument((name + "_atlaspack.xml").c_str());
    if (!document) {
        return;
    }
    XmlNode content = XmlSelectNode(*document, "atlas_content");
    if (!content) {
        return;
    }
    int count = 0;
    XmlGetAttrIntA(content, "atlas_count", count);
    // The count comes from data: a huge one would try that many files and hold that many pages.
    if (count > kAtlasMaxPages) {
        LogWrite("WARNING: Atlas pack '%s' has %d pages, only the first %d are loaded",
                 name.c_str(), count, kAtlasMaxPages);
        count = kAtlasMaxPages;
    }
    for (int page = 0; page < count; ++page) {
        // Pages are numbered with at least two digits: page 3 of pack "strip" is "strip_03.png",
        // page 100 "strip_100.png".
        mPages.push_back(loader.GetImage(Zest::FormatString("%s_%02d.png", name.c_str(), page)));
    }
    XmlForEachNode(content, "image", [this](XmlNode node) {
        std::string cellName;
        XmlGetAttrStdString(node, "name", cellName);
        KCAtlasCell cell;
        for (const CellField& field : kCellFields) {
            XmlGetAttrIntA(node, field.mName, cell.*field.mField);
        }
        // Names are stored as the index writes them, while Resolve looks up normalised names, so
        // only lower-case, slash-separated names are ever found; a repeated name keeps its last
        // cell.
        mCells[cellName] = cell;
        return true;
    });
}

KCAtlasPack::~KCAtlasPack() = default;

KCAtlasCell* KCAtlasPack::FindCell(const std::string& name) {
    auto found = mCells.find(name);
    return found != mCells.end() ? &found->second : nullptr;
}

Zest::Image* KCAtlasPack::GetPage(int page) const {
    if (page < 0 || page >= GetPageCount()) {
        return nullptr;
    }
    return mPages[static_cast<size_t>(page)].get();
}

std::string NormalizeImageName(std::string_view name) {
    std::string normalized(name);
    // Only ASCII letters change: "Gfx\Cup.PNG" becomes "gfx/cup.png"; other bytes pass through.
    for (char& c : normalized) {
        if (c == '\\') {
            c = '/';
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return normalized;
}

KCImageRef::KCImageRef() = default;
KCImageRef::~KCImageRef() = default;

void KCImageRef::Resolve(KCAtlasPack* pack, std::string_view name, KCImageLoader& loader) {
    // Anything held before is dropped first, so a failed resolve leaves the reference empty rather
    // than stale.
    mCell = nullptr;
    mImage.reset();
    const std::string normalized = NormalizeImageName(name);
    if (pack != nullptr) {
        mCell = pack->FindCell(normalized);
        if (mCell != nullptr) {
            // The cell remembers this pack so GetImage finds its page; every reference to the same
            // cell shares that pointer.
            mCell->mPack = pack;
            return;
        }
    }
    mImage = loader.GetImage(normalized);
}

void KCImageRef::SetImage(std::unique_ptr<Zest::Image> image) {
    mCell = nullptr;
    mImage = std::move(image);
}

int KCImageRef::GetWidth() const {
    if (mImage) {
        return mImage->GetWidth();
    }
    // A cell reports its untrimmed size, the space the picture takes before trimming.
    return mCell != nullptr ? mCell->mOrigW : 0;
}

int KCImageRef::GetHeight() const {
    if (mImage) {
        return mImage->GetHeight();
    }
    return mCell != nullptr ? mCell->mOrigH : 0;
}

Zest::Image* KCImageRef::GetImage() const {
    if (mImage) {
        return mImage.get();
    }
    if (mCell != nullptr && mCell->mPack != nullptr) {
        // A cell without a page, mAtlas -1, finds no image, since GetPage rejects negative
        // numbers.
        return mCell->mPack->GetPage(mCell->mAtlas);
    }
    return nullptr;
}
