/*
 * Parses small movies, passes them to movieInfoJson and searches the resulting JSON text for
 * expected pieces, leaving the rest of the text unchecked. One movie fills in many values, the
 * other shows how absent ones are written.
 */
#include <gtest/gtest.h>

#include "swf/format/movie_info.h"
#include "swf_writer.h"

namespace swf {
namespace {

using testing::Bytes;
using testing::MovieBuilder;

TEST(MovieInfo, SummaryOfADamagedCompressedMovie) {
    Bytes file = MovieBuilder()
                     .version(6)
                     .compression(testing::Compression::Zlib)
                     .stage({0, 300, 0, 150})
                     .frameRate(12.5)
                     .background(0xAB, 0xCD, 0xEF)
                     .tag(testing::kFrameLabel, testing::frameLabel("a\"b\\c\n"))
                     .showFrame()
                     .tag(300, {1, 2})
                     .tag(testing::kFileAttributes, testing::fileAttributes(true, false))
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    // A warning with characters that JSON must escape.
    m.warnings.push_back({42, "tab\there \"quoted\""});
    std::string json = movieInfoJson(m, file.size());
    // At 20 units to a pixel, 300 by 150 is reported as 15 by 7.5, while xMax stays 300. A comma
    // after a number keeps 2 from matching 20.
    for (const char* piece : {
             "\"version\": 6,",
             "\"compression\": \"zlib\",",
             "\"fileSize\": ",
             "\"declaredLength\": ",
             "\"width\": 15, \"height\": 7.5",
             "\"xMax\": 300",
             "\"frameRate\": 12.5,",
             "\"frameCount\": 2,",
             "\"framesRead\": 2,",
             "\"background\": \"#abcdef\",",
             "\"actionScript3\": true,",
             "\"FrameLabel\": 1",
             "\"ShowFrame\": 2",
             "\"unknownTags\": 1,",
             "\"unknownTagCodes\": [300],",
             "{\"offset\": 42, \"message\": \"tab\\there \\\"quoted\\\"\"}",
         })
        EXPECT_NE(json.find(piece), std::string::npos) << piece << "\n" << json;
}

TEST(MovieInfo, NoBackgroundIsNull) {
    Movie m = parseMovie(MovieBuilder().build());
    std::string json = movieInfoJson(m, 0);
    // Absent values keep their keys: null for the colour, an empty list for the warnings.
    EXPECT_NE(json.find("\"background\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"warnings\": []"), std::string::npos) << json;
}

}  // namespace
}  // namespace swf
