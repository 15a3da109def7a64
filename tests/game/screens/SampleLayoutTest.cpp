// The sample's texts laid out as the player sees them, in the fonts the game loads: every hint
// (the tutorial's and the comic strip's note) shows whole above its OK button, every splash shows
// its text whole on its banner, a label in an image font uses only characters that font has,
// every button label fits its button on one line, inside the page that holds it, every label of a
// box (a text that is no sentence) fits one line inside the box, every award's name and
// descriptions fit the labels of the debriefing, Help's pages show their texts whole and each
// bonus by its words, and the pause menu slides wholly out of the screen for the help.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/FontRegistry.h"
#include "engine/core/Xml.h"
#include "framework/app/Strings.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/game/screens/GameAppFixture.h"

namespace GameAppTest {
namespace {

struct Box {
    int x, y, width, height;
};

Box BoxOf(XmlNode element) {
    return {element.attribute("x").as_int(), element.attribute("y").as_int(),
            element.attribute("width").as_int(), element.attribute("height").as_int()};
}

// Every element below the node, with its parent element.
void VisitElements(XmlNode node, const std::function<void(XmlNode, XmlNode)>& visit) {
    for (XmlNode child : node.children("element")) {
        visit(child, node);
        VisitElements(child, visit);
    }
}

// The text shown for a label, without its placeholders (filled in at run time).
std::wstring WithoutPlaceholders(const std::wstring& text) {
    std::wstring result;
    bool inside = false;
    for (wchar_t c : text) {
        if (c == L'%') {
            inside = !inside;
        } else if (!inside) {
            result += c;
        }
    }
    return result;
}

// The localised texts the game gives each text variable that a splash shows.
const std::map<std::string, std::vector<const char*>> kSplashVariables = {
    {"fail_cause", {"mn00_debrief_fail_vip", "mn00_debrief_fail_goal"}},
};

class SampleLayout : public GameAppFixture {
protected:
    void SetUp() override {
        Start();
        ASSERT_TRUE(XmlLoadFile("cfg\\ui.xml", mUi));
        mScratch.Create(16, 16);
    }

    std::wstring Label(XmlNode element) {
        return mApp->GetLocTable()->GetText(element.attribute("label").value());
    }
    Zest::Font* NormalFont(XmlNode element) {
        const XmlNode layer = element.find_child_by_attribute("textattr", "id", "normal");
        return layer ? mApp->GetFontRegistry()->GetFont(layer.attribute("font").value()) : nullptr;
    }
    // Every text the label can show: its placeholders filled in with each value the game gives
    // them. A placeholder the game fills in with something else is a failure.
    std::vector<std::wstring> SplashTexts(XmlNode element) {
        std::vector<std::wstring> texts = {Label(element)};
        for (size_t i = 0; i < texts.size();) {
            const size_t open = texts[i].find(L'%');
            const size_t close = texts[i].find(L'%', open + 1);
            if (open == std::wstring::npos || close == std::wstring::npos) {
                ++i;
                continue;
            }
            const std::string name =
                Zest::ToNarrowString(texts[i].substr(open + 1, close - open - 1));
            const auto values = kSplashVariables.find(name);
            if (values == kSplashVariables.end()) {
                ADD_FAILURE() << "no values for the variable " << name;
                texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            const std::wstring text = texts[i];
            texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(i));
            for (const char* id : values->second) {
                texts.push_back(text.substr(0, open) + mApp->GetLocTable()->GetText(id) +
                                text.substr(close + 1));
            }
        }
        return texts;
    }
    // The height of the text word-wrapped at the width, and its widest line.
    int WrappedHeight(Zest::Font* font, int width, const std::wstring& text, int* widest) {
        Zest::Graphics graphics(&mScratch);
        graphics.SetFont(font);
        return graphics.GetWordWrappedHeight(width, text, -1, widest);
    }

    // The text shows on one line (no wrap at the element's width) as wide as the element, and as
    // high unless the line may reach past the element's height; the element lies inside the page
    // that holds it.
    void ExpectOneLineInside(XmlNode element, XmlNode parent, Zest::Font* font,
                             const std::wstring& text, bool asHigh) {
        const Box box = BoxOf(element);
        int widest = 0;
        const int height = WrappedHeight(font, box.width, text, &widest);
        int unwrapped = 0;
        EXPECT_EQ(height, WrappedHeight(font, 100000, text, &unwrapped));
        EXPECT_LE(unwrapped, box.width);
        if (asHigh) {
            EXPECT_LE(height, box.height);
        }
        const Box page = BoxOf(parent);
        if (std::string(parent.name()) == "element" && page.width > 0 && page.height > 0) {
            EXPECT_GE(box.x, 0);
            EXPECT_GE(box.y, 0);
            EXPECT_LE(box.x + box.width, page.width);
            EXPECT_LE(box.y + box.height, page.height);
        }
    }

    XmlDocument mUi;
    Zest::MemoryImage mScratch;
};

TEST_F(SampleLayout, EveryHintShowsWholeAboveItsButton) {
    int hints = 0;
    VisitElements(mUi.document_element(), [&](XmlNode hint, XmlNode) {
        const std::string name = hint.attribute("name").value();
        const XmlNode text = hint.find_child_by_attribute("element", "name", "text");
        if ((name.rfind("tutorial", 0) != 0 && name != "click_hint") || !text) {
            return;
        }
        ++hints;
        SCOPED_TRACE(name);
        Zest::Font* font = NormalFont(text);
        ASSERT_NE(font, nullptr);
        const Box box = BoxOf(text);
        int widest = 0;
        const int height = WrappedHeight(font, box.width, Label(text), &widest);
        EXPECT_LE(height, box.height);
        EXPECT_LE(box.y + box.height, BoxOf(hint).height);
        if (const XmlNode ok = hint.find_child_by_attribute("element", "name", "ok")) {
            EXPECT_LE(box.y + box.height, BoxOf(ok).y);
            EXPECT_LE(BoxOf(ok).y + BoxOf(ok).height, BoxOf(hint).height);
        }
    });
    EXPECT_GE(hints, 30);
}

// A splash is a banner dialog with a text on its ribbon: each line of each text it can show lies
// inside the text widget (none cut at the top, the bottom or the sides), and the text widget
// inside the banner.
TEST_F(SampleLayout, EverySplashShowsItsTextsWhole) {
    int texts = 0;
    VisitElements(mUi.document_element(), [&](XmlNode text, XmlNode splash) {
        const std::string name = splash.attribute("name").value();
        if (std::string(text.attribute("type").value()) != "kctext" || !text.attribute("label") ||
            name.size() < 6 || name.compare(name.size() - 6, 6, "splash") != 0) {
            return;
        }
        SCOPED_TRACE(name);
        Zest::Font* font = NormalFont(text);
        ASSERT_NE(font, nullptr);
        const Box box = BoxOf(text);
        const Box banner = BoxOf(splash);
        EXPECT_GE(box.x, 0);
        EXPECT_GE(box.y, 0);
        EXPECT_LE(box.x + box.width, banner.width);
        EXPECT_LE(box.y + box.height, banner.height);
        for (const std::wstring& shown : SplashTexts(text)) {
            ++texts;
            SCOPED_TRACE(Zest::ToNarrowString(shown));
            int widest = 0;
            EXPECT_LE(WrappedHeight(font, box.width, shown, &widest), box.height);
            EXPECT_LE(widest, box.width);
        }
    });
    // Goal, expert, success, the two failures and the survival's end.
    EXPECT_GE(texts, 6);
}

TEST_F(SampleLayout, ImageFontLabelsUseOnlyTheFontsCharacters) {
    int checked = 0;
    VisitElements(mUi.document_element(), [&](XmlNode element, XmlNode) {
        auto* font = dynamic_cast<Zest::ImageFont*>(NormalFont(element));
        if (font == nullptr || !element.attribute("label")) {
            return;
        }
        ++checked;
        const std::wstring text = WithoutPlaceholders(Label(element));
        for (wchar_t c : text) {
            bool found = false;
            for (const Zest::FontLayer& layer : font->mFontData->mFontLayerList) {
                found = found || layer.mCharData.count(c) != 0;
            }
            EXPECT_TRUE(found) << element.attribute("name").value() << ": '" << static_cast<char>(c)
                               << "' in " << Zest::ToNarrowString(text);
        }
    });
    EXPECT_GE(checked, 2);
}

TEST_F(SampleLayout, ButtonLabelsFitOnOneLineInsideTheirPage) {
    int checked = 0;
    VisitElements(mUi.document_element(), [&](XmlNode button, XmlNode parent) {
        const std::string type = button.attribute("type").value();
        Zest::Font* font = NormalFont(button);
        if (type != "kcbutton" || font == nullptr || !button.attribute("label")) {
            return;
        }
        ++checked;
        const std::string name = button.attribute("name").value();
        SCOPED_TRACE(name + " in " + parent.attribute("name").value());
        ExpectOneLineInside(button, parent, font, WithoutPlaceholders(Label(button)), true);
    });
    EXPECT_GE(checked, 20);
}

// A label names a row, a page or a figure: a text of a box that is not a sentence (does not end
// with a full stop, an exclamation or a question mark). Each shows on one line inside the width
// of its box, and the box inside the page that holds it; a title's line may reach past its box's
// height, as the text is not cut there. Sentences may wrap: the hints, splashes and awards above
// hold them.
TEST_F(SampleLayout, EveryLabelOfABoxFitsOneLine) {
    int checked = 0;
    VisitElements(mUi.document_element(), [&](XmlNode text, XmlNode parent) {
        Zest::Font* font = NormalFont(text);
        const std::wstring label = WithoutPlaceholders(Label(text));
        if (std::string(text.attribute("type").value()) != "kctext" || font == nullptr ||
            label.empty() || std::wstring(L".!?").find(label.back()) != std::wstring::npos) {
            return;
        }
        ++checked;
        const std::string name = text.attribute("name").value();
        SCOPED_TRACE(name + " in " + parent.attribute("name").value() + ": " +
                     Zest::ToNarrowString(label));
        ExpectOneLineInside(text, parent, font, label, false);
    });
    // The options' rows, the titles, the head-up display's names and figures, the day numbers.
    EXPECT_GE(checked, 40);
}

// Help's pages as the player reads them: every sentence shows whole in its box, each part lies on
// its page apart from the others, and each of the tray's five bonuses shows its picture with
// its words beside it, on the picture's row.
TEST_F(SampleLayout, HelpPagesShowTheirTextsWholeAndEachBonusByItsWords) {
    const XmlNode help = mUi.document_element().find_child_by_attribute("element", "name", "help");
    ASSERT_TRUE(help);
    const auto overlap = [](const Box& a, const Box& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    };
    int spreads = 0;
    std::set<std::string> bonuses;
    for (XmlNode spread : help.children("element")) {
        if (std::string(spread.attribute("name").value()).find("page_") == std::string::npos) {
            continue;
        }
        ++spreads;
        for (XmlNode page : spread.children("element")) {
            const std::vector<XmlNode> parts(page.children("element").begin(),
                                             page.children("element").end());
            for (size_t i = 0; i < parts.size(); ++i) {
                const XmlNode part = parts[i];
                const Box box = BoxOf(part);
                SCOPED_TRACE(std::string(spread.attribute("name").value()) + " / " +
                             page.attribute("name").value() + " / " +
                             part.attribute("name").value());
                EXPECT_GE(box.x, 0);
                EXPECT_GE(box.y, 0);
                EXPECT_LE(box.x + box.width, BoxOf(page).width);
                EXPECT_LE(box.y + box.height, BoxOf(page).height);
                // A sentence is cut at its box; a title's line may reach past it (see above).
                const std::wstring label = Label(part);
                Zest::Font* font = NormalFont(part);
                if (font != nullptr && !label.empty() &&
                    std::wstring(L".!?").find(label.back()) != std::wstring::npos) {
                    int widest = 0;
                    EXPECT_LE(WrappedHeight(font, box.width, label, &widest), box.height);
                }
                for (size_t j = i + 1; j < parts.size(); ++j) {
                    EXPECT_FALSE(overlap(box, BoxOf(parts[j])))
                        << parts[j].attribute("name").value();
                }
                const std::string picture = part.find_child_by_attribute("texture", "id", "normal")
                                                .attribute("texture")
                                                .value();
                if (!picture.starts_with("bonus")) {
                    continue;
                }
                bonuses.insert(picture);
                const int middle = box.y + box.height / 2;
                bool words = false;
                for (const XmlNode other : parts) {
                    const Box text = BoxOf(other);
                    words |= other.attribute("label") && text.x >= box.x + box.width &&
                             text.x <= box.x + box.width + 24 && text.y <= middle &&
                             middle < text.y + text.height;
                }
                EXPECT_TRUE(words) << picture << " has no words beside it";
            }
        }
    }
    EXPECT_GE(spreads, 3);
    EXPECT_EQ(bonuses, (std::set<std::string>{"bonus0100", "bonus0200", "bonus0300", "bonus0400",
                                              "bonus0500"}));
}

// Help opened from the pause menu slides the menu's book to the right, far enough that none of
// it (its buttons least of all) shows at the screen's right edge beside the help.
TEST_F(SampleLayout, ThePauseMenuSlidesOutOfTheScreenForTheHelp) {
    XmlDocument effects;
    ASSERT_TRUE(XmlLoadFile("cfg\\effect.xml", effects));
    const XmlNode shift =
        effects.document_element().find_child_by_attribute("effect", "name", "menu_shift");
    const XmlNode right = shift.child("timers").find_child_by_attribute("timer", "name", "right");
    const XmlNode slide = right.find_child_by_attribute("control", "function", "DlgShiftToRight");
    ASSERT_TRUE(slide);
    const int offset = slide.attribute("endvalue").as_int();
    const XmlNode menu =
        mUi.document_element().find_child_by_attribute("element", "name", "escape_menu");
    ASSERT_EQ(std::string(menu.attribute("effect").value()), "menu_shift");
    int parts = 0;
    for (XmlNode part : menu.children("element")) {
        ++parts;
        SCOPED_TRACE(part.attribute("name").value());
        EXPECT_GE(BoxOf(menu).x + BoxOf(part).x + offset, 1024);
    }
    EXPECT_GE(parts, 3);
}

// Over an award of the debriefing its name shows on one line and its description, earned or
// not, whole in the box below, with the widest expert goal a day may set.
TEST_F(SampleLayout, AwardDescriptionsFitTheDebriefingsLabels) {
    auto fill = [](const std::wstring& text) {
        std::wstring shown = text;
        for (size_t at = shown.find(L"%expert%"); at != std::wstring::npos;
             at = shown.find(L"%expert%")) {
            shown.replace(at, 8, L"8888");
        }
        return shown;
    };
    for (const char* dialog : {"debriefing_dialog", "debriefing_dialog_fail"}) {
        const XmlNode node =
            mUi.document_element().find_child_by_attribute("element", "name", dialog);
        ASSERT_TRUE(node) << dialog;
        const XmlNode title = node.find_child_by_attribute("element", "name", "label_achiev");
        const XmlNode about = node.find_child_by_attribute("element", "name", "label_achiev_about");
        ASSERT_TRUE(title && about) << dialog;
        for (const char* award : {"flash", "clean", "expert", "mach", "mega"}) {
            const std::string key = std::string("mn00_achiev_") + award;
            const std::pair<XmlNode, std::string> shown[] = {
                {title, key}, {about, key + "_active"}, {about, key + "_inactive"}};
            for (const auto& [label, id] : shown) {
                SCOPED_TRACE(std::string(dialog) + " " + id);
                const std::wstring text = fill(mApp->GetLocTable()->GetText(id));
                ASSERT_FALSE(text.empty() || text[0] == L'$');
                const Box box = BoxOf(label);
                int widest = 0;
                EXPECT_LE(WrappedHeight(NormalFont(label), box.width, text, &widest), box.height);
                EXPECT_LE(widest, box.width);
            }
        }
    }
}

}  // namespace
}  // namespace GameAppTest
