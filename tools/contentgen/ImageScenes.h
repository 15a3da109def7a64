// The drawn pictures of imagegen: an <image> or <series> with a draw="NAME" attribute is painted
// by the scene of that name (a cafe front, a briefing scene, a button, an icon...) with the
// parameters given as further attributes. Scenes paint with the antialiased painter (Paint.h) and
// write no text: the only writing in a picture is what the picture is (the digits of a counter).
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>

#include "GenCommon.h"
#include "Paint.h"

namespace ContentGen {

// What a scene reads: the manifest entry and, in a series, the frame number and its position in
// the run (0 at the first frame, 1 at the last). Reading a parameter checks it; the first bad one
// is kept in Error() and the picture is refused.
class SceneArgs {
public:
    SceneArgs(const pugi::xml_node& node, int frame, float t) : mNode(node), mFrame(frame), mT(t) {}

    int Frame() const { return mFrame; }
    float T() const { return mT; }
    // An integer in [low, high]; the fallback when the attribute is missing.
    int Int(const char* name, int fallback, int low, int high);
    float Float(const char* name, float fallback, float low, float high);
    // A colour written AARRGGBB or RRGGBB.
    uint32_t Color(const char* name, uint32_t fallback);
    // One of the words of the list (separated by spaces); the first when the attribute is missing.
    std::string Word(const char* name, const char* words);

    bool Ok() const { return mError.empty(); }
    const std::string& Error() const { return mError; }
    void Fail(const std::string& error) {
        if (mError.empty()) {
            mError = error;
        }
    }

private:
    const pugi::xml_node& mNode;
    int mFrame;
    float mT;
    std::string mError;
};

// Whether the manifest names a drawn scene rather than a plain shape.
bool IsScene(const pugi::xml_node& node);
// Paints the scene the entry names over the canvas; false (after Fail) for an unknown scene or a
// bad parameter.
bool DrawScene(Canvas& canvas, SceneArgs& args, const char* name);

// The scenes, grouped by the files that paint them. Each reads its parameters from args.
namespace Scenes {

// The canvas's width and height, as the scenes measure in them.
inline float W(const Canvas& canvas) {
    return static_cast<float>(canvas.Width());
}
inline float H(const Canvas& canvas) {
    return static_cast<float>(canvas.Height());
}

// ScenesUi.cpp: the menus' furniture.
void Wood(Canvas& canvas, SceneArgs& args);
void Leather(Canvas& canvas, SceneArgs& args);
void Paper(Canvas& canvas, SceneArgs& args);
void PageEdges(Canvas& canvas, SceneArgs& args);
void LeafEdge(Canvas& canvas, SceneArgs& args);
void Button(Canvas& canvas, SceneArgs& args);
void CheckBox(Canvas& canvas, SceneArgs& args);
void Arrow(Canvas& canvas, SceneArgs& args);
void Knob(Canvas& canvas, SceneArgs& args);
void Banner(Canvas& canvas, SceneArgs& args);
void Icon(Canvas& canvas, SceneArgs& args);
void Clock(Canvas& canvas, SceneArgs& args);
void Gauge(Canvas& canvas, SceneArgs& args);
void Hearts(Canvas& canvas, SceneArgs& args);
void Coin(Canvas& canvas, SceneArgs& args);
void Smile(Canvas& canvas, SceneArgs& args);
void Spinner(Canvas& canvas, SceneArgs& args);
void Cursor(Canvas& canvas, SceneArgs& args);
void Frame(Canvas& canvas, SceneArgs& args);
void Burst(Canvas& canvas, SceneArgs& args);
void Shelf(Canvas& canvas, SceneArgs& args);
void Wall(Canvas& canvas, SceneArgs& args);
// ScenesPlaces.cpp: cafes, streets, the splash, the comic panels, the briefings and the heroine.
void CafeFront(Canvas& canvas, SceneArgs& args);
void Street(Canvas& canvas, SceneArgs& args);
void Night(Canvas& canvas, SceneArgs& args);
void Logo(Canvas& canvas, SceneArgs& args);
void Title(Canvas& canvas, SceneArgs& args);
void Loading(Canvas& canvas, SceneArgs& args);
void Panel(Canvas& canvas, SceneArgs& args);
void Moon(Canvas& canvas, SceneArgs& args);
void Sign(Canvas& canvas, SceneArgs& args);
void Briefing(Canvas& canvas, SceneArgs& args);
void Heroine(Canvas& canvas, SceneArgs& args);
}  // namespace Scenes

}  // namespace ContentGen
