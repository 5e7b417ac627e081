#pragma once

// Where the stage of a movie lies in the movie control: the mapping from stage twips to the
// control's pixels that the zoom, scale mode and alignment settings make together.

#include "swf/format/geometry.h"

#include <QSizeF>
#include <QTransform>

#include <string>

namespace control {

enum class ScaleMode {
    ShowAll = 0,   // the whole stage, as large as fits, keeping its proportions
    NoBorder = 1,  // the control filled, keeping proportions, cropping the stage
    ExactFit = 2,  // the stage stretched to the control
    NoScale = 3,   // one stage pixel to one pixel of the control
};

// Alignment flags; with neither flag of a pair the stage is centred along that axis, and with
// both the first (left, top) wins.
enum AlignFlag : int {
    kAlignLeft = 1,
    kAlignRight = 2,
    kAlignTop = 4,
    kAlignBottom = 8,
};

struct MovieView {
    // Percent of the stage's width and height the view shows, about the centre of the control:
    // 80 enlarges by a quarter, 120 shows more than the stage. 0 or below means 100.
    int zoom = 100;
    int scaleMode = 0;  // a ScaleMode value; unknown values show all
    int alignMode = 0;  // AlignFlag bits; other bits are ignored

    bool operator==(const MovieView&) const = default;
};

// Stage twips to control pixels (logical pixels; multiply by the device pixel ratio for device
// pixels). A stage without area maps as if it were one pixel square, so the result is always
// usable; an empty control gives a transform that maps everything to its corner.
QTransform movieViewTransform(const swf::Rect& stageTwips, QSizeF control, const MovieView& view);

// The name scripts read in Stage.scaleMode for a ScaleMode value; unknown values show all.
const char* stageScaleModeName(int scaleMode);
// The letters scripts read in Stage.align for AlignFlag bits ("LT", "B", "" when centred).
std::string stageAlignLetters(int alignMode);

}  // namespace control
