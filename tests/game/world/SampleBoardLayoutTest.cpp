// The sample's boards as the player sees them: nothing the player must see hides behind
// something else. Every family sits at its own table inside the floor and off the bar; the
// guests' and the workers' bubbles and gauges stand clear of the heroine wherever she stops to
// serve or work, the families' tables included; no worker's bubble covers a tidiness gauge and
// every product's picture stays in its bubble; the wall's decor and the workers' bubbles are
// clear of the head-up display, no mark of a machine or worker shows over a picture of the wall
// (the menu board, the window, the shelf, the trees and the upgraded lamps) or under the menu
// button and nothing stands before the window; the coffee machine's steam rises from its cup, clear
// of its gauge and the menu board; the tutorial's hints on day 1 and the bonus hints of every cafe
// leave every guest, worker, table, counter and indicator in sight, the heroine at each of her
// points and the display's panels (its award display included), the hints of day 1's chain leave
// her in sight wherever the chain's walk takes her, and day 1's hints leave its first clean bonus
// and the tray item that brings it in sight. Rectangles come from the scene descriptions of the
// staged game folder and the frame sizes of the animation manifest (data/gen/anims.xml), a
// figure's frame standing with its feet on its point; an indicator is taken at the largest size
// its effects give it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/Effect.h"
#include "engine/fx/ExportedCallbacks.h"
#include "engine/fx/PartTable.h"
#include "engine/fx/ParticleRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "game/world/RouteGraph.h"
#include "game/world/Tutorial.h"
#include "game/world/TutorialScripts.h"
#include "tests/support/TestPaths.h"

namespace {

struct Rect {
    int left, top, right, bottom;

    bool Intersects(const Rect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Inside(const Rect& other) const {
        return left >= other.left && right <= other.right && top >= other.top &&
               bottom <= other.bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

// A thing on the board the player must see, with the name a failure shows.
struct Seen {
    std::string name;
    Rect rect;
};

constexpr Rect kScreen{0, 0, 1024, 768};
// The floor between the wall and the mini-game's tray.
constexpr Rect kFloor{0, 110, 1024, 705};

// Frame sizes of the animation manifest.
// The heroine's frame is 64 pixels wide; she and what she holds fill 56 of them.
constexpr int kBossWidth = 56, kBossHeight = 128;
constexpr int kStandingWidth = 60, kStandingHeight = 150;
constexpr int kSeatedWidth = 50, kSeatedHeight = 100;
constexpr int kWorkerWidth = 70, kWorkerHeight = 120;
constexpr int kCounterWidth = 130, kCounterHeight = 60;
constexpr int kDecorWidth = 160, kDecorHeight = 90;

Rect Feet(int x, int y, int width, int height) {
    return {x - width / 2, y - height, x + width / 2, y};
}

Rect Box(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

// The picture of a part scaled by the factor about its scale point (relative to its corner at
// x, y), widened to whole pixels.
Rect ScaledBox(int x, int y, int width, int height, int pointX, int pointY, float scale) {
    const auto edge = [scale](int corner, int point, int size, bool far) {
        const float at = static_cast<float>(corner + point) +
                         (static_cast<float>((far ? size : 0) - point)) * scale;
        return static_cast<int>(far ? std::ceil(at) : std::floor(at));
    };
    return {edge(x, pointX, width, false), edge(y, pointY, height, false),
            edge(x, pointX, width, true), edge(y, pointY, height, true)};
}

// The largest scale that the effects of the staged effect file give the parts they run on, by
// effect name. Each message of an effect is sent to a fresh copy bound to one part, which then
// runs for three seconds in steps of a millisecond; an effect that never scales its part leaves
// it at 1.
class EffectScales {
public:
    EffectScales() {
        const std::string path = TestSupport::GameDir() + "/cfg/effect.xml";
        if (!mDoc.load_file(path.c_str())) {
            return;
        }
        const std::span<const KCEffectCallback> installed = GetEffectCallbacks();
        SetEffectCallbacks(GetExportedCallbacks());
        for (pugi::xml_node effect : mDoc.document_element().children("effect")) {
            mLargest[effect.attribute("name").value()] = Largest(effect);
        }
        SetEffectCallbacks(installed);
    }

    bool Loaded() const { return !mLargest.empty(); }
    // 1 for an empty name; a name the file lacks scales nothing either.
    float Of(const std::string& name) const {
        const auto found = mLargest.find(name);
        return found == mLargest.end() ? 1.0f : found->second;
    }

private:
    static float Largest(pugi::xml_node description) {
        float largest = 1.0f;
        for (pugi::xml_node message : description.child("messages").children("message")) {
            KCEffect effect(description.attribute("name").value());
            effect.LoadFromXml(description);
            float scale = 1.0f, alpha = 1.0f;
            KCPartPoint offset, scalePoint;
            bool visible = true;
            KCPartTable table;
            table.Add({&offset, &scale, &scalePoint, &alpha, &visible});
            effect.SetParam(kParamPartTable, &table);
            effect.SetParam(kParamVisible, &visible);
            effect.Trigger(message.attribute("name").value());
            for (int step = 0; step < 3000; ++step) {
                largest = std::max(largest, scale);
                effect.Update(0.001f);
            }
            largest = std::max(largest, scale);
        }
        return largest;
    }

    pugi::xml_document mDoc;
    std::map<std::string, float> mLargest;
};

const EffectScales& Scales() {
    static const EffectScales scales;
    return scales;
}

// The width and height of a status part's picture.
struct PartSize {
    const char* part;
    int width, height;
};
constexpr PartSize kStatusParts[] = {
    {"status_bubble", 80, 64},
    {"status_hp_client_back", 20, 44},
    {"status_hp_client_smile", 24, 24},
    {"status_hp_worker_back", 16, 56},
};

class Scene {
public:
    explicit Scene(const std::string& file) {
        const std::string path = TestSupport::GameDir() + "/cfg/" + file;
        mLoaded = static_cast<bool>(mDoc.load_file(path.c_str()));
    }

    bool Loaded() const { return mLoaded; }
    pugi::xml_node Objects() const { return mDoc.child("root").child("objects"); }
    pugi::xml_node Object(const std::string& name) const {
        return Objects().find_child_by_attribute("object", "name", name.c_str());
    }
    std::vector<pugi::xml_node> OfClass(const char* cls) const {
        std::vector<pugi::xml_node> found;
        for (pugi::xml_node object : Objects().children("object")) {
            if (std::string(object.attribute("class").value()) == cls) {
                found.push_back(object);
            }
        }
        return found;
    }

    static int X(pugi::xml_node node) { return node.attribute("pos_x").as_int(); }
    static int Y(pugi::xml_node node) { return node.attribute("pos_y").as_int(); }

    // The bounding box of a pick item's region.
    static Rect Region(pugi::xml_node object) {
        std::vector<int> values;
        std::string text = object.attribute("rgn").value();
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find(' ', at);
            values.push_back(std::stoi(text.substr(at, end - at)));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        Rect box{kScreen.right, kScreen.bottom, 0, 0};
        for (size_t i = 0; i + 1 < values.size(); i += 2) {
            box = {std::min(box.left, values[i]), std::min(box.top, values[i + 1]),
                   std::max(box.right, values[i]), std::max(box.bottom, values[i + 1])};
        }
        return box;
    }

    // Where the heroine stands at each of her points.
    std::vector<Seen> BossStands() const {
        std::vector<Seen> stands;
        for (pugi::xml_node object : Objects().children("object")) {
            for (pugi::xml_node point : object.children("point")) {
                stands.push_back(
                    {std::string("heroine at ") + object.attribute("name").value(),
                     Feet(point.attribute("offs_x").as_int(), point.attribute("offs_y").as_int(),
                          kBossWidth, kBossHeight)});
            }
        }
        return stands;
    }

    std::vector<Seen> Counters() const {
        std::vector<Seen> counters;
        for (pugi::xml_node place : OfClass("pickable")) {
            if (place.find_child_by_attribute("part", "name", "bar_counter")) {
                counters.push_back({std::string(place.attribute("name").value()) + " counter",
                                    Feet(X(place), Y(place), kCounterWidth, kCounterHeight)});
            }
        }
        return counters;
    }

    // The persons of a family, one per seat.
    static std::vector<Rect> Persons(pugi::xml_node family) {
        std::vector<Rect> persons;
        for (pugi::xml_node part : family.children("part")) {
            if (std::string(part.attribute("name").value()) == "client_sitting_up") {
                persons.push_back(Feet(X(family) + part.attribute("offs_x").as_int(),
                                       Y(family) + part.attribute("offs_y").as_int(), kSeatedWidth,
                                       kSeatedHeight));
            }
        }
        return persons;
    }

    // The pictures of a status indicator placed over the item it shows ("status_bubble_client01"
    // over "client01"), each at the largest scale that its own effect and its indicator's give it.
    std::vector<Seen> Indicator(const std::string& name, const std::string& source) const {
        std::vector<Seen> seen;
        const pugi::xml_node owner = Object(source);
        const pugi::xml_node indicator = Object(name);
        const float scale = Scales().Of(indicator.attribute("effect").value());
        for (pugi::xml_node part : indicator.children("part")) {
            for (const PartSize& size : kStatusParts) {
                if (std::string(part.attribute("name").value()) == size.part) {
                    seen.push_back(
                        {name + ":" + size.part,
                         ScaledBox(
                             X(owner) + part.attribute("offs_x").as_int(),
                             Y(owner) + part.attribute("offs_y").as_int(), size.width, size.height,
                             part.attribute("scale_point_x").as_int(),
                             part.attribute("scale_point_y").as_int(),
                             std::max(scale, Scales().Of(part.attribute("effect").value())))});
                }
            }
        }
        return seen;
    }

    // The heroine's walking graph with a point at each place she stops, named after its object.
    KCRouteGraph BossGraph() const {
        KCRouteGraph graph;
        graph.LoadFromXml(
            mDoc.child("root").child("graphs").find_child_by_attribute("graph", "name", "boss"));
        for (pugi::xml_node object : Objects().children("object")) {
            const pugi::xml_node point = object.find_child_by_attribute("point", "owner", "boss");
            if (point) {
                graph.AddPoint(point.attribute("offs_x").as_int(),
                               point.attribute("offs_y").as_int(), object.attribute("name").value(),
                               point.attribute("direction").value());
            }
        }
        return graph;
    }

    // Every worker's bubble and gauge.
    std::vector<Seen> WorkerIndicators() const {
        return IndicatorsOf({"worker"}, "worker", {"status_bubble_worker", "status_hp_worker"});
    }

    // Every mark a clicked item shows (the animation manifest draws it 26 by 30, standing on its
    // point), at the largest size its effect gives it about the point the effect sets (the
    // mark's middle).
    std::vector<Seen> Checkmarks() const {
        constexpr int kMarkWidth = 26, kMarkHeight = 30;
        std::vector<Seen> marks;
        for (pugi::xml_node object : Objects().children("object")) {
            for (pugi::xml_node part : object.children("part")) {
                if (std::string(part.attribute("name").value()) == "checkmark") {
                    marks.push_back(
                        {std::string(object.attribute("name").value()) + "'s check mark",
                         ScaledBox(X(object) + part.attribute("offs_x").as_int() - kMarkWidth / 2,
                                   Y(object) + part.attribute("offs_y").as_int() - kMarkHeight,
                                   kMarkWidth, kMarkHeight, kMarkWidth / 2, kMarkHeight / 2,
                                   Scales().Of(part.attribute("effect").value()))});
                }
            }
        }
        return marks;
    }

    // Every guest's bubble, gauge and smile.
    std::vector<Seen> GuestIndicators() const {
        return IndicatorsOf({"client", "client_sit"}, "client",
                            {"status_bubble_client", "status_hp_client"});
    }

private:
    // The indicators of every item of the classes: each prefix followed by the number that
    // follows the stem in the item's name.
    std::vector<Seen> IndicatorsOf(std::initializer_list<const char*> classes,
                                   const std::string& stem,
                                   std::initializer_list<const char*> prefixes) const {
        std::vector<Seen> seen;
        for (const char* cls : classes) {
            for (pugi::xml_node item : OfClass(cls)) {
                const std::string name = item.attribute("name").value();
                const std::string suffix = name.substr(stem.size());
                for (const char* prefix : prefixes) {
                    for (const Seen& part : Indicator(prefix + suffix, name)) {
                        seen.push_back(part);
                    }
                }
            }
        }
        return seen;
    }

    pugi::xml_document mDoc;
    bool mLoaded = false;
};

const char* const kScenes[] = {"scene_cafe1.xml", "scene_cafe2.xml", "scene_cafe3.xml"};

TEST(SampleLayoutBoard, FamiliesSitAtTheirOwnTablesOnTheFloorAndOffTheBar) {
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        const std::vector<pugi::xml_node> families = scene.OfClass("client_sit");
        ASSERT_FALSE(families.empty());
        for (pugi::xml_node family : families) {
            const std::string name = family.attribute("name").value();
            const std::string own =
                "client_sit_place" + name.substr(std::string("client_sit").size());
            const std::vector<Rect> persons = Scene::Persons(family);
            EXPECT_EQ(persons.size(), 4u) << name;
            for (const Rect& person : persons) {
                SCOPED_TRACE(name);
                EXPECT_TRUE(person.Inside(kFloor)) << person;
                for (const Seen& counter : scene.Counters()) {
                    EXPECT_FALSE(person.Intersects(counter.rect)) << person << " " << counter.name;
                }
                // Its feet within its own table's region, clear of every other table's.
                const int footX = (person.left + person.right) / 2;
                for (pugi::xml_node place : scene.OfClass("pickable")) {
                    const std::string placeName = place.attribute("name").value();
                    if (placeName.rfind("client_sit_place", 0) != 0) {
                        continue;
                    }
                    const Rect region = Scene::Region(place);
                    if (placeName == own) {
                        EXPECT_TRUE(footX >= region.left && footX <= region.right) << person;
                    } else {
                        EXPECT_FALSE(person.Intersects(region)) << person << " " << placeName;
                    }
                }
            }
        }
    }
}

// The heroine stops at a point of each worker's table, machine, wash stand, trash bin, bar place
// and family table; no bubble or gauge is drawn over her at any of them.
TEST(SampleLayoutBoard, NoBubbleOrGaugeCoversTheHeroineWhereSheServesOrWorks) {
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        const std::vector<Seen> stands = scene.BossStands();
        // Every family is served from its own table's point.
        for (pugi::xml_node family : scene.OfClass("client_sit")) {
            const std::string place =
                "heroine at client_sit_place" + std::string(family.attribute("name").value())
                                                    .substr(std::string("client_sit").size());
            EXPECT_EQ(std::count_if(stands.begin(), stands.end(),
                                    [&](const Seen& stand) { return stand.name == place; }),
                      1)
                << place;
        }
        // The bubbles pulse while the heroine holds what they show: larger than their picture.
        ASSERT_TRUE(Scales().Loaded());
        EXPECT_GE(Scales().Of(scene.Object("status_bubble_client01").attribute("effect").value()),
                  1.2f);
        std::vector<Seen> indicators = scene.GuestIndicators();
        const std::vector<Seen> workers = scene.WorkerIndicators();
        ASSERT_GE(indicators.size(), 15u);
        ASSERT_GE(workers.size(), 6u);
        indicators.insert(indicators.end(), workers.begin(), workers.end());
        for (const Seen& indicator : indicators) {
            EXPECT_TRUE(indicator.rect.Inside(kScreen)) << indicator.name << indicator.rect;
            for (const Seen& boss : stands) {
                EXPECT_FALSE(indicator.rect.Intersects(boss.rect))
                    << indicator.name << indicator.rect << " covers the " << boss.name << boss.rect;
            }
        }
    }
}

TEST(SampleLayoutBoard, GuestsBubblesAndGaugesStayClearOfTheFamiliesAndTheStations) {
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        for (const Seen& indicator : scene.GuestIndicators()) {
            // The stations, machines, wash stand and trash bin: everything picked but the
            // guests' own places.
            for (pugi::xml_node object : scene.Objects().children("object")) {
                const std::string name = object.attribute("name").value();
                if (object.attribute("rgn") && name.rfind("client_", 0) != 0) {
                    EXPECT_FALSE(indicator.rect.Intersects(Scene::Region(object)))
                        << indicator.name << indicator.rect << " covers " << name;
                }
            }
            for (pugi::xml_node family : scene.OfClass("client_sit")) {
                for (const Rect& person : Scene::Persons(family)) {
                    EXPECT_FALSE(indicator.rect.Intersects(person))
                        << indicator.name << indicator.rect << " covers "
                        << family.attribute("name").value() << person;
                }
            }
        }
    }
}

// The stations stand close enough for a worker's grown bubble to reach over the side of the next
// worker: no bubble covers any worker's tidiness gauge.
TEST(SampleLayoutBoard, TheWorkersBubblesLeaveEveryTidinessGaugeInSight) {
    const auto of = [](const std::vector<Seen>& indicators, const char* prefix) {
        std::vector<Seen> found;
        std::copy_if(indicators.begin(), indicators.end(), std::back_inserter(found),
                     [prefix](const Seen& seen) { return seen.name.rfind(prefix, 0) == 0; });
        return found;
    };
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        const std::vector<Seen> indicators = scene.WorkerIndicators();
        const std::vector<Seen> gauges = of(indicators, "status_hp_worker");
        ASSERT_EQ(gauges.size(), scene.OfClass("worker").size());
        for (const Seen& bubble : of(indicators, "status_bubble_worker")) {
            for (const Seen& gauge : gauges) {
                EXPECT_FALSE(bubble.rect.Intersects(gauge.rect))
                    << bubble.name << bubble.rect << " covers " << gauge.name << gauge.rect;
            }
        }
    }
}

// The bubble's picture draws its body above its tail; the product shown in the bubble stays in
// the body, at its own size and grown with the bubble by the bubble's effect.
TEST(SampleLayoutBoard, ProductPicturesStayInTheirBubblesBodies) {
    constexpr Rect kBody{4, 3, 76, 51};
    constexpr int kProductSize = 48;
    ASSERT_TRUE(Scales().Loaded());
    const auto at = [](pugi::xml_node part, int dx, int dy, int width, int height, float scale) {
        return ScaledBox(part.attribute("offs_x").as_int() + dx,
                         part.attribute("offs_y").as_int() + dy, width, height,
                         part.attribute("scale_point_x").as_int() - dx,
                         part.attribute("scale_point_y").as_int() - dy, scale);
    };
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        const std::vector<pugi::xml_node> items = scene.OfClass("status_bubble");
        ASSERT_GE(items.size(), 8u);
        for (pugi::xml_node item : items) {
            const std::string name = item.attribute("name").value();
            const pugi::xml_node bubble =
                item.find_child_by_attribute("part", "name", "status_bubble");
            const pugi::xml_node product =
                item.find_child_by_attribute("part", "name", "status_production");
            ASSERT_TRUE(bubble && product) << name;
            for (float scale : {1.0f, Scales().Of(item.attribute("effect").value())}) {
                const Rect body = at(bubble, kBody.left, kBody.top, kBody.right - kBody.left,
                                     kBody.bottom - kBody.top, scale);
                const Rect picture = at(product, 0, 0, kProductSize, kProductSize, scale);
                EXPECT_TRUE(picture.Inside(body))
                    << name << " at " << scale << ": " << picture << " out of " << body;
            }
        }
    }
}

// The marks of a clicked item stay until the heroine has used it: they must not hide her
// while she does.
TEST(SampleLayoutBoard, ClickMarksStayClearOfTheHeroineAtTheirItem) {
    constexpr int kMarkWidth = 26, kMarkHeight = 30;
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        int marks = 0;
        for (pugi::xml_node object : scene.Objects().children("object")) {
            const pugi::xml_node point = object.child("point");
            if (!point) {
                continue;
            }
            const Rect boss = Feet(point.attribute("offs_x").as_int(),
                                   point.attribute("offs_y").as_int(), kBossWidth, kBossHeight);
            for (pugi::xml_node part : object.children("part")) {
                if (std::string(part.attribute("name").value()) != "checkmark") {
                    continue;
                }
                ++marks;
                const Rect mark = Feet(Scene::X(object) + part.attribute("offs_x").as_int(),
                                       Scene::Y(object) + part.attribute("offs_y").as_int(),
                                       kMarkWidth, kMarkHeight);
                EXPECT_FALSE(mark.Intersects(boss))
                    << object.attribute("name").value() << mark << " over the heroine" << boss;
            }
        }
        EXPECT_GE(marks, 20);
    }
}

Rect WidgetRect(pugi::xml_node widget) {
    return Box(widget.attribute("x").as_int(), widget.attribute("y").as_int(),
               widget.attribute("width").as_int(), widget.attribute("height").as_int());
}

// The award display has a slot for each of the day's tasks, five at most.
constexpr int kAwardSlots = 5;

class HeadUpDisplay {
public:
    HeadUpDisplay() {
        const std::string path = TestSupport::GameDir() + "/cfg/ui.xml";
        if (mDoc.load_file(path.c_str())) {
            mHud = mDoc.child("root").find_child_by_attribute("element", "name", "hud");
        }
        const std::string effects = TestSupport::GameDir() + "/cfg/effect.xml";
        mEffects.load_file(effects.c_str());
    }

    pugi::xml_node Hud() const { return mHud; }
    // The display's element of that name (a hint); empty when it has none.
    pugi::xml_node Element(const std::string& name) const {
        return mHud.find_child_by_attribute("element", "name", name.c_str());
    }

    // The parts of the display that lie over the board: the tutorial's skip button (day 1 only,
    // in cafe 1), the clock and goal panels, the menu button and the award display with the
    // slots of a day of that many tasks.
    std::vector<Seen> Panels(int tasks = kAwardSlots) const {
        std::vector<Seen> panels;
        for (const char* name : {"skip_tutorial_dlg", "left_part", "right_part", "menu_btn"}) {
            const pugi::xml_node element = Element(name);
            if (element) {
                panels.push_back({name, WidgetRect(element)});
            }
        }
        const pugi::xml_node slot =
            Element("achievments").find_child_by_attribute("element", "name", "achiev_1");
        if (slot) {
            panels.push_back({"award display", Awards(WidgetRect(slot), tasks)});
        }
        return panels;
    }

private:
    // The display packs the day's slots to the right end of its strip of five, which starts
    // where the effects' constant "Match3PosX" says.
    Rect Awards(const Rect& slot, int tasks) const {
        const pugi::xml_node start = mEffects.child("effects")
                                         .child("constants")
                                         .find_child_by_attribute("const", "name", "Match3PosX");
        const int width = slot.right - slot.left;
        const int right = static_cast<int>(start.attribute("val").as_float()) + kAwardSlots * width;
        return {right - tasks * width, slot.top, right, slot.bottom};
    }

    pugi::xml_document mDoc;
    pugi::xml_document mEffects;
    pugi::xml_node mHud;
};

TEST(SampleLayoutBoard, TheDecorAndTheWorkersBubblesAreClearOfTheHeadUpDisplay) {
    const HeadUpDisplay ui;
    ASSERT_TRUE(ui.Hud());
    const std::vector<Seen> panels = ui.Panels();
    ASSERT_EQ(panels.size(), 5u);
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        const pugi::xml_node decor = scene.Object("decor01");
        std::vector<Seen> wall = {
            {"decor01", Feet(Scene::X(decor), Scene::Y(decor), kDecorWidth, kDecorHeight)}};
        int bubbles = 0;
        for (const Seen& indicator : scene.WorkerIndicators()) {
            if (indicator.name.rfind("status_bubble", 0) == 0) {
                wall.push_back(indicator);
                ++bubbles;
            }
        }
        EXPECT_EQ(bubbles, static_cast<int>(scene.OfClass("worker").size()));
        for (const Seen& thing : wall) {
            for (size_t i = file == std::string(kScenes[0]) ? 0 : 1; i < panels.size(); ++i) {
                EXPECT_FALSE(thing.rect.Intersects(panels[i].rect))
                    << thing.name << thing.rect << " under " << panels[i].name;
            }
        }
    }
}

// What the room's picture draws by the wall (tools/anim-gen), in screen coordinates: the shelf
// with its four jars, lids included, in cafe 3, and the garden cafe's two potted trees, crown to
// pot.
struct Furnishing {
    const char* scene;
    const char* name;
    Rect rect;
};
constexpr Furnishing kFurnishings[] = {
    {"scene_cafe2.xml", "left tree", {135, 161, 195, 250}},
    {"scene_cafe2.xml", "right tree", {966, 169, 1018, 246}},
    {"scene_cafe3.xml", "shelf", {8, 125, 158, 168}},
};

TEST(SampleLayoutBoard, NothingStandsBeforeTheWallsFurnishings) {
    // Neither the wall's decor, an item the heroine clicks (a table, a machine, the wash stand),
    // a worker's bubble or gauge nor a panel of the display.
    const HeadUpDisplay ui;
    ASSERT_TRUE(ui.Hud());
    const std::vector<Seen> panels = ui.Panels();
    for (const Furnishing& furnishing : kFurnishings) {
        SCOPED_TRACE(std::string(furnishing.scene) + " " + furnishing.name);
        const Scene scene(furnishing.scene);
        ASSERT_TRUE(scene.Loaded());
        const pugi::xml_node decor = scene.Object("decor01");
        std::vector<Seen> before = scene.WorkerIndicators();
        before.push_back(
            {"decor01", Feet(Scene::X(decor), Scene::Y(decor), kDecorWidth, kDecorHeight)});
        for (pugi::xml_node object : scene.Objects().children("object")) {
            if (object.attribute("rgn")) {
                before.push_back({object.attribute("name").value(), Scene::Region(object)});
            }
        }
        // The skip button of day 1's tutorial shows in the first cafe only.
        const bool firstCafe = furnishing.scene == std::string(kScenes[0]);
        before.insert(before.end(), panels.begin() + (firstCafe ? 0 : 1), panels.end());
        for (const Seen& thing : before) {
            EXPECT_FALSE(thing.rect.Intersects(furnishing.rect)) << thing.name << thing.rect;
        }
    }
}

// The wall's menu board: tools/anim-gen draws it in a frame of 160 by 90 standing on its point,
// its wooden frame (with its outline) filling all but the frame's top 5 rows, its bottom 3 and a
// column at each side. Every skin of the decor, the upgraded ones included, is drawn in that one
// frame.
Rect DecorBoard(const Scene& scene) {
    const pugi::xml_node decor = scene.Object("decor01");
    const Rect frame = Feet(Scene::X(decor), Scene::Y(decor), kDecorWidth, kDecorHeight);
    return {frame.left + 1, frame.top + 5, frame.right - 1, frame.bottom - 3};
}

// The width and height a PNG file's header gives.
bool PngSize(const std::string& path, int& width, int& height) {
    unsigned char header[24] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' ||
        header[2] != 'N' || header[3] != 'G') {
        return false;
    }
    const auto word = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    width = word(16);
    height = word(20);
    return true;
}

// What the coffee machine's picture (tools/anim-gen, 80 by 120 standing on its point) draws
// where the steam matters, in the picture: the cup under the spout and the pressure gauge.
constexpr Rect kMachineCup{31, 80, 49, 98};
constexpr Rect kMachineGauge{51, 28, 65, 42};

// The puffs of the coffee machine's steam as the game makes them: the scene's "steam" effect
// bound as the machine's part binds it (its scale point counted from the screen's centre, its
// orientation) with a particle registry, asked to render, and its particle system run for a
// minute in steps of 10 ms: where its emitter stands, and every puff shown at half its opacity
// or more, at its size (the texture's times its scale): a fainter one is hardly seen. No puffs
// when nothing was made.
struct Steam {
    int emitterX = 0, emitterY = 0;
    std::vector<Rect> puffs;
};
Steam SteamPuffs(pugi::xml_node part, pugi::xml_node effectFile) {
    Steam steam;
    std::vector<Rect>& puffs = steam.puffs;
    const pugi::xml_node description =
        effectFile.find_child_by_attribute("effect", "name", part.attribute("effect").value());
    if (!description) {
        return steam;
    }
    const std::span<const KCEffectCallback> installed = GetEffectCallbacks();
    SetEffectCallbacks(GetExportedCallbacks());
    KCParticleRegistry registry(nullptr);
    KCParticleRegistry* const previous = gParticleRegistry;
    gParticleRegistry = &registry;
    {
        KCEffect effect(description.attribute("name").value());
        effect.LoadFromXml(description);
        std::string orientation = part.attribute("orient").value();
        bool mirrored = false;
        effect.SetParamValue(kParamScreenX, part.attribute("scale_point_x").as_int() + 512);
        effect.SetParamValue(kParamScreenY, part.attribute("scale_point_y").as_int() + 384);
        effect.SetParam(kParamOrientation, &orientation);
        effect.SetParam(kParamMirrored, &mirrored);
        effect.Trigger("render_ps");
        KCParticleSystem* system = effect.GetParamAs<KCParticleSystem>(kParamParticleFirst);
        if (system != nullptr) {
            steam.emitterX = static_cast<int>(system->GetParams().mEmitterX);
            steam.emitterY = static_cast<int>(system->GetParams().mEmitterY);
            const std::string texture =
                TestSupport::GameDir() + "/gfx/" + system->GetParams().mTextureName + ".png";
            int width = 0, height = 0;
            EXPECT_TRUE(PngSize(texture, width, height)) << texture;
            for (int step = 0; step < 6000; ++step) {
                system->Update(0.01f);
                for (const KCParticle* puff : system->GetParticles()) {
                    if (puff->mColor.mAlpha < 128) {
                        continue;
                    }
                    const double halfWidth = width * puff->mScale / 2.0;
                    const double halfHeight = height * puff->mScale / 2.0;
                    puffs.push_back({static_cast<int>(std::floor(puff->mX - halfWidth)),
                                     static_cast<int>(std::floor(puff->mY - halfHeight)),
                                     static_cast<int>(std::ceil(puff->mX + halfWidth)),
                                     static_cast<int>(std::ceil(puff->mY + halfHeight))});
                }
            }
        }
    }
    gParticleRegistry = previous;
    SetEffectCallbacks(installed);
    return steam;
}

// The coffee machine's steam rises from the cup under its spout wherever the cafe stands the
// machine: its puffs leave from within the cup's picture, and none is seen over the machine's
// gauge or the wall's menu board.
TEST(SampleLayoutBoard, TheCoffeeMachinesSteamRisesFromTheCupClearOfTheGaugeAndTheMenuBoard) {
    pugi::xml_document effects;
    ASSERT_TRUE(effects.load_file((TestSupport::GameDir() + "/cfg/effect.xml").c_str()));
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        const pugi::xml_node machine = scene.Object("coffeemachine");
        ASSERT_TRUE(machine);
        const pugi::xml_node part = machine.find_child_by_attribute("part", "effect", "steam");
        ASSERT_TRUE(part);
        const Steam steam = SteamPuffs(part, effects.child("effects"));
        ASSERT_GE(steam.puffs.size(), 1000u);
        const Rect picture = Feet(Scene::X(machine), Scene::Y(machine), 80, 120);
        const auto inPicture = [&](const Rect& r) {
            return Rect{picture.left + r.left, picture.top + r.top, picture.left + r.right,
                        picture.top + r.bottom};
        };
        const Rect cup = inPicture(kMachineCup);
        const Rect gauge = inPicture(kMachineGauge);
        const Rect board = DecorBoard(scene);
        const int x = steam.emitterX, y = steam.emitterY;
        EXPECT_TRUE(Rect({x, y, x + 1, y + 1}).Inside(cup))
            << "steam leaves from (" << x << "," << y << "), cup " << cup;
        int overGauge = 0, overBoard = 0;
        for (const Rect& puff : steam.puffs) {
            overGauge += puff.Intersects(gauge) ? 1 : 0;
            overBoard += puff.Intersects(board) ? 1 : 0;
        }
        EXPECT_EQ(overGauge, 0) << "gauge " << gauge;
        EXPECT_EQ(overBoard, 0) << "menu board " << board;
    }
}

// The window of each cafe's room (tools/anim-gen), curtains included, in screen coordinates.
struct Window {
    const char* scene;
    Rect rect;
};
constexpr Window kWindows[] = {
    {"scene_cafe1.xml", {8, 114, 134, 186}},
    {"scene_cafe2.xml", {8, 114, 134, 186}},
    {"scene_cafe3.xml", {318, 114, 414, 186}},
};

// The window shows whole: no panel of the display (the menu button among them), no worker and no
// mark a machine or worker shows stands before it, and the menu board hangs beside it.
TEST(SampleLayoutBoard, NothingStandsBeforeTheWindow) {
    const HeadUpDisplay ui;
    ASSERT_TRUE(ui.Hud());
    const std::vector<Seen> panels = ui.Panels();
    ASSERT_EQ(panels.size(), 5u);
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.scene);
        const Scene scene(window.scene);
        ASSERT_TRUE(scene.Loaded());
        std::vector<Seen> before = scene.WorkerIndicators();
        const std::vector<Seen> checks = scene.Checkmarks();
        before.insert(before.end(), checks.begin(), checks.end());
        before.push_back({"menu board", DecorBoard(scene)});
        for (pugi::xml_node worker : scene.OfClass("worker")) {
            before.push_back(
                {worker.attribute("name").value(),
                 Feet(Scene::X(worker), Scene::Y(worker), kWorkerWidth, kWorkerHeight)});
        }
        const bool firstCafe = window.scene == std::string(kScenes[0]);
        before.insert(before.end(), panels.begin() + (firstCafe ? 0 : 1), panels.end());
        for (const Seen& thing : before) {
            EXPECT_FALSE(thing.rect.Intersects(window.rect)) << thing.name << thing.rect;
        }
    }
}

// The lamps that the decor's upgrade hangs about the wall (tools/anim-gen draws them in the
// decor's "lamps" part), glow included, in screen coordinates: the first cafe's two wall lamps,
// the garden cafe's lanterns in the crowns of its trees and the grand cafe's string of bulbs
// along the top of its menu board and window.
constexpr Furnishing kLamps[] = {
    {"scene_cafe1.xml", "left wall lamp", {140, 116, 164, 146}},
    {"scene_cafe1.xml", "right wall lamp", {876, 116, 900, 146}},
    {"scene_cafe2.xml", "left tree's lanterns", {141, 169, 189, 207}},
    {"scene_cafe2.xml", "right tree's lanterns", {971, 194, 1013, 213}},
    {"scene_cafe3.xml", "string of bulbs", {160, 110, 412, 125}},
};

// Every picture on a cafe's wall, plain and upgraded: the menu board (one frame for every
// skin), the window, the shelf and the trees and the upgraded decor's lamps.
std::vector<Seen> WallPictures(const Scene& scene, const std::string& file) {
    std::vector<Seen> pictures = {{"menu board", DecorBoard(scene)}};
    for (const Window& window : kWindows) {
        if (file == window.scene) {
            pictures.push_back({"window", window.rect});
        }
    }
    for (std::span<const Furnishing> list :
         {std::span<const Furnishing>(kFurnishings), std::span<const Furnishing>(kLamps)}) {
        for (const Furnishing& furnishing : list) {
            if (file == furnishing.scene) {
                pictures.push_back({furnishing.name, furnishing.rect});
            }
        }
    }
    return pictures;
}

// No mark that a machine or a worker shows (the check marks of every clicked item, a worker's
// bubble and tidiness gauge), grown as far as its effects grow it, shows over a picture of the
// wall or under the menu button: a check mark on the board's cake reads as the cake chosen, a
// bubble beside its products as a product made, a mark on a lamp or a tree is half hidden.
TEST(SampleLayoutBoard, NoMarkOfAMachineOrWorkerShowsOverTheWallsPicturesOrTheMenuButton) {
    ASSERT_TRUE(Scales().Loaded());
    const HeadUpDisplay ui;
    const pugi::xml_node button = ui.Element("menu_btn");
    ASSERT_TRUE(button);
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        // The lamps' picture starts at the screen's corner, where the table above counts from.
        const pugi::xml_node decor = scene.Object("decor01");
        const pugi::xml_node lamps = decor.find_child_by_attribute("part", "name", "lamps");
        ASSERT_TRUE(lamps);
        EXPECT_EQ(Scene::X(decor) + lamps.attribute("offs_x").as_int(), 0);
        EXPECT_EQ(Scene::Y(decor) + lamps.attribute("offs_y").as_int(), 0);
        std::vector<Seen> behind = WallPictures(scene, file);
        EXPECT_GE(behind.size(), 4u);
        behind.push_back({"menu button", WidgetRect(button)});
        std::vector<Seen> marks = scene.WorkerIndicators();
        EXPECT_EQ(marks.size(), 2 * scene.OfClass("worker").size());
        const std::vector<Seen> checks = scene.Checkmarks();
        EXPECT_GE(checks.size(), 20u);
        marks.insert(marks.end(), checks.begin(), checks.end());
        for (const Seen& mark : marks) {
            for (const Seen& picture : behind) {
                EXPECT_FALSE(mark.rect.Intersects(picture.rect))
                    << mark.name << mark.rect << " over the " << picture.name << picture.rect;
            }
        }
    }
}

// Everything of a board that a hint must leave in sight: the guests and their indicators, the
// workers and theirs, the heroine at each of her points, the bar's counters and the pick items
// that pass the filter (on day 1, those the day lists).
template <typename Filter>
std::vector<Seen> InSight(const Scene& scene, Filter listed) {
    std::vector<Seen> seen = scene.GuestIndicators();
    for (const std::vector<Seen>& more :
         {scene.WorkerIndicators(), scene.BossStands(), scene.Counters()}) {
        seen.insert(seen.end(), more.begin(), more.end());
    }
    for (pugi::xml_node guest : scene.OfClass("client")) {
        seen.push_back({guest.attribute("name").value(),
                        Feet(Scene::X(guest), Scene::Y(guest), kStandingWidth, kStandingHeight)});
    }
    for (pugi::xml_node family : scene.OfClass("client_sit")) {
        for (const Rect& person : Scene::Persons(family)) {
            seen.push_back({family.attribute("name").value(), person});
        }
    }
    for (pugi::xml_node worker : scene.OfClass("worker")) {
        seen.push_back({worker.attribute("name").value(),
                        Feet(Scene::X(worker), Scene::Y(worker), kWorkerWidth, kWorkerHeight)});
    }
    for (pugi::xml_node object : scene.Objects().children("object")) {
        const std::string name = object.attribute("name").value();
        if (object.attribute("rgn") && listed(name)) {
            seen.push_back({name, Scene::Region(object)});
        }
    }
    return seen;
}

bool IsBonusHint(const std::string& name) {
    return name.rfind("tutorial_bonus", 0) == 0;
}

TEST(SampleLayoutBoard, DayOnesHintsLeaveTheBoardAndTheHeroineInSight) {
    const Scene scene("scene_cafe1.xml");
    ASSERT_TRUE(scene.Loaded());
    pugi::xml_document level;
    ASSERT_TRUE(level.load_file((TestSupport::GameDir() + "/cfg/l001.xml").c_str()));
    std::set<std::string> listed;
    for (pugi::xml_node object : level.child("level").child("objects").children("object")) {
        listed.insert(object.attribute("name").value());
    }
    std::vector<Seen> inSight =
        InSight(scene, [&](const std::string& name) { return listed.count(name) != 0; });
    ASSERT_GE(inSight.size(), 60u);
    // The display's panels, with the awards of the day's tasks.
    int tasks = 0;
    for (pugi::xml_attribute task : level.child("level").child("achparams").attributes()) {
        tasks += task.as_int() > 0 ? 1 : 0;
    }
    ASSERT_GT(tasks, 0);
    const HeadUpDisplay ui;
    ASSERT_TRUE(ui.Hud());
    const std::vector<Seen> panels = ui.Panels(tasks);
    ASSERT_EQ(panels.size(), 5u);
    inSight.insert(inSight.end(), panels.begin(), panels.end());

    int hints = 0;
    for (pugi::xml_node hint : ui.Hud().children("element")) {
        const std::string name = hint.attribute("name").value();
        // The hint of a broken chain shows over the dark layer that hides the board.
        if (name.rfind("tutorial", 0) != 0 || IsBonusHint(name) || name == "tutorial21b") {
            continue;
        }
        ++hints;
        const Rect rect = WidgetRect(hint);
        EXPECT_TRUE(rect.Inside(kScreen)) << name << rect;
        for (const Seen& thing : inSight) {
            EXPECT_FALSE(rect.Intersects(thing.rect))
                << name << rect << " covers " << thing.name << thing.rect;
        }
    }
    EXPECT_GE(hints, 30);
}

// The names of a rule's list ("tutorial20a;tutorial20a1").
std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(';', at), list.size());
        names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// The heroine's frames every four pixels of her route from one place to another; empty when
// the graph has no route.
std::vector<Seen> Walk(KCRouteGraph& graph, const std::string& from, const std::string& to) {
    std::vector<Seen> walk;
    if (!graph.FindRoute(from, to)) {
        return walk;
    }
    for (const KCRouteSegment& segment : graph.GetSegments()) {
        const int steps = std::max(1, static_cast<int>(segment.length / 4.0f));
        for (int step = 0; step <= steps; ++step) {
            const int x = segment.startX + (segment.endX - segment.startX) * step / steps;
            const int y = segment.startY + (segment.endY - segment.startY) * step / steps;
            walk.push_back({"the heroine walking from " + from + " to " + to + " at (" +
                                std::to_string(x) + "," + std::to_string(y) + ")",
                            Feet(x, y, kBossWidth, kBossHeight)});
        }
    }
    return walk;
}

bool IsChainHint(const std::string& name) {
    return name.rfind("tutorial20a", 0) == 0;
}

// The chain's hints of day 1, each with the object it asks the player to click, in the order of
// the script's rules.
std::vector<std::pair<std::string, std::string>> ChainHints() {
    std::vector<std::pair<std::string, std::string>> hints;
    for (const KCTutorialRule& rule : MainTutorialScript().rules) {
        for (const std::string& name : Names(rule.show)) {
            const bool seen = std::any_of(hints.begin(), hints.end(),
                                          [&](const auto& hint) { return hint.first == name; });
            if (name != "tutorial20a" && IsChainHint(name) && !seen) {
                hints.emplace_back(name, rule.unblockNames);
            }
        }
    }
    return hints;
}

// The hint covers the heroine nowhere on the walk.
void ExpectClearOfWalk(pugi::xml_node hint, const std::string& name,
                       const std::vector<Seen>& walk) {
    ASSERT_TRUE(hint) << name;
    const Rect rect = WidgetRect(hint);
    const auto covered = std::find_if(walk.begin(), walk.end(),
                                      [&](const Seen& boss) { return rect.Intersects(boss.rect); });
    EXPECT_EQ(covered, walk.end()) << name << rect << " covers " << covered->name << covered->rect;
}

// The chain is clicked quickly and the heroine follows it behind the clicks, one place after the
// other: whichever of its hints is up, she may be anywhere on the walk from the first place to the
// last, and none of them covers her there. Her frame is taken every four pixels of the walk.
TEST(SampleLayoutBoard, DayOnesChainHintsLeaveTheHeroineInSightOnTheChainsWalk) {
    const Scene scene("scene_cafe1.xml");
    ASSERT_TRUE(scene.Loaded());
    KCRouteGraph graph = scene.BossGraph();
    const std::vector<std::pair<std::string, std::string>> hints = ChainHints();
    ASSERT_EQ(hints.size(), 8u);
    std::vector<Seen> walk;
    for (size_t i = 1; i < hints.size(); ++i) {
        const std::string& from = hints[i - 1].second;
        const std::string& to = hints[i].second;
        const std::vector<Seen> step = Walk(graph, from, to);
        ASSERT_FALSE(step.empty()) << from << " to " << to;
        walk.insert(walk.end(), step.begin(), step.end());
    }
    const HeadUpDisplay ui;
    ASSERT_TRUE(ui.Hud());
    for (const auto& [name, target] : hints) {
        ExpectClearOfWalk(ui.Element(name), name + " (" + target + ")", walk);
    }
}

// Day 1's steps up to the chain: the heroine walks to each object the script opens for a click,
// from where the step before left her, and no hint up meanwhile covers her on the way (nor
// another hint up with it). A rule that waits for the click itself is applied as she sets out
// (its hints are up, those it hides gone); any other rule waits for her to arrive, or for what
// her arrival brings (a wish shown), so the hints up before it stay up all the way.
TEST(SampleLayoutBoard, DayOnesHintsLeaveTheHeroineInSightOnEachStepsWalk) {
    const Scene scene("scene_cafe1.xml");
    ASSERT_TRUE(scene.Loaded());
    KCRouteGraph graph = scene.BossGraph();
    const HeadUpDisplay ui;
    ASSERT_TRUE(ui.Hud());
    std::set<std::string> shown;
    std::string at = scene.Object("boss").attribute("start_point").value();
    std::string target;
    int walks = 0;
    const auto walk = [&] {
        const std::vector<Seen> frames = Walk(graph, at, target);
        ASSERT_FALSE(frames.empty()) << at << " to " << target;
        for (const std::string& name : shown) {
            ExpectClearOfWalk(ui.Element(name), name, frames);
        }
        at = target;
        target.clear();
        ++walks;
    };
    for (const KCTutorialRule& rule : MainTutorialScript().rules) {
        const std::vector<std::string> show = Names(rule.show);
        if (std::any_of(show.begin(), show.end(), IsChainHint)) {
            break;  // the chain's walk is checked on its own
        }
        const bool onClick = rule.trigger == TutorialEvent::kObjectClicked;
        if (!target.empty() && !onClick) {
            walk();
        }
        for (const std::string& name : Names(rule.hide)) {
            shown.erase(name);
        }
        shown.insert(show.begin(), show.end());
        // Hints up together stand apart.
        for (const std::string& name : shown) {
            for (const std::string& other : shown) {
                EXPECT_TRUE(name >= other ||
                            !WidgetRect(ui.Element(name)).Intersects(WidgetRect(ui.Element(other))))
                    << name << " and " << other;
            }
        }
        if (!target.empty() && onClick) {
            walk();
        }
        if (!rule.unblockNames.empty()) {
            target = rule.unblockNames;
        }
    }
    EXPECT_GE(walks, 10);
}

// The hints of day 1 that are up while the first clean bonus plays, or while the player is to
// click the tray item that brings it about, following the script from its first rule as it runs
// without a broken chain: from the rule that makes the item clickable, the hints up then stand
// clear of the tray; from the rule the bonus applies, every hint up then or shown afterwards
// stands clear of the tray (where the run leaves) and of the bonus's picture, in which its burst
// grows (the display's tests hold the burst inside it). The tables that the hints name stay in
// sight as every day-1 hint leaves them (above).
TEST(SampleLayoutBoard, DayOnesHintsLeaveTheFirstCleanBonusAndItsTrayItemInSight) {
    const HeadUpDisplay ui;
    ASSERT_TRUE(ui.Hud());
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((TestSupport::GameDir() + "/cfg/ui.xml").c_str()));
    const pugi::xml_node tray = document.child("root")
                                    .find_child_by_attribute("element", "name", "minigame")
                                    .find_child_by_attribute("element", "name", "mg_back");
    ASSERT_TRUE(tray);
    const pugi::xml_node bonus = ui.Element("globalclean");
    ASSERT_TRUE(bonus);
    const Seen trayItem{"the tray", WidgetRect(tray)};
    const Seen burst{"the clean bonus's picture", WidgetRect(bonus)};

    const std::vector<KCTutorialRule>& rules = MainTutorialScript().rules;
    std::set<std::string> shown;
    std::vector<Seen> inSight;
    int checked = 0;
    for (size_t at = 0; at < rules.size();) {
        const KCTutorialRule& rule = rules[at];
        for (const std::string& name : Names(rule.hide)) {
            shown.erase(name);
        }
        for (const std::string& name : Names(rule.show)) {
            shown.insert(name);
        }
        if (rule.trayItem != 0) {
            inSight = {trayItem};
        }
        if (rule.trigger == TutorialEvent::kBonusApplied && !inSight.empty()) {
            inSight = {trayItem, burst};
        }
        for (const std::string& name : shown) {
            for (const Seen& thing : inSight) {
                ++checked;
                const Rect rect = WidgetRect(ui.Element(name));
                EXPECT_FALSE(rect.Intersects(thing.rect))
                    << name << rect << " covers " << thing.name << thing.rect << " at rule " << at;
            }
        }
        at = rule.next >= 0 ? static_cast<size_t>(rule.next) : at + 1;
    }
    // The item's rule and the three after it, each with a hint or two up.
    EXPECT_GE(checked, 6);
}

// A first bonus of a kind explains itself in any cafe, with the game held until its button is
// pressed: the board it explains stays in sight, and so do the display's panels.
TEST(SampleLayoutBoard, TheBonusHintsLeaveEveryCafesBoardInSight) {
    const HeadUpDisplay ui;
    ASSERT_TRUE(ui.Hud());
    std::vector<pugi::xml_node> hints;
    for (pugi::xml_node hint : ui.Hud().children("element")) {
        if (IsBonusHint(hint.attribute("name").value())) {
            hints.push_back(hint);
        }
    }
    ASSERT_EQ(hints.size(), 4u);
    const std::vector<Seen> panels = ui.Panels();
    ASSERT_EQ(panels.size(), 5u);
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        const Scene scene(file);
        ASSERT_TRUE(scene.Loaded());
        std::vector<Seen> inSight = InSight(scene, [](const std::string&) { return true; });
        inSight.insert(inSight.end(), panels.begin(), panels.end());
        for (pugi::xml_node hint : hints) {
            const Rect rect = WidgetRect(hint);
            EXPECT_TRUE(rect.Inside(kScreen)) << hint.attribute("name").value() << rect;
            for (const Seen& thing : inSight) {
                EXPECT_FALSE(rect.Intersects(thing.rect)) << hint.attribute("name").value() << rect
                                                          << " covers " << thing.name << thing.rect;
            }
        }
    }
}

}  // namespace
