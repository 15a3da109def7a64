// The sample's texts laid out as the player sees them, in the fonts the game loads: every hint
// shows whole above its OK button, a label in an image font uses only characters that font
// has, and every button label fits its button on one line, inside the page that holds it.
#include <functional>
#include <string>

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
        return layer ? mApp->GetFontRegistry()->GetFont(layer.attribute("font").value())
                     : nullptr;
    }
    // The height of the text word-wrapped at the width, and its widest line.
    int WrappedHeight(Zest::Font* font, int width, const std::wstring& text, int* widest) {
        Zest::Graphics graphics(&mScratch);
        graphics.SetFont(font);
        return graphics.GetWordWrappedHeight(width, text, -1, widest);
    }

    XmlDocument mUi;
    Zest::MemoryImage mScratch;
};

TEST_F(SampleLayout, EveryHintShowsWholeAboveItsButton) {
    int hints = 0;
    VisitElements(mUi.document_element(), [&](XmlNode hint, XmlNode) {
        const std::string name = hint.attribute("name").value();
        const XmlNode text = hint.find_child_by_attribute("element", "name", "text");
        if (name.rfind("tutorial", 0) != 0 || !text) {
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
            EXPECT_TRUE(found) << element.attribute("name").value() << ": '"
                               << static_cast<char>(c) << "' in " << Zest::ToNarrowString(text);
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
        const Box box = BoxOf(button);
        const std::wstring label = WithoutPlaceholders(Label(button));
        int widest = 0;
        const int height = WrappedHeight(font, box.width, label, &widest);
        int unwrapped = 0;
        EXPECT_EQ(height, WrappedHeight(font, 100000, label, &unwrapped));
        EXPECT_LE(unwrapped, box.width);
        EXPECT_LE(height, box.height);
        const Box page = BoxOf(parent);
        if (std::string(parent.name()) == "element" && page.width > 0 && page.height > 0) {
            EXPECT_GE(box.x, 0);
            EXPECT_GE(box.y, 0);
            EXPECT_LE(box.x + box.width, page.width);
            EXPECT_LE(box.y + box.height, page.height);
        }
    });
    EXPECT_GE(checked, 20);
}

}  // namespace
}  // namespace GameAppTest
