// What BitmapData asks of the renderer: draw() of an instance or a bitmap, applyFilter() and
// loadBitmap()'s decoding. Every draw is made in a layer of the target's size and composed onto
// the target in its blend mode, clipped to the clip rectangle, so a bitmap drawn into itself
// (directly or by drawing a clip that shows it) reads its pixels as they were before the draw.

#include <QPainter>
#include <algorithm>

#include "swf/render/blend_modes.h"
#include "swf/render/filter_layer.h"
#include "swf/render/image_painter.h"
#include "swf/render/paint_context.h"
#include "swf/render/renderer.h"

namespace swf {

using namespace render;

namespace {

// The target's pixels as an image sharing them.
QImage imageOf(BitmapSurface& s) {
    return QImage(reinterpret_cast<uchar*>(s.pixels()), s.width(), s.height(), s.width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

QImage copyOf(const BitmapSurface& s) {
    return QImage(reinterpret_cast<const uchar*>(s.pixels()), s.width(), s.height(), s.width() * 4,
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}

QTransform matrixOf(const BitmapDrawOptions& o) {
    return QTransform(o.a, o.b, o.c, o.d, o.tx, o.ty);
}

// Composes a layer onto the target within the clip; an opaque target stays opaque.
void compose(BitmapSurface& target, const QImage& layer, const BitmapDrawOptions& o) {
    QImage image = imageOf(target);
    QPainter painter(&image);
    if (o.clip) painter.setClipRect(QRect(o.clip->x, o.clip->y, o.clip->width, o.clip->height));
    if (!composeLayer(painter, layer, QPoint(0, 0), int(o.blendMode)))
        composeLayer(painter, layer, QPoint(0, 0), int(BlendMode::Normal));
    painter.end();
    if (!target.transparent()) {
        std::uint32_t* p = target.pixels();
        for (std::size_t i = 0, n = std::size_t(target.width()) * std::size_t(target.height());
             i < n; ++i)
            p[i] = unpremultiply(p[i]) | 0xFF000000u;
    }
}

QImage emptyLayer(const BitmapSurface& target) {
    QImage layer(target.width(), target.height(), QImage::Format_ARGB32_Premultiplied);
    if (!layer.isNull()) layer.fill(Qt::transparent);
    return layer;
}

}  // namespace

bool Renderer::drawInstance(BitmapSurface& target, const DisplayObject& source,
                            const BitmapDrawOptions& o) {
    if (target.disposed()) return false;
    QImage layer = emptyLayer(target);
    if (layer.isNull()) return false;
    {
        QPainter painter(&layer);
        if (o.clip) painter.setClipRect(QRect(o.clip->x, o.clip->y, o.clip->width, o.clip->height));
        drawInstanceContent(
            painter, source, QTransform::fromScale(1.0 / 20, 1.0 / 20) * matrixOf(o),
            toColorTransform(o.colorTransform), o.smoothing ? Quality::Best : Quality::Medium);
    }
    compose(target, layer, o);
    return true;
}

bool Renderer::drawSurface(BitmapSurface& target, const BitmapSurface& source,
                           const BitmapDrawOptions& o) {
    if (target.disposed() || source.disposed()) return false;
    QImage layer = emptyLayer(target);
    if (layer.isNull()) return false;
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing, true);
        paintImage(painter, copyOf(source), matrixOf(o), toColorTransform(o.colorTransform),
                   o.smoothing);
    }
    compose(target, layer, o);
    return true;
}

bool Renderer::applyFilter(BitmapSurface& target, const BitmapSurface& source,
                           const PixelRect& sourceRect, int atX, int atY, const Filter& filter) {
    const PixelRect area = sourceRect.intersected(source.rect());
    if (target.disposed() || area.empty()) return false;
    RenderWarnings& warnings = warningsToAdd();
    const std::vector<LayerFilter> filters = layerFilters({filter}, 1.0, warnings);
    if (filters.empty()) return false;
    const QSize targetSize(target.width(), target.height());
    const int margin = filtersMargin(filters, targetSize);
    // The source's pixels with room around them for what the filter spreads.
    QImage layer(area.width + 2 * margin, area.height + 2 * margin,
                 QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return false;
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(margin, margin), copyOf(source),
                          QRect(area.x, area.y, area.width, area.height));
    }
    std::int64_t budget = filterBudget(targetSize);
    const std::int64_t pixels = std::int64_t(layer.width()) * layer.height();
    const std::vector<LayerFilter> affordable =
        affordableFilters(filters, pixels, budget, warnings);
    if (affordable.empty()) return false;
    for (const LayerFilter& f : placedFilters(affordable, QPointF(margin, margin)))
        layer = applyLayerFilter(layer, f);
    // The result replaces the target's pixels where it lands, source corner at (atX, atY).
    QImage image = imageOf(target);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(atX - margin, atY - margin), layer);
    painter.end();
    if (!target.transparent()) {
        std::uint32_t* p = target.pixels();
        for (std::size_t i = 0, n = std::size_t(target.width()) * std::size_t(target.height());
             i < n; ++i)
            p[i] = unpremultiply(p[i]) | 0xFF000000u;
    }
    return true;
}

std::shared_ptr<BitmapSurface> Renderer::decodeBitmap(std::uint16_t id) {
    const QImage* image = movieBitmap(id);
    if (!image || image->isNull()) return nullptr;
    const QImage pixels = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto s = BitmapSurface::make(pixels.width(), pixels.height(), pixels.hasAlphaChannel(), 0);
    if (!s) return nullptr;
    for (int y = 0; y < pixels.height(); ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y)), pixels.width(),
                    s->pixels() + std::size_t(y) * std::size_t(pixels.width()));
    return s;
}

}  // namespace swf
