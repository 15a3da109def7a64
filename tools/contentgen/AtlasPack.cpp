// atlaspack: packs staged pictures into atlas pages with an index.
//   atlaspack MANIFEST STAGEDIR OUTDIR
// The manifest's <atlas pack="comix\cafe1" size="1024"> lists its pages; each <page> lists the
// pictures (content paths below STAGEDIR) that go on it. Every picture is trimmed of its fully
// transparent border and placed on its page by shelves (rows filled left to right, the tallest
// first). The index PACK_atlaspack.xml names each cell as the lookup normalises names: lower
// case with forward slashes. Pages are written as PACK_00.png, PACK_01.png, ...
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GenCommon.h"
#include "framework/graphics/ImageLib.h"

namespace {

struct Cell {
    std::string mName;  // normalised
    std::unique_ptr<Zest::ImageLib::Image> mImage;
    int mOffsetX = 0, mOffsetY = 0;  // of the trimmed picture in the untrimmed one
    int mW = 0, mH = 0;              // trimmed size
    int mAtlasX = 0, mAtlasY = 0;
};

std::string Normalised(std::string name) {
    for (char& c : name) {
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// The smallest rectangle holding every pixel with some alpha; a fully transparent picture keeps
// one pixel so that it still has a cell.
void Trim(Cell& cell) {
    const Zest::ImageLib::Image& image = *cell.mImage;
    int left = image.mWidth;
    int top = image.mHeight;
    int right = 0;
    int bottom = 0;
    for (int y = 0; y < image.mHeight; ++y) {
        for (int x = 0; x < image.mWidth; ++x) {
            if ((image.mBits[static_cast<size_t>(y) * image.mWidth + x] >> 24) != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    if (right <= left) {
        left = top = 0;
        right = bottom = 1;
    }
    cell.mOffsetX = left;
    cell.mOffsetY = top;
    cell.mW = right - left;
    cell.mH = bottom - top;
}

// Places the cells on shelves of one page; false when they do not fit.
bool ShelfPack(std::vector<Cell*>& cells, int size) {
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell* a, const Cell* b) { return a->mH > b->mH; });
    int x = 0, y = 0, shelf = 0;
    for (Cell* cell : cells) {
        if (x + cell->mW > size) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (cell->mW > size || y + cell->mH > size) {
            std::fprintf(stderr, "atlaspack: %s does not fit its page\n", cell->mName.c_str());
            return false;
        }
        cell->mAtlasX = x;
        cell->mAtlasY = y;
        x += cell->mW;
        shelf = std::max(shelf, cell->mH);
    }
    return true;
}

bool WritePage(const std::vector<Cell*>& cells, int size, const std::string& path) {
    ContentGen::Canvas page(size, size);
    for (const Cell* cell : cells) {
        const Zest::ImageLib::Image& image = *cell->mImage;
        for (int y = 0; y < cell->mH; ++y) {
            for (int x = 0; x < cell->mW; ++x) {
                page.At(cell->mAtlasX + x, cell->mAtlasY + y) =
                    image.mBits[static_cast<size_t>(cell->mOffsetY + y) * image.mWidth +
                                cell->mOffsetX + x];
            }
        }
    }
    return page.Save(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: atlaspack MANIFEST STAGEDIR OUTDIR\n");
        return 2;
    }
    pugi::xml_document manifest;
    if (!ContentGen::LoadManifest(argv[1], manifest)) {
        return 1;
    }
    const std::string outDir = std::filesystem::absolute(argv[3]).string();
    // The pictures are read through the game's file layer, which takes paths relative to the
    // current folder.
    std::filesystem::current_path(argv[2]);
    for (const pugi::xml_node& atlas : manifest.document_element().children("atlas")) {
        const std::string pack = atlas.attribute("pack").as_string();
        const int size = atlas.attribute("size").as_int(1024);
        std::vector<std::unique_ptr<Cell>> cells;
        std::vector<std::vector<Cell*>> pages;
        for (const pugi::xml_node& pageNode : atlas.children("page")) {
            pages.emplace_back();
            for (const pugi::xml_node& picture : pageNode.children("image")) {
                auto cell = std::make_unique<Cell>();
                const std::string file = picture.attribute("file").as_string();
                cell->mName = Normalised(file);
                cell->mImage = Zest::ImageLib::GetPNGImage(file);
                if (!cell->mImage) {
                    std::fprintf(stderr, "atlaspack: cannot read %s\n", file.c_str());
                    return 1;
                }
                Trim(*cell);
                pages.back().push_back(cell.get());
                cells.push_back(std::move(cell));
            }
        }
        pugi::xml_document index;
        pugi::xml_node content = index.append_child("atlas_content");
        content.append_attribute("atlas_count") = static_cast<int>(pages.size());
        for (size_t number = 0; number < pages.size(); ++number) {
            const std::string page = ContentGen::OutputFile(
                outDir,
                pack + "_" + ContentGen::FormatSeries("%02d", static_cast<int>(number)) + ".png");
            if (!ShelfPack(pages[number], size) || page.empty() ||
                !WritePage(pages[number], size, page)) {
                std::fprintf(stderr, "atlaspack: cannot write page %zu of %s\n", number,
                             pack.c_str());
                return 1;
            }
            for (const Cell* cell : pages[number]) {
                pugi::xml_node image = content.append_child("image");
                image.append_attribute("name") = cell->mName.c_str();
                image.append_attribute("atlas") = static_cast<int>(number);
                image.append_attribute("offsetX") = cell->mOffsetX;
                image.append_attribute("offsetY") = cell->mOffsetY;
                image.append_attribute("atlasX") = cell->mAtlasX;
                image.append_attribute("atlasY") = cell->mAtlasY;
                image.append_attribute("W") = cell->mW;
                image.append_attribute("H") = cell->mH;
                image.append_attribute("origW") = cell->mImage->mWidth;
                image.append_attribute("origH") = cell->mImage->mHeight;
            }
        }
        const std::string indexPath = ContentGen::OutputFile(outDir, pack + "_atlaspack.xml");
        if (indexPath.empty() || !index.save_file(indexPath.c_str(), "  ")) {
            std::fprintf(stderr, "atlaspack: cannot write the index of %s\n", pack.c_str());
            return 1;
        }
    }
    return 0;
}
