// The framework's application object: one per process. It owns the main and the hidden window,
// the display, the widget manager, the music interface, the set of live images and the table of
// shared images, and it runs the fixed-step main loop with its cursor and resource-loading
// threads. From construction to destruction it holds the handlers of the signals that ask the
// process to end (Plat::InstallEndSignalHandlers), which its loop answers as the end of the
// session; from its construction on, a file-size limit makes a write fail rather than end the
// process. The engine and the game derive from it and replace its virtual operations where the
// framework calls down at fixed points.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/app/AppSettings.h"
#include "framework/app/CrashCatcher.h"
#include "framework/app/MessageQueue.h"
#include "framework/display/DDImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetHost.h"
#include "platform/FolderLock.h"
#include "platform/System.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "platform/WindowPresenter.h"

namespace Plat {
class Cursor;
class InstanceGuard;
}  // namespace Plat

namespace Zest {

class CriticalSection;
class DDImage;
class DDInterface;
class Graphics;
class Image;
class MemoryImage;
class MusicInterface;
class Widget;
class WidgetManager;

// The number of cursor kinds (0-12); kind 12 exists only for a custom image.
inline constexpr int kNumCursorKinds = 13;
inline constexpr int kCursorCustomOnly = 12;
// Room for the application's lines of a crash report.
inline constexpr std::size_t kCrashDescriptionSize = 1024;
// Id of the main window's update timer.
inline constexpr int kUpdateTimerId = 100;

// Answers of the message boxes.
enum class MsgBoxType { Ok, YesNo };
enum class MsgBoxResult { Ok, Yes, No };

class ZestAppBase : public ButtonListener,
                    public DialogListener,
                    public ImageHost,
                    public WidgetHost,
                    public FontHost,
                    public CrashReportHost {
public:
    ZestAppBase();
    ~ZestAppBase() override;
    ZestAppBase(const ZestAppBase&) = delete;
    ZestAppBase& operator=(const ZestAppBase&) = delete;

    // --- The operations the framework calls down through. ---

    // Every key release taken from the queue, before the focused widget sees it.
    virtual void KeyUpHook(int vk);
    // One pacing pass of the main loop; false only when it would have to sleep and may not.
    virtual bool PaceFrame(bool maySleep);
    virtual void UpdateFrames();
    // Loader hand-over, then one update; false (and no update) while idle-paused.
    virtual bool DoUpdateFrames();
    virtual void UpdateFramesF(float fraction);
    virtual void CreateAppWindow();
    virtual void ApplyCursor();
    virtual void ReinitImages();
    virtual void DropNativeImageData();
    virtual void PurgeImageData();
    // Once, on the main thread, after the loading thread finished.
    virtual void LoadingThreadCompleted();
    virtual std::unique_ptr<MusicInterface> CreateMusicInterface(Plat::Window* window);
    virtual void PostInitHook();
    virtual void PreShutdownHook();
    virtual void PostRunHook();
    // Body of the resource-loading thread: may load data and build widgets, never touch windows
    // or the display.
    virtual void LoadingThreadProc();
    virtual void SaveSettings();
    virtual void LoadSettings();
    // No framework dialog exists in this program: the dialog operations keep an empty table.
    virtual Widget* NewDialog(int id, bool modal, const std::wstring& header,
                              const std::wstring& lines, const std::wstring& footer,
                              int buttonMode);
    virtual void PreCreateWindowHook();
    virtual void BeginPopup();
    virtual void EndPopup();
    virtual MsgBoxResult MsgBoxWide(const std::wstring& text, const std::wstring& caption,
                                    MsgBoxType type);
    virtual MsgBoxResult MsgBox(const std::string& text, const std::string& caption,
                                MsgBoxType type);
    void ShowFatalErrorWide(const std::wstring& text) override;
    virtual void ShowFatalError(const std::string& text);
    virtual void LogScreensaverError(const std::string& text);
    virtual void DeferredDelete(Widget* widget);
    virtual void URLOpenFailed(const std::string& url);
    virtual void URLOpenSucceeded(const std::string& url);
    virtual bool OpenURL(const std::string& url, bool shutdownAfter);
    virtual std::string GetProductVersion(const std::string& path);
    void PrepareForCrash() override;
    // The application's lines of the crash report, as WriteCrashDescription writes them.
    virtual std::string DescribeForCrashReport();
    virtual void GetCrashReportExtras(std::vector<std::pair<std::string, std::string>>& fields);
    // Orderly end of the program; from another thread it only asks the main loop to do it.
    virtual void Shutdown();
    virtual void ReadCommandLine();
    virtual void ParseCommandLine(const std::string& arguments);
    virtual bool HandleCommandLineParam(const std::string& option, const std::string& value);
    virtual void HandleNotifyMessage(std::int64_t param1, std::int64_t param2);
    // Says on stderr that the program already runs, tells the first copy and exits with code 0.
    virtual void SecondInstanceFound();
    virtual void RunApp();
    // Takes the instance guard, a lock on InstanceFolder held for the run (InitializeApp takes
    // it; an application that saves anything before it calls it first). False when this copy is
    // to end. A copy with another folder runs beside the first.
    bool TakeInstanceGuard();
    // The folder whose files one copy at a time may write: a folder named after the product in
    // the player's data folder here; an application that keeps its files in a folder of its own
    // names that one. The guard makes it when it is missing; when it cannot be made, the copy
    // starts unguarded, and whatever writes into the folder later must lock it first
    // (Plat::FolderLock::Take).
    virtual std::string InstanceFolder();
    // The guard's lock on InstanceFolder, shared, for whatever writes into it; not held before
    // TakeInstanceGuard or when the folder could not be locked.
    Plat::FolderLock GetInstanceLock() const;
    virtual void InitializeApp();
    virtual void PreDisplayInitHook();
    virtual void PostDisplayInitHook();
    virtual bool ChangeDirHook(const std::string& directory);
    virtual void ReservedHookPair(std::intptr_t first, std::intptr_t second);
    virtual void ReservedHookSingle(std::intptr_t value);
    virtual double GetSfxVolumeAlias();
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetSfxVolumeAlias(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    virtual double GetLoadingProgress();
    // Loads an image file into a new display image that the caller owns; null when unreadable.
    virtual DDImage* GetImage(const std::string& fileName, bool commitBits);
    SharedImageHandle GetSharedImage(const std::string& name, const std::string& variant,
                                     bool* created = nullptr) override;
    virtual void SwitchScreenMode(bool wantWindowed, bool want3D, bool force);
    virtual void ToggleScreenMode(bool wantWindowed);
    virtual void RecreateScreenMode();
    virtual void SetBackBufferDrawing(bool on);
    virtual Widget* DoDialog(int id, bool modal, const std::wstring& header,
                             const std::wstring& lines, const std::wstring& footer, int buttonMode);
    virtual Widget* GetDialog(int id);
    virtual void AddDialogWidget(Widget* dialog);
    virtual void AddDialog(int id, Widget* dialog);
    virtual bool KillDialogWidget(Widget* dialog);
    virtual bool KillDialog(int id);
    virtual bool KillDialogEx(int id, bool removeWidget, bool deleteWidget);
    virtual int GetDialogCount();
    virtual void ModalOpened();
    virtual void ModalClosed();
    virtual void AppGotFocus();
    virtual void AppLostFocus();
    virtual bool IsAltKeyUsed(int character);
    virtual bool HandleDebugKey(int vk);
    // True swallows the key press before it is queued.
    virtual bool PreviewKeyDown(int vk, bool ctrlDown, bool altDown);
    virtual void CloseRequested();
    virtual void On3DTestRun();
    virtual std::string GetCrashAttachmentPath();
    virtual bool ReservedQuery(std::intptr_t first, std::intptr_t second);
    // Draws the changed widgets and presents a frame when one is due; true when presented.
    virtual bool DrawDirtyStuff();
    // Presents the screen and recovers a lost display.
    virtual void Redraw(const Rect* area);
    virtual void PreInitHook();
    virtual void LoopUntilShutdown();
    // One step of the loop; false only once stepping has stopped (after Shutdown).
    virtual bool StepApp(bool* updated = nullptr);
    virtual bool StepUntilUpdated();
    virtual bool AllowWindowRestore();
    // The frame's overlay, drawn after the widgets.
    void DrawOverlay(Graphics& graphics) override;
    // Ends the program without the game's question, saving what is saved at any orderly end:
    // used when the user's session ends and when a lost display cannot come back. The game
    // replaces it to save its own data first, then calls this one.
    virtual void ShutdownWithoutAsking();

    // --- Operations of the framework that are not replaced. ---

    // Ends the process at once with the code, once the cursor and loading threads have ended.
    void DoExit(int code);
    // The crash report's application lines, written without allocating (safe in the handler).
    std::size_t WriteCrashDescription(char* buffer, std::size_t size) override;
    std::wstring GetString(const std::string& key, const std::wstring& defaultText) const;
    int InitDisplay();
    void Set3DAcceleration(bool on, bool reinitialize);
    bool Is3DAccelerated() override;
    // The dots per inch of the main window's screen, read when the window is made (96 before).
    int GetScreenDpi() override;
    void SetCursor(int kind) override;
    void SetCursorImage(int kind, Image* image);
    void EnableCustomCursors(bool on);
    void CopyToClipboard(const std::string& text) override;
    std::string GetClipboardText();

    // Main loop pieces.
    void ProcessDeferredDeletes();
    void ResetFrameClock();
    void UpdateTimeDebt();
    void StartCursorThread();
    void StartLoadingThread();
    void WaitForLoadingThread();
    // Waits for the loader's done flag, then joins its thread (before what it built is freed).
    void JoinLoadingThread();
    // The level loader's half of the loader flags: a level load starts and ends.
    void BeginLevelLoad();
    void EndLevelLoad();

    // Window procedure and queued input.
    void AppWindowProc(const Plat::Event& event);
    // Handles queued events from the front; with onlyOne just one. True when some remain.
    bool HandleQueuedMessages(bool onlyOne);
    void UpdateFocusState();
    void ResetKeyStates();

    // Images.
    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    void DropImageTextures(MemoryImage* image) override;
    bool CopyTextureToBits(MemoryImage* image) override;
    bool IsTarget3D(Image* image) override;
    const NativeDisplay& GetNativeDisplay() override;
    void CleanUpSharedImages();
    DDImage* CopyImage(Image* image) override;
    DDImage* CopyImageRect(Image* image, const Rect& rect);
    // The display lock; a lock of the application's own while no display exists yet.
    CriticalSection& DisplayLock();

    // WidgetHost.
    bool LockScreenImage(Image* screenImage) override;
    void UnlockScreenImage(Image* screenImage) override;

    // Second table.
    void DialogButtonPressed(std::intptr_t dialogId, std::intptr_t buttonId) override;
    void DialogButtonReleased(std::intptr_t dialogId, std::intptr_t buttonId) override;

    // Where the main window may go: the centred or remembered position of a framed window of the
    // given outer size on the work area.
    static Plat::Point PlaceFramedWindow(int preferredX, int preferredY, int outerWidth,
                                         int outerHeight, const Plat::Area& work);

    // --- Members, in the order the program keeps them. ---
    std::uint32_t mSeedTick = 0;
    std::string mProductName = "Product";
    std::wstring mTitle = L"ZestApp";
    std::string mRegistryKey;
    std::string mProgramDirectory;
    int mWidth = 1024;
    int mHeight = 768;
    int mColorDepth = 32;
    // Volumes, mute counts, window position, custom cursors and the vertical-sync wait.
    AppSettings mSettings;
    std::unique_ptr<Plat::InstanceGuard> mInstanceGuard;
    WidgetManager* mWidgetManager = nullptr;
    std::uint32_t mMainThreadId = 0;
    bool mCrashed = false;
    std::atomic<bool> mShuttingDown{false};
    std::atomic<bool> mStopStepping{false};
    bool mWindowed = false;
    bool mWindowCreatedWindowed = true;
    bool mForcedFullScreen = false;
    bool mFullScreenFailed = false;
    bool mInitialized = false;
    std::uint32_t mStartTick = 0;
    std::unique_ptr<Plat::Window> mMainWindow;
    // Shows the display's frames in the main window.
    std::unique_ptr<Plat::WindowPresenter> mPresenter;
    std::unique_ptr<Plat::Window> mHiddenWindow;
    MessageQueue mMessageQueue;
    bool mPopupActive = false;
    bool mFullScreenFlip = true;
    bool mIsTabletPC = false;
    DDInterface* mDisplay = nullptr;
    bool mBackBufferDrawing = false;
    std::unique_ptr<MusicInterface> mMusicInterface;
    std::string mProductVersion;
    Image* mCursorImages[kNumCursorKinds] = {};
    std::set<MemoryImage*> mImages;
    std::map<std::pair<std::string, std::string>, SharedImage> mSharedImages;

    // Timing of the main loop.
    int mPassesSinceDraw = 0;
    int mUpdatePeriodMs = 10;
    bool mDrawingWidgets = false;
    bool mNothingDrawn = false;
    bool mUpdatedSinceDraw = true;
    double mUpdateFraction = 0.0;
    double mTimeDebt = 0.0;
    std::uint32_t mLastDebtTime = 0;
    std::uint32_t mLastInputTime = 0;
    int mSleepCount = 0;
    std::atomic<int> mDrawCount{0};
    int mUpdateCount = 0;
    int mStepState = 0;
    int mStepDepth = 0;
    std::uint32_t mLastRedrawTime = 0;
    std::atomic<std::uint32_t> mNextDrawTime{0};
    int mTotalDrawTime = 0;
    int mTotalPresentTime = 0;
    int mFastStreak = 0;
    std::uint32_t mLastFastCheckTime = 0;
    int mFastCheckCount = 0;
    bool mIdlePaused = false;
    bool mDisplayLost = false;
    // Times of the last recovery attempt, idle check and screen-saver poll; empty before the
    // first (any tick count, 0 included, is a time).
    std::optional<std::uint32_t> mLastRecoveryAttempt;
    std::optional<std::uint32_t> mLastIdleCheck;
    std::optional<std::uint32_t> mLastScreenSaverPoll;
    bool mScreenSaverEnabled = true;
    int mIdleLimitMs = 60000;
    std::uint32_t mLastTimerTick = 0;

    int mCursorKind = 0;
    std::unique_ptr<Plat::Cursor> mHandCursor;
    std::unique_ptr<Plat::Cursor> mDragCursor;
    std::vector<std::pair<int, Widget*>> mDeferredDeletes;
    bool mMouseInWindow = false;
    bool mInMainLoop = false;
    std::atomic<bool> mActive{true};
    bool mMinimized = false;
    std::atomic<bool> mWindowMinimized{false};
    bool mWindowDisabled = false;
    bool mHasFocus = false;
    std::atomic<bool> mLoaderStarted{false};
    std::atomic<bool> mLoaderDone{false};
    std::atomic<bool> mHandoverDone{false};
    std::atomic<bool> mLoaderRunning{false};
    std::atomic<bool> mShutdownRequested{false};
    std::atomic<bool> mCursorThreadRunning{false};
    bool mSystemCursorShown = true;
    bool mCursorImageChanged = false;
    bool mUnicodeWindows = true;
    bool mCtrlDown = false;
    bool mAltDown = false;
    int mRefreshRate = 100;
    bool mPaceByRefresh = false;
    std::atomic<bool> mRefreshLockBroken{false};
    bool mThreeDChanged = false;
    bool mAuto3D = true;
    bool mTest3D = true;
    int mMinVideoMemoryMB = 6;
    int mRecommendedVideoMemoryMB = 14;
    Rect mDrawArea;
    std::map<std::string, std::wstring> mStrings;

    // The cursor position the cursor thread last read, for the main thread to draw with the next
    // frame, and whether the main loop should move the drawn cursor before then.
    std::atomic<int> mCursorX{0};
    std::atomic<int> mCursorY{0};
    std::atomic<bool> mCursorMoveWanted{false};
    // Read on the main thread when the main window is made; fonts may ask from any thread.
    std::atomic<int> mScreenDpi{96};

protected:
    // Test seams: the process ends through here, and the desktop's facts come from here.
    virtual void ExitProcess(int code);
    virtual Plat::Size FullScreenSize();
    virtual Plat::ScreenSaverInfo ScreenSaverState();

private:
    void RemovePresenter();
    // Lets the screen saver start only in a framed window after the loader hand-over.
    void ApplyScreenSaverRule();
    void CursorThreadProc();
    void LoadingThreadBody();
    void RefreshSelfCheck(std::uint32_t now);
    void IdleCheck(std::uint32_t now);
    void WaitForInput();
    void MoveCursorOnMainThread();
    bool AreaFitsDesktop();
    void HandleDisplayInitFailure(int result);
    void ScreenImageChanged();
    void HandleTimerMessage();
    void HandleMouseMessage(const Plat::Event& event);
    void HandleSizeMessage(const Plat::Event& event);
    void HandleKeyDownMessage(const Plat::Event& event);
    void AskThreeDQuestions();
    void DrainPlatformEvents();
    const Plat::Cursor* SystemCursorFor(int kind);
    template <typename Visit>
    void ForEachImage(Visit visit);

    CriticalSection* mOwnLock;
    std::unique_ptr<Plat::Cursor> mSystemCursors[kNumCursorKinds];
    Plat::Thread mCursorThread;
    Plat::Thread mLoadingThread;
    std::map<int, Widget*> mDialogs;
    std::uint32_t mRunStart = 0;
};

// The process-wide application: set by the constructor, cleared by the destructor.
ZestAppBase* GetZestApp();
// Forgets the application pointer (tests that end without destroying it cleanly).
void ResetZestApp();

}  // namespace Zest
