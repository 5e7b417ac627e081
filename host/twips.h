#pragma once

// The window runtime's unit of length: 15 twips per logical pixel, held in single precision.

namespace host {

inline constexpr float kTwipsPerPixel = 15.0f;

// Pixels for a twips value, rounded to the nearest pixel and bounded so that no window or control
// grows past what the window system can hold.
int twipsToPixels(float twips);
inline float pixelsToTwips(int pixels) {
    return static_cast<float>(pixels) * kTwipsPerPixel;
}

// Reads back a twips value set earlier while the pixel size still matches it, so that arithmetic
// on sizes in twips stays exact; otherwise the pixel size in twips.
float twipsReadBack(float setTwips, int pixels);

// Raises "Invalid property value" for a negative or non-finite size.
void checkSize(float twips);

}  // namespace host
