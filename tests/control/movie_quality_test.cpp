/*
 * Checks how a quality setting is read from a name or a number, and which drawing quality it leads
 * to; input that matches no setting gives nullopt, not a default.
 */
#include "control/movie_quality.h"

#include <gtest/gtest.h>

namespace {

using control::DrawQuality;
using control::MovieQuality;

TEST(MovieQuality, NamesAreReadInAnyCaseAndOthersNameNothing) {
    struct Case {
        QString text;
        std::optional<MovieQuality> quality;
    };
    // Spaces around a name are ignored but not inside it: " high " reads as High, "Auto High" as
    // nothing. Digits are not names, so "1" fails here although the number 1 gives High.
    const Case cases[] = {
        {"Low", MovieQuality::Low},
        {"medium", MovieQuality::Medium},
        {"HIGH", MovieQuality::High},
        {"bEsT", MovieQuality::Best},
        {"autolow", MovieQuality::AutoLow},
        {"AutoHigh", MovieQuality::AutoHigh},
        {" high ", MovieQuality::High},
        {"", std::nullopt},
        {"Med", std::nullopt},
        {"Auto High", std::nullopt},
        {"1", std::nullopt},
        {"Highest", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(control::qualityFromName(c.text), c.quality) << c.text.toStdString();
    // Whatever qualityName writes must read back as the same setting; a new setting has to be
    // added to this list to be covered.
    for (MovieQuality q : {MovieQuality::Low, MovieQuality::Medium, MovieQuality::High,
                           MovieQuality::Best, MovieQuality::AutoLow, MovieQuality::AutoHigh})
        EXPECT_EQ(control::qualityFromName(control::qualityName(q)), q);
}

TEST(MovieQuality, NumbersZeroAndOneOnly) {
    EXPECT_EQ(control::qualityFromNumber(0), MovieQuality::Low);
    EXPECT_EQ(control::qualityFromNumber(1), MovieQuality::High);
    EXPECT_EQ(control::qualityFromNumber(2), std::nullopt);
    EXPECT_EQ(control::qualityFromNumber(-1), std::nullopt);
}

TEST(MovieQuality, AutomaticSettingsDrawLowWhilePlaybackFallsBehind) {
    // The flag is false while playback falls behind: AutoHigh then drops from High to Low, while
    // Medium and Best stay as set.
    EXPECT_EQ(control::drawQuality(MovieQuality::AutoHigh, true), DrawQuality::High);
    EXPECT_EQ(control::drawQuality(MovieQuality::AutoHigh, false), DrawQuality::Low);
    EXPECT_EQ(control::drawQuality(MovieQuality::AutoLow, false), DrawQuality::Low);
    EXPECT_EQ(control::drawQuality(MovieQuality::Medium, false), DrawQuality::Medium);
    EXPECT_EQ(control::drawQuality(MovieQuality::Best, false), DrawQuality::Best);
}

}  // namespace
