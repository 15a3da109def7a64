#include "engine/core/Engine.h"

#include <ctime>

#include "engine/audio/Music.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundSystem.h"
#include "engine/core/CursorManager.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/FontRegistry.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/LocTable.h"
#include "engine/core/TextVars.h"
#include "engine/core/UiConfig.h"
#include "engine/core/Xml.h"
#include "engine/fx/CallBackParams.h"
#include "engine/fx/EffectFile.h"
#include "engine/fx/ExportedCallbacks.h"
#include "engine/fx/ParticleRegistry.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/RootDialog.h"
#include "framework/app/CrtRandom.h"
#include "framework/files/PakInterface.h"
#include "framework/widgets/WidgetManager.h"

KCGameBoardHook* gGameBoardHook = nullptr;

namespace {

// Read in this order, so that a later archive's entries replace an earlier one's.
constexpr const char* kArchives[] = {"loc.pak", "data.pak", "mod.pak"};

}  // namespace

KCEngine::KCEngine(KCInstanceHandle instance) : mInstance(instance) {
    // Data paths are relative to the program's folder.
    SetCurrentDirToExe();
    OpenArchives();

    mProductName = "Tessel1";
    mTitle.clear();
    mProductVersion = "1.0";
    mRegistryKey = "Korvel Games\\Tessel5";
    gEngine = this;
    gModalLoopHost = &mModalLoopHost;
    mWidth = 1024;
    mHeight = 768;

    CreateManagers();
    CreateRootDialog();
}

void KCEngine::OpenArchives() {
    // The reader publishes itself to the file functions; missing or bad archives are skipped.
    mPakInterface = std::make_unique<Zest::PakInterface>();
    for (const char* archive : kArchives) {
        mPakInterface->OpenPakArchive(archive);
    }
}

void KCEngine::CreateManagers() {
    mCursorManager = std::make_unique<KCCursorManager>(mRegistryHost);
    mSounds = std::make_unique<KCSoundManager>();
    mMusic = std::make_unique<KCMusic>();
    mImages = std::make_unique<KCImageRegistry>(mRegistryHost);
    mFonts = std::make_unique<KCFont>(mRegistryHost.GetFontHost());
    mFonts->InstallLookup();
    mLocTable = std::make_unique<KCLocTable>();
    mTextVars = std::make_unique<KCTextVars>();
    mParticles = std::make_unique<KCParticleRegistry>(mImages.get());
    gParticleRegistry = mParticles.get();

    mUiServices.mTextures = mImages.get();
    mUiServices.mLocTable = mLocTable.get();
    mUiServices.mTextVars = mTextVars.get();
    mUiServices.mParticles = mParticles.get();
    mUiServices.mCursors = mCursorManager.get();
    mUiServices.mWidgetManager = mWidgetManager;
    mUiServices.mSounds = &mSoundPlayer;
    gUiServices = &mUiServices;

    // Before any effect is loaded: effects resolve their callbacks as they load.
    SetEffectCallbacks(GetExportedCallbacks());
}

void KCEngine::CreateRootDialog() {
    gRootDialog = new KCDialog(nullptr);
    gRootDialog->Resize(0, 0, KCCandyWidget::kScreenWidth, KCCandyWidget::kScreenHeight);
    mWidgetManager->AddWidget(gRootDialog);
}

KCEngine::~KCEngine() {
    // The widgets first: their effects and textures still reach the registries below.
    mWidgetManager->RemoveAllWidgets(true, false);
    gRootDialog = nullptr;
    gUiServices = nullptr;

    mCursorManager.reset();
    mTextVars.reset();
    mLocTable.reset();
    mSounds.reset();
    // The tracks remove their fade workers before they go, so no worker runs after this even
    // when the shutdown falls into a fade.
    mMusic.reset();
    SoundSystemRelease();

    gParticleRegistry = nullptr;
    mParticles->Clear();
    mParticles.reset();
    mImages.reset();
    mFonts.reset();
    ClearCallbackParamDecls();
    CloseEffectFile();
    SetEffectCallbacks({});
    mPakInterface.reset();
    gModalLoopHost = nullptr;
    gEngine = nullptr;
}

void KCEngine::KeyUpHook(int) {}

void KCEngine::LoadingThreadCompleted() {
    mCursorManager->Enable();
}

void KCEngine::LoadingThreadProc() {
    LoadConfig();
}

void KCEngine::InitializeApp() {
    Zest::ZestAppBase::InitializeApp();
    Zest::CrtSrand(static_cast<unsigned int>(std::time(nullptr)));
    OpenEffectFile();
    SoundSystemAddRef(mHiddenWindow.get());
}

void KCEngine::LoadConfig() {
    LoadCallbackParamDecls();
    {
        const XmlDocumentPtr document = XmlCreateDocument();
        XmlLoadFile("cfg\\cfg.xml", *document);
        const XmlNode root = XmlSelectNode(*document, "root");
        mMusic->LoadMusic(root);
        mSounds->LoadSounds(root);
    }
    LoadUiConfig(*mImages, *mFonts, *mCursorManager);
}

void KCEngine::AppGotFocus() {
    SoundSystemPause(false);
}

void KCEngine::AppLostFocus() {
    SoundSystemPause(true);
}

bool KCEngine::StepApp(bool* updated) {
    // The board's level loader clears the loading-finished flag when it starts and sets it when
    // the level is loaded, so the hand-over happens once per level.
    if (mLoaderDone && gGameBoardHook != nullptr && gGameBoardHook->IsLevelLoadPending()) {
        gGameBoardHook->OnLoadFinished();
    }
    return Zest::ZestAppBase::StepApp(updated);
}

void KCEngine::DrawOverlay(Zest::Graphics& graphics) {
    if (mCursorManager != nullptr) {
        mCursorManager->Draw(graphics);
    }
}

void KCEngine::SoundPlayer::PlaySound(const std::string& name) {
    if (mEngine.mSounds != nullptr) {
        mEngine.mSounds->PlaySound(name);
    }
}

namespace {

template <typename Manager>
Manager* OfEngine(Manager* (KCEngine::*get)() const) {
    return gEngine != nullptr ? (gEngine->*get)() : nullptr;
}

}  // namespace

KCMusic* GetMusic() {
    return OfEngine(&KCEngine::GetMusic);
}
KCLocTable* GetLocTable() {
    return OfEngine(&KCEngine::GetLocTable);
}
KCSoundManager* GetSoundManager() {
    return OfEngine(&KCEngine::GetSoundManager);
}
KCCursorManager* GetCursorManager() {
    return OfEngine(&KCEngine::GetCursorManager);
}
KCImageRegistry* GetImageRegistry() {
    return OfEngine(&KCEngine::GetImageRegistry);
}
KCFont* GetFontRegistry() {
    return OfEngine(&KCEngine::GetFontRegistry);
}
KCTextVars* GetTextVars() {
    return OfEngine(&KCEngine::GetTextVars);
}
KCParticleRegistry* GetParticleRegistry() {
    return OfEngine(&KCEngine::GetParticleRegistry);
}
