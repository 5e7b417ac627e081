/*
 * Checks the decoding and encoding of URL variables with fixed strings, then sends all 256 byte
 * values through both as a name and as a value.
 */
#include <gtest/gtest.h>

#include "swf/loading/url_variables.h"

namespace swf::loading {
namespace {

// An empty piece between two ampersands gives no pair, a name without an equals sign gets an empty
// value, and only the first equals sign splits. Broken percent escapes stay as text, and the
// surrogates D83D and DE00 join into one four-byte character.
TEST(UrlVariables, DecodesAsLoadVariablesReads) {
    const UrlVariables v = decodeUrlVariables(
        "score=100&name=Ann+Lee&&city=S%C3%A3o%20Paulo&flag&empty=&pct=50%&bad=%zz&eq=a=b"
        "&u=%u00E9%uD83D%uDE00&%41=x");
    const UrlVariables expected = {
        {"score", "100"}, {"name", "Ann Lee"}, {"city", "S\xC3\xA3o Paulo"},
        {"flag", ""},     {"empty", ""},       {"pct", "50%"},
        {"bad", "%zz"},   {"eq", "a=b"},       {"u", "\xC3\xA9\xF0\x9F\x98\x80"},
        {"A", "x"},
    };
    EXPECT_EQ(v, expected);
    EXPECT_TRUE(decodeUrlVariables("").empty());
    EXPECT_EQ(decodeUrlVariables("a=1&b=2&c=3", 2).size(), 2u);
}

TEST(UrlVariables, EncodesAsEscapeWrites) {
    EXPECT_EQ(urlEscape("a b+c/d.e_f-g~\xC3\xA9"), "a%20b%2Bc%2Fd%2Ee%5Ff%2Dg%7E%C3%A9");
    const UrlVariables v = {{"name", "Ann & Bob"}, {"score", "1=2"}, {"", "x"}};
    const std::string text = encodeUrlVariables(v);
    EXPECT_EQ(text, "name=Ann%20%26%20Bob&score=1%3D2&=x");
    // Every byte survives a round trip.
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(decodeUrlVariables(encodeUrlVariables({{all, all}})), (UrlVariables{{all, all}}));
    // Unescaping alone leaves the plus sign as it is; only the decoding of variables turns it into
    // a space.
    EXPECT_EQ(urlUnescape("a+b%20c"), "a+b c");
}

}  // namespace
}  // namespace swf::loading
