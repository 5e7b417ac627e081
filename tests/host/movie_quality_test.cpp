/*
 * Checks how quality settings are read from names and numbers, and which drawing quality each one
 * gives while playback keeps up or falls behind.
 */
#include "host/movie_quality.h"

#include <gtest/gtest.h>

namespace {

using host::DrawQuality;
using host::MovieQuality;

TEST(MovieQuality, NamesAreReadInAnyCaseAndOthersNameNothing) {
    struct Case {
        QString text;
        std::optional<MovieQuality> quality;
    };
    // Case and surrounding spaces are ignored, but the rest has to match a whole name: a shortened
    // name, a longer one, a space inside and a digit all give nothing.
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
        EXPECT_EQ(host::qualityFromName(c.text), c.quality) << c.text.toStdString();
    // The name given for each setting must read back as the same setting.
    for (MovieQuality q : {MovieQuality::Low, MovieQuality::Medium, MovieQuality::High,
                           MovieQuality::Best, MovieQuality::AutoLow, MovieQuality::AutoHigh})
        EXPECT_EQ(host::qualityFromName(host::qualityName(q)), q);
}

TEST(MovieQuality, NumbersZeroAndOneOnly) {
    EXPECT_EQ(host::qualityFromNumber(0), MovieQuality::Low);
    EXPECT_EQ(host::qualityFromNumber(1), MovieQuality::High);
    // Numbers beyond 0 and 1 give no setting; they are not moved to the nearest one.
    EXPECT_EQ(host::qualityFromNumber(2), std::nullopt);
    EXPECT_EQ(host::qualityFromNumber(-1), std::nullopt);
}

TEST(MovieQuality, AutomaticSettingsDrawLowWhilePlaybackFallsBehind) {
    EXPECT_EQ(host::drawQuality(MovieQuality::AutoHigh, true), DrawQuality::High);
    // The flag tells whether playback keeps up. AutoHigh drops to Low without it, while Medium and
    // Best are drawn as they were chosen.
    EXPECT_EQ(host::drawQuality(MovieQuality::AutoHigh, false), DrawQuality::Low);
    EXPECT_EQ(host::drawQuality(MovieQuality::AutoLow, false), DrawQuality::Low);
    EXPECT_EQ(host::drawQuality(MovieQuality::Medium, false), DrawQuality::Medium);
    EXPECT_EQ(host::drawQuality(MovieQuality::Best, false), DrawQuality::Best);
}

}  // namespace
