/*
 * Sets the control's size in twips by resizing the widget in whole pixels.
 */
#include "host/movie_control.h"

#include <cmath>

namespace host {

namespace {
// Negative sizes become 0; 100 twips are 6.67 and give 7.
int twipsToPixels(float twips) {
    return static_cast<int>(std::lround(std::max(0.0f, twips) / 15.0f));
}
}  // namespace

void MovieControl::setHeight(float twips) { resize(width(), twipsToPixels(twips)); }
void MovieControl::setWidth(float twips) { resize(twipsToPixels(twips), height()); }

}  // namespace host
