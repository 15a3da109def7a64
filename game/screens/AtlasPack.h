// Texture atlas packs of the comic strips: large page images onto which many small pictures were
// packed, trimmed of their transparent borders, with an XML index of where each picture lies.
//
// The index "<pack>_atlaspack.xml" has the document element `atlas_content` with `atlas_count`
// (pages, at most kAtlasMaxPages) and one `image` per cell: `name`, `atlas` (page), `offsetX`,
// `offsetY` (where the trimmed picture sits in the untrimmed one), `atlasX`, `atlasY`, `W`, `H`
// (its place on the page) and `origW`, `origH` (the untrimmed size). Pages are
// "<pack>_00.png", "<pack>_01.png", ... All files are data paths: they come from the archives or
// through the data-path resolver, which keeps them inside the game's folder.
//
// KCImageRef resolves an image name of a strip object to a cell of the pack or, failing that, to
// a plain image file. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zest {
class Image;
}

class KCAtlasPack;
class KCImageLoader;

// The most pages a pack loads; an index asking for more is cut to these.
inline constexpr int kAtlasMaxPages = 256;

struct KCAtlasCell {
    // The pack the cell was last found in.
    KCAtlasPack* mPack = nullptr;
    // Page number; -1 when the index gives none.
    int mAtlas = -1;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mW = 0;
    int mH = 0;
    int mAtlasX = 0;
    int mAtlasY = 0;
    int mOrigW = 0;
    int mOrigH = 0;
};

class KCAtlasPack {
public:
    // Loads the index and its pages. Never fails: a missing index or one without
    // `atlas_content` gives an empty pack.
    KCAtlasPack(const std::string& name, KCImageLoader& loader);
    ~KCAtlasPack();
    KCAtlasPack(const KCAtlasPack&) = delete;
    KCAtlasPack& operator=(const KCAtlasPack&) = delete;

    // The cell stored under exactly that name, or null.
    KCAtlasCell* FindCell(const std::string& name);
    // The page image, or null when the number is out of range or the page failed to load.
    Zest::Image* GetPage(int page) const;
    int GetPageCount() const { return static_cast<int>(mPages.size()); }
    size_t GetCellCount() const { return mCells.size(); }

private:
    std::vector<std::unique_ptr<Zest::Image>> mPages;
    std::map<std::string, KCAtlasCell> mCells;
};

// Backslashes become slashes and the letters A-Z lower case; nothing else changes.
std::string NormalizeImageName(std::string_view name);

class KCImageRef {
public:
    KCImageRef();
    ~KCImageRef();
    KCImageRef(const KCImageRef&) = delete;
    KCImageRef& operator=(const KCImageRef&) = delete;

    // Looks the normalised name up among the pack's cells (when there is a pack), else loads it
    // as an image file; holds nothing when both fail.
    void Resolve(KCAtlasPack* pack, std::string_view name, KCImageLoader& loader);
    // Holds the image (a rendered text), forgetting anything held before.
    void SetImage(std::unique_ptr<Zest::Image> image);

    bool IsSet() const { return mImage != nullptr || mCell != nullptr; }
    // The plain image's size, else the cell's untrimmed size, else 0.
    int GetWidth() const;
    int GetHeight() const;
    // The plain image, else the cell's page (null when that page does not exist or failed).
    Zest::Image* GetImage() const;
    // The cell, or null for a plain image or nothing.
    const KCAtlasCell* GetCell() const { return mCell; }

private:
    KCAtlasCell* mCell = nullptr;
    std::unique_ptr<Zest::Image> mImage;
};
