// A small program on the application object: a backdrop, a button that changes colour with
// each click, a bar that grows with each key press and an image that moves across the screen.
// It shows the loop, the input routing and the presentation at work. It starts in a window, or
// with --fullscreen covering the desktop with the frame scaled into its presentation rectangle.
// With --script OUT.png it posts a click and a key press as the desktop would, checks that both
// arrived, writes the window's picture as PNG, checks where the frame and the bars are in it and
// closes itself.

#include <algorithm>
#include <cmath>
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
    // Sizes the widget to the given rectangle, then Draw fills from its own origin to mWidth by
    // mHeight, so the fill covers exactly that rectangle in one colour.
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
    // Only button 0 counts; any other button is ignored and leaves the count and colour unchanged.
    void MouseButtonDown(int, int, int button, int) override {
        if (button != 0) {
            return;
        }
        ++mClicks;
        static const Color kColors[] = {Color(40, 90, 200), Color(220, 60, 60), Color(60, 180, 90)};
        // The index is taken after incrementing, so the first click shows the second colour (red),
        // the second click green, and the third returns to the starting blue.
        mColor = kColors[mClicks % 3];
        MarkDirty();
    }
    int mClicks = 0;
};

class KeyBar : public Panel {
public:
    // Asking for focus lets the bar receive key presses once PostInitHook gives it the focus.
    explicit KeyBar(Rect rect) : Panel(rect, Color(30, 30, 30)) { mWantsFocus = true; }
    // Every KeyDown counts, whatever key code it carries.
    void KeyDown(int) override {
        ++mKeys;
        MarkDirty();
    }
    void Draw(Graphics& graphics) override {
        Panel::Draw(graphics);
        graphics.SetColor(Color(250, 200, 40));
        // The yellow fill grows 40 pixels per key and stops at mWidth - 8, keeping a 4-pixel
        // margin on each side: on the 600-wide bar, 14 keys give 560 and the 15th reaches the 592
        // limit.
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
                // Red rises with x and green with y, in steps of 4 (63 * 4 = 252 still fits a
                // byte); blue stays at 160 and alpha is opaque.
                bits[y * 64 + x] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 160;
            }
        }
        mImage.BitsChanged();
        // A strip 64 rows high across the full 1024 width, starting at row 500.
        ResizeRect(Rect(0, 500, 1024, 64));
    }
    void Update() override {
        Widget::Update();
        // Moves 3 pixels per update and wraps modulo 960, so the image's left edge stays within
        // 0..959 and its right edge never passes column 1023; for example, 957 + 3 = 960 wraps to
        // 0.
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
    // Each widget is removed from the manager before it is deleted, so the manager keeps no
    // pointer to freed memory.
    ~DemoApp() override {
        for (Widget* widget : mOwned) {
            mWidgetManager->RemoveWidget(widget);
            delete widget;
        }
    }

    // The static_casts hold because add returns the very pointer it was given; the backdrop is
    // added first, then the button, the bar and the image.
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

    // A scripted run that ends before its script did (another instance running, a display
    // that cannot start) has failed, whatever the code.
    void ExitProcess(int code) override {
        // Only a scripted run whose checks have not passed is reported here; an interactive run
        // exits with the code as given.
        if (!mScriptOutput.empty() && !mScriptPassed) {
            std::printf("script FAILED: the program ended early\n");
            // A nonzero code is kept; a zero code becomes 1 so the failure shows.
            code = code != 0 ? code : 1;
        }
        ZestAppBase::ExitProcess(code);
    }

    void UpdateFrames() override {
        // The base runs first, so the script sees the update count and widget state after this
        // frame's work.
        ZestAppBase::UpdateFrames();
        if (!mScriptOutput.empty()) {
            RunScript();
        }
    }

    void RunScript() {
        const Plat::WindowId window = mMainWindow ? mMainWindow->Id() : 0;
        // At update 30 the script posts the input: a move, then press and release at the same
        // point, then key down and up. The release reuses the press event, keeping its coordinates
        // and button.
        if (mUpdateCount == 30) {
            // The desktop clicks in window coordinates: where the frame shows the button.
            const int x = ToWindowX(kClickX);
            const int y = ToWindowY(kClickY);
            Post(Plat::EventType::MouseMove, window, x, y);
            Plat::Event down = Make(Plat::EventType::MouseDown, window, x, y);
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
        // Sixty updates after the input, the counts, the window size, the presentation rectangle
        // and the picture are checked, and the window is then asked to close.
        if (mUpdateCount == 90) {
            const Plat::Size client = mMainWindow ? mMainWindow->ClientSize() : Plat::Size{};
            const Rect& shown = mDisplay->mPresentationRect;
            std::printf("window %dx%d frame at (%d, %d, %d, %d) clicks %d keys %d frames %d\n",
                        client.width, client.height, shown.mX, shown.mY, shown.mWidth,
                        shown.mHeight, mButton->mClicks, mKeyBar->mKeys, mDrawCount.load());
            const Plat::Size expected = mWindowed ? Plat::Size{mWidth, mHeight} : FullScreenSize();
            // Passing needs exactly one click and one key, the expected client size, and a
            // presentation rectangle equal to the fitted one.
            mScriptPassed = mButton->mClicks == 1 && mKeyBar->mKeys == 1 &&
                            client.width == expected.width && client.height == expected.height &&
                            shown == FittedFrame(client);
            if (!SaveWindowPicture()) {
                mScriptPassed = false;
            }
            Post(Plat::EventType::Close, window, 0, 0);
        }
    }

    // Where the frame belongs in the window: as large as fits, its aspect kept, centred.
    Rect FittedFrame(const Plat::Size& client) const {
        // Taking the smaller ratio makes both sides fit. Integer halving of the leftover puts an
        // odd extra pixel on the right or bottom; a 1920x1080 client gives scale 1.40625 and (240,
        // 0, 1440, 1080).
        const double scale =
            std::min(double(client.width) / mWidth, double(client.height) / mHeight);
        const int width = int(std::lround(mWidth * scale));
        const int height = int(std::lround(mHeight * scale));
        return Rect((client.width - width) / 2, (client.height - height) / 2, width, height);
    }

    int ToWindowX(int x) const {
        const Rect& shown = mDisplay->mPresentationRect;
        // Integer division truncates, so a frame coordinate maps to the window pixel at or just
        // before its exact scaled position.
        return shown.mX + x * shown.mWidth / mWidth;
    }
    int ToWindowY(int y) const {
        const Rect& shown = mDisplay->mPresentationRect;
        return shown.mY + y * shown.mHeight / mHeight;
    }

    // Writes what the window shows and checks it against the frame: the button and the frame's
    // edges where the presentation rectangle puts them, black bars just outside.
    bool SaveWindowPicture() {
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> pixels = mPresenter->Capture(&width, &height);
        // Capture reports the picture's size through the two pointers; an empty result means there
        // was nothing to read.
        if (pixels.empty() ||
            !WritePngFile(mScriptOutput, pixels.data(), width, height, width, false)) {
            std::printf("the window's picture cannot be read or written\n");
            return false;
        }
        auto at = [&](int x, int y) -> std::uint32_t {
            if (x < 0 || y < 0 || x >= width || y >= height) {
                // Real pixels are masked to 24 bits, so kOutside, which has alpha bits set, can
                // only match a check that itself expects kOutside.
                return kOutside;
            }
            return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
        };
        const Rect& shown = mDisplay->mPresentationRect;
        // right and bottom are the last pixels inside the rectangle, not one past them.
        const int right = shown.mX + shown.mWidth - 1;
        const int bottom = shown.mY + shown.mHeight - 1;
        const int rowY = ToWindowY(kBackdropY);
        const int columnX = ToWindowX(kBackdropX);
        // Bars are black once alpha is masked away.
        const std::uint32_t bar = 0;
        struct Check {
            const char* what;
            std::uint32_t actual;
            std::uint32_t wanted;
        };
        // Each wanted colour is read from the drawn frame rather than written out. A bar check
        // expects kOutside where the frame touches the picture's edge, since there is no bar there
        // to read.
        const Check checks[] = {
            {"button", at(ToWindowX(kClickX), ToWindowY(kClickY)), FramePixel(kClickX, kClickY)},
            {"left edge", at(shown.mX, rowY), FramePixel(0, kBackdropY)},
            {"right edge", at(right, rowY), FramePixel(mWidth - 1, kBackdropY)},
            {"top edge", at(columnX, shown.mY), FramePixel(kBackdropX, 0)},
            {"bottom edge", at(columnX, bottom), FramePixel(kBackdropX, mHeight - 1)},
            {"left bar", at(shown.mX - 1, rowY), shown.mX > 0 ? bar : kOutside},
            {"right bar", at(right + 1, rowY), right + 1 < width ? bar : kOutside},
            {"top bar", at(columnX, shown.mY - 1), shown.mY > 0 ? bar : kOutside},
            {"bottom bar", at(columnX, bottom + 1), bottom + 1 < height ? bar : kOutside},
        };
        bool passed = true;
        for (const Check& check : checks) {
            if (check.actual != check.wanted) {
                std::printf("%s: %06X, wanted %06X\n", check.what, check.actual, check.wanted);
                passed = false;
            }
        }
        return passed;
    }

    // A pixel of the frame as drawn, before it is shown.
    std::uint32_t FramePixel(int x, int y) {
        Plat::DDSurfaceDesc desc;
        // The frame is read straight from the draw surface. With no surface or a failed lock the
        // result is kOutside, which fails any frame comparison.
        Plat::DDSurface* frame = mDisplay->mDrawSurface.get();
        if (frame == nullptr ||
            Plat::DDFailed(frame->Lock(nullptr, &desc, Plat::kDDLockReadOnly))) {
            return kOutside;
        }
        const auto* row =
            static_cast<const std::uint8_t*>(desc.pixels) + std::size_t(y) * desc.pitch;
        const std::uint32_t value = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
        frame->Unlock();
        return value;
    }

    // (200, 150) lies inside the button's rectangle (100..340, 100..220).
    static constexpr int kClickX = 200;
    static constexpr int kClickY = 150;
    // (900, 50) lies on the backdrop alone, clear of every widget, and the edge checks sample
    // along row 50 and column 900.
    static constexpr int kBackdropX = 900;
    static constexpr int kBackdropY = 50;
    static constexpr std::uint32_t kOutside = 0xFF000000u;  // no such pixel in the picture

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

    // Empty for an interactive run; a path turns on the script and names the PNG it writes.
    std::string mScriptOutput;
    // Set only at update 90, so a run that closes earlier counts as failed.
    bool mScriptPassed = false;
    ClickButton* mButton = nullptr;
    KeyBar* mKeyBar = nullptr;
    std::vector<Widget*> mOwned;
};

}  // namespace

int main(int argc, char** argv) {
    std::string script;
    bool fullScreen = false;
    // An unknown argument, or --script without a path after it, prints the usage line and exits
    // with 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fullscreen") == 0) {
            fullScreen = true;
        } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
        } else {
            std::fprintf(stderr, "usage: framework-demo [--fullscreen] [--script OUT.png]\n");
            return 2;
        }
    }
    auto app = std::make_unique<DemoApp>();
    // Both settings are applied before InitializeApp, so the window mode and the script are in
    // effect from the first frame.
    app->mScriptOutput = script;
    app->mWindowed = !fullScreen;
    app->InitializeApp();
    app->RunApp();
    // The result is read before reset destroys the app and its widgets.
    const bool passed = app->mScriptPassed;
    app.reset();
    // A scripted run exits 0 on pass and 1 on failure; an interactive run always exits 0.
    if (!script.empty()) {
        std::printf("%s\n", passed ? "script passed" : "script FAILED");
        return passed ? 0 : 1;
    }
    return 0;
}
