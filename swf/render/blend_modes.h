#pragma once

// Composing a rendered layer onto what lies below it with the blend modes placements can carry.

#include <QImage>
#include <QPainter>
#include <optional>

#include "swf/format/filters.h"

namespace swf::render {

// Modes are the numbers placements store (swf::BlendMode); 0 also means normal.

// The painter mode that composes a layer directly in this blend mode; nothing for modes that
// take more than one step (subtract, invert) and for numbers no mode has.
std::optional<QPainter::CompositionMode> compositionModeFor(int blendMode);

// True when the mode needs the object drawn into a layer of its own first.
bool needsLayer(int blendMode);

// True for the modes that change the layer below rather than add colour (alpha, erase): they
// only mean something inside a parent that has a layer of its own.
bool actsOnParentLayer(int blendMode);

// Composes `layer` (premultiplied, device pixels) at `topLeft` onto the painter's device in the
// given mode; the painter's transform is ignored. Returns false for a mode it cannot compose,
// which then is drawn normally.
bool composeLayer(QPainter& target, const QImage& layer, QPoint topLeft, int blendMode);

}  // namespace swf::render
