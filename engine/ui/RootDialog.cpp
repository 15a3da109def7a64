/*
 * Raises and shows the root dialog over its siblings, or hides it; both calls do nothing while it
 * is null.
 */
#include "engine/ui/RootDialog.h"

#include "engine/ui/Dialog.h"

KCDialog* gRootDialog = nullptr;

void LockWidgets() {
    if (gRootDialog == nullptr) {
        return;
    }
    if (gRootDialog->mParent != nullptr) {
        gRootDialog->mParent->BringToFront(gRootDialog);
    }
    gRootDialog->SetVisible(true);
}

void UnlockWidgets() {
    if (gRootDialog != nullptr) {
        gRootDialog->SetVisible(false);
    }
}
