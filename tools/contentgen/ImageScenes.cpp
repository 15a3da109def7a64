/*
 * Reads and checks the attributes a drawn picture takes, and hands a draw name to the scene
 * function that paints it. Each SceneArgs reader returns the attribute's value when it parses and
 * lies in range, and otherwise the fallback. In that case it records the problem with Fail, which
 * keeps only the first error. DrawScene looks the name up in a fixed table, runs that scene, and
 * succeeds only if no reader has failed.
 */
#include "ImageScenes.h"

#include <array>
#include <cstring>
#include <sstream>

namespace ContentGen {

int SceneArgs::Int(const char* name, int fallback, int low, int high) {
    const pugi::xml_attribute attr = mNode.attribute(name);
    if (!attr) {
        return fallback;
    }
    char* end = nullptr;
    // end marks where parsing stopped, so an empty value or trailing text such as '12px' fails.
    // The range is checked on the long, before the narrowing cast.
    const long value = std::strtol(attr.value(), &end, 10);
    if (end == attr.value() || *end != '\0' || value < low || value > high) {
        Fail(std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not '" + attr.value() + "'");
        return fallback;
    }
    return static_cast<int>(value);
}

float SceneArgs::Float(const char* name, float fallback, float low, float high) {
    const pugi::xml_attribute attr = mNode.attribute(name);
    if (!attr) {
        return fallback;
    }
    char* end = nullptr;
    const float value = std::strtof(attr.value(), &end);
    // The range test is negated so that a NaN, which compares false both ways, is rejected too.
    if (end == attr.value() || *end != '\0' || !(value >= low && value <= high)) {
        std::ostringstream range;
        range << low << " to " << high;
        Fail(std::string(name) + " must be a number from " + range.str() + ", not '" +
             attr.value() + "'");
        return fallback;
    }
    return value;
}

uint32_t SceneArgs::Color(const char* name, uint32_t fallback) {
    uint32_t color = fallback;
    // color starts at the fallback and is handed to ColorAttr to fill. On a false result the
    // failure is recorded, and whatever color then holds is returned.
    if (!ColorAttr(mNode, name, fallback, color)) {
        Fail(std::string(name) + " must be a colour AARRGGBB or RRGGBB, not '" +
             mNode.attribute(name).value() + "'");
    }
    return color;
}

std::string SceneArgs::Word(const char* name, const char* words) {
    std::istringstream list(words);
    std::string first;
    list >> first;
    const pugi::xml_attribute attr = mNode.attribute(name);
    if (!attr) {
        return first;
    }
    // Walks the space-separated list in order, starting from the first word already read. When
    // extraction finds nothing more, word stays empty and the loop ends. Only an exact,
    // case-sensitive match is accepted.
    for (std::string word = first; !word.empty(); word.clear(), list >> word) {
        if (word == attr.value()) {
            return word;
        }
    }
    Fail(std::string(name) + " must be one of: " + words + "; not '" + attr.value() + "'");
    return first;
}

namespace {

struct SceneEntry {
    const char* mName;
    void (*mDraw)(Canvas&, SceneArgs&);
};

constexpr std::array kScenes{
    SceneEntry{"wood", Scenes::Wood},
    SceneEntry{"wall", Scenes::Wall},
    SceneEntry{"leather", Scenes::Leather},
    SceneEntry{"paper", Scenes::Paper},
    SceneEntry{"page_edges", Scenes::PageEdges},
    SceneEntry{"leaf_edge", Scenes::LeafEdge},
    SceneEntry{"button", Scenes::Button},
    SceneEntry{"check_box", Scenes::CheckBox},
    SceneEntry{"arrow", Scenes::Arrow},
    SceneEntry{"knob", Scenes::Knob},
    SceneEntry{"banner", Scenes::Banner},
    SceneEntry{"icon", Scenes::Icon},
    SceneEntry{"clock", Scenes::Clock},
    SceneEntry{"gauge", Scenes::Gauge},
    SceneEntry{"hearts", Scenes::Hearts},
    SceneEntry{"coin", Scenes::Coin},
    SceneEntry{"smile", Scenes::Smile},
    SceneEntry{"spinner", Scenes::Spinner},
    SceneEntry{"cursor", Scenes::Cursor},
    SceneEntry{"frame", Scenes::Frame},
    SceneEntry{"burst", Scenes::Burst},
    SceneEntry{"shelf", Scenes::Shelf},
    SceneEntry{"cafe_front", Scenes::CafeFront},
    SceneEntry{"street", Scenes::Street},
    SceneEntry{"night", Scenes::Night},
    SceneEntry{"logo", Scenes::Logo},
    SceneEntry{"title", Scenes::Title},
    SceneEntry{"loading", Scenes::Loading},
    SceneEntry{"panel", Scenes::Panel},
    SceneEntry{"moon", Scenes::Moon},
    SceneEntry{"sign", Scenes::Sign},
    SceneEntry{"briefing", Scenes::Briefing},
    SceneEntry{"heroine", Scenes::Heroine},
};

}  // namespace

bool IsScene(const pugi::xml_node& node) {
    // Only the presence of draw counts: an empty draw value still makes a scene, which DrawScene
    // then rejects as unknown.
    return static_cast<bool>(node.attribute("draw"));
}

bool DrawScene(Canvas& canvas, SceneArgs& args, const char* name) {
    for (const SceneEntry& scene : kScenes) {
        if (std::strcmp(scene.mName, name) == 0) {
            scene.mDraw(canvas, args);
            // The result also reflects any failure recorded before this call, since Fail keeps the
            // first error.
            return args.Ok();
        }
    }
    // The known names are joined with single spaces in table order for the message.
    std::string known;
    for (const SceneEntry& scene : kScenes) {
        known += known.empty() ? "" : " ";
        known += scene.mName;
    }
    args.Fail(std::string("unknown picture draw='") + name + "' (known: " + known + ")");
    return false;
}

}  // namespace ContentGen
