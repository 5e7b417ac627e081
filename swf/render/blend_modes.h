#pragma once

// Composing a rendered layer onto what lies below it with the blend modes placements can carry.

#include <QImage>
#include <QPainter>
#include <optional>

namespace swf::render {

// The blend mode numbers as placements store them.
enum class BlendMode : int {
    Normal = 1,  // 0 also means normal
    Layer = 2,
    Multiply = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Difference = 7,
    Add = 8,
    Subtract = 9,
    Invert = 10,
    Alpha = 11,
    Erase = 12,
    Overlay = 13,
    HardLight = 14,
};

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
