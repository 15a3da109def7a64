/*
 * Checks the draw-order solver: each item part stands on an edge given by three order points, and
 * a depth map of kWidth by kHeight cells records, below each edge, the nearest edge and its
 * distance. From that map and the parts' z-parents the solver builds a static order of fixed
 * parts, then a frame order that also places moving parts, parts drawn after the boss for one
 * frame and zover parts at the end. The fixture builds scenes from XML through a factory that maps
 * "item" and "mover" classes and registers the parts with its own solver. An independent
 * cell-by-cell depth map is recomputed and compared with the solver's for generated scenes and the
 * sample levels, whose orders are also pinned by hash.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "tests/game/world/SampleGameFixture.h"
#include "tests/game/world/SceneFixture.h"

namespace {

// Its parts are placed per frame as movers rather than fixed parts.
class MoverItem : public KCItem {
public:
    bool IsMoveItem() const override { return true; }
};

std::unique_ptr<KCItem> CreateMover() {
    return std::make_unique<MoverItem>();
}

// A part element standing on the edge (x0, y0) - (x1, y1) - (x2, y2).
std::string Part(const std::string& name, int x0, int y0, int x1, int y1, int x2, int y2,
                 const std::string& extra = "") {
    // Writes order0 to order2 as attributes; extra is pasted in before the closing slash.
    return "<part name=\"" + name + "\" order0_x=\"" + std::to_string(x0) + "\" order0_y=\"" +
           std::to_string(y0) + "\" order1_x=\"" + std::to_string(x1) + "\" order1_y=\"" +
           std::to_string(y1) + "\" order2_x=\"" + std::to_string(x2) + "\" order2_y=\"" +
           std::to_string(y2) + "\" " + extra + "/>";
}
// A flat edge at row y from x0 to x1.
std::string Flat(const std::string& name, int x0, int x1, int y, const std::string& extra = "") {
    // The middle point sits at the integer midpoint: Flat("f", 0, 1023, 111) stands on (0,111),
    // (511,111) and (1023,111).
    return Part(name, x0, y, (x0 + x1) / 2, y, x1, y, extra);
}
std::string Object(const std::string& name, const std::string& parts,
                   const std::string& cls = "item") {
    // Objects default to the "item" class, whose parts are fixed.
    return "<object class=\"" + cls + "\" name=\"" + name + "\">" + parts + "</object>";
}

class ZOrder : public SceneTest::SceneTestBase {
protected:
    void SetUp() override {
        SceneTestBase::SetUp();
        // Points the global at this fixture's solver, which the tests then query.
        gZOrder = &mZOrder;
    }
    // Builds the items, then registers their parts.
    void Build(const std::string& objects) {
        static constexpr ItemFactoryEntry kFactory[] = {{"item", &CreateItem},
                                                        {"mover", &CreateMover}};
        CreateItemsFromXml(Parse("<root><objects>" + objects + "</objects></root>"), kFactory);
        RegisterItemParts();
    }
    static std::string Name(const KCItemPart* part) {
        // Owner and part name joined by a colon; a part without owner gives ":name".
        return (part->GetOwner() != nullptr ? part->GetOwner()->Name() : "") + ":" + part->Name();
    }
    template <typename List>
    static std::vector<std::string> Names(const List& parts) {
        std::vector<std::string> names;
        for (const KCItemPart* part : parts) {
            names.push_back(Name(part));
        }
        return names;
    }
    // Each call here is one frame, so draw-after entries can be seen to run out.
    std::vector<std::string> FrameOrder() { return Names(mZOrder.GetDrawOrder(true)); }
    // References are "owner:part"; a "$2" suffix picks the second part of a repeated name.
    KCItemPart* Find(const std::string& reference) { return FindItemPart(reference); }
    using Names_t = std::vector<std::string>;

    KCZOrder mZOrder;
};

TEST_F(ZOrder, PartWithoutOrderPointsIsBackMostAndLogged) {
    Plat::LogCapture log;
    // The bare part comes before the floor although it has no edge, and a warning names it.
    Build(Object("o", R"(<part name="bare"/>)" + Flat("floor", 0, 1023, 111)));
    EXPECT_EQ(Names(mZOrder.GetStaticOrder()), (Names_t{"o:bare", "o:floor"}));
    EXPECT_TRUE(log.Contains("WARNING: Invalid part (no zorder, no zparent): <o:bare>"));
}

TEST_F(ZOrder, PartReachingOutOfThePlayAreaIsNeverDrawn) {
    // The floor spans the play area exactly; "wide" reaches one column past it, "deep" one row
    // past it and "left" one column before it, and each is dropped from the frame.
    Build(Object("o", Flat("floor", 0, 1023, 111) + Flat("wide", 0, 1024, 300) +
                          Part("deep", 10, 300, 20, 768, 30, 300) +
                          Part("left", -1, 300, 20, 300, 30, 300)));
    EXPECT_EQ(FrameOrder(), (Names_t{"o:floor"}));
}

TEST_F(ZOrder, OnlyTheNearerOfOverlappingEdgesCounts) {
    Build(Object("o", Flat("far", 100, 400, 100) + Flat("mid", 200, 400, 150) +
                          Flat("near", 100, 300, 200)));
    // mid at row 150 is nearer than far at row 100, so it owns (250,170); near owns (250,250) at
    // distance 250 - 200 + 1 = 51.
    EXPECT_EQ(mZOrder.CellOwner(250, 170), Find("o:mid"));
    EXPECT_EQ(mZOrder.CellOwner(250, 250), Find("o:near"));
    EXPECT_EQ(mZOrder.CellDistance(250, 250), 51);
    // Row 120 is above mid and near, so only far covers it.
    EXPECT_EQ(mZOrder.CellOwner(150, 120), Find("o:far"));
    EXPECT_EQ(mZOrder.CellOwner(250, 120), Find("o:far"));
    // No edge spans column 50.
    EXPECT_EQ(mZOrder.CellOwner(50, 700), nullptr);
    EXPECT_EQ(Names(mZOrder.GetStaticOrder()), (Names_t{"o:far", "o:mid", "o:near"}));
}

TEST_F(ZOrder, MoversFollowTheNearestEdgeAboveTheirFeet) {
    // aside stands on cells owned by back, so it follows back; far and near stand under the table
    // and follow its z-child cloth, far at 450 before near at 500; outside lies past the last
    // column, so it follows every fixed part.
    Build(Object("fixed", Flat("back", 0, 1023, 100) + Flat("table", 100, 300, 400) +
                              R"(<part name="cloth" parent_z="fixed:table"/>)" +
                              R"(<part name="over" zover="1"/>)") +
          Object("near", Flat("body", 150, 250, 500), "mover") +
          Object("far", Flat("body", 150, 250, 450), "mover") +
          Object("aside", Flat("body", 500, 600, 300), "mover") +
          Object("outside", Flat("body", 1100, 1200, 300), "mover"));
    // Of two movers under one part the greater y comes last, after the part's z-children; a
    // mover whose edge crosses empty cells goes after every fixed part, zover parts after all.
    EXPECT_EQ(FrameOrder(), (Names_t{"fixed:back", "aside:body", "fixed:table", "fixed:cloth",
                                     "far:body", "near:body", "outside:body", "fixed:over"}));
}

TEST_F(ZOrder, MoverOverEmptyCellsGoesLast) {
    // The body runs past column 200, where no edge lies, so it goes after the table.
    Build(Object("fixed", Flat("table", 0, 200, 400)) +
          Object("m", Flat("body", 150, 250, 500), "mover"));
    EXPECT_EQ(FrameOrder(), (Names_t{"fixed:table", "m:body"}));
}

// A mover's points follow it anywhere in the int range: its edge's rows stop at the ends of the
// range, and only the columns of the play area are looked at.
TEST_F(ZOrder, MoversAtTheEndsOfTheIntRange) {
    // low stands below the last row and right of the play area; wide spans the whole int range
    // across columns; steep runs from the least to the greatest int row. None may overflow, and
    // each follows the table in build order.
    Build(Object("fixed", Flat("table", 0, 200, 400)) +
          Object("low",
                 Part("body", INT_MAX - 20, INT_MAX, INT_MAX - 10, INT_MAX, INT_MAX, INT_MAX),
                 "mover") +
          Object("wide", Part("body", INT_MIN, 500, 0, 500, INT_MAX, 500), "mover") +
          Object("steep", Part("body", 100, INT_MIN, 150, INT_MAX, 200, INT_MIN), "mover"));
    EXPECT_EQ(FrameOrder(), (Names_t{"fixed:table", "low:body", "wide:body", "steep:body"}));
}

TEST_F(ZOrder, HandPartsFollowTheBossForOneFrame) {
    Build(
        Object("boss",
               Flat("boss", 10, 20, 300) + R"(<part name="held_items"/><part name="held_items"/>)",
               "mover") +
        Object("fixed", Flat("desk", 500, 600, 300)));
    KCItemPart* boss = Find("boss:boss");
    // The second held part is added twice but drawn once.
    mZOrder.AddDrawAfter(boss, Find("boss:held_items$2"));
    mZOrder.AddDrawAfter(boss, Find("boss:held_items"));
    mZOrder.AddDrawAfter(boss, Find("boss:held_items$2"));
    EXPECT_EQ(FrameOrder(),
              (Names_t{"fixed:desk", "boss:boss", "boss:held_items", "boss:held_items"}));
    // The second call of the frame still holds the two held parts; the frame after has lost them.
    EXPECT_EQ(mZOrder.GetDrawOrder(false).size(), 4u);
    EXPECT_EQ(FrameOrder(), (Names_t{"fixed:desk", "boss:boss"}));
}

TEST_F(ZOrder, ChainsOfZChildren) {
    Plat::LogCapture log;
    Build(Object("t", Flat("table", 100, 300, 300) + R"(<part name="a" parent_z="t:table"/>)" +
                          R"(<part name="deep" parent_z="t:a"/>)" +
                          R"(<part name="b" parent_z="t:table"/>)" +
                          R"(<part name="over" zover="1"/>)" +
                          Flat("offside", 2000, 2100, 300, R"(parent_z="t:table")") +
                          R"(<part name="lost" parent_z="t:offside"/>)"));
    // Children follow their parent level by level: a and b under the table, then deep under a. b
    // is warned as crossing because a is already the table's primary child.
    EXPECT_EQ(Names(mZOrder.GetStaticOrder()), (Names_t{"t:table", "t:a", "t:b", "t:deep"}));
    EXPECT_TRUE(log.Contains("WARNING: Crossparent part: part: <t:b>, parent: <t:table>"));
    EXPECT_TRUE(log.Contains("         primary part: <t:a>"));
    EXPECT_TRUE(log.Contains("Error! Isolated parts (no zorder, no zparent):"));
    // offside lies past the play area, so lost, whose parent it is, is reported as isolated.
    EXPECT_TRUE(log.Contains("   --- part: <t:lost>"));
    EXPECT_EQ(FrameOrder(), (Names_t{"t:table", "t:a", "t:b", "t:deep", "t:over"}));
}

TEST_F(ZOrder, PartsInAnInFrontCycleAreNeverDrawn) {
    // a lies above b on the left and below it on the right.
    Build(Object("o", Flat("floor", 0, 1023, 50) + Part("a", 100, 100, 101, 100, 300, 200) +
                          Part("b", 100, 200, 101, 200, 300, 100)));
    EXPECT_EQ(Names(mZOrder.GetStaticOrder()), (Names_t{"o:floor"}));
}

TEST_F(ZOrder, WithoutFixedPartsOnlyMoversAndOverPartsAreDrawn) {
    Plat::LogCapture log;
    Build(Object("o", R"(<part name="over" zover="1"/>)") +
          Object("m1", Flat("body", 10, 20, 300), "mover") +
          Object("m2", Flat("body", 10, 20, 500), "mover"));
    // With no fixed parts the static order is empty and nothing critical is logged.
    EXPECT_TRUE(mZOrder.GetStaticOrder().empty());
    EXPECT_FALSE(log.Contains("Critical"));
    // Taken from the front backwards and each appended, the nearer mover comes first here.
    EXPECT_EQ(FrameOrder(), (Names_t{"m2:body", "m1:body", "o:over"}));
}

TEST_F(ZOrder, OrderDoesNotDependOnWherePartsLive) {
    // One mover plus three tables and five z-children, some pointing into other objects: nine
    // parts in every order.
    const std::vector<std::string> objects = {
        Object("t1", Flat("table", 100, 300, 300) + R"(<part name="c" parent_z="t1:table"/>)" +
                         R"(<part name="d" parent_z="t2:c"/>)"),
        Object("t2", Flat("table", 200, 400, 250) + R"(<part name="c" parent_z="t2:table"/>)" +
                         R"(<part name="e" parent_z="t1:table"/>)"),
        Object("t3", Flat("table", 50, 450, 200) + R"(<part name="c" parent_z="t1:c"/>)"),
        Object("m", Flat("body", 250, 260, 350), "mover"),
    };
    std::vector<Names_t> orders;
    for (bool reversed : {false, true}) {
        std::string text;
        for (size_t i = 0; i < objects.size(); ++i) {
            text += objects[reversed ? objects.size() - 1 - i : i];
        }
        static constexpr ItemFactoryEntry kFactory[] = {{"item", &CreateItem},
                                                        {"mover", &CreateMover}};
        // Built by hand instead of Build so each object's parts are registered in a fixed order,
        // then the solver rebuilds.
        CreateItemsFromXml(Parse("<root><objects>" + text + "</objects></root>"), kFactory);
        for (const char* name : {"t1", "t2", "t3", "m"}) {
            FindItem(name)->RegisterParts();
        }
        mZOrder.Rebuild();
        orders.push_back(FrameOrder());
        // The solver and items are cleared before the reversed build.
        mZOrder.Clear();
        DeleteAllItems();
    }
    EXPECT_EQ(orders[0], orders[1]);
    EXPECT_EQ(orders[0].size(), 9u);
}

TEST_F(ZOrder, TensOfThousandsOfStackedParts) {
    // One part per row down each column, each in front of the one above; the last of a column
    // also stands at the top of the next, so the in-front chain runs through all of them.
    std::vector<std::unique_ptr<KCItemPart>> parts;
    // Column 0 holds kHeight parts and each other column kHeight - 1, kColumns × (kHeight - 1) + 1
    // in all.
    constexpr int kColumns = 27;
    for (int c = 0; c < kColumns; ++c) {
        // Row 0 of every later column is already covered by the last part of the column before,
        // whose edge runs along that row.
        for (int y = (c == 0 ? 0 : 1); y < KCZOrder::kHeight - 1; ++y) {
            parts.push_back(std::make_unique<KCItemPart>(nullptr));
            parts.back()->SetOrderPoint(0, {c, y});
            parts.back()->SetOrderPoint(1, {c + 1, y});
            parts.back()->SetOrderPoint(2, {c + 1, y});
        }
        parts.push_back(std::make_unique<KCItemPart>(nullptr));
        parts.back()->SetOrderPoint(0, {c, KCZOrder::kHeight - 1});
        parts.back()->SetOrderPoint(1, {c + 1, 0});
        parts.back()->SetOrderPoint(2, {c + 2, 0});
    }
    ASSERT_GE(parts.size(), 20000u);
    for (auto& part : parts) {
        mZOrder.AddPart(part.get(), false);
    }
    mZOrder.Rebuild();
    const std::vector<KCItemPart*>& order = mZOrder.GetStaticOrder();
    // Every part must be placed, and in exactly the order they were made.
    ASSERT_EQ(order.size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        ASSERT_EQ(order[i], parts[i].get()) << i;
    }
}

// The depth map as the solver first built it: each edge column walked down from the edge cell by
// cell, overwriting farther cells, until a cell of a nearer or equally near edge. Cells hold the
// distance in the high half and the owner's index in the grid parts plus 1 in the low half.
std::vector<uint32_t> ReferenceDepthMap(const std::vector<KCItemPart*>& parts) {
    // Each cell packs the distance in the high 16 bits and the part index plus 1 in the low 16; 0
    // is an empty cell. An edge at row 200 writes distance 51 into row 250.
    constexpr int kWidth = KCZOrder::kWidth;
    constexpr int kHeight = KCZOrder::kHeight;
    std::vector<uint32_t> map(static_cast<size_t>(kWidth) * kHeight, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        KCPoint points[3];
        for (int p = 0; p < 3; ++p) {
            points[p] = parts[i]->GetOrderPoint(p);
        }
        // Three compare-and-swaps sort the points by x.
        for (int a = 0; a < 2; ++a) {
            for (int b = a + 1; b < 3; ++b) {
                if (points[a].mX > points[b].mX) {
                    std::swap(points[a], points[b]);
                }
            }
        }
        for (int s = 0; s < 2; ++s) {
            const KCPoint start = points[s];
            const KCPoint end = points[s + 1];
            // The slope is float and each start row truncated, as the solver's expectations
            // assume; a segment with equal ends in x covers no column.
            const float slope =
                static_cast<float>(end.mY - start.mY) / static_cast<float>(end.mX - start.mX);
            // The right end of each segment is left out, so shared ends are not counted twice.
            for (int x = start.mX; x < end.mX; ++x) {
                const int y0 = static_cast<int>(slope * static_cast<float>(x - start.mX) +
                                                static_cast<float>(start.mY));
                // Rows above the top are skipped; the walk begins at row 0.
                for (int y = std::max(y0, 0); y < kHeight; ++y) {
                    const uint32_t d = static_cast<uint32_t>(y - y0 + 1);
                    uint32_t& cell = map[static_cast<size_t>(y) * kWidth + x];
                    // The rest of the column belongs to a nearer edge, or one as near that came
                    // earlier in the list, so ties go to the earlier part.
                    if ((cell >> 16) != 0 && (cell >> 16) <= d) {
                        break;
                    }
                    cell = (d << 16) | static_cast<uint32_t>(i + 1);
                }
            }
        }
    }
    return map;
}

// Fails on the first cell where the solver's depth map differs from the reference.
void ExpectReferenceDepthMap(const KCZOrder& order) {
    const std::vector<KCItemPart*>& parts = order.GetGridParts();
    const std::vector<uint32_t> reference = ReferenceDepthMap(parts);
    for (int y = 0; y < KCZOrder::kHeight; ++y) {
        for (int x = 0; x < KCZOrder::kWidth; ++x) {
            const uint32_t cell = reference[static_cast<size_t>(y) * KCZOrder::kWidth + x];
            // Index plus 1 back to a part, or null for an empty cell.
            const KCItemPart* owner = (cell & 0xFFFFu) != 0 ? parts[(cell & 0xFFFFu) - 1] : nullptr;
            ASSERT_EQ(order.CellOwner(x, y), owner) << x << "," << y;
            ASSERT_EQ(order.CellDistance(x, y), static_cast<int>(cell >> 16)) << x << "," << y;
        }
    }
}

// A fixed pseudo-random sequence, the same on every platform.
class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : mState(seed) {}
    // Each call steps a 64-bit state by a fixed increment, mixes it with shifts and multiplies,
    // and reduces it modulo bound, so a seed gives the same numbers everywhere.
    int Below(int bound) {
        mState += 0x9E3779B97F4A7C15ull;
        uint64_t z = mState;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<int>((z ^ (z >> 31)) % static_cast<uint64_t>(bound));
    }

private:
    uint64_t mState;
};

// A hash of an order by the parts' places in the list they were made in.
uint64_t OrderHash(const std::vector<std::unique_ptr<KCItemPart>>& parts, const auto& order) {
    // An FNV-1a-style hash of each part's index in its made list; a part not found hashes as the
    // list size. The length is folded in last, so a shorter order cannot match a longer one.
    uint64_t hash = 14695981039346656037ull;
    for (const KCItemPart* part : order) {
        size_t index = 0;
        while (index < parts.size() && parts[index].get() != part) {
            ++index;
        }
        hash = (hash ^ index) * 1099511628211ull;
    }
    return (hash ^ order.size()) * 1099511628211ull;
}

TEST(ZOrderDepthMap, GeneratedScenesKeepTheirDepthMapAndOrders) {
    struct Case {
        uint64_t seed;
        int fixed;
        int movers;
        int maxWidth;
        int xStep;    // order points on multiples of this
        int yLevels;  // rows an order point may take, spread over the height
        uint64_t staticHash;
        uint64_t frameHash;
    };
    // Few rows and coarse columns make many edges share rows and ends; the hashes are those of
    // the cell-by-cell solver.
    const Case cases[] = {
        {1, 40, 5, 256, 1, 768, 11634830394718354351ull, 17029991768287298544ull},
        {2, 150, 10, 200, 32, 6, 2005946665823776419ull, 17159071400062386416ull},
        {3, 200, 20, 120, 8, 40, 16636609653918435168ull, 3310255818074222620ull},
        {4, 60, 8, 1023, 64, 3, 14884821636022959788ull, 17384841630857026214ull},
        {5, 120, 0, 60, 1, 768, 5242960954233295454ull, 5242960954233295454ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        SplitMix random(c.seed);
        std::vector<std::unique_ptr<KCItemPart>> parts;
        KCZOrder order;
        // Parts from index c.fixed on are movers.
        for (int i = 0; i < c.fixed + c.movers; ++i) {
            parts.push_back(std::make_unique<KCItemPart>(nullptr));
            const int left = random.Below(KCZOrder::kWidth);
            for (int p = 0; p < 3; ++p) {
                // Points lie within maxWidth of a random left column, are clamped to the last
                // column, then pulled down to a multiple of xStep.
                int x = std::min(left + random.Below(c.maxWidth + 1), KCZOrder::kWidth - 1);
                x -= x % c.xStep;
                const int y =
                    random.Below(c.yLevels) * (KCZOrder::kHeight - 1) / std::max(c.yLevels - 1, 1);
                parts.back()->SetOrderPoint(p, {x, y});
            }
            order.AddPart(parts.back().get(), i >= c.fixed);
            // Now and then a part is entered twice.
            if (i < c.fixed && random.Below(20) == 0) {
                // Adding a fixed part twice must change neither the map nor the orders.
                order.AddPart(parts.back().get(), false);
            }
        }
        order.Rebuild();
        ExpectReferenceDepthMap(order);
        const uint64_t staticHash = OrderHash(parts, order.GetStaticOrder());
        const uint64_t frameHash = OrderHash(parts, order.GetDrawOrder(true));
        EXPECT_EQ(staticHash, c.staticHash);
        // Case 5 has no movers, so its frame hash equals its static hash.
        EXPECT_EQ(frameHash, c.frameHash);
    }
}

using ZOrderSampleLevels = SceneTest::SampleGameTest;

TEST_F(ZOrderSampleLevels, DepthMapOfEachLevelMatchesTheReference) {
    // Levels 1 to 3 of the career and level 1 of survival, each unloaded before the next loads.
    for (const auto& [level, survival] : {std::pair{1, false}, {2, false}, {3, false}, {1, true}}) {
        SCOPED_TRACE(std::to_string(level) + (survival ? " survival" : " career"));
        ASSERT_TRUE(mBoard->LoadLevelFile(level, survival));
        ASSERT_NE(gZOrder, nullptr);
        EXPECT_GT(gZOrder->GetGridParts().size(), 10u);
        ExpectReferenceDepthMap(*gZOrder);
        mBoard->UnloadLevel();
    }
}

}  // namespace
