// The full-screen root dialog: an empty dialog covering the whole screen that the engine adds to
// the widget manager first. Transitions lock the input by bringing it to the front and showing
// it, so that it takes every mouse event, and unlock it by hiding it again. Main thread only.
#pragma once

class KCDialog;

// Set and cleared by the engine; owned by the widget manager once added. Null without an engine.
extern KCDialog* gRootDialog;

// Brings the root dialog to the front of its container and shows it; nothing without one.
void LockWidgets();
// Hides the root dialog; nothing without one.
void UnlockWidgets();
