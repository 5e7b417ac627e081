#pragma once

// Fonts of the system standing in for fonts a movie names but does not embed. The generic names
// ask for Arial, Times New Roman and Courier New (metric-compatible stand-ins where installed),
// then for the generic families sans-serif, serif and monospace; other names go through the
// system's font matching, which falls back to a sans family when nothing fits.

#include <QFont>

#include "swf/render/text_style.h"

namespace swf::render {

// Device fonts need a running QGuiApplication; without one, text in device fonts is skipped.
bool deviceFontsAvailable();

// The font for a style, sized so that one pixel of the font is one twip (the EM height in twips,
// bounded to what the font system handles well).
QFont deviceFont(const TextStyle& style);

// The pixel size deviceFont uses for an EM height in twips; at least 1.
int deviceFontPixelSize(double emTwips);

}  // namespace swf::render
