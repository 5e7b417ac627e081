// Right-to-left text in edit text fields: the embedding levels of mixed text, and lines drawn
// in their visual order with carets beside their characters. The font has 'A' (1000 units
// wide), alef (500) and bet (300), so every glyph's place tells which it is.

#include <gtest/gtest.h>

#include "swf/render/bidi_levels.h"
#include "swf/render/edit_text_layout.h"
#include "text_test_support.h"

namespace swf::render {
namespace {

constexpr char16_t kAlef = 0x05d0, kBet = 0x05d1;

QString text(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

struct LevelCase {
    const char* name;
    std::u16string text;
    std::vector<std::uint8_t> levels;
};

TEST(BidiLevels, ResolveTheLevelsOfMixedText) {
    const LevelCase cases[] = {
        {"LeftToRight", u"ab c", {0, 0, 0, 0}},
        {"HebrewInEnglish", u"a \u05d0\u05d1 b", {0, 0, 1, 1, 0, 0}},
        // A space between two Hebrew words is Hebrew; the paragraph is right to left.
        {"HebrewParagraph", u"\u05d0 \u05d1.", {1, 1, 1, 1}},
        {"NumbersInHebrew", u"\u05d0 12", {1, 1, 2, 2}},
        {"NumbersInEnglish", u"a 12", {0, 0, 0, 0}},
        {"EnglishInHebrew", u"\u05d0 ab \u05d1", {1, 1, 2, 2, 1, 1}},
        // Arabic letters make the digits after them Arabic numbers.
        {"ArabicDigits", u"\u0627 1", {1, 1, 2}},
    };
    for (const LevelCase& c : cases) {
        const BidiLevels l = bidiLevels(text(c.text));
        EXPECT_EQ(l.levels, c.levels) << c.name;
    }
}

TEST(BidiLevels, VisualOrderReversesRunsFromTheHighestLevel) {
    EXPECT_EQ(visualOrder({0, 1, 1, 0}), (std::vector<std::size_t>{0, 2, 1, 3}));
    EXPECT_EQ(visualOrder({1, 1, 2, 2, 1}), (std::vector<std::size_t>{4, 2, 3, 1, 0}));
    EXPECT_EQ(visualOrder({0, 0}), (std::vector<std::size_t>{0, 1}));
}

class RightToLeftLayout : public ::testing::Test {
  protected:
    RightToLeftLayout() {
        font_ = std::make_unique<EmbeddedFont>(QStringLiteral("Squares"), false, false, 1024, 3,
                                               [](int) { return QPainterPath(); });
        font_->setCodes({u'A', kAlef, kBet});
        font_->setLayout({1000, 500, 300}, {800, 200, 0});
    }

    TextLine line(std::u16string_view s) {
        EditTextLayoutOptions o;
        o.bounds = QRectF(0, 0, 8000, 4000);
        o.multiline = true;
        o.embeddedFonts = true;
        o.findFont = [this](const TextStyle&) { return font_.get(); };
        o.baseStyle = style_;
        const EditTextLayout l = layoutEditText(plainStyledText(text(s), style_, {}), o);
        EXPECT_EQ(l.lines.size(), 1u);
        return l.lines.empty() ? TextLine{} : l.lines.front();
    }

    // Each glyph with its x, left to right.
    static std::vector<std::pair<int, double>> glyphsOf(const TextLine& line) {
        std::vector<std::pair<int, double>> out;
        for (const TextPiece& p : line.pieces)
            for (std::size_t i = 0; i < p.glyphs.size(); ++i)
                out.emplace_back(p.glyphs[i], p.origin.x() + p.glyphX[i]);
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        return out;
    }

    std::unique_ptr<EmbeddedFont> font_;
    TextStyle style_ = testing::textStyle(QStringLiteral("Squares"), 1024);
};

TEST_F(RightToLeftLayout, HebrewInsideEnglishShowsReversed) {
    const TextLine l = line(u"A\u05d0\u05d1A");
    // Alef (glyph 1) is read before bet (glyph 2), so it stands right of it.
    EXPECT_EQ(glyphsOf(l),
              (std::vector<std::pair<int, double>>{{0, 40}, {2, 1040}, {1, 1340}, {0, 1840}}));
    // Carets sit before each character in reading order: right of alef, right of bet...
    EXPECT_EQ(l.caretX, (std::vector<double>{40, 1840, 1340, 1840, 2840}));
}

TEST_F(RightToLeftLayout, AHebrewParagraphEndsAtItsLeft) {
    const TextLine l = line(u"\u05d0\u05d1");
    EXPECT_EQ(glyphsOf(l), (std::vector<std::pair<int, double>>{{2, 40}, {1, 340}}));
    EXPECT_EQ(l.caretX, (std::vector<double>{840, 340, 40}));
}

TEST_F(RightToLeftLayout, EnglishInsideHebrewKeepsItsOrder) {
    const TextLine l = line(u"\u05d0AA\u05d1");
    // Visual: bet, A, A, alef.
    EXPECT_EQ(glyphsOf(l),
              (std::vector<std::pair<int, double>>{{2, 40}, {0, 340}, {0, 1340}, {1, 2340}}));
}

}  // namespace
}  // namespace swf::render
