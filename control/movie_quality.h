#pragma once

// The drawing quality of the movie control, as the Quality and Quality2 settings name it.

#include "swf/render/paint_context.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace control {

enum class MovieQuality {
    Low,       // no anti-aliasing
    Medium,    // anti-aliased shapes, bitmaps unsmoothed
    High,      // anti-aliased shapes, smoothed bitmaps
    Best,      // everything as smooth as it gets
    AutoLow,   // starts low and goes high while playback keeps up
    AutoHigh,  // starts high and goes low while playback falls behind
};

// Quality: 0 is low and 1 high; any other number names no quality.
std::optional<MovieQuality> qualityFromNumber(std::int32_t number);
// Quality2: "Low", "Medium", "High", "Best", "AutoLow" or "AutoHigh" in any case, surrounding
// spaces ignored; any other text names no quality.
std::optional<MovieQuality> qualityFromName(const QString& name);
// The name as Quality2 spells it.
QString qualityName(MovieQuality quality);

// What the renderer draws with for a setting: the two automatic settings draw low or high
// depending on whether playback keeps up.
using DrawQuality = swf::render::Quality;
DrawQuality drawQuality(MovieQuality quality, bool keepingUp);

}  // namespace control
