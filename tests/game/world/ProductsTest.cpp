/*
 * Tests the product-code helpers: which two codes may be joined, how a join orders and pads its
 * halves, the single-product form, whether any waiting client in play wants a code, and how
 * PlaceProduct fills two hands. FakeClient stands in for a client in play. ProductsFixture enters
 * fakes into the shared ActiveClients() set and empties it after each test, so every
 * wanted-product check sees only the clients added in that same test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/world/ActiveClients.h"
#include "game/world/Products.h"

namespace {

// A client in play with one wish; "super" offered matches any wish.
class FakeClient : public KIActiveClient {
public:
    FakeClient(std::string wish, bool waiting) : mWish(std::move(wish)), mWaiting(waiting) {}

    bool WantsProduct(const ProductCode& first, const ProductCode& second) const override {
        // A match needs "super" as the first product, or either half equal to the wish; "super" in
        // the second position matches only a client whose wish is itself "super".
        return first == "super" || first == mWish || second == mWish;
    }
    bool IsWaiting() const override { return mWaiting; }

private:
    std::string mWish;
    bool mWaiting;
};

// Enters clients into the active set for one test and takes them out again.
class ProductsFixture : public ::testing::Test {
protected:
    // The set holds raw client pointers, as Snapshot shows, while mClients frees the fakes when
    // the fixture ends, so the set must be emptied here.
    void TearDown() override { ActiveClients().Clear(); }

    void AddClient(const std::string& wish, bool waiting) {
        // The fixture owns each fake through unique_ptr; the active set only borrows the pointer.
        mClients.push_back(std::make_unique<FakeClient>(wish, waiting));
        ActiveClients().Join(mClients.back().get());
    }

    std::vector<std::unique_ptr<FakeClient>> mClients;
};

// Joining needs two different codes; "0000" joins with "0300", while a repeat, an already joined
// code such as "0503", a word, an empty code or a short code cannot join.
TEST(ProductsJoin, CanJoinOnlyTwoDifferentSingleProductsOfOneLength) {
    struct Case {
        const char* a;
        const char* b;
        bool joins;
    };
    const Case cases[] = {
        {"0300", "0500", true},  {"0300", "0300", false},  {"0503", "0100", false},
        {"wash", "0300", false}, {"super", "0300", false}, {"0000", "0300", true},
        {"", "0300", false},     {"0300", "", false},      {"3", "0300", false},
        {"300", "500", false},   {"0500", "0300", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanJoinProducts(c.a, c.b), c.joins) << c.a << " + " << c.b;
    }
}

// The larger leading pair goes first, so "1200" + "0900" gives "1209". An empty or "0000" half
// returns the other code unchanged. Equal codes still give "0303" here, although CanJoinProducts
// refuses them.
TEST(ProductsJoin, JoinPutsTheLargerHalfFirstAndPadsShortCodes) {
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    };
    const Case cases[] = {
        {"0300", "0500", "0503"},
        {"0500", "0300", "0503"},
        {"0700", "0200", "0702"},
        {"0300", "", "0300"},
        {"", "0300", "0300"},
        {"", "", ""},
        {"0000", "0300", "0300"},
        {"0300", "0000", "0300"},
        {"0300", "0300", "0303"},
        {"1200", "0900", "1209"},
        // One-character codes read as if padded on the left with '0'.
        {"5", "0300", "0503"},
        {"0700", "3", "0703"},
        {"7", "7", "0707"},
        {"5", "", "5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinProducts(c.a, c.b), c.joined) << c.a << " + " << c.b;
    }
}

// Accepted: four digits whose second pair is "00". Rejected: a non-zero second pair, letters,
// words and any length other than four.
TEST(ProductsJoin, SingleProductCodeForm) {
    EXPECT_TRUE(IsSingleProductCode("0300"));
    EXPECT_TRUE(IsSingleProductCode("1200"));
    for (const char* code : {"", "3", "030", "0305", "wash", "super", "ab00", "03000"}) {
        EXPECT_FALSE(IsSingleProductCode(code)) << code;
    }
}

TEST_F(ProductsFixture, NobodyWantsWithoutClients) {
    EXPECT_FALSE(IsProductWanted("0300"));
    EXPECT_FALSE(IsProductWanted("super"));
}

// A client that is not waiting never counts, even when its wish matches exactly.
TEST_F(ProductsFixture, OnlyAWaitingClientWants) {
    AddClient("0503", false);
    EXPECT_FALSE(IsProductWanted("0503"));
    EXPECT_FALSE(IsProductWanted("super"));

    AddClient("0702", true);
    EXPECT_FALSE(IsProductWanted("0503"));
    EXPECT_TRUE(IsProductWanted("0702"));
    // "super" satisfies any waiting client; the second product "0" matches no wish.
    EXPECT_TRUE(IsProductWanted("super"));
    EXPECT_FALSE(IsProductWanted("0"));
}

// Each row calls PlaceProduct twice. With true as the last argument the hands must stay as given
// while the return still reports a fit; with false they must become `after`. The rows fix the
// order: a join some waiting client wants beats a free hand, a free hand beats an unwanted join,
// and the first hand is tried before the second.
TEST_F(ProductsFixture, PlacementTable) {
    struct Case {
        const char* name;
        Hands hands;
        const char* offered;
        std::vector<std::string> waitingWishes;
        bool placed;
        Hands after;
    };
    const Case cases[] = {
        {"free first hand", {"", ""}, "0300", {}, true, {"0300", ""}},
        {"free first hand before second", {"", "0700"}, "0300", {}, true, {"0300", "0700"}},
        {"wanted join into the second hand before a free first",
         {"", "0700"},
         "0300",
         {"0703"},
         true,
         {"", "0703"}},
        {"free second hand before an unwanted join",
         {"0300", ""},
         "0500",
         {},
         true,
         {"0300", "0500"}},
        {"wanted join into the first hand before a free second",
         {"0300", ""},
         "0500",
         {"0503"},
         true,
         {"0503", ""}},
        {"wanted join into the second hand",
         {"0300", "0700"},
         "0500",
         {"0705"},
         true,
         {"0300", "0705"}},
        {"unwanted join into the first hand when both are full",
         {"0300", "0700"},
         "0500",
         {},
         true,
         {"0503", "0700"}},
        {"unwanted join into the second hand when the first cannot join",
         {"0503", "0700"},
         "0500",
         {},
         true,
         {"0503", "0705"}},
        {"nothing fits", {"0503", "0705"}, "0100", {}, false, {"0503", "0705"}},
        {"the brush never joins", {"wash", "0703"}, "0300", {}, false, {"wash", "0703"}},
        {"a brush offered never joins", {"0300", "0500"}, "wash", {}, false, {"0300", "0500"}},
        {"a started place joins as nothing", {"0000", "0500"}, "0300", {}, true, {"0300", "0500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& wish : c.waitingWishes) {
            AddClient(wish, true);
        }
        // This is the dry run, checked against the unchanged hands.
        Hands dry = c.hands;
        EXPECT_EQ(PlaceProduct(dry, c.offered, true), c.placed);
        EXPECT_EQ(dry.first, c.hands.first);
        EXPECT_EQ(dry.second, c.hands.second);

        Hands hands = c.hands;
        EXPECT_EQ(PlaceProduct(hands, c.offered, false), c.placed);
        EXPECT_EQ(hands.first, c.after.first);
        EXPECT_EQ(hands.second, c.after.second);
        // Emptying the set after each row keeps one row's waiting wishes from deciding a later
        // row.
        ActiveClients().Clear();
    }
}

// Leave takes the Entry that Join returned, so removing a leaves b in place: only "0500" stays
// wanted, and the snapshot holds just &b.
TEST_F(ProductsFixture, ActiveSetMembersLeaveByTheirEntry) {
    FakeClient a("0300", true);
    FakeClient b("0500", true);
    ActiveClientSet::Entry entryA = ActiveClients().Join(&a);
    ActiveClients().Join(&b);
    ActiveClients().Leave(entryA);
    EXPECT_FALSE(IsProductWanted("0300"));
    EXPECT_TRUE(IsProductWanted("0500"));
    EXPECT_EQ(ActiveClients().Snapshot(), std::vector<KIActiveClient*>{&b});
}

}  // namespace
