// A small program on the engine: it reads the sample content on its loading thread like the
// game, then shows a dialog of its own description (demo.xml beside the program) that fades in
// through the sample's effects, plays the sample's click sound for its buttons and the menu music,
// and draws the sample's cursors. "Close" ends it.
//
// engine-demo [--game DIR] [--script OUT.png]: DIR is the game folder (the staged sample by
// default). With --script it waits 200 updates for the fade, clicks into the text field and types
// "Cafe", clicks "OK" as the desktop would, checks the dialog, the typed text, the click and its
// click sound, writes the window's picture as PNG and clicks "Close".

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Music.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/LocTable.h"
#include "engine/core/Xml.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/EditWidget.h"
#include "engine/ui/UiServices.h"
#include "framework/display/DDInterface.h"
#include "framework/files/DataPath.h"
#include "framework/graphics/PngWriter.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Events.h"
#include "platform/System.h"
#include "platform/Window.h"

namespace {

// The dialog's buttons report here: "close" ends the program, the others are counted.
class DemoDialog : public KCDialog {
public:
    DemoDialog() : KCDialog(nullptr) {}

    void OnButtonClick(std::intptr_t id) override {
        if (id == reinterpret_cast<std::intptr_t>(FindChild("close"))) {
            gEngine->Shutdown();
            return;
        }
        ++mClicks;
    }

    int mClicks = 0;
};

// Counts the sounds the widgets play and hands them on to the engine's sound effects.
class CountingSounds : public KCSoundPlayer {
public:
    void PlaySound(const std::string& name) override {
        mPlayed.push_back(name);
        if (KCSoundManager* sounds = GetSoundManager()) {
            sounds->PlaySound(name);
        }
    }
    std::vector<std::string> mPlayed;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoEngine : public KCEngine {
public:
    DemoEngine() : KCEngine(nullptr) {
        mProductName = "EngineDemo";
        mTitle = L"Engine demo";
        mRegistryKey = "Korvel Games\\EngineDemo";
        mWindowed = true;
        gUiServices->mSounds = &mSounds;
    }

    // The game's part of the loading thread: the texts, then the demo's dialog, built while it
    // is not attached to the widget manager.
    void LoadingThreadProc() override {
        KCEngine::LoadingThreadProc();
        GetLocTable()->Load();
        const std::string description = ReadFile(mDescriptionPath);
        XmlDocument document;
        if (!XmlLoadBuffer(description.data(), description.size(), document)) {
            std::fprintf(stderr, "engine-demo: cannot read %s\n", mDescriptionPath.c_str());
            return;
        }
        mDialog = std::make_unique<DemoDialog>();
        mDialog->LoadByName(document.document_element(), "demo");
    }

    void LoadingThreadCompleted() override {
        KCEngine::LoadingThreadCompleted();
        if (mDialog == nullptr) {
            Shutdown();
            return;
        }
        mDemo = mDialog.release();  // the widget manager owns it from here
        mWidgetManager->AddWidget(mDemo);
        mDemo->Show();
        GetMusic()->Change("main_menu");
        mShownAt = mUpdateCount;
    }

    void ExitProcess(int code) override {
        if (!mScriptOutput.empty() && !mScriptPassed) {
            std::printf("script FAILED: the program ended early\n");
            code = code != 0 ? code : 1;
        }
        KCEngine::ExitProcess(code);
    }

    void UpdateFrames() override {
        KCEngine::UpdateFrames();
        if (!mScriptOutput.empty() && mDemo != nullptr) {
            RunScript(mUpdateCount - mShownAt);
        }
    }

    std::string mDescriptionPath;
    std::string mScriptOutput;
    bool mScriptPassed = false;

private:
    void RunScript(int updates) {
        if (updates == 200) {
            mFadedIn = mDemo->GetAlpha() == 1.0f && mDemo->mVisible;
            ClickOn("entry");
            Type(u"Cafe");
            ClickOn("ok");
        }
        if (updates == 230) {
            const auto clicks =
                std::count(mSounds.mPlayed.begin(), mSounds.mPlayed.end(), std::string("ui_click"));
            auto* entry = dynamic_cast<KCEditWidget*>(mDemo->FindChild("entry"));
            const bool typed = entry != nullptr && entry->GetText() == L"Cafe";
            std::printf("alpha after 200 updates %s, clicks %d, click sounds %d, typed %s\n",
                        mFadedIn ? "1" : "below 1", mDemo->mClicks, static_cast<int>(clicks),
                        typed ? "\"Cafe\"" : "nothing");
            mScriptPassed =
                mFadedIn && mDemo->mClicks == 1 && clicks == 1 && typed && SaveWindowPicture();
            ClickOn("close");
        }
    }

    // Characters as the desktop's text input delivers them to the focused widget.
    void Type(std::u16string_view text) {
        Plat::Event event;
        event.window = mMainWindow != nullptr ? mMainWindow->Id() : 0;
        event.type = Plat::EventType::Char;
        for (const char16_t ch : text) {
            event.ch = ch;
            Plat::PostEvent(event);
        }
    }

    // A left click in the middle of the named widget, in window coordinates.
    void ClickOn(const char* name) {
        KCCandyWidget* button = mDemo->FindChild(name);
        if (button == nullptr || mMainWindow == nullptr || mDisplay == nullptr) {
            return;
        }
        const Zest::Rect& shown = mDisplay->mPresentationRect;
        const int frameX = mDemo->mX + button->mX + button->mWidth / 2;
        const int frameY = mDemo->mY + button->mY + button->mHeight / 2;
        Plat::Event event;
        event.window = mMainWindow->Id();
        event.x = shown.mX + frameX * shown.mWidth / mWidth;
        event.y = shown.mY + frameY * shown.mHeight / mHeight;
        event.type = Plat::EventType::MouseMove;
        Plat::PostEvent(event);
        event.type = Plat::EventType::MouseDown;
        event.button = Plat::MouseButton::Left;
        event.clicks = 1;
        Plat::PostEvent(event);
        event.type = Plat::EventType::MouseUp;
        Plat::PostEvent(event);
    }

    bool SaveWindowPicture() {
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> pixels = mPresenter->Capture(&width, &height);
        if (pixels.empty() ||
            !Zest::WritePngFile(mScriptOutput, pixels.data(), width, height, width, false)) {
            std::printf("the window's picture cannot be read or written\n");
            return false;
        }
        return true;
    }

    std::unique_ptr<DemoDialog> mDialog;
    DemoDialog* mDemo = nullptr;
    CountingSounds mSounds;
    int mShownAt = 0;
    bool mFadedIn = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::string game = ZEST_GAME_DIR;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
            game = argv[++i];
        } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
        } else {
            std::fprintf(stderr, "usage: engine-demo [--game DIR] [--script OUT.png]\n");
            return 2;
        }
    }
    if (!std::filesystem::is_directory(game)) {
        std::fprintf(stderr, "engine-demo: no game folder %s\n", game.c_str());
        return 1;
    }
    // The engine opens the archives as it is made: the game folder comes first.
    Zest::SetDataFolder(std::filesystem::absolute(game).string());
    const std::string program = Plat::ExecutablePath();
    auto engine = std::make_unique<DemoEngine>();
    engine->mDescriptionPath =
        (std::filesystem::path(program).parent_path() / "engine-demo.xml").string();
    engine->mScriptOutput = script;
    engine->InitializeApp();
    engine->RunApp();
    const bool passed = engine->mScriptPassed;
    engine.reset();
    if (!script.empty()) {
        std::printf("%s\n", passed ? "script passed" : "script FAILED");
        return passed ? 0 : 1;
    }
    return 0;
}
