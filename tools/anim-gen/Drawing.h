// The pictures of the scene's parts: people drawn as figures (Figures.cpp), the room, furniture,
// machines and indicators (Things.cpp). Each drawing depends on the picture's part, skin,
// orientation, animation and frame alone.
#pragma once

#include <string>

#include "AnimManifest.h"
#include "Paint.h"

namespace AnimGen {

// A person of the scene: the heroine, a worker or a client, standing, walking or seated.
void DrawPerson(ContentGen::Canvas& canvas, const Picture& picture);

// The floor and the back wall of the room: the wall as the skin's cafe has it before any
// improvement, the floor in the skin's tiles.
void DrawRoom(ContentGen::Canvas& canvas, const Picture& picture);

// Furniture, machines, dirt, money, bubbles and gauges; an unknown part gets a plain crate.
void DrawThing(ContentGen::Canvas& canvas, const Picture& picture);

// The colours of a cafe's look, chosen by the skin ("def", "up", "cafe2", "cafe2up", "cafe3",
// "cafe3up"); any other skin gets the first cafe's look.
struct CafeLook {
    uint32_t mFloorA;
    uint32_t mFloorB;
    uint32_t mWall;
    uint32_t mWallTrim;
    uint32_t mWood;
    uint32_t mAccent;
    int mTiles;  // 0 square tiles in a checker, 1 wooden boards, 2 diamond tiles
    bool mUpgraded;
    const char* mWares;  // the three product codes on the wall sign, run together
    bool mTrees;         // the garden cafe: two potted trees by the wall
};
CafeLook LookOf(const std::string& skin);
// The skin of the same cafe before its improvements ("up" gives "def", "cafe2up" "cafe2").
std::string PlainSkinOf(const std::string& skin);

}  // namespace AnimGen
