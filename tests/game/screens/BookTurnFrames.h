// Frames of the book's page turn as the widget manager draws them, with each page's texts
// checked against the place the turn's own layout gives that page: the turning spread's pages
// where the turn puts them, the spread under it in its resting place wherever the turning pages
// leave it free. The seam where the leaf meets the page it uncovers shows an edge between their
// texts, and the screen's buttons stay whole over the turn.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Button.h"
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
    // every ten updates, and expects in every frame:
    // - every text of each page to change pixels only where that page is seen;
    // - an edge between the leaf and the page it uncovers wherever both show text on a row;
    // - every button of the turning page's screen shown at the turn's start to be drawn whole,
    //   as it is once the turn has ended.
    // At the end each turning page's texts were seen in some frame, and both side by side.
    void ExpectEveryFrameReadable(KCCandyWidget* turning, KCCandyWidget* under, bool backward,
                                  const std::function<void(int)>& updates) {
        ASSERT_NE(turning, nullptr);
        std::map<std::string, long> seen;
        long rowsSideBySide = 0;
        updates(5);
        const std::vector<KCCandyWidget*> buttons = ShownButtons(turning->GetParentWidget());
        std::vector<std::pair<float, std::vector<uint32_t>>> frames;
        while (mMenu.IsTurning()) {
            const float t = mMenu.GetTurnTime();
            SCOPED_TRACE("t = " + std::to_string(t));
            const std::vector<Page> pages = PagesOfTheFrame(turning, under, backward);
            const std::vector<uint32_t> with = DrawnScreen(mManager);
            std::vector<std::vector<bool>> texts;
            for (const Page& page : pages) {
                texts.push_back(ExpectTextsWithin(page, with));
                seen[page.name] += std::count(texts.back().begin(), texts.back().end(), true);
            }
            const KCBookTurnFrame frame = KCBoard_MainMenu::ComputeTurnFrame(t, backward);
            rowsSideBySide +=
                ExpectAnEdgeAtTheSeam(InSpread(turning, frame.rightX, 0).mX,
                                      InSpread(turning, 0, 0).mY, texts[0], texts[1], with);
            frames.emplace_back(t, with);
            updates(10);
        }
        for (const char* side : {"turning left_page", "turning right_page"}) {
            EXPECT_GT(seen[side], 0) << side << ": its texts were never seen";
        }
        EXPECT_GT(rowsSideBySide, 0) << "the two pages' texts never met at the seam";
        ExpectButtonsWhole(buttons, frames);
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

    // The pixels the page's visible texts change (true for each), all expected where the page
    // is seen.
    std::vector<bool> ExpectTextsWithin(const Page& page, const std::vector<uint32_t>& with) {
        std::vector<bool> changedAt(with.size(), false);
        if (page.widget == nullptr) {
            ADD_FAILURE() << page.name << " is missing";
            return changedAt;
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
                    changedAt[i] = true;
                    if (!page.isSeen(x, y) && outside++ == 0) {
                        first = {x, y};
                    }
                }
            }
        }
        EXPECT_EQ(outside, 0) << page.name << ": of " << changed
                              << " pixels its texts change, these lie outside it, the first at ("
                              << first.first << ", " << first.second << ")";
        return changedAt;
    }

    // Where the leaf meets the page it uncovers (at screen column `seam`, the turning left page
    // before it, the right page from it on), a row on which both pages show text must show an
    // edge between the two texts: a run of dark pixels, which the paper of a page never is,
    // between the last text pixel of the left page and the first of the right page. Without
    // it the row reads on from one page's text into the other's. Returns the rows on which both
    // pages show text.
    static long ExpectAnEdgeAtTheSeam(int seam, int top, const std::vector<bool>& left,
                                      const std::vector<bool>& right,
                                      const std::vector<uint32_t>& with) {
        constexpr int kWidth = KCCandyWidget::kScreenWidth;
        constexpr int kEdgeRun = 2;
        constexpr int kDarkLuminance = 128;
        long sideBySide = 0;
        long bare = 0;
        int firstBare = -1;
        for (int y = std::max(top, 0);
             y < std::min(top + kPageHeight, KCCandyWidget::kScreenHeight); ++y) {
            const int row = y * kWidth;
            int last = -1;
            for (int x = std::min(seam, kWidth) - 1; x >= 0 && last < 0; --x) {
                last = left[row + x] ? x : -1;
            }
            int first = -1;
            for (int x = std::max(seam, 0); x < kWidth && first < 0; ++x) {
                first = right[row + x] ? x : -1;
            }
            if (last < 0 || first < 0) {
                continue;
            }
            ++sideBySide;
            int run = 0;
            int longest = 0;
            for (int x = last + 1; x < first; ++x) {
                const uint32_t c = with[row + x];
                const int luminance =
                    (299 * static_cast<int>((c >> 16) & 0xFF) +
                     587 * static_cast<int>((c >> 8) & 0xFF) + 114 * static_cast<int>(c & 0xFF)) /
                    1000;
                run = luminance < kDarkLuminance ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            if (longest < kEdgeRun && bare++ == 0) {
                firstBare = y;
            }
        }
        EXPECT_EQ(bare, 0) << "of " << sideBySide
                           << " rows on which both pages show text, these show no edge between "
                              "them at the seam (x = "
                           << seam << "), the first at y = " << firstBare;
        return sideBySide;
    }

    // The buttons of the screen shown now, which the turn must leave whole.
    static std::vector<KCCandyWidget*> ShownButtons(KCCandyWidget* screen) {
        std::vector<KCCandyWidget*> buttons;
        if (screen != nullptr) {
            for (const KCWidgetChild& child : screen->GetChildList()) {
                if (dynamic_cast<KCButton*>(child.mWidget) != nullptr &&
                    child.mWidget->IsVisibleInTree()) {
                    buttons.push_back(child.mWidget);
                }
            }
        }
        return buttons;
    }

    // Each button's face (within its rounded rim, which shows what lies under it) in every frame
    // is as it is drawn once the turn has ended: nothing of the turn is drawn over a button.
    void ExpectButtonsWhole(const std::vector<KCCandyWidget*>& buttons,
                            const std::vector<std::pair<float, std::vector<uint32_t>>>& frames) {
        constexpr int kRimX = 12;
        constexpr int kRimY = 3;
        const std::vector<uint32_t> settled = DrawnScreen(mManager);
        for (KCCandyWidget* button : buttons) {
            const Zest::Rect at = button->GetBounds();
            const Zest::Rect face(at.mX + kRimX, at.mY + kRimY, at.mWidth - 2 * kRimX,
                                  at.mHeight - 2 * kRimY);
            for (const auto& [t, frame] : frames) {
                long differ = 0;
                for (int y = face.mY; y < face.mY + face.mHeight; ++y) {
                    for (int x = face.mX; x < face.mX + face.mWidth; ++x) {
                        const int i = y * KCCandyWidget::kScreenWidth + x;
                        differ += frame[i] != settled[i];
                    }
                }
                EXPECT_EQ(differ, 0) << button->GetName() << " at t = " << t << ": " << differ
                                     << " pixels of its face are not its own";
            }
        }
    }

    Zest::WidgetManager& mManager;
    KCBoard_MainMenu& mMenu;
};

}  // namespace GameAppTest
