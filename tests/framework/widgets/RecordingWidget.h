// Test doubles for the widget suites: a widget that writes every event it receives into a
// shared log and can run a test's code inside its Update, and an application stand-in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Zest::testing {

using EventLog = std::vector<std::string>;

class RecordingWidget : public Widget {
public:
    // Copies the rectangle and z-order straight into the fields rather than calling any virtual,
    // so building a widget writes nothing to the log.
    RecordingWidget(std::string name, EventLog* log, Rect rect = {}, int zOrder = 0)
        : mName(std::move(name)), mLog(log) {
        mX = rect.mX;
        mY = rect.mY;
        mWidth = rect.mWidth;
        mHeight = rect.mHeight;
        mZOrder = zOrder;
    }

    // The base Update runs first and the log entry comes before the hook, so a test sees "update"
    // ahead of anything its hook causes; the copy lets the hook clear mOnUpdate.
    void Update() override {
        Widget::Update();
        Record("update");
        if (mOnUpdate) {
            auto hook = mOnUpdate;
            hook();
        }
    }
    // Unlike Update, the base UpdateF is not called.
    void UpdateF(float) override {
        Record("updateF");
        if (mOnUpdateF) {
            // A copy, so that a hook may clear itself.
            auto hook = mOnUpdateF;
            hook();
        }
    }
    void ZOrderChanged() override { Record("zorder"); }
    void GotFocus() override {
        Widget::GotFocus();
        Record("gotfocus");
    }
    void LostFocus() override {
        Widget::LostFocus();
        Record("lostfocus");
    }
    // Characters are logged as their integer codes, so a tab arrives as "char 9".
    void KeyChar(wchar_t c) override { Record("char " + std::to_string(static_cast<int>(c))); }
    // Records before handing the key to the base, so the log entry precedes any focus change the
    // base handling triggers.
    void KeyDown(int vk) override {
        Record("keydown " + std::to_string(vk));
        Widget::KeyDown(vk);
    }
    void KeyUp(int vk) override { Record("keyup " + std::to_string(vk)); }
    void MouseEnter() override { Record("enter"); }
    void MouseLeave() override { Record("leave"); }
    void MouseMove(int x, int y) override { Record("move " + Pos(x, y)); }
    // Logs lines such as "down 5,5 b0 n1": local position, button number, then click count.
    void MouseButtonDown(int x, int y, int button, int count) override {
        Record("down " + Pos(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
    }
    void MouseButtonUp(int x, int y, int button, int count) override {
        Record("up " + Pos(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
    }
    void MouseUpAt(int x, int y) override { Record("upat " + Pos(x, y)); }
    void MouseDrag(int x, int y) override { Record("drag " + Pos(x, y)); }
    void MouseWheel(int n) override { Record("wheel " + std::to_string(n)); }

    std::string mName;
    EventLog* mLog;
    std::function<void()> mOnUpdate;
    std::function<void()> mOnUpdateF;

private:
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    // A null log silences the widget. Each entry is prefixed with the widget's name, e.g. "A
    // enter", so one log can interleave several widgets.
    void Record(const std::string& what) {
        if (mLog != nullptr) {
            mLog->push_back(mName + " " + what);
        }
    }
};

// Counts every host call so tests can check how often the screen was locked, released and
// overlaid. mLockSucceeds lets a test make the lock fail.
class FakeHost : public WidgetHost {
public:
    void SetCursor(int kind) override { mCursors.push_back(kind); }
    bool Is3DAccelerated() override { return mAccelerated; }
    void DrawOverlay(Graphics&) override { ++mOverlays; }
    bool LockScreenImage(Image*) override {
        ++mLocks;
        return mLockSucceeds;
    }
    void UnlockScreenImage(Image*) override { ++mUnlocks; }

    // Every cursor kind passed to SetCursor, in call order.
    std::vector<int> mCursors;
    bool mAccelerated = false;
    bool mLockSucceeds = true;
    int mOverlays = 0;
    int mLocks = 0;
    int mUnlocks = 0;
};

}  // namespace Zest::testing
