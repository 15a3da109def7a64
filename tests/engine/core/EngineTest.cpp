/*
 * Tests KCEngine's lifetime and global wiring, its loading of the configuration, the order in
 * which archives and disk are read, the hand-off of a loaded level, and its sound handling on
 * shutdown and on focus changes. TestEngine keeps the process's end and the desktop queries inside
 * the test, and EngineTest gives each test a data folder into which the configuration files are
 * written before the engine is made. The sound tests install either a manual clock with
 * FakeSoundLayer or the platform mixer in pull mode, and each one clears gSoundReady when it is
 * done.
 */
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/Music.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundSystem.h"
#include "engine/core/CursorManager.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/FontRegistry.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/LocTable.h"
#include "engine/core/TextVars.h"
#include "engine/fx/CallBackParams.h"
#include "engine/fx/EffectCallbacks.h"
#include "engine/fx/EffectFile.h"
#include "engine/fx/ParticleRegistry.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/RootDialog.h"
#include "engine/ui/UiServices.h"
#include "framework/files/PakWriter.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PngWriter.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "tests/engine/audio/FakeSoundLayer.h"
#include "tests/framework/files/TestFolder.h"
#include "tests/support/SoundFileWriter.h"

namespace {

// The engine with the process's end and the desktop's facts kept inside the test.
class TestEngine : public KCEngine {
public:
    TestEngine() : KCEngine(nullptr) {}

protected:
    // Raising both flags stops the stepping loop without ending the test process.
    void ExitProcess(int) override {
        mShuttingDown = true;
        mStopStepping = true;
    }
    Plat::Size FullScreenSize() override { return {1920, 1080}; }
    Plat::ScreenSaverInfo ScreenSaverState() override { return {}; }
};

class EngineTest : public Zest::DataFolderTest {
protected:
    // The engine is destroyed before the hook is cleared and while its data folder still exists.
    void TearDown() override {
        mEngine.reset();
        gGameBoardHook = nullptr;
        Zest::DataFolderTest::TearDown();
    }

    std::unique_ptr<TestEngine> mEngine;
};

TEST_F(EngineTest, ManagersExistFromConstructionUntilDestruction) {
    mEngine = std::make_unique<TestEngine>();  // no archive anywhere
    EXPECT_EQ(gEngine, mEngine.get());
    EXPECT_EQ(mEngine->mProductName, "Tessel1");
    EXPECT_EQ(mEngine->mTitle, L"");
    EXPECT_EQ(mEngine->mProductVersion, "1.0");
    EXPECT_EQ(mEngine->mRegistryKey, "Korvel Games\\Tessel5");
    EXPECT_EQ(mEngine->mWidth, 1024);
    EXPECT_EQ(mEngine->mHeight, 768);
    EXPECT_FALSE(mEngine->mModalLoop);
    EXPECT_EQ(mEngine->mZOrderAngle1, -23.0f);
    EXPECT_EQ(mEngine->mZOrderAngle2, 203.0f);
    EXPECT_NE(mEngine->GetPakInterface(), nullptr);

    // Every manager, before the initialisation, through the accessors of the other layers.
    EXPECT_EQ(GetMusic(), mEngine->GetMusic());
    EXPECT_EQ(GetLocTable(), mEngine->GetLocTable());
    EXPECT_EQ(GetSoundManager(), mEngine->GetSoundManager());
    EXPECT_EQ(GetCursorManager(), mEngine->GetCursorManager());
    EXPECT_EQ(GetImageRegistry(), mEngine->GetImageRegistry());
    EXPECT_EQ(GetFontRegistry(), mEngine->GetFontRegistry());
    EXPECT_EQ(GetTextVars(), mEngine->GetTextVars());
    EXPECT_EQ(GetParticleRegistry(), mEngine->GetParticleRegistry());
    // All eight managers exist right after construction.
    for (const void* manager :
         {static_cast<const void*>(GetMusic()), static_cast<const void*>(GetLocTable()),
          static_cast<const void*>(GetSoundManager()), static_cast<const void*>(GetCursorManager()),
          static_cast<const void*>(GetImageRegistry()), static_cast<const void*>(GetFontRegistry()),
          static_cast<const void*>(GetTextVars()),
          static_cast<const void*>(GetParticleRegistry())}) {
        EXPECT_NE(manager, nullptr);
    }
    EXPECT_EQ(gParticleRegistry, mEngine->GetParticleRegistry());
    ASSERT_NE(gUiServices, nullptr);
    EXPECT_EQ(gUiServices->mTextures, mEngine->GetImageRegistry());
    EXPECT_EQ(gUiServices->mWidgetManager, mEngine->mWidgetManager);
    // The constructor registers the dialog and effect callbacks, which can then be found by name.
    EXPECT_NE(FindTimerCallback("DlgFadeIn"), nullptr);
    EXPECT_NE(FindMessageCallback("RenderPSFunc"), nullptr);

    // The root dialog covers the screen, hidden, at the bottom of the widget manager.
    ASSERT_NE(gRootDialog, nullptr);
    EXPECT_EQ(gRootDialog->mParent, mEngine->mWidgetManager);
    EXPECT_EQ(gRootDialog->mX, 0);
    EXPECT_EQ(gRootDialog->mY, 0);
    EXPECT_EQ(gRootDialog->mWidth, 1024);
    EXPECT_EQ(gRootDialog->mHeight, 768);
    EXPECT_FALSE(gRootDialog->mVisible);

    // Questions run the application loop through the engine and raise its modal-loop flag.
    ASSERT_NE(gModalLoopHost, nullptr);
    gModalLoopHost->SetModalLoop(true);
    EXPECT_TRUE(mEngine->mModalLoop);
    gModalLoopHost->SetModalLoop(false);
    EXPECT_FALSE(mEngine->mModalLoop);

    // Destruction clears every global it set and unregisters its callbacks.
    mEngine.reset();
    EXPECT_EQ(gEngine, nullptr);
    EXPECT_EQ(gModalLoopHost, nullptr);
    EXPECT_EQ(gRootDialog, nullptr);
    EXPECT_EQ(gUiServices, nullptr);
    EXPECT_EQ(gParticleRegistry, nullptr);
    EXPECT_EQ(GetMusic(), nullptr);
    EXPECT_EQ(GetLocTable(), nullptr);
    EXPECT_EQ(FindTimerCallback("DlgFadeIn"), nullptr);
}

TEST_F(EngineTest, LockingBringsTheRootDialogToTheFrontAndUnlockingHidesIt) {
    mEngine = std::make_unique<TestEngine>();
    Zest::WidgetManager& manager = *mEngine->mWidgetManager;
    // The dialog is added last, so it is the topmost child before the lock.
    auto* screen = new KCDialog(nullptr);
    manager.AddWidget(screen);
    ASSERT_EQ(manager.mChildren.back(), screen);

    // The lock raises the root dialog to the top and shows it; the unlock hides it but leaves it
    // on top.
    FindTimerCallback("WidgetsLock")(nullptr);
    EXPECT_EQ(manager.mChildren.back(), gRootDialog);
    EXPECT_TRUE(gRootDialog->mVisible);
    FindMessageCallback("WidgetsUnlock")(nullptr);
    EXPECT_EQ(manager.mChildren.back(), gRootDialog);
    EXPECT_FALSE(gRootDialog->mVisible);
}

// With no engine, gRootDialog is null and both calls must return without effect.
TEST_F(EngineTest, LockingWithoutARootDialogDoesNothing) {
    LockWidgets();
    UnlockWidgets();
    EXPECT_EQ(gRootDialog, nullptr);
}

// Two music streams and two sounds, each with a path the manager records.
constexpr const char* kCfg = R"(<root>
  <music><stream name="main_menu"><track path="music\menu.ogg"/></stream>
         <stream name="level1"><track path="music\l1.ogg"/></stream></music>
  <sounds><sound name="click" group="ui" path="sfx\click.wav"/>
          <sound name="cash" group="game" path="sfx\cash.wav"/></sounds>
</root>)";

// Two textures, of which only the cursor's file is written as a real PNG; panel.png holds a single
// byte.
constexpr const char* kUi = R"(<root>
  <texture id="cur_normal" file="gfx\cursor.png"/>
  <texture id="panel" file="gfx\panel.png"/>
  <font name="body" type="Image" face="fonts\missing.txt"/>
  <cursors mode="normal" image="cur_normal"/>
</root>)";

constexpr const char* kEffects = R"(<effects>
  <callback_params><function name="EffectJumpUp"><param name="jumpheight" type="1"/></function>
  </callback_params>
</effects>)";

// The configuration step on a thread of its own, as the framework's loading thread runs it: the
// registries fill, and the cursor stays hidden until the loading-finished slot has run.
TEST_F(EngineTest, TheConfigurationLoadsOnTheLoadingThread) {
    mFolder.Write("cfg/cfg.xml", kCfg);
    mFolder.Write("cfg/ui.xml", kUi);
    mFolder.Write("cfg/effect.xml", kEffects);
    mFolder.Write("gfx/panel.png", "x");
    const uint32_t red[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    // A 2x2 picture for the cursor texture, written into the fixture's folder.
    ASSERT_TRUE(Zest::WritePngFile(mFolder.Path() + "/gfx/cursor.png", red, 2, 2, 2, true));
    mEngine = std::make_unique<TestEngine>();
    // The effect file is opened before the loading thread runs, as at program start.
    OpenEffectFile();

    std::thread loader([this] { mEngine->LoadingThreadProc(); });
    loader.join();
    EXPECT_NE(mEngine->GetMusic()->FindStream("main_menu"), nullptr);
    EXPECT_NE(mEngine->GetMusic()->FindStream("level1"), nullptr);
    EXPECT_NE(mEngine->GetSoundManager()->FindSound("click"), nullptr);
    EXPECT_NE(mEngine->GetSoundManager()->FindSound("cash"), nullptr);
    // Both declared textures count, although panel.png is not a valid PNG.
    EXPECT_EQ(mEngine->GetImageRegistry()->GetCount(), 2u);
    EXPECT_NE(mEngine->GetFontRegistry()->GetFont("body"), nullptr);
    std::vector<KCCallBackParamDecl> decls;
    EXPECT_TRUE(FindCallbackParamDecls("EffectJumpUp", decls));
    ASSERT_EQ(decls.size(), 1u);
    EXPECT_EQ(decls[0].mName, "jumpheight");

    KCCursorManager& cursors = *mEngine->GetCursorManager();
    EXPECT_FALSE(cursors.IsEnabled());
    // The cursor entry has no hot spot, and index 1 * 4 + 1 = 5 is pixel (1, 1) of the 4x4 screen,
    // where the cursor's top left lands.
    mEngine->mWidgetManager->mLastMouseX = 1;
    mEngine->mWidgetManager->mLastMouseY = 1;
    Zest::MemoryImage screen;
    screen.Create(4, 4);
    Zest::Graphics graphics(&screen);
    // The overlay takes up the mode requested on the loading thread but draws no cursor while it
    // is disabled.
    mEngine->DrawOverlay(graphics);
    EXPECT_EQ(cursors.GetMode(), "normal");
    EXPECT_EQ(screen.GetArgbBits()[1 * 4 + 1], 0u);

    // LoadingThreadCompleted enables the cursor, so the next overlay draws it.
    mEngine->LoadingThreadCompleted();
    EXPECT_TRUE(cursors.IsEnabled());
    mEngine->DrawOverlay(graphics);
    EXPECT_NE(screen.GetArgbBits()[1 * 4 + 1], 0u);

    mEngine.reset();
    // The callback declarations go away with the engine.
    EXPECT_FALSE(FindCallbackParamDecls("EffectJumpUp", decls));
}

// With no files in the folder, LoadConfig leaves every registry empty.
TEST_F(EngineTest, WithoutConfigurationFilesTheRegistriesStayEmpty) {
    mEngine = std::make_unique<TestEngine>();
    mEngine->LoadConfig();
    EXPECT_EQ(mEngine->GetMusic()->FindStream("main_menu"), nullptr);
    EXPECT_EQ(mEngine->GetSoundManager()->FindSound("click"), nullptr);
    EXPECT_EQ(mEngine->GetImageRegistry()->GetCount(), 0u);
}

// The archives open in the order loc, data, mod: a later one's entries replace an earlier one's,
// and what no archive holds comes from the disk.
TEST_F(EngineTest, ArchivesAreReadBeforeTheDisk) {
    const auto bytes = [](const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    Zest::PakWriter data;
    data.AddFile("cfg\\cfg.xml", bytes(R"(<root><music><stream name="from_data">
        <track path="a.ogg"/></stream></music></root>)"));
    data.AddFile("cfg\\ui.xml", bytes(R"(<root><texture id="packed" file="p.png"/></root>)"));
    data.AddFile("p.png", bytes("x"));
    ASSERT_TRUE(data.WriteFile(mFolder.Path() + "/data.pak"));
    Zest::PakWriter mod;
    mod.AddFile("cfg\\cfg.xml", bytes(R"(<root><music><stream name="from_mod">
        <track path="a.ogg"/></stream></music></root>)"));
    ASSERT_TRUE(mod.WriteFile(mFolder.Path() + "/mod.pak"));
    // A file that is not an archive is skipped without an error.
    mFolder.Write("loc.pak", "not an archive");  // skipped silently
    mFolder.Write("cfg/ui.xml", R"(<root><texture id="a" file="a.png"/>
        <texture id="b" file="b.png"/></root>)");
    mFolder.Write("a.png", "x");
    mFolder.Write("b.png", "x");

    mEngine = std::make_unique<TestEngine>();
    mEngine->LoadConfig();
    EXPECT_NE(mEngine->GetMusic()->FindStream("from_mod"), nullptr);
    EXPECT_EQ(mEngine->GetMusic()->FindStream("from_data"), nullptr);
    // cfg.xml from mod.pak replaces the one in data.pak, and ui.xml from data.pak, with its one
    // texture, wins over the two-texture file on disk.
    EXPECT_EQ(mEngine->GetImageRegistry()->GetCount(), 1u);
}

// Reports whether a level is pending and counts the starts; each start clears the pending flag.
class RecordingBoard : public KCGameBoardHook {
public:
    bool IsLevelLoadPending() override { return mPending; }
    void OnLoadFinished() override {
        ++mStarts;
        mPending = false;
    }
    bool mPending = false;
    int mStarts = 0;
};

// The board's level loader clears the loading-finished flag when it starts and sets it when the
// level is loaded; the next step starts the level once.
TEST_F(EngineTest, AStepHandsALoadedLevelToTheBoardOnce) {
    mEngine = std::make_unique<TestEngine>();
    // A step with gGameBoardHook null must return without effect.
    mEngine->StepApp();  // no board
    RecordingBoard board;
    gGameBoardHook = &board;
    board.mPending = true;
    // BeginLevelLoad clears the loading-finished flag, so a step with a pending level starts
    // nothing; after EndLevelLoad the first step starts it, and the second finds nothing pending.
    mEngine->BeginLevelLoad();
    mEngine->StepApp();
    EXPECT_EQ(board.mStarts, 0);
    mEngine->EndLevelLoad();
    mEngine->StepApp();
    mEngine->StepApp();
    EXPECT_EQ(board.mStarts, 1);
}

// Shutting down while the music fades removes the fade workers before the tracks go: no worker
// runs after the engine is gone.
TEST_F(EngineTest, ShuttingDownDuringAFadeLeavesNoWorkerCall) {
    Plat::ManualClock clock;
    Plat::ScopedClock installedClock(clock);
    TestSupport::FakeSoundLayer layer;
    KCScopedSoundLayer installed(layer);
    gSoundReady = true;
    mFolder.Write("cfg/cfg.xml", kCfg);
    mEngine = std::make_unique<TestEngine>();
    mEngine->LoadConfig();
    // Advances the clock in 10 ms ticks and runs the workers on each tick, so run(1500) means 150
    // ticks.
    const auto run = [&](int ms) {
        for (int t = 0; t < ms; t += 10) {
            clock.Advance(10);
            layer.RunWorkers();
        }
    };
    mEngine->GetMusic()->Change("main_menu");
    run(1500);
    mEngine->GetMusic()->Change("level1");
    run(300);
    // The worker count once the change to level1 has been under way for 300 ms.
    const int calls = layer.workerCalls;
    EXPECT_GT(calls, 0);
    // After the engine is gone, 3000 ms more bring no worker call, and every sample has been
    // freed.
    mEngine.reset();
    run(3000);
    EXPECT_EQ(layer.workerCalls, calls);
    EXPECT_TRUE(layer.samples.empty());
    gSoundReady = false;
}

// Losing the focus pauses the whole output and regaining it resumes it.
TEST_F(EngineTest, TheFocusPausesAndResumesAllSound) {
    mEngine = std::make_unique<TestEngine>();
    // The platform mixer in pull mode with workers run by hand, so SoundRender yields the output
    // directly.
    Plat::SoundInitParams params;
    params.output = Plat::SoundOutput::Pull;
    params.workers = Plat::SoundWorkerTiming::Manual;
    ASSERT_EQ(Plat::SoundInit(params), Plat::kSoundOk);
    gSoundReady = true;
    // 4410 mono frames at 44100 Hz make a tone of 0.1 s at level 0.5, played in a loop.
    const std::vector<float> level(4410, 0.5f);
    ASSERT_TRUE(TestSupport::WriteSoundFile(mFolder.Path() + "/tone.wav", TestSupport::kWav16,
                                            44100, 1, level));
    const int sample = Plat::SampleLoadFile((mFolder.Path() + "/tone.wav").c_str(), nullptr);
    ASSERT_GT(sample, 0);
    Plat::SoundPlay play;
    play.volume = 100;
    play.loop = true;
    ASSERT_GT(Plat::SamplePlay(sample, play), 0);
    // Renders 32 frames into 64 values and reports whether any value is nonzero.
    const auto loud = [] {
        std::int16_t frames[64];
        Plat::SoundRender(frames, 32);
        int peak = 0;
        for (std::int16_t frame : frames) {
            peak = std::max(peak, std::abs(static_cast<int>(frame)));
        }
        return peak > 0;
    };
    EXPECT_TRUE(loud());
    mEngine->AppLostFocus();
    EXPECT_FALSE(loud());
    mEngine->AppGotFocus();
    EXPECT_TRUE(loud());
    // Stops and frees the platform sound before the flag is cleared.
    Plat::SoundStop();
    Plat::SoundFree();
    gSoundReady = false;
}

}  // namespace
