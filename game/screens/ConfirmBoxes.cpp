/*
 * Builds, shows and tears down the two shared confirmation boxes and their backdrop. Ask fills a
 * box from its key, raises the backdrop and the box to the front, takes focus, and then blocks in
 * RunLoop, which steps the application until Answer stores a result. Afterwards it restores the
 * focus, the backdrop's place in the widget order and its visibility. The file-level gQuestionOpen
 * flag lets only one question wait at a time across both boxes, and DestroyConfirmDialogs resets
 * it along with the globals.
 */
#include "game/screens/ConfirmBoxes.h"

#include <algorithm>

#include "engine/core/EngineGlobals.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/LocTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiServices.h"
#include "framework/app/Log.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/MainThread.h"

KCBoard_Confirm2* gConfirm2 = nullptr;
KCBoard_Confirm1* gConfirm1 = nullptr;
KCBgDialog* gBgDialog = nullptr;

namespace {

// True while a question waits for its answer; both boxes share one backdrop and the quit
// request may arrive during any question.
bool gQuestionOpen = false;

// Null when the UI services are not set up; callers check for that.
Zest::WidgetManager* Manager() {
    return gUiServices != nullptr ? gUiServices->mWidgetManager : nullptr;
}

// Substitutes the key for the first %s; e.g. db01_text1_%s with key quit gives db01_text1_quit.
// Without a localisation table the id itself, widened character by character, is shown.
std::wstring Localised(const char* format, const std::string& key) {
    std::string id = format;
    id.replace(id.find("%s"), 2, key);
    return gUiServices != nullptr && gUiServices->mLocTable != nullptr
               ? gUiServices->mLocTable->GetText(id)
               : std::wstring(id.begin(), id.end());
}

// Searches the whole subtree depth first, so a widget taken out of the manager during the question
// is not found.
bool IsInTree(Zest::WidgetContainer* node, Zest::Widget* widget) {
    for (Zest::Widget* child : node->mChildren) {
        if (child == widget || IsInTree(child, widget)) {
            return true;
        }
    }
    return false;
}

template <typename T>
void Bind(T*& slot, KCCandyWidget* child) {
    // Only the first child of a name is kept, and only if it has the right type; a child of
    // another type leaves the slot null.
    if (slot == nullptr) {
        slot = dynamic_cast<T*>(child);
    }
}

// The nearest widget above the backdrop in the manager's order, leaving the box aside (the
// question moves both to the front); null when none lies above it.
Zest::Widget* WidgetAboveBackdrop(Zest::WidgetManager* manager, const Zest::Widget* box) {
    const auto& children = manager->mChildren;
    // A backdrop that is not among the manager's direct children yields null, so its place in the
    // order is left alone later.
    auto it = std::find(children.begin(), children.end(), gBgDialog);
    if (it == children.end()) {
        return nullptr;
    }
    for (++it; it != children.end(); ++it) {
        if (*it != box) {
            return *it;
        }
    }
    return nullptr;
}

void AddOnMainThread(Zest::WidgetManager* manager, Zest::Widget* widget) {
    // Without a manager the widget is not added anywhere, but it still exists and its global stays
    // set.
    if (manager == nullptr) {
        Zest::LogWriteLine("Confirmation boxes: no widget manager to add them to");
        return;
    }
    // The pointers are captured by value, and the addition is handed to the main thread.
    Plat::RunOnMainThread([manager, widget] { manager->AddWidget(widget); });
}

}  // namespace

void KCConfirmBox::AddChild(const std::string& name, KCCandyWidget* child) {
    if (name == "btn_yes") {
        Bind(mBtnYes, child);
    } else if (name == "text1") {
        Bind(mText1, child);
    } else if (name == "text2") {
        Bind(mText2, child);
    } else if (name == "icon") {
        Bind(mIcon, child);
    }
    // The base class receives every child, whether or not it was bound.
    KCDialog::AddChild(name, child);
}

void KCConfirmBox::Answer(int answer) {
    // The answer is set before Hide so that RunLoop sees it on its next test.
    mAnswer = answer;
    Hide();
}

void KCConfirmBox::FillFromKey(const std::string& key) {
    mKey = key;
    if (mIcon != nullptr) {
        // A key without icon texture clears the picture rather than showing another key's icon.
        KCImageHandle handle;
        if (gUiServices != nullptr && gUiServices->mTextures != nullptr) {
            handle = gUiServices->mTextures->GetHandle("db01_icon_" + key);
        }
        Zest::Image* image = handle.GetImage();
        // An icon uses its whole texture as the source; a missing texture gives an empty rect.
        const Zest::Rect source = image != nullptr
                                      ? Zest::Rect(0, 0, image->GetWidth(), image->GetHeight())
                                      : Zest::Rect();
        mIcon->SetTextureImage(0, handle, source);
    }
    if (mText1 != nullptr) {
        mText1->SetLabel(Localised("db01_text1_%s", key));
    }
    if (mText2 != nullptr) {
        mText2->SetLabel(Localised("db01_text2_%s", key));
    }
    if (mBtnYes != nullptr) {
        mBtnYes->SetLabel(Localised("db01_btnyes_%s", key));
    }
    if (mBtnNo != nullptr) {
        mBtnNo->SetLabel(Localised("db01_btnno_%s", key));
    }
}

int KCConfirmBox::Ask(const std::string& key) {
    // A second question while one waits returns 0 at once, without touching this box.
    if (gQuestionOpen) {
        return 0;
    }
    gQuestionOpen = true;
    mAsking = true;
    FillFromKey(key);
    // Reset after filling so that the loop waits for a fresh answer rather than ending on an
    // earlier one.
    mAnswer = kOpen;

    Zest::WidgetManager* manager = Manager();
    // Recorded before anything is raised, so the restore below can undo the moves.
    const bool backdropWasVisible = gBgDialog != nullptr && gBgDialog->mVisible;
    Zest::Widget* aboveBackdrop =
        manager != nullptr && gBgDialog != nullptr ? WidgetAboveBackdrop(manager, this) : nullptr;
    if (gBgDialog != nullptr) {
        if (manager != nullptr && manager->HasWidget(gBgDialog)) {
            // The backdrop goes first and then the box, so the box ends up above the backdrop.
            manager->BringToFront(gBgDialog);
        }
        gBgDialog->SetVisible(true);
    }
    if (manager != nullptr && manager->HasWidget(this)) {
        manager->BringToFront(this);
    }
    Show();

    // Saved so that focus can be given back after the answer.
    Zest::Widget* focus = manager != nullptr ? manager->mFocusWidget : nullptr;
    if (manager != nullptr) {
        manager->SetFocus(this);
    }

    const int answer = RunLoop();

    // Focus is restored only to a widget that is still in the tree; one removed in the meantime is
    // skipped.
    if (manager != nullptr && focus != nullptr && IsInTree(manager, focus)) {
        manager->SetFocus(focus);
    }
    // The backdrop keeps the visibility and the place it had: a page that showed it stays
    // covered, and a page that lay above it (the main menu's create page) takes its clicks again.
    if (gBgDialog != nullptr) {
        // manager is non-null whenever aboveBackdrop is, because aboveBackdrop was only looked up
        // with a manager.
        if (aboveBackdrop != nullptr && manager->HasWidget(aboveBackdrop) &&
            manager->HasWidget(gBgDialog)) {
            manager->PutBehind(gBgDialog, aboveBackdrop);
        }
        gBgDialog->SetVisible(backdropWasVisible);
    }
    // The flags clear last; until here, any question asked from inside the loop was refused.
    mAsking = false;
    gQuestionOpen = false;
    return answer;
}

int KCConfirmBox::RunLoop() {
    KCModalLoopHost* host = gModalLoopHost;
    // With no host the box is hidden again and kOpen is returned, since mAnswer was just reset to
    // it.
    if (host == nullptr) {
        Zest::LogWriteLine("Confirmation box: no application loop to wait in");
        Hide();
        return mAnswer;
    }
    host->SetModalLoop(true);
    // Ends on an answer, when the box has no manager, or when StepApp reports that the application
    // is stopping; in the last two cases the answer stays kOpen.
    while (mAnswer == kOpen && mManager != nullptr && host->StepApp()) {
    }
    host->SetModalLoop(false);
    return mAnswer;
}

void KCBoard_Confirm2::AddChild(const std::string& name, KCCandyWidget* child) {
    if (name == "btn_no") {
        Bind(mBtnNo, child);
    }
    KCConfirmBox::AddChild(name, child);
}

void KCBoard_Confirm2::OnButtonClick(std::intptr_t id) {
    // Compares the clicked id with the yes button's address; any other button, including no,
    // answers 0.
    Answer(mBtnYes != nullptr && id == reinterpret_cast<std::intptr_t>(mBtnYes) ? 1 : 0);
}

void KCBoard_Confirm1::OnButtonClick(std::intptr_t) {
    // Any button closes the notice with 1.
    Answer(1);
}

void KCBgDialog::MouseMove(int, int) {}

void CreateConfirmDialogs(XmlNode root) {
    Zest::WidgetManager* manager = Manager();
    gConfirm2 = new KCBoard_Confirm2();
    gConfirm2->LoadByName(root, "dialogbox_2button");
    AddOnMainThread(manager, gConfirm2);
    gConfirm1 = new KCBoard_Confirm1();
    gConfirm1->LoadByName(root, "dialogbox_1button");
    AddOnMainThread(manager, gConfirm1);
    gBgDialog = new KCBgDialog();
    // Sized to the whole screen and hidden until a question shows it.
    gBgDialog->Resize(0, 0, KCCandyWidget::kScreenWidth, KCCandyWidget::kScreenHeight);
    gBgDialog->SetVisible(false);
    AddOnMainThread(manager, gBgDialog);
}

int AskConfirm(const std::string& key) {
    // Without the box no question can be shown, so the open value is returned.
    return gConfirm2 != nullptr ? gConfirm2->Ask(key) : KCConfirmBox::kOpen;
}

int ShowMessage(const std::string& key) {
    return gConfirm1 != nullptr ? gConfirm1->Ask(key) : KCConfirmBox::kOpen;
}

bool IsQuestionOpen() {
    return gQuestionOpen;
}

void DestroyConfirmDialogs() {
    // Each widget leaves its parent before it is deleted; null entries fail the check, and
    // deleting them does nothing.
    Zest::Widget* widgets[] = {gConfirm2, gConfirm1, gBgDialog};
    for (Zest::Widget* widget : widgets) {
        if (widget != nullptr && widget->mParent != nullptr) {
            widget->mParent->RemoveWidget(widget);
        }
        delete widget;
    }
    gConfirm2 = nullptr;
    gConfirm1 = nullptr;
    gBgDialog = nullptr;
    // Cleared as well, so that a question cut off by teardown does not block the next one.
    gQuestionOpen = false;
}
