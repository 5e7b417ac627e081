/*
 * Works out the stage's place in the control from a scale based on the two fit ratios, an offset
 * for the space left over and a zoom about the control's centre, all joined in one transform. The
 * two functions at the end turn the same mode and flag numbers into the text that scripts read.
 */
#include "control/movie_view.h"

#include <algorithm>

namespace control {

namespace {
constexpr double kTwipsPerStagePixel = 20.0;

// Where a span of `shown` pixels starts inside `available` pixels.
double alignedOffset(double available, double shown, bool first, bool last) {
    if (first) return 0;
    if (last) return available - shown;
    // Negative when the stage outgrows the control: 400 available and 500 shown give -50, which
    // crops 50 pixels at each side.
    return (available - shown) / 2;
}
}  // namespace

QTransform movieViewTransform(const swf::Rect& stageTwips, QSizeF control, const MovieView& view) {
    // At least one pixel each way, so that the fit ratios never divide by zero.
    const double stageWidth = std::max(stageTwips.width() / kTwipsPerStagePixel, 1.0);
    const double stageHeight = std::max(stageTwips.height() / kTwipsPerStagePixel, 1.0);
    const double width = std::max(control.width(), 0.0);
    const double height = std::max(control.height(), 0.0);

    const double fitX = width / stageWidth, fitY = height / stageHeight;
    double scaleX = 1, scaleY = 1;
    switch (static_cast<ScaleMode>(view.scaleMode)) {
        case ScaleMode::NoBorder:
            // The larger ratio fills the control: an 800 by 400 control and a 400 by 400 stage
            // give fits of 2 and 1, so the stage is drawn 800 by 800 and half its height is
            // cropped.
            scaleX = scaleY = std::max(fitX, fitY);
            break;
        case ScaleMode::ExactFit:
            scaleX = fitX;
            scaleY = fitY;
            break;
        case ScaleMode::NoScale:
            break;
        case ScaleMode::ShowAll:
        default:
            scaleX = scaleY = std::min(fitX, fitY);
            break;
    }

    const double left = alignedOffset(width, stageWidth * scaleX, view.alignMode & kAlignLeft,
                                      view.alignMode & kAlignRight);
    const double top = alignedOffset(height, stageHeight * scaleY, view.alignMode & kAlignTop,
                                     view.alignMode & kAlignBottom);
    // The setting says how much of the stage to show, so it is inverted: 50 gives a factor of 2.
    const double zoom = view.zoom > 0 ? 100.0 / view.zoom : 1.0;
    const double centreX = width / 2, centreY = height / 2;

    // Read from the right: stage twips to stage pixels at the origin, fitted and aligned, then
    // zoomed about the control's centre.
    QTransform t;
    t.translate(centreX, centreY);
    t.scale(zoom, zoom);
    t.translate(-centreX, -centreY);
    t.translate(left, top);
    t.scale(scaleX / kTwipsPerStagePixel, scaleY / kTwipsPerStagePixel);
    // The stage need not start at zero. This step acts before the scaling, so it is in twips.
    t.translate(-stageTwips.xMin, -stageTwips.yMin);
    return t;
}

const char* stageScaleModeName(int scaleMode) {
    switch (static_cast<ScaleMode>(scaleMode)) {
        case ScaleMode::NoBorder:
            return "noBorder";
        case ScaleMode::ExactFit:
            return "exactFit";
        case ScaleMode::NoScale:
            return "noScale";
        case ScaleMode::ShowAll:
        default:
            return "showAll";
    }
}

std::string stageAlignLetters(int alignMode) {
    std::string letters;
    // The order L, T, R, B is fixed and differs from that of the flag values: 2 + 4 gives "TR".
    if (alignMode & kAlignLeft) letters += 'L';
    if (alignMode & kAlignTop) letters += 'T';
    if (alignMode & kAlignRight) letters += 'R';
    if (alignMode & kAlignBottom) letters += 'B';
    return letters;
}

}  // namespace control
