// Loads arbitrary bytes as a user-interface description: every dialog element is loaded into a
// dialog with the textures, texts and fonts a game would have and put in a widget manager; the
// manager then runs its updates (text expansion, layout, scrolling, texture animation) before
// each draw of the tree while the mouse moves and clicks over it, and the dialog is shown and
// hidden. Every input must load or be
// skipped cleanly, never crash, recurse without bound or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/EngineGlobals.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/LocTable.h"
#include "engine/core/RegistryHost.h"
#include "engine/core/TextVars.h"
#include "engine/core/Xml.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/UiServices.h"
#include "framework/app/IntConversion.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetFlags.h"
#include "framework/widgets/WidgetManager.h"

namespace {

// Bounds the work per input.
constexpr int kMaxDialogs = 64;
// Draws per dialog, and manager updates before each draw: enough for a texture animated at a
// few frames a second to change its frame.
constexpr int kFrames = 3;
constexpr int kUpdatesPerFrame = 8;
// Where the mouse is in each frame: a corner, the middle and the far corner of the target.
constexpr int kMousePath[kFrames][2] = {{0, 0}, {32, 24}, {63, 47}};

// Every texture is a small picture.
class PictureHost : public KCRegistryHost {
public:
    std::unique_ptr<Zest::Image> GetImage(const std::string&) override {
        auto image = std::make_unique<Zest::MemoryImage>();
        image->Create(4, 4);
        return image;
    }
    void EnableCustomCursors(bool) override {}
    void SetCursor(int) override {}
    void SetCursorImage(int, Zest::Image*) override {}
    int GetMouseX() override { return 0; }
    int GetMouseY() override { return 0; }
    bool IsMainThread() override { return true; }
    Zest::FontHost* GetFontHost() override { return nullptr; }
};

class BoxFont : public Zest::Font {
public:
    BoxFont() {
        mAscent = 7;
        mHeight = 9;
    }
    int StringWidth(const std::wstring& text) override { return 5 * static_cast<int>(text.size()); }
    void DrawString(Zest::Graphics* graphics, int x, int y, const std::wstring& text,
                    const Zest::Color&, const Zest::Rect&) override {
        // The baseline may lie at the end of the range, as with the real fonts.
        graphics->FillRect(x, Zest::ClampToInt(int64_t{y} - 7), StringWidth(text), 7);
    }
    Font* Duplicate() override { return new BoxFont(*this); }
};

struct World {
    World() {
        textures.Add("pic", "pic.png");
        textures.Add("frame00", "frame.png");
        textVars.SetInt("money", 1234);
        services.mTextures = &textures;
        services.mLocTable = &locTable;
        services.mTextVars = &textVars;
        services.mWidgetManager = &manager;
        target.Create(64, 48);
        manager.SetMouseMapping(Zest::Rect(0, 0, 64, 48), Zest::Rect(0, 0, 64, 48));
    }
    PictureHost host;
    KCImageRegistry textures{host};
    KCLocTable locTable;
    KCTextVars textVars;
    Zest::WidgetManager manager{nullptr};
    KCUiServices services;
    Zest::MemoryImage target;
};

Zest::Font* FindFont(const std::string& name) {
    static BoxFont font;
    return name.empty() ? nullptr : &font;
}

void Exercise(World& world, XmlNode element) {
    KCDialog dialog(nullptr);
    dialog.LoadFromXml(element);
    std::string name;
    if (XmlGetAttrStdString(element, "name", name)) {
        KCDialog byName(nullptr);
        byName.LoadByName(element.parent(), name);
    }
    world.manager.AddWidget(&dialog);
    dialog.SetVisible(true);
    dialog.ShowChildren();
    for (int frame = 0; frame < kFrames; ++frame) {
        // The mouse passes over the target and clicks, so hit tests, hover and press states
        // of widgets at any position and size run too.
        const int x = kMousePath[frame][0], y = kMousePath[frame][1];
        world.manager.MouseMove(x, y);
        world.manager.MouseDown(x, y, 1);
        world.manager.MouseDrag(x + 1, y + 1);
        world.manager.MouseUp(x + 1, y + 1, 1);
        world.manager.MouseWheel(frame - 1);
        for (int i = 0; i < kUpdatesPerFrame; ++i) {
            world.manager.UpdateFrame();
        }
        world.manager.UpdateFrameF(0.5f);
        Zest::WidgetWalkFlags walk = world.manager.CalcFlags();
        Zest::Graphics graphics(&world.target);
        dialog.DrawAll(walk, graphics);
    }
    world.manager.MouseExit(0, 0);
    dialog.HideChildren();
    dialog.SetModal(false);
    dialog.SetVisible(false);
    world.manager.RemoveWidget(&dialog);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    gUiServices = &world.services;
    gFontLookup = FindFont;
    XmlDocument document;
    if (!XmlLoadBuffer(data, size, document)) {
        return 0;
    }
    int dialogs = 0;
    XmlForEachNode(document, "//element", [&](XmlNode element) {
        Exercise(world, element);
        return ++dialogs < kMaxDialogs;
    });
    return 0;
}
