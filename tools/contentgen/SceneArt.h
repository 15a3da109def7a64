// Drawings that several of imagegen's scenes share: a seeded random sequence, stars and sparkles,
// the people of the cafe, the three cafe fronts and the small icons. Each paints into a box of the
// canvas, so a scene places it at any size.
#pragma once

#include <cstdint>
#include <string>

#include "GenCommon.h"
#include "Paint.h"

namespace ContentGen::Art {

// A small deterministic random sequence (the same seed gives the same pictures on every machine).
// Draw each number in a statement of its own: the arguments of a call and the operands of + or *
// are evaluated in an order the compiler chooses, so two draws in one call give gcc and clang
// different pictures.
class Rng {
public:
    explicit Rng(uint32_t seed) : mState(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next();
    // An integer in [low, high].
    int Range(int low, int high);
    // A number in [low, high).
    float Uniform(float low, float high);

private:
    uint32_t mState;
};

// A star with the given number of points, its first point straight up turned by angle (radians).
Path Star(float cx, float cy, float outer, float inner, int points, float angle = 0.0f);
// A four-pointed twinkle with a soft glow.
void Sparkle(Canvas& canvas, float cx, float cy, float size, uint32_t color);
// A soft rectangle shadow under a picture element.
void BoxShadow(Canvas& canvas, const Box& box, float radius, float spread, float alpha);
// Lays a canvas painted apart over another with its top left at (left, top), each pixel scaled
// by the mask's alpha at the same place when a mask is given (a clip shape).
void Overlay(Canvas& canvas, const Canvas& part, int left, int top, const Canvas* mask = nullptr);
// The colour made grey by the amount (0 keeps it, 1 is fully grey and a little lighter).
uint32_t Greyed(uint32_t color, float amount);

// The people: the heroine (the cafe's owner) and the guests.
enum class Who { Heroine, Girl, Boy, Granny, Vip, Child };
enum class Mood { Happy, Calm, Angry };
// A figure seen from the front standing on (cx, footY), height pixels tall. A sitting figure
// hides its legs below the table line.
void Person(Canvas& canvas, Who who, float cx, float footY, float height, Mood mood,
            uint32_t seedColor = 0);
// Head and shoulders only, for portraits: the head's centre at (cx, cy), its radius r.
void Bust(Canvas& canvas, Who who, float cx, float cy, float r, Mood mood);

// The front of cafe 1, 2 or 3 in the box (the building from the pavement up); night lights the
// windows. Without its sign the cafe's cup sign is left off (a comic strip hangs its own).
void CafeFacade(Canvas& canvas, int cafe, const Box& box, bool night, bool withSign = true);
// The base colour of each cafe (the walls inside and out).
uint32_t CafeWall(int cafe);
uint32_t CafeTrim(int cafe);

// A named icon in the box; grey fades it towards grey (0-1). Names: quit, delprof, delcareer,
// nosave, nolevel, restlvl, exitmenu, upgrade, flash, clean, expert, match, mega, coin, happy,
// speed, ice, check, alarm, closed, cook_speed, cook_tidiness, barista_speed, baker_speed,
// boss_speed, bonus_money, floor_tiles, garden_floor, city_floor (each the new floor of its cafe:
// 1, 2, 3), decor_lamps. False for an unknown name.
bool IconPicture(Canvas& canvas, const std::string& name, const Box& box, float grey);
// The list of icon names, separated by spaces (for the manifest's checks).
const char* IconNames();

}  // namespace ContentGen::Art
