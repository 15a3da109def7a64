// The engine's application class: the framework's application object with the engine's
// managers. It installs the archive reader before anything is read, owns the cursors, sound
// effects, music, textures, fonts, localised texts, text variables and particles, adds the
// full-screen root dialog (engine/ui/RootDialog.h) to the widget manager, opens the effect
// description and starts the sound library while it initialises, and reads the engine's part of
// the configuration on the framework's loading thread. The game's application class derives
// from it. Exactly one engine exists at a time; gEngine points to it and the accessors below
// reach its managers.
//
// Threads: construction, initialisation, steps, drawing and destruction run on the main thread;
// LoadConfig runs on the loading thread, and the registries it fills are not used by the main
// thread until LoadingThreadCompleted has run.
#pragma once

#include <memory>

#include "engine/core/AppRegistryHost.h"
#include "engine/core/EngineGlobals.h"
#include "engine/ui/UiServices.h"
#include "framework/app/ZestAppBase.h"

class KCCursorManager;
class KCFont;
class KCImageRegistry;
class KCLocTable;
class KCMusic;
class KCParticleRegistry;
class KCSoundManager;
class KCTextVars;

namespace Zest {
class PakInterface;
}

// The operating system's handle of the program module; only kept.
using KCInstanceHandle = void*;

// The current game board as the engine's step sees it: the board's level loader runs on a
// thread of its own, and the engine starts the loaded level on the main thread.
class KCGameBoardHook {
public:
    virtual ~KCGameBoardHook() = default;
    // A level load was started and has not been handed over yet.
    virtual bool IsLevelLoadPending() = 0;
    // Starts the loaded level (main thread).
    virtual void OnLoadFinished() = 0;
};

// Installed by the game board while it exists; null otherwise.
extern KCGameBoardHook* gGameBoardHook;

class KCEngine : public Zest::ZestAppBase {
public:
    // The angles of the two lines the scene's depth order is measured along, in degrees.
    static constexpr float kZOrderAngle1 = -23.0f;
    static constexpr float kZOrderAngle2 = 203.0f;

    explicit KCEngine(KCInstanceHandle instance);
    ~KCEngine() override;

    void KeyUpHook(int vk) override;
    void LoadingThreadCompleted() override;
    // The loading thread's body: LoadConfig.
    void LoadingThreadProc() override;
    void InitializeApp() override;
    void AppGotFocus() override;
    void AppLostFocus() override;
    bool StepApp(bool* updated = nullptr) override;
    void DrawOverlay(Zest::Graphics& graphics) override;
    // The game shows and hides its load screen; the engine has none.
    virtual void ShowLoadScreen() {}
    virtual void HideLoadScreen() {}

    // The engine's part of the configuration: callback parameter declarations, music and sounds
    // of "cfg\cfg.xml", textures, fonts and cursors of "cfg\ui.xml". Missing files leave the
    // registries empty.
    void LoadConfig();

    KCCursorManager* GetCursorManager() const { return mCursorManager.get(); }
    Zest::PakInterface* GetPakInterface() const { return mPakInterface.get(); }
    KCParticleRegistry* GetParticleRegistry() const { return mParticles.get(); }
    KCSoundManager* GetSoundManager() const { return mSounds.get(); }
    KCMusic* GetMusic() const { return mMusic.get(); }
    KCImageRegistry* GetImageRegistry() const { return mImages.get(); }
    KCFont* GetFontRegistry() const { return mFonts.get(); }
    KCLocTable* GetLocTable() const { return mLocTable.get(); }
    KCTextVars* GetTextVars() const { return mTextVars.get(); }
    KCInstanceHandle GetInstance() const { return mInstance; }

    // Set while a game message or confirmation box runs the application loop by itself.
    bool mModalLoop = false;
    // Read by the scene's depth tests (IntersectLinesByAngle).
    float mZOrderAngle1 = kZOrderAngle1;
    float mZOrderAngle2 = kZOrderAngle2;

private:
    // Plays button sounds for the widget kit through the sound-effect table.
    class SoundPlayer : public KCSoundPlayer {
    public:
        explicit SoundPlayer(KCEngine& engine) : mEngine(engine) {}
        void PlaySound(const std::string& name) override;

    private:
        KCEngine& mEngine;
    };

    // Lets a question run the application loop by itself (engine/core/EngineGlobals.h).
    class ModalLoopHost : public KCModalLoopHost {
    public:
        explicit ModalLoopHost(KCEngine& engine) : mEngine(engine) {}
        bool StepApp() override { return mEngine.StepApp(); }
        void SetModalLoop(bool running) override { mEngine.mModalLoop = running; }

    private:
        KCEngine& mEngine;
    };

    void OpenArchives();
    void CreateManagers();
    void CreateRootDialog();

    KCInstanceHandle mInstance = nullptr;
    KCAppRegistryHost mRegistryHost{*this};
    std::unique_ptr<KCCursorManager> mCursorManager;
    std::unique_ptr<Zest::PakInterface> mPakInterface;
    std::unique_ptr<KCParticleRegistry> mParticles;
    std::unique_ptr<KCSoundManager> mSounds;
    std::unique_ptr<KCMusic> mMusic;
    std::unique_ptr<KCImageRegistry> mImages;
    std::unique_ptr<KCFont> mFonts;
    std::unique_ptr<KCLocTable> mLocTable;
    std::unique_ptr<KCTextVars> mTextVars;
    SoundPlayer mSoundPlayer{*this};
    ModalLoopHost mModalLoopHost{*this};
    KCUiServices mUiServices;
};

// The managers of the one engine; null while no engine exists.
KCMusic* GetMusic();
KCLocTable* GetLocTable();
KCSoundManager* GetSoundManager();
KCCursorManager* GetCursorManager();
KCImageRegistry* GetImageRegistry();
KCFont* GetFontRegistry();
KCTextVars* GetTextVars();
KCParticleRegistry* GetParticleRegistry();
