// The engine on the sample content as the build stages it, loose and packed: the configuration
// step fills every registry on the loading thread, a dialog fades in through the effect
// description, and a click on its button plays the button's sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Music.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundSystem.h"
#include "engine/core/CursorManager.h"
#include "engine/core/Engine.h"
#include "engine/core/FontRegistry.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/Xml.h"
#include "engine/fx/CallBackParams.h"
#include "engine/fx/EffectFile.h"
#include "engine/ui/Dialog.h"
#include "framework/files/DataPath.h"
#include "framework/files/PakFileHooks.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/System.h"
#include "tests/engine/audio/FakeSoundLayer.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Raises the shutdown flags instead of ending the process, and reports a fixed 1920x1080 screen
// and default screen-saver facts.
class ContentEngine : public KCEngine {
public:
    ContentEngine() : KCEngine(nullptr) {}

protected:
    void ExitProcess(int) override {
        mShuttingDown = true;
        mStopStepping = true;
    }
    Plat::Size FullScreenSize() override { return {1920, 1080}; }
    Plat::ScreenSaverInfo ScreenSaverState() override { return {}; }
};

// What the loose configuration declares, read straight from its files.
struct Declared {
    std::vector<std::string> mTextures;
    std::vector<std::string> mFonts;
    std::vector<std::string> mSounds;
    std::vector<std::string> mStreams;
    size_t mDeclarations = 0;
};

// Collects the attribute from each direct child with the given element name, in document order.
std::vector<std::string> Attributes(XmlNode parent, const char* element, const char* attribute) {
    std::vector<std::string> values;
    for (XmlNode node : parent.children(element)) {
        values.push_back(node.attribute(attribute).value());
    }
    return values;
}

// A demo dialog with a text and a button over the sample's textures, fading in and out.
constexpr const char* kDemo = R"(<root>
  <element type="kcdialog" name="demo" x="312" y="234" width="400" height="300" visible="0"
           effect="dlg_fade">
    <element type="kctext" name="title" x="20" y="20" width="360" height="40" visible="1"/>
    <element type="kcbutton" name="ok" x="150" y="220" width="100" height="40" visible="1"
             snd_click="ui_click"/>
  </element>
</root>)";

// The staged folder, loose or packed.
using StagedFolder = std::string (*)();

// Each test runs once per staged folder given by INSTANTIATE_TEST_SUITE_P: the loose folder and
// the packed one.
class EngineContent : public ::testing::TestWithParam<StagedFolder> {
protected:
    // The expectations always come from the loose files, so the packed run is checked against the
    // same declarations; the data folder then points at the staged folder, and the shared archive
    // interface is reset so no archive state carries over between runs.
    void SetUp() override {
        const std::string loose = TestSupport::GameDir();
        const std::string folder = GetParam()();
        ASSERT_TRUE(fs::is_directory(loose));
        ASSERT_TRUE(fs::is_directory(folder));
        ReadDeclared(loose);
        Zest::SetDataFolder(folder);
        Zest::ResetSharedPakInterface();
        gSoundReady = true;
    }
    // The engine is destroyed first, while the sound flag, the archive interface and the data
    // folder it used are still in place.
    void TearDown() override {
        mEngine.reset();
        gSoundReady = false;
        Zest::ResetSharedPakInterface();
        Zest::ResetDataFolder();
    }

    // The paths use backslashes, as the engine's configuration paths do.
    void ReadDeclared(const std::string& loose) {
        Zest::SetDataFolder(loose);
        XmlDocument ui;
        XmlDocument cfg;
        XmlDocument effects;
        ASSERT_TRUE(XmlLoadFile("cfg\\ui.xml", ui));
        ASSERT_TRUE(XmlLoadFile("cfg\\cfg.xml", cfg));
        ASSERT_TRUE(XmlLoadFile("cfg\\effect.xml", effects));
        const XmlNode uiRoot = ui.document_element();
        mDeclared.mTextures = Attributes(uiRoot, "texture", "id");
        mDeclared.mFonts = Attributes(uiRoot, "font", "name");
        mDeclared.mSounds = Attributes(cfg.document_element().child("sounds"), "sound", "name");
        mDeclared.mStreams = Attributes(cfg.document_element().child("music"), "stream", "name");
        // Only the number of declared callback functions is kept; it is compared with the size of
        // GetCallbackParamDecls.
        mDeclared.mDeclarations =
            Attributes(effects.document_element().child("callback_params"), "function", "name")
                .size();
        EXPECT_FALSE(mDeclared.mTextures.empty());
        // Restores the default folder; SetUp then points it at the staged folder.
        Zest::ResetDataFolder();
    }

    // The engine made and configured as the program starts it, without a window.
    void Start() {
        // Same order as at program start: the effect file opens first, LoadingThreadProc runs on
        // its own thread and is joined, and LoadingThreadCompleted then runs on the test's thread.
        mEngine = std::make_unique<ContentEngine>();
        OpenEffectFile();
        std::thread loader([this] { mEngine->LoadingThreadProc(); });
        loader.join();
        mEngine->LoadingThreadCompleted();
    }

    // The clock and the sound layer are installed before the engine is made and, being declared
    // before mEngine, outlive it.
    Plat::ManualClock mClock;
    Plat::ScopedClock mInstalledClock{mClock};
    TestSupport::FakeSoundLayer mLayer;
    KCScopedSoundLayer mInstalledLayer{mLayer};
    Declared mDeclared;
    std::unique_ptr<ContentEngine> mEngine;
};

TEST_P(EngineContent, TheLoadingThreadFillsEveryRegistry) {
    Start();
    EXPECT_EQ(mEngine->GetImageRegistry()->GetCount(), mDeclared.mTextures.size());
    // These effect textures must each have a handle after the load.
    for (const char* id : {"fx_goal_star_small", "fx_goal_star_big", "fx_work_smoke"}) {
        EXPECT_FALSE(mEngine->GetImageRegistry()->GetHandle(id).IsEmpty()) << id;
    }
    for (const std::string& name : mDeclared.mFonts) {
        EXPECT_NE(mEngine->GetFontRegistry()->GetFont(name), nullptr) << name;
    }
    for (const std::string& name : mDeclared.mSounds) {
        const KCSound* sound = mEngine->GetSoundManager()->FindSound(name);
        ASSERT_NE(sound, nullptr) << name;
        // Every declared sound must have loaded a sample, which shows up as a nonzero id.
        EXPECT_NE(sound->GetSample(), 0) << name;
    }
    for (const std::string& name : mDeclared.mStreams) {
        EXPECT_NE(mEngine->GetMusic()->FindStream(name), nullptr) << name;
    }
    EXPECT_EQ(GetCallbackParamDecls().size(), mDeclared.mDeclarations);

    KCCursorManager& cursors = *mEngine->GetCursorManager();
    EXPECT_TRUE(cursors.IsEnabled());
    // No frame has been drawn, so the mode requested on the loading thread is applied here by
    // hand.
    cursors.ApplyRequestedMode();
    EXPECT_EQ(cursors.GetMode(), "normal");
    for (const char* mode : {"active", "text", "normal"}) {
        cursors.SetMode(mode);
        EXPECT_TRUE(cursors.HasCurrentEntry()) << mode;
    }
}

TEST_P(EngineContent, ADialogFadesInAndItsButtonPlaysItsSound) {
    Start();
    XmlDocument document;
    ASSERT_TRUE(XmlLoadBuffer(kDemo, std::char_traits<char>::length(kDemo), document));
    // The dialog has no parent; it is attached to the widget manager below.
    auto* dialog = new KCDialog(nullptr);
    dialog->LoadByName(document.document_element(), "demo");
    ASSERT_NE(dialog->GetEffect(), nullptr);
    Zest::WidgetManager& manager = *mEngine->mWidgetManager;
    // Maps the 1024x768 screen onto itself, so mouse coordinates reach the widgets unchanged.
    manager.SetMouseMapping(Zest::Rect(0, 0, 1024, 768), Zest::Rect(0, 0, 1024, 768));
    manager.AddWidget(dialog);
    dialog->Show();

    float alpha = dialog->GetAlpha();
    // Over 200 updates the alpha never drops, and it ends at exactly 1.
    for (int update = 0; update < 200; ++update) {
        manager.UpdateFrame();
        EXPECT_GE(dialog->GetAlpha(), alpha) << update;
        alpha = dialog->GetAlpha();
    }
    EXPECT_TRUE(dialog->mVisible);
    EXPECT_EQ(alpha, 1.0f);

    Zest::MemoryImage screen;
    screen.Create(1024, 768);
    Zest::Graphics graphics(&screen);
    dialog->Draw(graphics);

    // Drops the sound layer's earlier calls, so only the click's playback is counted.
    mLayer.TakeCalls();
    // The button's centre: 312 + 150 + 100 / 2 = 512 across and 234 + 220 + 40 / 2 = 474 down.
    const int x = 312 + 150 + 50;
    const int y = 234 + 220 + 20;
    manager.MouseMove(x, y);
    manager.MouseDown(x, y, 1);
    manager.MouseUp(x, y, 1);
    const KCSound* click = mEngine->GetSoundManager()->FindSound("ui_click");
    ASSERT_NE(click, nullptr);
    // Exactly one playback, and its first argument is the sample id of ui_click.
    const std::vector<std::string> plays = mLayer.Calls("SamplePlay(");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].starts_with("SamplePlay(" + std::to_string(click->GetSample()) + ","))
        << plays[0];
}

// The empty prefix keeps the instance names short; each folder function becomes one instance.
INSTANTIATE_TEST_SUITE_P(, EngineContent,
                         ::testing::Values(&TestSupport::GameDir, &TestSupport::GamePackedDir));

}  // namespace
