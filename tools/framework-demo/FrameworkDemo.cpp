// A small program on the application object: a backdrop, a button that changes colour with
// each click, a bar that grows with each key press and an image that moves across the screen.
// It shows the loop, the input routing and the presentation at work. With --script OUT.png it
// posts a click and a key press as the desktop would, checks that both arrived, writes the
// presented frame as PNG and closes itself.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app/ZestAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PngWriter.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/DDraw.h"
#include "platform/Events.h"
#include "platform/Window.h"

namespace {

using namespace Zest;

// Shows every picture that reaches the primary surface in the main window.
class Panel : public Widget {
public:
    Panel(Rect rect, Color color) : mColor(color) { ResizeRect(rect); }
    void Draw(Graphics& graphics) override {
        graphics.SetColor(mColor);
        graphics.FillRect(0, 0, mWidth, mHeight);
    }
    Color mColor;
};

class ClickButton : public Panel {
public:
    explicit ClickButton(Rect rect) : Panel(rect, Color(40, 90, 200)) {}
    void MouseButtonDown(int, int, int button, int) override {
        if (button != 0) {
            return;
        }
        ++mClicks;
        static const Color kColors[] = {Color(40, 90, 200), Color(220, 60, 60), Color(60, 180, 90)};
        mColor = kColors[mClicks % 3];
        MarkDirty();
    }
    int mClicks = 0;
};

class KeyBar : public Panel {
public:
    explicit KeyBar(Rect rect) : Panel(rect, Color(30, 30, 30)) { mWantsFocus = true; }
    void KeyDown(int) override {
        ++mKeys;
        MarkDirty();
    }
    void Draw(Graphics& graphics) override {
        Panel::Draw(graphics);
        graphics.SetColor(Color(250, 200, 40));
        graphics.FillRect(4, 4, std::min(mKeys * 40, mWidth - 8), mHeight - 8);
    }
    int mKeys = 0;
};

class MovingImage : public Widget {
public:
    MovingImage() {
        mImage.Create(64, 64);
        uint32_t* bits = mImage.GetArgbBits();
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                bits[y * 64 + x] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 160;
            }
        }
        mImage.BitsChanged();
        ResizeRect(Rect(0, 500, 1024, 64));
    }
    void Update() override {
        Widget::Update();
        mPosition = (mPosition + 3) % (1024 - 64);
        MarkDirty();
    }
    void Draw(Graphics& graphics) override {
        graphics.SetColor(Color(20, 40, 60));
        graphics.FillRect(0, 0, mWidth, mHeight);
        graphics.DrawImage(&mImage, mPosition, 0);
    }
    MemoryImage mImage;
    int mPosition = 0;
};

class DemoApp : public ZestAppBase {
public:
    DemoApp() {
        mProductName = "FrameworkDemo";
        mTitle = L"Framework demo";
        mWindowed = true;
    }
    ~DemoApp() override {
        for (Widget* widget : mOwned) {
            mWidgetManager->RemoveWidget(widget);
            delete widget;
        }
    }

    void PostInitHook() override {
        auto add = [this](Widget* widget) {
            mOwned.push_back(widget);
            mWidgetManager->AddWidget(widget);
            return widget;
        };
        add(new Panel(Rect(0, 0, 1024, 768), Color(235, 225, 205)));
        mButton = static_cast<ClickButton*>(add(new ClickButton(Rect(100, 100, 240, 120))));
        mKeyBar = static_cast<KeyBar*>(add(new KeyBar(Rect(100, 300, 600, 60))));
        add(new MovingImage());
        mWidgetManager->SetFocus(mKeyBar);
    }

    void UpdateFrames() override {
        ZestAppBase::UpdateFrames();
        if (!mScriptOutput.empty()) {
            RunScript();
        }
    }

    void RunScript() {
        const Plat::WindowId window = mMainWindow ? mMainWindow->Id() : 0;
        if (mUpdateCount == 30) {
            Post(Plat::EventType::MouseMove, window, 200, 150);
            Plat::Event down = Make(Plat::EventType::MouseDown, window, 200, 150);
            down.button = Plat::MouseButton::Left;
            down.clicks = 1;
            Plat::PostEvent(down);
            down.type = Plat::EventType::MouseUp;
            Plat::PostEvent(down);
            Plat::Event key = Make(Plat::EventType::KeyDown, window, 0, 0);
            key.key = 'A';
            Plat::PostEvent(key);
            key.type = Plat::EventType::KeyUp;
            Plat::PostEvent(key);
        }
        if (mUpdateCount == 90) {
            const Plat::Size client = mMainWindow ? mMainWindow->ClientSize() : Plat::Size{};
            std::printf("window %dx%d clicks %d keys %d frames %d\n", client.width, client.height,
                        mButton->mClicks, mKeyBar->mKeys, mDrawCount.load());
            mScriptPassed = mButton->mClicks == 1 && mKeyBar->mKeys == 1 && client.width == 1024 &&
                            client.height == 768;
            SavePrimary();
            Post(Plat::EventType::Close, window, 0, 0);
        }
    }

    void SavePrimary() {
        Plat::DDSurfaceDesc desc;
        auto& primary = mDisplay->mPrimarySurface;
        if (!primary || Plat::DDFailed(primary->Lock(nullptr, &desc, Plat::kDDLockReadOnly))) {
            mScriptPassed = false;
            return;
        }
        if (!WritePngFile(mScriptOutput, static_cast<const std::uint32_t*>(desc.pixels), desc.width,
                          desc.height, desc.pitch / 4, false)) {
            mScriptPassed = false;
        }
        primary->Unlock();
    }

    static Plat::Event Make(Plat::EventType type, Plat::WindowId window, int x, int y) {
        Plat::Event event;
        event.type = type;
        event.window = window;
        event.x = x;
        event.y = y;
        return event;
    }
    static void Post(Plat::EventType type, Plat::WindowId window, int x, int y) {
        Plat::PostEvent(Make(type, window, x, y));
    }

    std::string mScriptOutput;
    bool mScriptPassed = false;
    ClickButton* mButton = nullptr;
    KeyBar* mKeyBar = nullptr;
    std::vector<Widget*> mOwned;
};

}  // namespace

int main(int argc, char** argv) {
    std::string script;
    if (argc == 3 && std::strcmp(argv[1], "--script") == 0) {
        script = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: framework-demo [--script OUT.png]\n");
        return 2;
    }
    auto app = std::make_unique<DemoApp>();
    app->mScriptOutput = script;
    app->InitializeApp();
    app->RunApp();
    const bool passed = app->mScriptPassed;
    app.reset();
    if (!script.empty()) {
        std::printf("%s\n", passed ? "script passed" : "script FAILED");
        return passed ? 0 : 1;
    }
    return 0;
}
