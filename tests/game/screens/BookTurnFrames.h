// Frames of the book's page turn as the widget manager draws them, with each page's texts
// checked against the place the turn's own layout gives that page: the turning spread's pages
// where the turn puts them, the spread under it in its resting place wherever the turning pages
// leave it free.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Text.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/MainMenu.h"

namespace GameAppTest {

// The screen as the widget manager draws it, every top-level widget redrawn.
inline std::vector<uint32_t> DrawnScreen(Zest::WidgetManager& manager) {
    Zest::MemoryImage canvas;
    canvas.Create(KCCandyWidget::kScreenWidth, KCCandyWidget::kScreenHeight);
    Zest::Image* screen = std::exchange(manager.mScreenImage, &canvas);
    manager.MarkAllDirty();
    manager.DrawScreen(nullptr);
    manager.mScreenImage = screen;
    const uint32_t* bits = canvas.GetArgbBits();
    return {bits, bits + KCCandyWidget::kScreenWidth * KCCandyWidget::kScreenHeight};
}

class BookTurnFrames {
public:
    BookTurnFrames(Zest::WidgetManager& manager, KCBoard_MainMenu& menu)
        : mManager(manager), mMenu(menu) {}

    // Steps a turn of `turning` (over the spread `under`, or none) that has just begun, a frame
    // every ten updates, and expects every text of each page to change pixels only where that
    // page is seen; at the end each turning page's texts were seen in some frame.
    void ExpectTextsOnlyOnTheirPages(KCCandyWidget* turning, KCCandyWidget* under, bool backward,
                                     const std::function<void(int)>& updates) {
        ASSERT_NE(turning, nullptr);
        std::map<std::string, long> seen;
        updates(5);
        while (mMenu.IsTurning()) {
            SCOPED_TRACE("t = " + std::to_string(mMenu.GetTurnTime()));
            const std::vector<Page> pages = PagesOfTheFrame(turning, under, backward);
            const std::vector<uint32_t> with = DrawnScreen(mManager);
            for (const Page& page : pages) {
                seen[page.name] += ExpectTextsWithin(page, with);
            }
            updates(10);
        }
        for (const char* side : {"turning left_page", "turning right_page"}) {
            EXPECT_GT(seen[side], 0) << side << ": its texts were never seen";
        }
    }

private:
    static constexpr int kPageWidth = KCBoard_MainMenu::kPageWidth;
    static constexpr int kPageHeight = KCBoard_MainMenu::kPageHeight;

    struct Page {
        std::string name;
        KCCandyWidget* widget;
        std::function<bool(int, int)> isSeen;
    };

    static Zest::Rect InSpread(KCCandyWidget* spread, int x, int width) {
        const Zest::Matrix3& world = spread->ComputeTransform();
        return Zest::Rect(static_cast<int>(world.m[2]) + x, static_cast<int>(world.m[5]), width,
                          kPageHeight);
    }

    std::vector<Page> PagesOfTheFrame(KCCandyWidget* turning, KCCandyWidget* under,
                                      bool backward) const {
        const KCBookTurnFrame frame =
            KCBoard_MainMenu::ComputeTurnFrame(mMenu.GetTurnTime(), backward);
        const Zest::Rect left = InSpread(turning, frame.leftX, frame.leftWidth);
        const Zest::Rect right = InSpread(turning, frame.rightX, frame.rightWidth);
        std::vector<Page> pages = {
            {"turning left_page", turning->FindChild("left_page"),
             [left](int x, int y) { return left.Contains(x, y); }},
            {"turning right_page", turning->FindChild("right_page"),
             [right](int x, int y) { return right.Contains(x, y); }},
        };
        if (under == nullptr) {
            return pages;
        }
        // The paper's outer columns are soft: the page under the turning ones shows through them.
        const Zest::Rect leftCover(left.mX + 1, left.mY, left.mWidth - 2, left.mHeight);
        const Zest::Rect rightCover(right.mX + 1, right.mY, right.mWidth - 2, right.mHeight);
        for (const auto& [side, x] :
             {std::pair{"left_page", 0}, std::pair{"right_page", kPageWidth}}) {
            const Zest::Rect rest = InSpread(under, x, kPageWidth);
            pages.push_back({std::string("under ") + side, under->FindChild(side),
                             [rest, leftCover, rightCover](int px, int py) {
                                 return rest.Contains(px, py) && !leftCover.Contains(px, py) &&
                                        !rightCover.Contains(px, py);
                             }});
        }
        return pages;
    }

    // The pixels the page's visible texts change, all expected where the page is seen.
    long ExpectTextsWithin(const Page& page, const std::vector<uint32_t>& with) {
        if (page.widget == nullptr) {
            ADD_FAILURE() << page.name << " is missing";
            return 0;
        }
        std::vector<KCCandyWidget*> texts;
        for (const KCWidgetChild& child : page.widget->GetChildList()) {
            if (child.mWidget->AsText() != nullptr && child.mWidget->mVisible) {
                texts.push_back(child.mWidget);
                child.mWidget->mVisible = false;
            }
        }
        const std::vector<uint32_t> without = DrawnScreen(mManager);
        for (KCCandyWidget* text : texts) {
            text->mVisible = true;
        }
        long changed = 0;
        long outside = 0;
        std::pair<int, int> first;
        for (int y = 0; y < KCCandyWidget::kScreenHeight; ++y) {
            for (int x = 0; x < KCCandyWidget::kScreenWidth; ++x) {
                const int i = y * KCCandyWidget::kScreenWidth + x;
                if (with[i] != without[i]) {
                    ++changed;
                    if (!page.isSeen(x, y) && outside++ == 0) {
                        first = {x, y};
                    }
                }
            }
        }
        EXPECT_EQ(outside, 0) << page.name << ": of " << changed
                              << " pixels its texts change, these lie outside it, the first at ("
                              << first.first << ", " << first.second << ")";
        return changed;
    }

    Zest::WidgetManager& mManager;
    KCBoard_MainMenu& mMenu;
};

}  // namespace GameAppTest
