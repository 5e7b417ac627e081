// The one entity decoder both HTML readers share: what it decodes, what it keeps, and how far it
// looks for the ';'.

#include "swf/player/html_entities.h"

#include <gtest/gtest.h>

#include "swf/player/text_field.h"

namespace swf {
namespace {

TEST(HtmlEntities, DecodesKnownAndKeepsTheRestInBothEncodings) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a&amp;b&lt;&gt;&quot;&apos;", "a&b<>\"'"},
        {"&#65;&#x42;&#X43;&nbsp;", "ABC\u00a0"},
        {"&#x1F600;&#1114111;", "\U0001F600\U0010FFFF"},
        {"&#1114112; &#0; &#xD800; &#xDFFF; &#x; &#; &#-1; &#x+26;",
         "&#1114112; &#0; &#xD800; &#xDFFF; &#x; &#; &#-1; &#x+26;"},
        {"&AMP; &bogus; &amp &;", "&AMP; &bogus; &amp &;"},
        {"&&amp;;", "&&;"},
        {"\u00e9&amp;\u00e9", "\u00e9&\u00e9"},
        // Twelve from '&' to ';' is the most read as one entity.
        {"&#0000000038;", "&"},
        {"&#00000000038;", "&#00000000038;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeHtmlEntities(std::string_view(c.in)), c.out) << c.in;
        EXPECT_EQ(decodeHtmlEntities(std::u16string_view(utf8ToUtf16(c.in))), utf8ToUtf16(c.out))
            << c.in;
    }
}

TEST(HtmlEntities, ManyAmpersandsWithoutASemicolonStayAsTheyAre) {
    const std::string many(200000, '&');
    EXPECT_EQ(decodeHtmlEntities(many + "&amp;"), many + "&");
}

}  // namespace
}  // namespace swf
