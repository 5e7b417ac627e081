#include "host/twips.h"

#include "host/runtime_error.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
constexpr float kMaxPixels = 16000.0f;
}

int twipsToPixels(float twips) {
    if (!std::isfinite(twips)) return 0;
    return static_cast<int>(std::lround(std::clamp(twips / kTwipsPerPixel, 0.0f, kMaxPixels)));
}

float twipsReadBack(float setTwips, int pixels) {
    if (setTwips >= 0 && twipsToPixels(setTwips) == pixels) return setTwips;
    return pixelsToTwips(pixels);
}

void checkSize(float twips) {
    if (!std::isfinite(twips) || twips < 0)
        throw RuntimeError(RuntimeError::kInvalidPropertyValue, "Invalid property value");
}

}  // namespace host
