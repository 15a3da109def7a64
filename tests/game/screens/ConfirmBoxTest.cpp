// The confirmation boxes asked through a test application whose steps move the mouse and click:
// answers, the modal-loop flag, the texts and icon of a key, the backdrop and nested questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/screens/ConfirmBoxes.h"
#include "platform/MainThread.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

// Runs AskConfirm and ShowMessage against a fixture that is also their modal-loop host. Each
// StepApp call plays one scripted mouse action and then updates the widget manager, so whatever
// the script clicks answers the question. The layout gives the two-button box an icon, two texts
// and yes/no buttons, and gives the one-button box only a text and a yes button. Tests reset
// mSteps and mStep before each question and inspect gConfirm1, gConfirm2 and gBgDialog, which
// Create builds.
constexpr const char* kUi = R"(<root>
  <element type="kcdialog" name="dialogbox_2button" x="262" y="234" width="500" height="300">
    <element type="kctext" name="icon" x="30" y="40" width="64" height="64" visible="1">
      <texture id="normal" texture="placeholder"/>
    </element>
    <element type="kctext" name="text1" x="110" y="40" width="360" height="50" visible="1"/>
    <element type="kctext" name="text2" x="110" y="100" width="360" height="100" visible="1"/>
    <element type="kcbutton" name="btn_yes" x="90" y="230" width="140" height="40" visible="1"/>
    <element type="kcbutton" name="btn_no" x="270" y="230" width="140" height="40" visible="1"/>
  </element>
  <element type="kcdialog" name="dialogbox_1button" x="262" y="234" width="500" height="300">
    <element type="kctext" name="text1" x="110" y="40" width="360" height="50" visible="1"/>
    <element type="kcbutton" name="btn_yes" x="180" y="230" width="140" height="40" visible="1"/>
  </element>
</root>)";

// Box origin plus an offset. Yes spans x 352..492, no spans 532..672 and the single button spans
// 442..582, all at y 464..504. So 362 misses the single button and 512 falls between the yes and
// no buttons.
constexpr int kYesX = 262 + 100, kNoX = 262 + 300, kOneX = 262 + 250, kButtonsY = 234 + 250;
// The result when a question ends without any button being clicked.
constexpr int kOpen = KCConfirmBox::kOpen;

// A widget below the boxes that records the mouse reaching it.
class Below : public Zest::Widget {
public:
    // Counts every mouse event that reaches it, so tests can compare counts taken before and
    // during a question.
    void MouseEnter() override { ++mEvents; }
    void MouseMove(int, int) override { ++mEvents; }
    void MouseButtonDown(int, int, int, int) override { ++mEvents; }
    int mEvents = 0;
};

// The constructor installs this object as gModalLoopHost, so every question in these tests steps
// through StepApp.
class ConfirmBoxFixture : public EngineTest::UiFixture, public KCModalLoopHost {
protected:
    ConfirmBoxFixture() {
        AddPicture("placeholder", 64, 64, 0xFF000000);
        // Its 32x48 size is checked later as the icon's source rect.
        AddPicture("db01_icon_quit", 32, 48, 0xFFE0B060);
        // Texts exist only for the "quit" and "upgrade" keys, so "restlvl" exercises the
        // missing-text path.
        mLocTable.LoadFromDocument(Parse(R"(<root>
            <loc id="db01_text1_quit" text="Leave?"/><loc id="db01_text2_quit" text="Saved."/>
            <loc id="db01_btnyes_quit" text="Yes"/><loc id="db01_btnno_quit" text="No"/>
            <loc id="db01_text1_upgrade" text="Well done"/>
            <loc id="db01_btnyes_upgrade" text="Choose"/></root>)")
                                       .parent());
        // Covers the whole screen, so any point outside the boxes lands on it.
        mBelow.Resize(0, 0, 1024, 768);
        mManager.AddWidget(&mBelow);
        gModalLoopHost = this;
    }
    ~ConfirmBoxFixture() override {
        DestroyConfirmDialogs();
        mManager.RemoveWidget(&mBelow);
    }

    void Create() { CreateConfirmDialogs(Parse(kUi)); }

    // The test application: each step runs the next scripted action and updates the widgets; it
    // stops once the script is used up.
    bool StepApp() override {
        // Recorded before the end-of-script check, so a call that returns false is recorded too.
        // The size of this vector therefore counts every StepApp call.
        mFlagDuringSteps.push_back(mModalLoop);
        if (mStep >= mSteps.size()) {
            return false;
        }
        // The step runs before UpdateFrame so that the widgets see its mouse events in the same
        // step.
        mSteps[mStep++]();
        mManager.UpdateFrame();
        return true;
    }
    void SetModalLoop(bool running) override { mModalLoop = running; }

    // Builds a full move, press and release at one point, as one step.
    std::function<void()> Click(int x, int y) {
        return [this, x, y] {
            mManager.MouseMove(x, y);
            mManager.MouseDown(x, y, Zest::kClickLeft);
            mManager.MouseUp(x, y, Zest::kClickLeft);
        };
    }
    std::function<void()> Move(int x, int y) {
        return [this, x, y] { mManager.MouseMove(x, y); };
    }

    Below mBelow;
    std::vector<std::function<void()>> mSteps;
    std::size_t mStep = 0;
    bool mModalLoop = false;
    std::vector<bool> mFlagDuringSteps;
};

using ConfirmBoxAnswer = ConfirmBoxFixture;

TEST_F(ConfirmBoxAnswer, ClicksAnswerAndStopLeavesItOpen) {
    Create();
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
        int answer;
    };
    // "stopped" only moves the mouse and then runs out of steps, so the loop ends unanswered.
    const Case cases[] = {
        {"yes", {Move(5, 5), Click(kYesX, kButtonsY)}, 1},
        {"no", {Click(kNoX, kButtonsY)}, 0},
        {"stopped", {Move(5, 5)}, kOpen},
    };
    for (const Case& c : cases) {
        // The same fixture serves every case, so the script, its position and the record start
        // over each time.
        mSteps = c.steps;
        mStep = 0;
        mFlagDuringSteps.clear();
        EXPECT_EQ(AskConfirm("quit"), c.answer) << c.name;
        EXPECT_FALSE(mModalLoop) << c.name;
        // The modal-loop flag was set at every step, including the step that ended the loop.
        EXPECT_EQ(std::count(mFlagDuringSteps.begin(), mFlagDuringSteps.end(), false), 0) << c.name;
        if (c.answer != kOpen) {
            EXPECT_FALSE(gConfirm2->mVisible) << c.name;
            // The answer ends the loop at once, without another step.
            EXPECT_EQ(mFlagDuringSteps.size(), c.steps.size()) << c.name;
        }
        // The backdrop is hidden again even when the question stays open.
        EXPECT_FALSE(gBgDialog->mVisible) << c.name;
    }

    // A box taken off the widget manager ends the wait; the question stays open.
    mSteps = {[&] { mManager.RemoveWidget(gConfirm2); }, Move(5, 5)};
    mStep = 0;
    EXPECT_EQ(AskConfirm("quit"), kOpen);
    // Only the removal ran; the wait ended before the move step.
    EXPECT_EQ(mStep, 1u);

    // The first click at the yes position misses the single button, so it takes two steps to
    // answer.
    mSteps = {Click(kYesX, kButtonsY), Click(kOneX, kButtonsY)};
    mStep = 0;
    EXPECT_EQ(ShowMessage("upgrade"), 1);  // the one button lies between the yes/no box's two
    EXPECT_EQ(mStep, 2u);
}

TEST_F(ConfirmBoxAnswer, NoApplicationLoopLeavesTheQuestionOpen) {
    Create();
    // With no host there is nothing to step. The box is not shown, and the second call is not
    // treated as nested, which would return 0.
    gModalLoopHost = nullptr;
    EXPECT_EQ(AskConfirm("quit"), kOpen);
    EXPECT_FALSE(gConfirm2->mVisible);
    EXPECT_EQ(AskConfirm("quit"), kOpen);  // not taken for a question still open
}

using ConfirmBoxContent = ConfirmBoxFixture;

TEST_F(ConfirmBoxContent, TextsLabelsAndIconComeFromTheKey) {
    Create();
    mSteps = {Click(kYesX, kButtonsY)};
    ASSERT_EQ(AskConfirm("quit"), 1);
    EXPECT_EQ(gConfirm2->mText1->GetLabel(), L"Leave?");
    EXPECT_EQ(gConfirm2->mText2->GetLabel(), L"Saved.");
    EXPECT_EQ(gConfirm2->mBtnYes->GetLabel(), L"Yes");
    EXPECT_EQ(gConfirm2->mBtnNo->GetLabel(), L"No");
    // One frame whose description matches the key's picture, cut to that picture's 32x48 size.
    const KCTexture* icon = gConfirm2->mIcon->GetTexture();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetSourceRect(), Zest::Rect(0, 0, 32, 48));
    ASSERT_EQ(icon->GetFrames().size(), 1u);
    EXPECT_EQ(icon->GetFrames()[0].GetDesc(), mTextures.GetHandle("db01_icon_quit").GetDesc());

    // A key without icon texture clears the picture; a missing text shows its id.
    mSteps = {Click(kNoX, kButtonsY)};
    mStep = 0;
    ASSERT_EQ(AskConfirm("restlvl"), 0);
    // The same icon texture is reused; its single frame is emptied and its rect zeroed.
    ASSERT_EQ(icon->GetFrames().size(), 1u);
    EXPECT_TRUE(icon->GetFrames()[0].IsEmpty());
    EXPECT_EQ(icon->GetSourceRect(), Zest::Rect());
    EXPECT_NE(gConfirm2->mText1->GetLabel().find(L"db01_text1_restlvl"), std::wstring::npos);
}

TEST_F(ConfirmBoxContent, BoxWithoutText2OrIconStillAnswers) {
    Create();
    // Built from the one-button layout, which has no text2, icon or no button, so those members
    // stay null.
    EXPECT_EQ(gConfirm1->mText2, nullptr);
    EXPECT_EQ(gConfirm1->mIcon, nullptr);
    EXPECT_EQ(gConfirm1->mBtnNo, nullptr);
    mSteps = {Click(kOneX, kButtonsY)};
    EXPECT_EQ(ShowMessage("upgrade"), 1);
    EXPECT_EQ(gConfirm1->mText1->GetLabel(), L"Well done");
    EXPECT_EQ(gConfirm1->mBtnYes->GetLabel(), L"Choose");
}

using ConfirmBoxBackdrop = ConfirmBoxFixture;

TEST_F(ConfirmBoxBackdrop, ClicksBesideAndHoverBelowReachNothing) {
    Create();
    ASSERT_FALSE(gBgDialog->mVisible);  // the backdrop starts hidden and lets the mouse through
    mManager.MouseMove(100, 100);
    const int before = mBelow.mEvents;
    // Before any question, the mouse reaches the widget below.
    ASSERT_GT(before, 0);
    int during = -1;
    bool overDuring = true;
    // Moves and clicks outside the box during the question, then a snapshot of mBelow, then the
    // answer.
    mSteps = {Move(120, 120),
              Click(100, 100),
              Click(900, 700),
              Move(130, 130),
              [&] {
                  during = mBelow.mEvents;
                  overDuring = mBelow.mIsOver;
              },
              Click(kYesX, kButtonsY)};
    EXPECT_EQ(AskConfirm("quit"), 1);
    EXPECT_EQ(mStep, mSteps.size());
    // Nothing reached the widget below while the backdrop was up, and its hover state was cleared.
    EXPECT_EQ(during, before);
    EXPECT_FALSE(overDuring);
    // The backdrop is stretched to the full 1024x768 screen.
    EXPECT_EQ(gBgDialog->GetRect(), Zest::Rect(0, 0, 1024, 768));
}

TEST_F(ConfirmBoxBackdrop, KeepsTheVisibilityItHadBefore) {
    Create();
    // Whatever visibility the backdrop had before, it is restored after the answer.
    for (bool visible : {true, false}) {
        gBgDialog->SetVisible(visible);
        mSteps = {Click(kNoX, kButtonsY)};
        mStep = 0;
        EXPECT_EQ(AskConfirm("quit"), 0);
        EXPECT_EQ(gBgDialog->mVisible, visible);
    }
}

TEST_F(ConfirmBoxBackdrop, FocusGoesBackOnlyToAWidgetStillInTheTree) {
    Create();
    Below stays;
    mManager.AddWidget(&stays);
    mManager.SetFocus(&stays);
    mSteps = {Click(kYesX, kButtonsY)};
    ASSERT_EQ(AskConfirm("quit"), 1);
    EXPECT_EQ(mManager.mFocusWidget, &stays);

    // The previously focused widget leaves the tree during the question, so focus must not return
    // to it.
    mSteps = {[&] { mManager.RemoveWidget(&stays); }, Click(kYesX, kButtonsY)};
    mStep = 0;
    ASSERT_EQ(AskConfirm("quit"), 1);
    EXPECT_NE(mManager.mFocusWidget, &stays);
}

using ConfirmBoxNesting = ConfirmBoxFixture;

TEST_F(ConfirmBoxNesting, QuestionDuringAnotherAnswersZeroUnseen) {
    Create();
    int nested = -1;
    std::string nestedText;
    mSteps = {[&] {
                  // A question asked while another is open returns 0 at once and does not take
                  // over the box.
                  nested = AskConfirm("delprof");  // a quit request arriving mid-question
                  nestedText = std::string(gConfirm2->mText1->GetLabel().begin(),
                                           gConfirm2->mText1->GetLabel().end());
              },
              [&] { EXPECT_EQ(ShowMessage("upgrade"), 0); }, Click(kYesX, kButtonsY)};
    EXPECT_EQ(AskConfirm("quit"), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(nestedText, "Leave?");  // the open question kept its texts
    // The nested message was never shown.
    EXPECT_FALSE(gConfirm1->mVisible);
}

using ConfirmBoxCreate = ConfirmBoxFixture;

TEST_F(ConfirmBoxCreate, OffTheMainThreadTheAdditionsWaitForIt) {
    // This thread becomes the main thread, so a Create call made elsewhere must queue its widget
    // additions.
    Plat::SetMainThread();
    std::thread loader([this] { Create(); });
    loader.join();
    ASSERT_NE(gBgDialog, nullptr);
    // The dialogs exist, but they are not in the manager until the queued tasks run.
    EXPECT_FALSE(mManager.HasWidget(gConfirm2));
    Plat::RunMainThreadTasks();
    std::vector<Zest::Widget*> order(mManager.mChildren.begin(), mManager.mChildren.end());
    // Added behind mBelow in creation order, with the backdrop last.
    EXPECT_EQ(order, (std::vector<Zest::Widget*>{&mBelow, gConfirm2, gConfirm1, gBgDialog}));
    EXPECT_FALSE(gConfirm2->mVisible);
    EXPECT_FALSE(gConfirm1->mVisible);
}

}  // namespace
