// The two shared message boxes that every question and notice of the game uses, and the
// transparent backdrop behind them. A box is filled for the occasion from a short key K: the icon
// texture "db01_icon_K" and the localised texts "db01_text1_K", "db01_text2_K", "db01_btnyes_K"
// and "db01_btnno_K". The caller waits inside AskConfirm or ShowMessage, which keeps the
// application running through its own loop of application steps (gModalLoopHost) until the box
// is answered.
#pragma once

#include <string>

#include "engine/core/Xml.h"
#include "engine/ui/Dialog.h"

class KCButton;
class KCText;

// The parts both boxes share: the children bound by name as they are added (any may be missing)
// and the answer.
class KCConfirmBox : public KCDialog {
public:
    // The answer while the question is open (and when the application stopped before an answer).
    static constexpr int kOpen = 2147483647;

    using KCDialog::KCDialog;

    void AddChild(const std::string& name, KCCandyWidget* child) override;

    // Fills the box from the key, opens the answer, shows the box over the backdrop and runs the
    // application until it is answered or the application stops.
    int Ask(const std::string& key);
    // True while this box waits for its answer.
    bool IsAsking() const { return mAsking; }
    // The key the box was last filled from.
    const std::string& GetKey() const { return mKey; }

    KCButton* mBtnYes = nullptr;
    KCButton* mBtnNo = nullptr;
    KCText* mText1 = nullptr;
    KCText* mText2 = nullptr;
    KCText* mIcon = nullptr;
    int mAnswer = kOpen;

protected:
    // Stores the answer first, then hides the box so that the waiting loop ends.
    void Answer(int answer);

private:
    void FillFromKey(const std::string& key);
    int RunLoop();

    bool mAsking = false;
    std::string mKey;
};

// The yes/no box: 1 for yes, 0 for no.
class KCBoard_Confirm2 : public KCConfirmBox {
public:
    KCBoard_Confirm2() : KCConfirmBox(nullptr) {}

    void AddChild(const std::string& name, KCCandyWidget* child) override;
    void OnButtonClick(std::intptr_t id) override;
};

// The box with one button: 1 once it is closed.
class KCBoard_Confirm1 : public KCConfirmBox {
public:
    KCBoard_Confirm1() : KCConfirmBox(nullptr) {}

    void OnButtonClick(std::intptr_t id) override;
};

// A transparent layer over the whole play area that takes every click and gives no hover to the
// widgets below it while it is up. It starts hidden.
class KCBgDialog : public KCDialog {
public:
    KCBgDialog() : KCDialog(nullptr) {}

    void MouseMove(int x, int y) override;
};

extern KCBoard_Confirm2* gConfirm2;
extern KCBoard_Confirm1* gConfirm1;
extern KCBgDialog* gBgDialog;

// Builds both boxes from the dialogs "dialogbox_2button" and "dialogbox_1button" below the root
// of the user-interface description, and the backdrop, and adds the three to the widget manager
// in that order. Off the main thread the additions are handed to the main thread, in order.
void CreateConfirmDialogs(XmlNode root);

// The yes/no question of the key: 1 yes, 0 no, KCConfirmBox::kOpen when the application stopped
// first. A question asked while another is open is not shown and answers 0 at once.
int AskConfirm(const std::string& key);

// The notice of the key in the one-button box: 1, or KCConfirmBox::kOpen when the application
// stopped first (0 when another question is open).
int ShowMessage(const std::string& key);

// True while a question or a notice waits for its answer.
bool IsQuestionOpen();

// Takes the boxes and the backdrop off their widget manager, deletes them and clears the three
// globals (tests and shutdown without an application that deletes its widgets).
void DestroyConfirmDialogs();
