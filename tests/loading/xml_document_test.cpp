/*
 * Checks the XML parser by the tree it builds, the status it reports and the part it keeps when
 * the text is broken, and the serializer by its escaping. Most results are compared as serialized
 * text, so a parser test can also fail through a change in the serializer.
 */
#include <gtest/gtest.h>

#include "swf/loading/xml_document.h"

namespace swf::loading {
namespace {

// Joins only the top-level nodes. The XML declaration and the DOCTYPE are kept in fields of their
// own and do not appear here.
std::string serialized(const XmlDocument& doc) {
    std::string out;
    for (const XmlNode& n : doc.children) out += serializeXml(n);
    return out;
}

TEST(XmlDocument, BuildsTheTreeTheClassicPlayerBuilds) {
    const XmlDocument doc = parseXml(
        "<?xml version=\"1.0\"?><!DOCTYPE menu [<!ENTITY e \"x\">]><!-- menu -->"
        "<menu id='main' title=\"A &amp; B\">\n  <item link=\"a.swf\">Start &lt;here&gt;</item>\n"
        "  <item><![CDATA[<raw> & ok]]></item><empty/>&#65;&#x42;&unknown;</menu>",
        false);
    EXPECT_EQ(doc.status, kXmlOk);
    EXPECT_EQ(doc.xmlDecl, "<?xml version=\"1.0\"?>");
    EXPECT_EQ(doc.docTypeDecl, "<!DOCTYPE menu [<!ENTITY e \"x\">]>");
    ASSERT_EQ(doc.children.size(), 1u);
    const XmlNode& menu = doc.children[0];
    EXPECT_EQ(menu.name, "menu");
    ASSERT_EQ(menu.attributes.size(), 2u);
    EXPECT_EQ(menu.attributes[0].first, "id");
    EXPECT_EQ(*menu.attribute("title"), "A & B");
    // Whitespace between elements stays as text nodes unless ignoreWhite is set.
    ASSERT_EQ(menu.children.size(), 6u);
    // The six children are blank text, item, blank text, item, empty, and the text after it. The
    // comment before the menu leaves no node.
    EXPECT_EQ(menu.children[0].type, XmlNode::Text);
    EXPECT_EQ(menu.children[0].value, "\n  ");
    EXPECT_EQ(menu.children[1].children[0].value, "Start <here>");
    EXPECT_EQ(menu.children[3].children[0].value, "<raw> & ok");
    EXPECT_EQ(menu.children[4].name, "empty");
    EXPECT_TRUE(menu.children[4].children.empty());
    // Two character references and an unknown entity end up in one text node, with the unknown one
    // left as it was written.
    EXPECT_EQ(menu.children[5].value, "AB&unknown;");
}

// The blanks around x survive because their text node is not wholly blank.
TEST(XmlDocument, IgnoreWhiteDropsOnlyBlankText) {
    const XmlDocument doc = parseXml("  <a>\n\t<b> x </b>  <c/>\r\n</a>  ", true);
    EXPECT_EQ(doc.status, kXmlOk);
    EXPECT_EQ(serialized(doc), "<a><b> x </b><c /></a>");
}

TEST(XmlDocument, StatusCodesOfTheClassicPlayer) {
    struct Case {
        const char* text;
        int status;
        const char* kept;  // what was read before the problem
    };
    // An element whose own tag is broken is dropped, while the elements already open around it
    // stay: the broken b leaves an empty a. An element that merely lacks its end tag is kept with
    // its content.
    const Case cases[] = {
        {"<a><![CDATA[never ends</a>", kXmlCdataUnterminated, "<a />"},
        {"<?xml version=\"1.0\"", kXmlDeclarationUnterminated, ""},
        {"<!DOCTYPE a [ <!ELEMENT a ANY> ", kXmlDoctypeUnterminated, ""},
        {"<a/><!-- open", kXmlCommentUnterminated, "<a />"},
        {"<a><b c=\"1\"</b></a>", kXmlElementMalformed, "<a />"},
        {"<a b=1/>", kXmlElementMalformed, ""},
        {"<a b/>", kXmlElementMalformed, ""},
        {"< a/>", kXmlElementMalformed, ""},
        {"<a", kXmlElementMalformed, ""},
        {"<a b=\"open/>", kXmlAttributeUnterminated, ""},
        {"<a><b></a>", kXmlStartTagUnmatched, "<a><b /></a>"},
        {"<a>text", kXmlStartTagUnmatched, "<a>text</a>"},
        {"<a/></b>", kXmlEndTagUnmatched, "<a />"},
        {"plain text only", kXmlOk, "plain text only"},
        {"", kXmlOk, ""},
    };
    for (const Case& c : cases) {
        const XmlDocument doc = parseXml(c.text, false);
        EXPECT_EQ(doc.status, c.status) << c.text;
        EXPECT_EQ(serialized(doc), c.kept) << c.text;
    }
}

TEST(XmlDocument, HostileNestingAndCountsAreBounded) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    // The parser must stop by its default limits and report this as a status, without exhausting
    // the call stack on 100000 open elements.
    EXPECT_EQ(parseXml(deep, false).status, kXmlOutOfMemory);
    std::string wide;
    for (int i = 0; i < 2000; ++i) wide += "<a/>";
    XmlLimits limits;
    limits.maxNodes = 1000;
    const XmlDocument doc = parseXml(wide, false, limits);
    EXPECT_EQ(doc.status, kXmlOutOfMemory);
    // The nodes read before the limit are kept, so exactly 1000 of the 2000 elements remain.
    EXPECT_EQ(doc.children.size(), 1000u);
    EXPECT_EQ(parseXml(wide, false).children.size(), 2000u);
}

TEST(XmlDocument, SerializingEscapesTextAndAttributes) {
    XmlNode text;
    text.type = XmlNode::Text;
    text.value = "a<b & \"c\" 'd'>";
    // No type is set here, so this relies on a new node being an element.
    XmlNode e;
    e.name = "p";
    e.attributes = {{"q", "1 \" 2"}};
    e.children = {text};
    const std::string out = serializeXml(e);
    EXPECT_EQ(out, "<p q=\"1 &quot; 2\">a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;</p>");
    // Parsing the output must give an equal node, with the five escaped characters back in one
    // text child.
    EXPECT_EQ(parseXml(out, false).children[0], e);
}

}  // namespace
}  // namespace swf::loading
