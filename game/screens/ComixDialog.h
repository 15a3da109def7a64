// The comic player as the rules board's dialog "comix": a full-screen dialog loaded from the
// description "comix_ui" that holds the strip player (Comix.h) and its host. Showing it stops the
// music and pauses the board; the strip draws the screen and the dialog's buttons lie over it; a
// mouse press elsewhere cuts the current episode short; any button of the dialog closes the strip
// (none reaches the dialogs above). The dialog's child "click_hint", when it has one, tells that
// the strip goes on by itself and that a click on the picture goes on at once: it shows while an
// episode follows the current one, and the button "next" then reads as a skip, on the last
// episode as the way on. Closing hides
// the dialog; what follows is the player's affair (play begins after an opening strip, the next
// day after a closing one). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/Dialog.h"
#include "game/screens/Comix.h"

class KCComixHost;

class KCComixDialog : public KCDialog {
public:
    // Sized to the application; the description is loaded afterwards with LoadByName.
    KCComixDialog(KCCandyWidget* parent, std::unique_ptr<KCComixHost> host);
    ~KCComixDialog() override;

    // Reads the strip for its purpose; the caller shows the dialog afterwards.
    void Load(const std::string& name, KCComixPurpose purpose);

    // Advances the strip; the dialog has no effect of its own to advance.
    void Update() override;
    // The strip only: the dialog's own background is not drawn.
    void Draw(Zest::Graphics& graphics) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void OnShow() override;
    void OnHide() override;
    void ButtonReleased(std::intptr_t id) override;

    KCComix& GetPlayer() { return mPlayer; }
    KCComixHost& GetHost() { return *mHost; }

private:
    // Shows the note "click_hint" while there is a next episode to go on to, and
    // labels the button "next" by what it does then: skip the rest, or go on after the last.
    void ShowWhatAClickDoes();

    std::unique_ptr<KCComixHost> mHost;
    KCComix mPlayer;
    // What the button "next" was last labelled for: a next episode to skip to, or none.
    std::optional<bool> mLabelledForNext;
};
