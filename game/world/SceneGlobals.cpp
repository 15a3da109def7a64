/*
 * Holds the scene's shared item list, name map, z-order solver and image keeper pointers, and
 * resets them to empty.
 */
#include "game/world/SceneGlobals.h"

#include "game/world/Item.h"
#include "game/world/ItemPart.h"
#include "game/world/ZOrder.h"

std::vector<std::unique_ptr<KCItem>> gItemList;
std::map<std::string, KCItem*> gItemMap;
KCZOrder* gZOrder = nullptr;
KCImageKeeper* gImageKeeper = nullptr;

void ResetSceneGlobals() {
    DeleteAllItems();
    // Only the pointers are cleared here; the board sets both again for the next scene.
    gZOrder = nullptr;
    gImageKeeper = nullptr;
}
