/*
 * Checks the query helpers over a small fixed UI document. XmlSelectNode gives the first match or
 * an empty node, XmlSelectNodes gives every match in document order, and XmlForEachNode calls a
 * callback for each match until the callback returns false. Values from data go in as named
 * variables, narrow or wide, so their quotes and brackets are compared as text and never read as
 * query syntax. A query that does not compile, names an unknown variable, gives no node set or is
 * empty yields nothing.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Xml.h"

namespace {

class XmlSelect : public ::testing::Test {
protected:
    // After entity decoding, the first name is a"b]. Two elements share the name "plain", and one
    // more element sits inside <group>.
    void SetUp() override {
        const char* text =
            "<ui>"
            "<element name='a&quot;b]' type='kcdialog'/>"
            "<element name='plain' type='kcbutton'/>"
            "<element name='plain' type='kcdialog' id='2'/>"
            "<group><element name='inner' type='kcdialog'/></group>"
            "</ui>";
        ASSERT_TRUE(XmlLoadBuffer(text, std::strlen(text), mDocument));
        mRoot = mDocument.document_element();
    }

    // Gives "" when the attribute is missing, because the getter then leaves the string as it was.
    std::string Name(XmlNode node) {
        std::string name;
        XmlGetAttrStdString(node, "name", name);
        return name;
    }

    XmlDocument mDocument;
    XmlNode mRoot;
};

TEST_F(XmlSelect, NamesFromDataGoInAsVariables) {
    const char* query = "element[@name=$name and @type=\"kcdialog\"]";
    const std::string hostile = "a\"b]";
    EXPECT_EQ(Name(XmlSelectNode(mRoot, query, {{"name", hostile}})), hostile);
    // A wide value finds the same element.
    EXPECT_EQ(Name(XmlSelectNode(mRoot, query, {{"name", L"a\"b]"}})), hostile);

    // A name shaped to widen the query matches nothing.
    EXPECT_FALSE(XmlSelectNode(mRoot, query, {{"name", "x\" or \"1\"=\"1"}}));

    // The first "plain" is a kcbutton, so the match is the kcdialog with id 2.
    const XmlNode second = XmlSelectNode(mRoot, query, {{"name", "plain"}});
    EXPECT_STREQ(second.attribute("id").value(), "2");
    // ".//" reaches the element inside the group.
    EXPECT_EQ(Name(XmlSelectNode(mRoot, ".//element[@name=$n]", {{"n", "inner"}})), "inner");
    EXPECT_EQ(XmlSelectNodes(mRoot, "element[@name=$n]", {{"n", "plain"}}).size(), 2u);
}

TEST_F(XmlSelect, BadQueriesGiveNothing) {
    const char* queries[] = {
        "element[",              // does not compile
        "element[@name=$name]",  // names a variable that is not given
        "count(element)",        // no node set
        "",
    };
    for (const char* query : queries) {
        EXPECT_FALSE(XmlSelectNode(mRoot, query)) << query;
        EXPECT_TRUE(XmlSelectNodes(mRoot, query).empty()) << query;
        EXPECT_FALSE(XmlForEachNode(mRoot, query, [](XmlNode) { return true; })) << query;
    }
    EXPECT_FALSE(XmlSelectNode(XmlNode(), "element"));
    EXPECT_FALSE(XmlForEachNode(XmlNode(), "element", [](XmlNode) { return true; }));
    EXPECT_FALSE(XmlSelectNode(mRoot, "element/@name"));  // attributes are no nodes here
    // A query that compiles and has its variable, but matches nothing, gives an empty node.
    EXPECT_TRUE(XmlSelectNode(mRoot, "nothing[@x=$v]", {{"v", "1"}}).empty());
}

TEST_F(XmlSelect, ForEachVisitsInDocumentOrderUntilTheCallbackSaysStop) {
    std::vector<std::string> seen;
    EXPECT_TRUE(XmlForEachNode(mRoot, "//element", [&](XmlNode node) {
        seen.push_back(Name(node));
        // The callback continues after the first node and stops after the second, yet the call
        // returns true: true means the query ran, not that every node was seen.
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"a\"b]", "plain"}));

    // The form with two user values.
    int count = 0;
    // The callback gets the two user values as they were given; it returns true whenever b is
    // null, which lets it count all four elements.
    const XmlNodeCallback counter = [](XmlNode, void* a, void* b) {
        ++*static_cast<int*>(a);
        return b == nullptr;
    };
    EXPECT_TRUE(XmlForEachNode(mRoot, "//element", counter, &count, nullptr));
    EXPECT_EQ(count, 4);
    // A query with no match still returns true and calls nothing.
    EXPECT_TRUE(XmlForEachNode(mRoot, "none", counter, &count, nullptr));
    EXPECT_EQ(count, 4);
}

TEST_F(XmlSelect, AddChildElementAppendsOrInsertsBefore) {
    const XmlNode group = XmlSelectNode(mRoot, "group");
    const XmlNode inner = group.first_child();
    const XmlNode last = XmlAddChildElement(group, "last");
    // The new element is inserted before inner, which then becomes the group's second child.
    const XmlNode first = XmlAddChildElement(group, "first", inner);
    ASSERT_TRUE(last);
    ASSERT_TRUE(first);
    std::vector<std::string> order;
    for (XmlNode child : group.children()) {
        order.push_back(child.name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "element", "last"}));

    // A null parent gives an empty node.
    EXPECT_FALSE(XmlAddChildElement(XmlNode(), "x"));
    EXPECT_FALSE(XmlAddChildElement(group, "x", mRoot));  // not a child of the group
}

}  // namespace
