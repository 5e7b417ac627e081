/*
 * Parses markup or plain text into styled paragraphs and checks their structure, with no fonts,
 * layout or painting involved. Many of the tests flatten the result with describe(), so that
 * paragraphs, runs and style changes become one short string that a table of cases can hold.
 * Attributes that this string leaves out, such as links and paragraph metrics, are read from the
 * spans and formats directly. The tables pair well-formed input with broken input, and other tests
 * cover limits and line ends.
 */
#include <gtest/gtest.h>

#include "swf/render/html_text_parser.h"
#include "text_test_support.h"

namespace swf::render {
namespace {

// 240 twips are 12 pixels, the size from which relative font sizes count.
const TextStyle kBase = testing::textStyle(QStringLiteral("_sans"), 240);

// One line per paragraph: alignment letter when not left, bullet '*', then runs separated by '|',
// each run led by its differences from the base style in brackets.
std::string describe(const StyledText& text) {
    std::string out;
    for (const auto& p : text) {
        if (!out.empty()) out += " / ";
        if (p.format.align == TextAlign::Right) out += "R:";
        if (p.format.align == TextAlign::Center) out += "C:";
        if (p.format.align == TextAlign::Justify) out += "J:";
        if (p.format.bullet) out += "*";
        bool first = true;
        for (const auto& s : p.spans) {
            if (!first) out += "|";
            first = false;
            std::string marks;
            // The marks come in a fixed order, b, i, u, size, colour, face, and the expected
            // strings have to follow it.
            if (s.style.bold) marks += "b";
            if (s.style.italic) marks += "i";
            if (s.style.underline) marks += "u";
            // Sizes are written in whole pixels, 20 twips each, with fractions cut off.
            if (s.style.size != kBase.size) marks += "s" + std::to_string(int(s.style.size / 20));
            // Alpha is masked off for the text, and hexadecimal drops leading zeros, so 00ff00
            // appears as "#ff00".
            if (s.style.color != kBase.color)
                marks += "#" + QString::number(s.style.color & 0xffffff, 16).toStdString();
            if (s.style.face != kBase.face) marks += "f=" + s.style.face.toStdString();
            if (!marks.empty()) out += "[" + marks + "]";
            out += s.text.toStdString();
        }
    }
    return out;
}

TEST(HtmlTextParser, ReadsTagsIntoStyledParagraphs) {
    struct Case {
        const char* html;
        const char* expected;
    };
    // Relative sizes start from 12, so "+4" gives 16 and "-2" gives 10. A carriage return followed
    // by a line feed is one break. <br> keeps the alignment of its paragraph, while text after
    // </p> goes back to the default.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"<p>a</p><p>b</p>", "a / b"},
        {"<p align=\"center\">mid</p><p align='right'>end</p>", "C:mid / R:end"},
        {"<P ALIGN=JUSTIFY>x</P>", "J:x"},
        {"a<br>b<br/>c", "a / b / c"},
        {"one\rtwo\r\nthree\nfour", "one / two / three / four"},
        {"<b>bold</b> <i>it</i> <u>un</u>", "[b]bold| |[i]it| |[u]un"},
        {"<b><i>both</i></b>", "[bi]both"},
        {"<font face=\"Times New Roman\" size=\"20\" color=\"#FF0000\">r</font>",
         "[s20#ff0000f=Times New Roman]r"},
        {"<font size=\"+4\">big</font><font size=\"-2\">small</font>", "[s16]big|[s10]small"},
        {"<font size=\"18px\">px</font><font size=\"9pt\">pt</font>", "[s18]px|[s9]pt"},
        {"<font color=\"#00ff00\">a<font size=\"30\">b</font>c</font>d",
         "[#ff00]a|[s30#ff00]b|[#ff00]c|d"},
        {"<li>one</li><li>two</li>", "*one / *two"},
        {"<p align=\"center\">a<br>b</p>c", "C:a / C:b / c"},
        {"&lt;tag&gt; &amp; &quot;q&quot; &apos;s&apos; &#65;&#x42;", "<tag> & \"q\" 's' AB"},
        {"<a href=\"http://x\">link</a>", "link"},
        {"<span class=\"x\">s</span><img src=\"a.png\">t", "st"},
        {"<!-- note -->v", "v"},
    };
    for (const auto& c : cases) {
        StyledText t = parseHtmlText(QString::fromUtf8(c.html), kBase, {});
        EXPECT_EQ(describe(t), c.expected) << c.html;
    }
}

TEST(HtmlTextParser, ToleratesBrokenMarkup) {
    struct Case {
        const char* html;
        const char* expected;
    };
    // What cannot be read as a tag or entity stays in the text as written, and attribute values
    // that make no sense leave the style alone. A comment that never closes swallows the rest.
    // Character codes of zero, lone surrogates such as D800 and codes beyond Unicode are not
    // decoded.
    const Case cases[] = {
        {"a < b", "a < b"},
        {"<b>unclosed", "[b]unclosed"},
        {"stray</b>close", "strayclose"},
        {"<b><i>x</b>y</i>", "[bi]x|y"},         // </b> also ends the <i> opened inside it
        {"<font size=\"12", "<font size=\"12"},  // unterminated tag stays text
        {"<b", "<b"},
        {"<>", "<>"},
        {"</>", "</>"},
        {"&bogus; &amp &#0; &#xD800; &#99999999;", "&bogus; &amp &#0; &#xD800; &#99999999;"},
        {"<font size=\"huge\" color=\"red\">k</font>", "k"},
        {"<p align=\"sideways\">q</p>", "q"},
        {"<b <i>>z", "<b |[i]>z"},
        {"<!-- never closed", ""},
        // A '<' outside quotes ends a tag that has not ended; inside quotes it is the value's.
        {"<a x=y<b>z", "<a x=y|[b]z"},
        {"<a x=\"<i>\" y=\"1\">q<b>r", "q|[b]r"},
        {"<font face=\"open<b>k", "<font face=\"open|[b]k"},
    };
    for (const auto& c : cases) {
        StyledText t = parseHtmlText(QString::fromUtf8(c.html), kBase, {});
        EXPECT_EQ(describe(t), c.expected) << c.html;
    }
}

TEST(HtmlTextParser, DecodesEntitiesInAttributeValues) {
    struct Case {
        const char* html;
        const char* url;
        const char* face;
    };
    // Entities are decoded after the value's end has been found, so &quot; inside double quotes
    // does not close the value. Unknown entities and those without a semicolon stay as written.
    const Case cases[] = {
        {"<a href=\"a.php?x=1&amp;y=2\">k</a>", "a.php?x=1&y=2", "_sans"},
        {"<a href='q?a=&lt;b&gt;&quot;&apos;&#38;&#x26;'>k</a>", "q?a=<b>\"'&&", "_sans"},
        {"<a href=u?a&amp;b>k</a>", "u?a&b", "_sans"},
        {"<a href=\"u?a=1&b=2&bogus;&#0;&amp\">k</a>", "u?a=1&b=2&bogus;&#0;&amp", "_sans"},
        {"<font face=\"A&amp;B &quot;Q&quot;\">k</font>", "", "A&B \"Q\""},
    };
    for (const auto& c : cases) {
        StyledText t = parseHtmlText(QString::fromUtf8(c.html), kBase, {});
        // Both counts are asserted, because the first span is indexed right after.
        ASSERT_EQ(t.size(), 1u) << c.html;
        ASSERT_EQ(t[0].spans.size(), 1u) << c.html;
        EXPECT_EQ(t[0].spans[0].style.url.toStdString(), c.url) << c.html;
        EXPECT_EQ(t[0].spans[0].style.face.toStdString(), c.face) << c.html;
    }
    // Colour, size and alignment read through entities too.
    StyledText t = parseHtmlText(
        QStringLiteral("<p align=\"&#99;enter\"><font color=\"&#x23;00FF00\" size=\"&#51;0\">k"),
        kBase, {});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(describe(t), "C:[s30#ff00]k");
}

TEST(HtmlTextParser, BoundsNestingAndParagraphCount) {
    QString deep;
    // No text stands between these tags, so however many take effect, the result is one span
    // holding the "x".
    for (int i = 0; i < 100000; ++i) deep += QStringLiteral("<font size=\"+1\"><b>");
    deep += QStringLiteral("x");
    HtmlParseLimits limits;
    StyledText t = parseHtmlText(deep, kBase, {}, limits);
    ASSERT_EQ(t.size(), 1u);
    ASSERT_EQ(t[0].spans.size(), 1u);
    // Only the tags within the depth limit took effect.
    EXPECT_LE(t[0].spans[0].style.size, kBase.size + 20.0 * limits.maxDepth);

    QString many;
    for (int i = 0; i < 50; ++i) many += QStringLiteral("l<br>");
    limits.maxParagraphs = 10;
    t = parseHtmlText(many, kBase, {}, limits);
    EXPECT_EQ(t.size(), 10u);
    // Text beyond the limit is kept, not dropped: nine paragraphs hold one 'l' each and the tenth
    // collects the other 50 - 9 = 41.
    EXPECT_EQ(t.back().plainText().count(u'l'), 41);
}

TEST(HtmlTextParser, TextFormatSetsParagraphMetricsInTwips) {
    StyledText t = parseHtmlText(QStringLiteral("<textformat leftmargin=\"5\" rightmargin=\"7\" "
                                                "indent=\"-3\" leading=\"2\" blockindent=\"4\">"
                                                "<p>a</p></textformat><p>b</p>"),
                                 kBase, {});
    ASSERT_EQ(t.size(), 2u);
    // Attribute values are pixels, stored times 20: 5 becomes 100, and a negative indent of -3
    // becomes -60.
    EXPECT_EQ(t[0].format.leftMargin, 100);
    EXPECT_EQ(t[0].format.rightMargin, 140);
    EXPECT_EQ(t[0].format.indent, -60);
    EXPECT_EQ(t[0].format.leading, 40);
    EXPECT_EQ(t[0].format.blockIndent, 80);
    // Closing the textformat tag restores the default format for the next paragraph.
    EXPECT_EQ(t[1].format, ParagraphFormat{});
}

TEST(HtmlTextParser, NumericEntitiesBeyondTheBasicPlane) {
    StyledText t = parseHtmlText(QStringLiteral("&#x1F600;&nbsp;"), kBase, {});
    ASSERT_EQ(t.size(), 1u);
    // The first code needs a surrogate pair in a QString, and &nbsp; becomes the no-break space
    // U+00A0, not an ordinary one.
    EXPECT_EQ(t[0].plainText(), QString::fromUcs4(U"\U0001F600\u00a0"));
}

TEST(PlainStyledText, SplitsAtEveryLineEndKind) {
    StyledText t = plainStyledText(QStringLiteral("a\r\rb\r\nc\n"), kBase, {});
    // The paragraphs are "a", empty, "b", "c" and empty. Two carriage returns in a row are two
    // breaks, \r\n is one, and the final \n opens a last empty paragraph.
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].plainText(), "a");
    // An empty paragraph has no spans at all, so code that walks paragraphs cannot count on a
    // first one.
    EXPECT_TRUE(t[1].spans.empty());
    EXPECT_EQ(t[2].plainText(), "b");
    EXPECT_EQ(t[3].plainText(), "c");
}

}  // namespace
}  // namespace swf::render
