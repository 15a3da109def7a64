/*
 * Supplies the headless run's pictures and frames. GetSharedImage keeps one record per file name
 * for the whole run, filled once from LoadImage, which copies the image library's pixels into a
 * new display image only while loading is on. DrawSimFrame sizes the canvas to the play area,
 * clears it to opaque black and lets the board draw its items. DrawSimDisplay then draws the
 * visible head-up display over it, offset by the board's and the display's positions.
 */
#include "tools/level-sim/SimImages.h"

#include <algorithm>

#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/widgets/WidgetFlags.h"
#include "game/world/Board.h"
#include "game/world/Hud.h"
#include "game/world/RulesBoard.h"

// Each record holds its image as a raw pointer released from LoadImage, so it is deleted here; a
// failed load left null.
SimImages::~SimImages() {
    for (auto& [name, record] : mRecords) {
        delete record->mImage;
    }
}

Zest::SharedImageHandle SimImages::GetSharedImage(const std::string& fileName, const std::string&) {
    // operator[] inserts an empty slot on first use, and the record is created even when the load
    // fails, so a missing file is tried only once.
    std::unique_ptr<Zest::SharedImage>& record = mRecords[fileName];
    if (record == nullptr) {
        record = std::make_unique<Zest::SharedImage>();
        record->mImage = LoadImage(fileName).release();
    }
    return Zest::SharedImageHandle(record.get());
}

std::unique_ptr<Zest::DDImage> SimImages::LoadImage(const std::string& fileName) const {
    auto loaded = mLoading ? Zest::ImageLib::GetImage(fileName, false) : nullptr;
    if (loaded == nullptr) {
        return nullptr;
    }
    auto image = std::make_unique<Zest::DDImage>();
    image->Create(loaded->mWidth, loaded->mHeight);
    std::copy_n(loaded->mBits.get(), loaded->PixelCount(), image->GetArgbBits());
    image->BitsChanged();
    return image;
}

void DrawSimFrame(KCBoard_Game& board, Zest::MemoryImage& canvas) {
    if (canvas.GetWidth() != kSimFrameWidth || canvas.GetHeight() != kSimFrameHeight) {
        canvas.Create(kSimFrameWidth, kSimFrameHeight);
    }
    uint32_t* bits = canvas.GetArgbBits();
    std::fill_n(bits, kSimFrameWidth * kSimFrameHeight, 0xFF000000u);
    canvas.BitsChanged();
    Zest::Graphics graphics(&canvas);
    board.DrawItems(graphics);
}

void DrawSimDisplay(KCBoard_Game3& board, Zest::MemoryImage& canvas) {
    KBoard_Hud* hud = board.GetHud();
    if (hud == nullptr || !hud->mVisible) {
        return;
    }
    // The draw walk of the game's widget manager with no modal layer.
    Zest::WidgetWalkFlags walk;
    walk.aboveModal = true;
    walk.aboveFlags = Zest::kWidgetFlagDraw | Zest::kWidgetFlagClip;
    walk.belowFlags = walk.aboveFlags;
    Zest::Graphics graphics(&canvas);
    graphics.Translate(board.mX + hud->mX, board.mY + hud->mY);
    hud->DrawAll(walk, graphics);
}
