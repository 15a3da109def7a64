// Pictures for a headless run: the frame images of the scene's parts loaded from the game folder
// on first use and kept for the run, and the drawing of the board's scene into a 1024 x 768
// memory image with the head-up display over it, so that the simulator and the scene benchmark can
// look at what a level draws.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/RegistryHost.h"
#include "engine/fx/AnimController.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"

class KCBoard_Game;
class KCBoard_Game3;

class SimImages : public KCAnimImageHost {
public:
    SimImages() = default;
    ~SimImages() override;
    SimImages(const SimImages&) = delete;
    SimImages& operator=(const SimImages&) = delete;

    // Off: every picture is an empty record, so that a run without drawing reads no image.
    void SetLoading(bool on) { mLoading = on; }

    // The file's picture; a file that does not load gives an empty record (nothing is drawn).
    Zest::SharedImageHandle GetSharedImage(const std::string& fileName,
                                           const std::string& variant) override;

    // The file's picture as a display image; null when loading is off or it does not load.
    std::unique_ptr<Zest::DDImage> LoadImage(const std::string& fileName) const;

private:
    std::map<std::string, std::unique_ptr<Zest::SharedImage>> mRecords;
    bool mLoading = true;
};

// The texture registry's host for a headless run: the display's pictures come from the run's
// images (none while it does not draw); no cursor, no mouse, and the caller is the main thread.
class SimRegistryHost : public KCRegistryHost {
public:
    explicit SimRegistryHost(const SimImages& images) : mImages(images) {}

    std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) override {
        return mImages.LoadImage(fileName);
    }
    void EnableCustomCursors(bool) override {}
    void SetCursor(int) override {}
    void SetCursorImage(int, Zest::Image*) override {}
    int GetMouseX() override { return 0; }
    int GetMouseY() override { return 0; }
    bool IsMainThread() override { return true; }
    Zest::FontHost* GetFontHost() override { return nullptr; }

private:
    const SimImages& mImages;
};

// The play area the scene is drawn into.
inline constexpr int kSimFrameWidth = 1024;
inline constexpr int kSimFrameHeight = 768;

// Clears the canvas to black and draws the board's scene into it in z-order.
void DrawSimFrame(KCBoard_Game& board, Zest::MemoryImage& canvas);

// Draws the board's head-up display, the mini-game's tray included, over the canvas as the
// widget manager draws it over the board.
void DrawSimDisplay(KCBoard_Game3& board, Zest::MemoryImage& canvas);
