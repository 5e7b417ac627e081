#include "swf/render/blend_modes.h"

namespace swf::render {

namespace {

// The layer in opaque white wherever it has alpha, to the same degree.
QImage whitened(const QImage& layer) {
    QImage white = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&white);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(white.rect(), Qt::white);
    return white;
}

}  // namespace

std::optional<QPainter::CompositionMode> compositionModeFor(int blendMode) {
    switch (static_cast<BlendMode>(blendMode)) {
        case BlendMode::Normal:
        case BlendMode::Layer:
            return QPainter::CompositionMode_SourceOver;
        case BlendMode::Multiply:
            return QPainter::CompositionMode_Multiply;
        case BlendMode::Screen:
            return QPainter::CompositionMode_Screen;
        case BlendMode::Lighten:
            return QPainter::CompositionMode_Lighten;
        case BlendMode::Darken:
            return QPainter::CompositionMode_Darken;
        case BlendMode::Difference:
            return QPainter::CompositionMode_Difference;
        case BlendMode::Add:
            return QPainter::CompositionMode_Plus;
        case BlendMode::Alpha:
            return QPainter::CompositionMode_DestinationIn;
        case BlendMode::Erase:
            return QPainter::CompositionMode_DestinationOut;
        case BlendMode::Overlay:
            return QPainter::CompositionMode_Overlay;
        case BlendMode::HardLight:
            return QPainter::CompositionMode_HardLight;
        default:
            return blendMode == 0 ? std::optional(QPainter::CompositionMode_SourceOver)
                                  : std::nullopt;
    }
}

bool needsLayer(int blendMode) {
    return blendMode > int(BlendMode::Normal);
}

bool actsOnParentLayer(int blendMode) {
    return blendMode == int(BlendMode::Alpha) || blendMode == int(BlendMode::Erase);
}

bool composeLayer(QPainter& target, const QImage& layer, QPoint topLeft, int blendMode) {
    target.save();
    target.resetTransform();
    bool done = true;
    if (blendMode == int(BlendMode::Invert)) {
        // Difference against white turns the colour below into its inverse, weighted by the
        // layer's coverage.
        target.setCompositionMode(QPainter::CompositionMode_Difference);
        target.drawImage(topLeft, whitened(layer));
    } else if (blendMode == int(BlendMode::Subtract)) {
        // below - layer == invert(invert(below) + layer), with the sum clamped by Plus.
        const QRect area(topLeft, layer.size());
        target.setCompositionMode(QPainter::CompositionMode_Difference);
        target.fillRect(area, Qt::white);
        target.setCompositionMode(QPainter::CompositionMode_Plus);
        target.drawImage(topLeft, layer);
        target.setCompositionMode(QPainter::CompositionMode_Difference);
        target.fillRect(area, Qt::white);
    } else if (blendMode == int(BlendMode::Alpha)) {
        // Whatever the layer does not cover is cut away, not only what lies under its pixels.
        target.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        target.drawImage(topLeft, layer);
        const QRect device(0, 0, target.device()->width(), target.device()->height());
        target.setClipRegion(QRegion(device).subtracted(QRegion(QRect(topLeft, layer.size()))));
        target.setCompositionMode(QPainter::CompositionMode_Clear);
        target.fillRect(device, Qt::transparent);
    } else if (auto mode = compositionModeFor(blendMode)) {
        target.setCompositionMode(*mode);
        target.drawImage(topLeft, layer);
    } else {
        target.drawImage(topLeft, layer);
        done = false;
    }
    target.restore();
    return done;
}

}  // namespace swf::render
