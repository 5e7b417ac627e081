// Entities in the attribute values of text field HTML: read as in the text, so what htmlText
// writes (escaped) reads back as it was, round trip after round trip, and the formats hold the
// decoded values.

#include <gtest/gtest.h>

#include "scripted_scene.h"
#include "text_writer.h"
#include "timeline_tags.h"

namespace swf::testing {
namespace {

// The symbol "box", a 20 pixel square, for images to show.
std::vector<Tag> boxSymbol() {
    // 400 twips make the 20 pixels. The export gives shape 7 the name that an image's source is
    // matched against, and follows the shape it refers to.
    return {rectShapeTag(7, 400, 400, Color{0, 0, 255}), {kExportAssets, assetList({{7, "box"}})}};
}

struct EntityCase {
    const char* name;
    // Placed inside a single-quoted script string, so a bare apostrophe would end it; the cases
    // write &apos; instead.
    const char* html;
    // Wrapped in a trace call, so it must be one expression without a semicolon.
    const char* probe;     // an expression on the field `t`, traced after each reading
    const char* expected;  // what the probe traces
};

class AttributeEntities : public ::testing::TestWithParam<EntityCase> {};

// Checks the decoded value first, then writes the field's own HTML back three times and checks
// both the HTML and the value again. An ampersand escaped once too often, or not at all, would
// change one of them.
TEST_P(AttributeEntities, ReadDecodedAndStableOverRoundTrips) {
    const EntityCase& c = GetParam();
    const std::string probe = std::string("trace(") + c.probe + ");";
    ScriptedScene scene(
        "_root.createTextField('t', 5, 10, 10, 150, 60); t.html = true;"
        "t.multiline = true; t.htmlText = '" +
            std::string(c.html) + "'; var first = t.htmlText; " + probe +
            "for (var k = 0; k < 3; k++) { t.htmlText = t.htmlText; }"
            "trace(t.htmlText == first); " +
            probe,
        200, 100, boxSymbol());
    // The same probe runs before and after the round trips, so its line must appear twice with the
    // comparison's "true" between.
    const std::string once = std::string(c.expected) + "\n";
    EXPECT_EQ(scene.traced(), once + "true\n" + once);
}

// Numeric entities work in decimal and hexadecimal: &#38; and &#x26; both give '&', and &#108;
// turns "_b&#108;ank" into "_blank". What names no usable character stays as written: an unknown
// name, number 0, the surrogate D800, and &amp without its semicolon. The image cases also look
// for the escaped form in the HTML written back.
const EntityCase kEntityCases[] = {
    {"HrefAndTarget", "<a href=\"a.php?x=1&amp;y=2\" target=\"_b&#108;ank\">link</a>",
     "t.getTextFormat(0).url + \" \" + t.getTextFormat(0).target", "a.php?x=1&y=2 _blank"},
    {"EveryKindInAnHref",
     "<a href=\"q?a=&lt;b&gt;&amp;c=&quot;d&quot;&amp;e=&apos;f&apos;&#38;g=&#x26;\">x</a>",
     "t.getTextFormat(0).url", "q?a=<b>&c=\"d\"&e='f'&g=&"},
    {"UnknownEntitiesStay", "<a href=\"u?a=1&b=2&bogus;&#0;&#xD800;&amp\">x</a>",
     "t.getTextFormat(0).url", "u?a=1&b=2&bogus;&#0;&#xD800;&amp"},
    {"UnquotedValue", "<a href=v?b=1&amp;c=2>x</a>", "t.getTextFormat(0).url", "v?b=1&c=2"},
    {"FaceWithQuotesAndAmpersand", "<font face=\"A&amp;B &quot;Q&quot; &lt;1&gt;\">x</font>",
     "t.getTextFormat(0).font", "A&B \"Q\" <1>"},
    {"NumbersAndNamesInOtherAttributes",
     "<p align=\"&#99;enter\"><font color=\"&#x23;FF0000\" size=\"&#50;0\">x</font></p>",
     "t.getTextFormat(0).align + \" \" + t.getTextFormat(0).color.toString(16) + \" \" + "
     "t.getTextFormat(0).size",
     "center ff0000 20"},
    {"ImageSourceAndId",
     "<img src=\"b&#111;x\" id=\"i&amp;&quot;d\" width=\"20\" height=\"20\" hspace=\"0\" "
     "vspace=\"0\">x",
     "t.getImageReference(\"i&\\\"d\")._width + \" \" + "
     "(t.htmlText.indexOf(\"ID=\\\"i&amp;&quot;d\\\"\") "
     ">= 0)",
     "20 true"},
    {"ImageSourceWithAQuery",
     "<img src=\"p.png?a=1&amp;b=&lt;&quot;&gt;\" width=\"5\" height=\"5\">x",
     "t.htmlText.indexOf(\"SRC=\\\"p.png?a=1&amp;b=&lt;&quot;&gt;\\\"\") >= 0", "true"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AttributeEntities, ::testing::ValuesIn(kEntityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the HTML comes from the field's definition in the movie instead of a script's assignment,
// and must be decoded alike.
TEST(AttributeEntities, AnEditTextsInitialHtmlGivesTheDecodedUrl) {
    EditTextSpec field;
    field.id = 2;
    // 150 by 20 pixels, given in twips.
    field.bounds = Rect{0, 3000, 0, 400};
    // Has the initial text read as markup.
    field.html = true;
    // &#95; is the underscore, so the target becomes "_top".
    field.text = "<p><a href=\"x.php?a=1&amp;b=2\" target=\"&#95;top\">go</a></p>";
    Place place;
    place.characterId = 2;
    place.name = "f";
    // Reads the formats before any script has set the HTML, then assigns the written HTML back and
    // checks that neither it nor the address changes.
    ScriptedScene scene(
        "var g = f.getTextFormat(0); trace(g.url + ' ' + g.target); var h = f.htmlText;"
        "f.htmlText = h; trace(f.htmlText == h); trace(f.getTextFormat(0).url);",
        200, 100, {{kDefineEditText, defineEditTextBody(field)}, placeTag(place)});
    EXPECT_EQ(scene.traced(), "x.php?a=1&b=2 _top\ntrue\nx.php?a=1&b=2\n");
}

}  // namespace
}  // namespace swf::testing
