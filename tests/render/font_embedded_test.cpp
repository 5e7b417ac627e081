/*
 * Builds small fonts whose glyphs are rectangles drawn by a lambda, and checks when that lambda
 * runs and which numbers the font reports. Advances and metrics are derived without a table until
 * setLayout supplies one, which then wins for the glyphs it covers.
 */
#include <gtest/gtest.h>

#include "swf/render/font_embedded.h"

namespace swf::render {
namespace {

TEST(EmbeddedFont, BuildsEachOutlineOnceOnFirstUse) {
    std::vector<int> built;
    EmbeddedFont font(QStringLiteral("F"), false, false, 1024, 2, [&](int glyph) {
        built.push_back(glyph);
        QPainterPath p;
        p.addRect(0, -100 * (glyph + 1), 100, 100);
        return p;
    });
    EXPECT_TRUE(built.empty());
    const QPainterPath* first = &font.outline(1);
    EXPECT_EQ(&font.outline(1), first);
    EXPECT_EQ(font.outline(1).boundingRect(), QRectF(0, -200, 100, 100));
    EXPECT_EQ(built, std::vector<int>{1});
    // The font has two glyphs, so 2 and -1 are out of range: both yield an empty path, and the
    // list checked below shows that the builder was not called for them.
    EXPECT_TRUE(font.outline(2).isEmpty());
    EXPECT_TRUE(font.outline(-1).isEmpty());
    EXPECT_EQ(built, std::vector<int>{1});
}

TEST(EmbeddedFont, MapsCodesAndReadsTheLayoutTable) {
    EmbeddedFont font(QStringLiteral("F"), true, false, 20480, 3, [](int) {
        QPainterPath p;
        p.addRect(0, -1000, 2000, 1000);
        return p;
    });
    font.setCodes({u'a', u'b', u'a'});
    EXPECT_EQ(font.glyphFor(u'a'), 0);  // the first glyph of a repeated code
    EXPECT_EQ(font.glyphFor(u'b'), 1);
    EXPECT_EQ(font.glyphFor(u'z'), -1);
    EXPECT_EQ(font.glyphFor(0x1F600), -1);
    EXPECT_EQ(font.codeOf(1), u'b');
    EXPECT_FALSE(font.codeOf(3).has_value());

    // Without a layout table, advances come from the outlines and metrics are typical.
    EXPECT_GT(font.advance(0), 2000);
    EXPECT_DOUBLE_EQ(font.metrics().ascent, 20480 * 0.8);

    // The table covers glyphs 0 and 1 of three, so glyph 2 keeps its outline advance, while 5 is
    // no glyph at all and gives 0.
    font.setLayout({500, 600}, {900, 100, 20});
    font.addKerning(u'a', u'b', -40);
    EXPECT_EQ(font.advance(1), 600);
    EXPECT_GT(font.advance(2), 2000);  // past the table: from the outline
    EXPECT_EQ(font.advance(5), 0);
    EXPECT_EQ(font.kerning(u'a', u'b'), -40);
    EXPECT_EQ(font.kerning(u'b', u'a'), 0);
    EXPECT_EQ(font.metrics().ascent, 900);
    EXPECT_EQ(font.metrics().leading, 20);
}

}  // namespace
}  // namespace swf::render
