/*
 * Checks how a list of arguments becomes one quoted command-line string, and how Mid cuts text by
 * a position counted from one.
 */
#include "host/runtime.h"
#include "host/text.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ArgumentsAreJoinedAndQuotedAsAFileManagerPassesThem) {
    struct Case {
        QStringList arguments;
        QString text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"/home/ann/movies/intro.swf"}, "\"/home/ann/movies/intro.swf\""},
        {{"/home/ann/big", "movie.swf"}, "\"/home/ann/big movie.swf\""},
        {{""}, "\"\""},
        {{"a\"b"}, "\"a\"b\""},
    };
    for (const Case& c : cases) EXPECT_EQ(host::commandLineFromArguments(c.arguments), c.text);
}

TEST(CommandLine, MidCountsFromOneAndRefusesANegativeLength) {
    // The quoted name has 11 characters, so nine from position 2 leave out both quotes.
    EXPECT_EQ(host::Mid("\"intro.swf\"", 2, 9), "intro.swf");
    EXPECT_EQ(host::Mid("\"\"", 2, 0), "");
    EXPECT_EQ(host::Mid("abc", 2, 10), "bc");
    EXPECT_EQ(host::Mid("abc", 5, 1), "");
    try {
        // A start past the end gives empty text, as "abc" from 5 shows, so the error here can come
        // from the length alone.
        host::Mid("x", 2, -1);
        FAIL();
    } catch (const host::RuntimeError& e) {
        EXPECT_EQ(e.number(), host::RuntimeError::kInvalidProcedureCall);
        EXPECT_EQ(e.description(), "Invalid procedure call or argument");
    }
    // Positions begin at one, so a start of zero is refused and not read as the beginning.
    EXPECT_THROW(host::Mid("abc", 0, 1), host::RuntimeError);
}

}  // namespace
