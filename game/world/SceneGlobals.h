// The scene's globals in one place: the item list and name map (Item.h), the z-order solver
// (ZOrder.h) and the keeper of given-up frame images (ItemPart.h). The board sets the solver and
// the keeper; tests call ResetSceneGlobals to start from an empty scene.
#pragma once

// Deletes every item and clears the solver and keeper pointers (neither is owned here).
void ResetSceneGlobals();
