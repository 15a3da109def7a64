#include "framework/app/ZestAppBase.h"

#include "framework/graphics/ImageLib.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "framework/app/CriticalSection.h"
#include "framework/app/CrtRandom.h"
#include "framework/app/Log.h"
#include "framework/app/Random.h"
#include "framework/app/Strings.h"
#include "framework/app/SystemInfo.h"
#include "framework/audio/BassMusicInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Cursor.h"
#include "platform/EndSignals.h"
#include "platform/Instance.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "platform/Window.h"

namespace Zest {

namespace {

std::atomic<ZestAppBase*> gZestApp{nullptr};

// The display services and the sound services are part of this program, so they are always
// present; the check keeps its place at the start of initialisation.
constexpr bool DisplayServicesPresent() {
    return true;
}

}  // namespace

ZestAppBase* GetZestApp() {
    return gZestApp.load();
}

void ResetZestApp() {
    gZestApp.store(nullptr);
    ImageHost::Set(nullptr);
    FontHost::Set(nullptr);
    SetCrashReportHost(nullptr);
}

ZestAppBase::ZestAppBase() : mOwnLock(new CriticalSection) {
    // Before anything loads, so that a signal that asks the program to end at any time reaches
    // the main loop, which ends the session in order (an EndSession event).
    Plat::InstallEndSignalHandlers();
    // A file-size limit makes a save fail, which the program tells, rather than end it unsaved.
    Plat::IgnoreFileSizeSignal();
    gZestApp.store(this);
    ImageHost::Set(this);
    FontHost::Set(this);
    SetCrashReportHost(this);
    LoadJ2KCodecLibrary();
    mProductVersion = GetProductVersion(Plat::ExecutablePath());
    mProgramDirectory = Plat::ExecutableDirectory();
    mStartTick = Plat::TickCount();
    mLastRedrawTime = mStartTick;
    mNextDrawTime = mStartTick;
    mWidgetManager = new WidgetManager(this);
    if (Plat::IsTabletPC()) {
        mIsTabletPC = true;
        mFullScreenFlip = false;
    }
}

ZestAppBase::~ZestAppBase() {
    WaitForLoadingThread();
    mLoadingThread.Join();
    ZestAppBase::Shutdown();
    AskThreeDQuestions();
    mHiddenWindow.reset();
    delete mWidgetManager;
    mWidgetManager = nullptr;
    {
        ScopedLock lock(DisplayLock());
        for (auto& [key, shared] : mSharedImages) {
            delete shared.mImage;
            shared.mImage = nullptr;
        }
        mSharedImages.clear();
    }
    delete mDisplay;
    mDisplay = nullptr;
    mMusicInterface.reset();
    mSettings.mMusicInterface = nullptr;
    RemovePresenter();
    mMainWindow.reset();
    mHandCursor.reset();
    mDragCursor.reset();
    // Images that outlive the application must not call back into it.
    for (MemoryImage* image : mImages) {
        image->mHost = nullptr;
    }
    mImages.clear();
    if (ImageHost::Get() == this) {
        ImageHost::Set(nullptr);
    }
    if (FontHost::Get() == this) {
        FontHost::Set(nullptr);
    }
    SetCrashReportHost(nullptr);
    ZestAppBase* self = this;
    gZestApp.compare_exchange_strong(self, nullptr);
    mInstanceGuard.reset();
    delete mOwnLock;
    // Last, so that a signal while the program ends changes nothing.
    Plat::UninstallEndSignalHandlers();
}

void ZestAppBase::InitializeApp() {
    mMainThreadId = Plat::CurrentThreadId();
    if (mShuttingDown) {
        return;
    }
    if (!DisplayServicesPresent()) {
        Plat::MessageBoxRequest request;
        request.text = GetString("APP_REQUIRES_DIRECTX",
                                 L"This application requires DirectX to run. DirectX can be "
                                 L"obtained from the system maker's download pages.");
        request.caption = GetString("YOU_NEED_DIRECTX", L"You need DirectX");
        request.icon = Plat::MessageBoxIcon::Error;
        request.defaultResult = Plat::MessageBoxResult::Ok;
        Plat::ShowMessageBox(request);
        DoExit(0);
        return;
    }
    PreInitHook();
    if (!TakeInstanceGuard()) {
        return;
    }
    LoadSettings();
    // Crash reports go to the player's data folder: the program's folder may be read-only.
    const std::string dataFolder = Plat::UserDataFolder();
    if (!dataFolder.empty()) {
        SetCrashReportFolder(dataFolder + "/" + mProductName);
    }
    ReadCommandLine();
    if (!ChangeDirHook(mProgramDirectory) && !mProgramDirectory.empty()) {
        std::error_code error;
        std::filesystem::current_path(mProgramDirectory, error);
    }
    mSeedTick = Plat::TickCount();
    SeedGlobalRandom(mSeedTick);
    CrtSrand(Plat::TickCount());

    Plat::InitWindowing();
    Plat::WindowDesc hidden;
    hidden.title = mTitle;
    hidden.messageOnly = true;
    mHiddenWindow = Plat::Window::Create(hidden);
    mHandCursor = Plat::Cursor::PointingHand();
    mDragCursor = Plat::Cursor::OpenHand();
    PreCreateWindowHook();
    mWidgetManager->SetMouseMapping(Rect(0, 0, mWidth, mHeight), Rect(0, 0, mWidth, mHeight));
    if (!AreaFitsDesktop()) {
        mWindowed = false;
        mForcedFullScreen = true;
    }
    CreateAppWindow();
    if (mShuttingDown) {
        return;
    }
    SetSfxVolume(mSettings.mSfxVolume);
    mMusicInterface = CreateMusicInterface(mHiddenWindow.get());
    mSettings.mMusicInterface = mMusicInterface.get();
    SetMusicVolume(mSettings.mMusicVolume);
    PostInitHook();
    mInitialized = true;
}

bool ZestAppBase::AreaFitsDesktop() {
    const Plat::Size desktop = FullScreenSize();
    // Without a desktop (no display connection) nothing is known, so nothing is forced.
    if (desktop.width <= 0 || desktop.height <= 0) {
        return true;
    }
    return mWidth < desktop.width && mHeight < desktop.height;
}

Plat::Size ZestAppBase::FullScreenSize() {
    return Plat::DisplaySize();
}

bool ZestAppBase::TakeInstanceGuard() {
    if (!mInstanceGuard) {
        // A lock on the folder itself: a link to it, another spelling of it ("//", "/./"), a
        // bind mount of it or a sandbox of its own still meets the first copy's lock.
        mInstanceGuard =
            std::make_unique<Plat::InstanceGuard>(mProductName + "Mutex", InstanceFolder());
        if (!mInstanceGuard->Acquire()) {
            SecondInstanceFound();
        }
    }
    return !mShuttingDown && mInstanceGuard != nullptr;
}

Plat::FolderLock ZestAppBase::GetInstanceLock() const {
    return mInstanceGuard ? mInstanceGuard->GetLock() : Plat::FolderLock();
}

std::string ZestAppBase::InstanceFolder() {
    // A folder of the product's own: locking the whole data home would keep every other program
    // of this framework from starting beside this one.
    const std::string home = Plat::UserDataFolder();
    return home.empty() ? home : home + '/' + mProductName;
}

void ZestAppBase::SecondInstanceFound() {
    std::fprintf(stderr, "%s is already running.\n", mProductName.c_str());
    if (mInstanceGuard) {
        mInstanceGuard->NotifyFirst(0, 0);
    }
    DoExit(0);
}

void ZestAppBase::HandleNotifyMessage(std::int64_t param1, std::int64_t /*param2*/) {
    if (param1 != 0 || !mMainWindow) {
        return;
    }
    if (mMainWindow->IsMinimized()) {
        mMainWindow->Show(Plat::ShowCommand::Restore);
    }
    mMainWindow->BringToForeground();
}

void ZestAppBase::Shutdown() {
    if (mMainThreadId != 0 && Plat::CurrentThreadId() != mMainThreadId) {
        mShutdownRequested = true;
        return;
    }
    if (mShuttingDown) {
        return;
    }
    mStopStepping = true;
    mShuttingDown = true;
    PreShutdownHook();
    // The cursor thread watches mShuttingDown and ends within one of its 10 ms periods.
    mCursorThread.Join();
    if (mMusicInterface) {
        mMusicInterface->StopAllMusic();
    }
    if (!mWindowCreatedWindowed && mDisplay != nullptr) {
        mDisplay->RestoreDisplayMode();
    }
    if (mMainWindow) {
        mMainWindow->Show(Plat::ShowCommand::Hide);
    }
    if (mSettings.mSettingsLoaded) {
        SaveSettings();
    }
    FreeJ2KCodecLibrary();
}

void ZestAppBase::ShutdownWithoutAsking() {
    ZestAppBase::Shutdown();
}

void ZestAppBase::DoExit(int code) {
    // The runtime's exit destroys static objects, which the cursor and loading threads may be
    // using: end them first. The cursor thread stops within one period once shutting down; the
    // loading thread finishes its work (it may watch the flag to stop early).
    mStopStepping = true;
    mShuttingDown = true;
    mCursorThread.Join();
    mLoadingThread.Join();
    ExitProcess(code);
}

void ZestAppBase::ExitProcess(int code) {
    std::exit(code);
}

void ZestAppBase::AskThreeDQuestions() {
    if (mDisplay == nullptr) {
        return;
    }
    Registry& registry = mSettings.GetRegistry();
    const std::wstring caption =
        L" " + GetString("HARDWARE_ACCEL_CONFIRMATION", L"Hardware Acceleration Confirmation");
    auto ask = [&](const char* key, const wchar_t* text) {
        Plat::MessageBoxRequest request;
        request.text = GetString(key, text);
        request.caption = caption;
        request.buttons = Plat::MessageBoxButtons::YesNo;
        request.icon = Plat::MessageBoxIcon::Question;
        return Plat::ShowMessageBox(request) == Plat::MessageBoxResult::Yes;
    };
    if (mThreeDChanged) {
        bool stored = false;
        const bool present = registry.RegistryReadBoolean(kIs3DValue, stored);
        if (!present && !mDisplay->TestPassedCleanly()) {
            if (mDisplay->mIs3D) {
                const bool keep = ask("HARDWARE_ACCEL_SWITCHED_ON",
                                      L"Hardware Acceleration was switched on during this "
                                      L"session.\r\nIf this resulted in slower performance, it "
                                      L"should be switched off.\r\nWould you like to keep "
                                      L"Hardware Acceleration switched on?");
                mDisplay->mIs3D = keep;
                if (keep) {
                    registry.RegistryWriteBoolean(kIs3DValue, true);
                }
                return;
            }
        } else {
            registry.RegistryWriteBoolean(kIs3DValue, mDisplay->mIs3D);
        }
    }
    if (mDisplay->Had3DTrouble()) {
        const bool keep = ask("HARDWARE_ACCEL_NOT_WORKING",
                              L"Hardware Acceleration may not have been working correctly during "
                              L"this session.\r\nIf you noticed graphics problems, you may want "
                              L"to turn off Hardware Acceleration.\r\nWould you like to keep "
                              L"Hardware Acceleration switched on?");
        if (!keep) {
            registry.RegistryWriteBoolean(kIs3DValue, false);
        }
    }
}

std::wstring ZestAppBase::GetString(const std::string& key, const std::wstring& defaultText) const {
    auto it = mStrings.find(key);
    return it != mStrings.end() ? it->second : defaultText;
}

void ZestAppBase::ReadCommandLine() {
    // The command line this program takes has no options: nothing reads or interprets its
    // arguments.
    ParseCommandLine({});
}

void ZestAppBase::ParseCommandLine(const std::string&) {}

bool ZestAppBase::HandleCommandLineParam(const std::string&, const std::string&) {
    return false;
}

bool ZestAppBase::ChangeDirHook(const std::string&) {
    return false;
}

void ZestAppBase::LoadSettings() {
    mSettings.LoadSettings(ToNarrowString(GetString("RegistryKey", ToWideString(mRegistryKey))));
}

void ZestAppBase::SaveSettings() {
    mSettings.SaveSettings(mWindowed);
}

std::unique_ptr<MusicInterface> ZestAppBase::CreateMusicInterface(Plat::Window* window) {
    return std::make_unique<BassMusicInterface>(window);
}

// The volume operations forward to the settings, which keep the values and the mute counts.
double ZestAppBase::GetSfxVolumeAlias() {
    return GetSfxVolume();
}
double ZestAppBase::GetMusicVolume() {
    return mSettings.GetMusicVolume();
}
double ZestAppBase::GetSfxVolume() {
    return mSettings.GetSfxVolume();
}
bool ZestAppBase::IsMuted() {
    return mSettings.IsMuted();
}
void ZestAppBase::SetSfxVolumeAlias(double volume) {
    SetSfxVolume(volume);
}
void ZestAppBase::SetMusicVolume(double volume) {
    mSettings.SetMusicVolume(volume);
}
void ZestAppBase::SetSfxVolume(double volume) {
    mSettings.SetSfxVolume(volume);
}
void ZestAppBase::Mute(bool automatic) {
    mSettings.Mute(automatic);
}
void ZestAppBase::Unmute(bool automatic) {
    mSettings.Unmute(automatic);
}

double ZestAppBase::GetLoadingProgress() {
    return mHandoverDone ? 1.0 : 0.0;
}

std::string ZestAppBase::GetProductVersion(const std::string& path) {
    return Plat::ProductVersionOf(path);
}

void ZestAppBase::PrepareForCrash() {
    SetMusicVolume(0.0);
    if (mMainWindow) {
        mMainWindow->Show(Plat::ShowCommand::Hide);
    }
    mCrashed = true;
    ApplyCursor();
}

std::string ZestAppBase::DescribeForCrashReport() {
    char text[kCrashDescriptionSize];
    const std::size_t length = WriteCrashDescription(text, sizeof text);
    return std::string(text, length);
}

std::size_t ZestAppBase::WriteCrashDescription(char* buffer, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Formatted straight from the members into the caller's buffer: this runs inside the crash
    // handler, where nothing may allocate.
    const std::uint32_t seconds = (Plat::TickCount() - mStartTick) / 1000;
    const int written = std::snprintf(
        buffer, size,
        "Product: %s\r\nVersion: %s\r\nTime Loaded: %02d:%02d:%02d\r\n"
        "Fullscreen: %s\r\nPrimary ThreadId: %X\r\n",
        mProductName.c_str(), mProductVersion.c_str(), int(seconds / 3600), int(seconds / 60 % 60),
        int(seconds % 60), mWindowed ? "No" : "Yes", mMainThreadId);
    if (written < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return std::min(static_cast<std::size_t>(written), size - 1);
}

void ZestAppBase::GetCrashReportExtras(std::vector<std::pair<std::string, std::string>>&) {}

std::string ZestAppBase::GetCrashAttachmentPath() {
    return {};
}

// Hooks and slots that do nothing in the framework.
void ZestAppBase::KeyUpHook(int) {}
void ZestAppBase::LoadingThreadCompleted() {}
void ZestAppBase::PostInitHook() {}
void ZestAppBase::PreShutdownHook() {}
void ZestAppBase::PostRunHook() {}
void ZestAppBase::LoadingThreadProc() {}
void ZestAppBase::PreCreateWindowHook() {}
void ZestAppBase::PreDisplayInitHook() {}
void ZestAppBase::PostDisplayInitHook() {}
void ZestAppBase::PreInitHook() {}
void ZestAppBase::ReservedHookPair(std::intptr_t, std::intptr_t) {}
void ZestAppBase::ReservedHookSingle(std::intptr_t) {}
bool ZestAppBase::ReservedQuery(std::intptr_t, std::intptr_t) {
    return false;
}
void ZestAppBase::LogScreensaverError(const std::string& text) {
    LogWrite("%s", text.c_str());
}
void ZestAppBase::ModalOpened() {}
void ZestAppBase::ModalClosed() {}
void ZestAppBase::AppGotFocus() {}
void ZestAppBase::AppLostFocus() {}
bool ZestAppBase::HandleDebugKey(int) {
    return false;
}
bool ZestAppBase::PreviewKeyDown(int, bool, bool) {
    return false;
}
void ZestAppBase::CloseRequested() {}
void ZestAppBase::On3DTestRun() {}
void ZestAppBase::DrawOverlay(Graphics&) {}

bool ZestAppBase::IsAltKeyUsed(int character) {
    return character == '\r' || character == 'r' || character == 'R';
}

bool ZestAppBase::AllowWindowRestore() {
    return !mWindowDisabled;
}

// Opening addresses: no caller exists; the companions only clear the pending state, of which
// there is none.
void ZestAppBase::URLOpenFailed(const std::string&) {}
void ZestAppBase::URLOpenSucceeded(const std::string&) {}
bool ZestAppBase::OpenURL(const std::string&, bool) {
    return false;
}

// Framework dialogs: the table stays empty since no framework dialog is ever made.
Widget* ZestAppBase::NewDialog(int, bool, const std::wstring&, const std::wstring&,
                               const std::wstring&, int) {
    return nullptr;
}

Widget* ZestAppBase::DoDialog(int id, bool modal, const std::wstring& header,
                              const std::wstring& lines, const std::wstring& footer,
                              int buttonMode) {
    KillDialog(id);
    Widget* dialog = NewDialog(id, modal, header, lines, footer, buttonMode);
    if (dialog != nullptr) {
        AddDialog(id, dialog);
    }
    return dialog;
}

Widget* ZestAppBase::GetDialog(int id) {
    auto it = mDialogs.find(id);
    return it != mDialogs.end() ? it->second : nullptr;
}

void ZestAppBase::AddDialogWidget(Widget*) {}

void ZestAppBase::AddDialog(int id, Widget* dialog) {
    if (dialog == nullptr) {
        return;
    }
    KillDialog(id);
    mDialogs[id] = dialog;
    mWidgetManager->AddWidget(dialog);
}

bool ZestAppBase::KillDialogWidget(Widget* dialog) {
    for (auto& [id, entry] : mDialogs) {
        if (entry == dialog) {
            return KillDialog(id);
        }
    }
    return false;
}

bool ZestAppBase::KillDialog(int id) {
    return KillDialogEx(id, true, true);
}

bool ZestAppBase::KillDialogEx(int id, bool removeWidget, bool deleteWidget) {
    auto it = mDialogs.find(id);
    if (it == mDialogs.end()) {
        return false;
    }
    Widget* dialog = it->second;
    mDialogs.erase(it);
    if (removeWidget) {
        mWidgetManager->RemoveWidget(dialog);
    }
    if (deleteWidget) {
        DeferredDelete(dialog);
    }
    return true;
}

int ZestAppBase::GetDialogCount() {
    return int(mDialogs.size());
}

void ZestAppBase::DialogButtonPressed(std::intptr_t dialogId, std::intptr_t buttonId) {
    if (buttonId == 1000) {
        ButtonPressed(dialogId + 2000);
    } else if (buttonId == 1001) {
        ButtonPressed(dialogId + 3000);
    }
}

void ZestAppBase::DialogButtonReleased(std::intptr_t dialogId, std::intptr_t buttonId) {
    if (buttonId == 1000) {
        ButtonReleased(dialogId + 2000);
    } else if (buttonId == 1001) {
        ButtonReleased(dialogId + 3000);
    }
}

}  // namespace Zest
