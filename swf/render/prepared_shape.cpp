#include "swf/render/prepared_shape.h"

#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "swf/render/draw_budget.h"
#include "swf/render/gradient_brush.h"
#include "swf/render/shape_geometry.h"

namespace swf::render {

namespace {

bool isBitmapFill(FillType t) {
    return t == FillType::RepeatingBitmap || t == FillType::ClippedBitmap ||
           t == FillType::NonSmoothedRepeatingBitmap || t == FillType::NonSmoothedClippedBitmap;
}

GradientSpec gradientSpec(const FillStyle& style) {
    GradientSpec desc;
    desc.kind = style.type == FillType::LinearGradient  ? GradientSpec::Kind::Linear
                : style.type == FillType::FocalGradient ? GradientSpec::Kind::Focal
                                                        : GradientSpec::Kind::Radial;
    desc.spread = style.gradient.spread == SpreadMode::Reflect  ? GradientSpec::Spread::Reflect
                  : style.gradient.spread == SpreadMode::Repeat ? GradientSpec::Spread::Repeat
                                                                : GradientSpec::Spread::Pad;
    desc.interpolation = style.gradient.interpolation == InterpolationMode::Linear
                             ? GradientSpec::Interpolation::LinearRgb
                             : GradientSpec::Interpolation::Rgb;
    desc.focalPoint = style.gradient.focalPoint;
    for (const auto& s : style.gradient.stops) desc.stops.push_back({s.ratio, toQColor(s.color)});
    desc.matrix = toQTransform(style.matrix);
    return desc;
}

// A clipped bitmap shows its edge pixels beyond its edges. A texture brush repeats instead, so
// the image gets a border copied from its edges, wide enough to reach the edges of the area the
// fill covers (within bounds), and at least one pixel so that smoothing blends an edge with
// itself rather than with the opposite side.
struct Border {
    int left = 1, top = 1, right = 1, bottom = 1;
};

constexpr int kMaxBorder = 1024;
constexpr std::int64_t kMaxBorderedPixels = std::int64_t{1} << 24;

Border borderFor(const QImage& image, const QTransform& bitmapToShape, const QRectF& area) {
    Border b;
    bool invertible = false;
    const QTransform shapeToBitmap = bitmapToShape.inverted(&invertible);
    if (!invertible || area.isEmpty()) return b;
    const QRectF reach = shapeToBitmap.mapRect(area);
    auto need = [](double beyond) {
        if (std::isnan(beyond)) return 1;
        return int(std::clamp(std::ceil(beyond) + 1, 1.0, double(kMaxBorder)));
    };
    b.left = need(-reach.left());
    b.top = need(-reach.top());
    b.right = need(reach.right() - image.width());
    b.bottom = need(reach.bottom() - image.height());
    const std::int64_t pixels =
        std::int64_t(image.width() + b.left + b.right) * (image.height() + b.top + b.bottom);
    if (pixels > kMaxBorderedPixels) return Border{};
    return b;
}

QImage withCopiedBorder(const QImage& image, const Border& b) {
    const int w = image.width(), h = image.height();
    const QImage::Format format = image.format() == QImage::Format_RGB32
                                      ? image.format()
                                      : QImage::Format_ARGB32_Premultiplied;
    const QImage in = image.convertToFormat(format);
    QImage out(w + b.left + b.right, h + b.top + b.bottom, format);
    if (out.isNull()) return image;
    for (int y = 0; y < out.height(); ++y) {
        const auto* src =
            reinterpret_cast<const QRgb*>(in.constScanLine(std::clamp(y - b.top, 0, h - 1)));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) dst[x] = src[std::clamp(x - b.left, 0, w - 1)];
    }
    return out;
}

QBrush bitmapBrush(const QImage& image, const FillStyle& style, const QRectF& area) {
    const bool clipped =
        style.type == FillType::ClippedBitmap || style.type == FillType::NonSmoothedClippedBitmap;
    QTransform t = toQTransform(style.matrix);
    if (!clipped) {
        QBrush brush(image);
        brush.setTransform(t);
        return brush;
    }
    const Border border = borderFor(image, t, area);
    QBrush brush(withCopiedBorder(image, border));
    brush.setTransform(QTransform::fromTranslate(-border.left, -border.top) * t);
    return brush;
}

Qt::PenCapStyle capFor(CapStyle c) {
    switch (c) {
        case CapStyle::None:
            return Qt::FlatCap;
        case CapStyle::Square:
            return Qt::SquareCap;
        default:
            return Qt::RoundCap;
    }
}

Qt::PenJoinStyle joinFor(JoinStyle j) {
    switch (j) {
        case JoinStyle::Bevel:
            return Qt::BevelJoin;
        case JoinStyle::Miter:
            return Qt::MiterJoin;
        default:
            return Qt::RoundJoin;
    }
}

QPen scalingPen(const LineStyle& l, const QBrush& brush) {
    QPen pen(brush, l.width);
    pen.setCapStyle(capFor(l.startCap));
    pen.setJoinStyle(joinFor(l.join));
    if (l.join == JoinStyle::Miter) pen.setMiterLimit(std::max(1.0, l.miterLimit));
    return pen;
}

// True when the transform scales both axes alike (rotation and mirroring allowed).
bool scalesEvenly(const QTransform& t) {
    const double a = std::hypot(t.m11(), t.m12()), b = std::hypot(t.m21(), t.m22());
    const double dot = t.m11() * t.m21() + t.m12() * t.m22();
    return std::abs(a - b) <= 0.01 * std::max(a, b) && std::abs(dot) <= 0.01 * a * b;
}

// The prepared pen unless the device scale or the colour transform asks for another.
QPen penFor(const PreparedItem& item, const QBrush& brush, bool tinted, const QTransform& device,
            const PaintContext& context) {
    const LineStyle& l = item.line;
    // Strokes never get thinner than a pixel, however far the movie zooms out, and hairlines
    // (width 0) stay one pixel at any zoom.
    // The scale modes: "none" keeps the movie's width, "horizontal" (no horizontal scaling)
    // follows only the vertical scale and "vertical" only the horizontal one. In a nine-sliced
    // clip the pen's width (its shape's own scale taken in) is measured by the line scale.
    const bool noScale = l.noHScale || l.noVScale;
    const bool sliced = context.lineScale > 0 && !(l.noHScale && l.noVScale);
    const double pixels = l.noHScale && l.noVScale ? l.width * context.stageScale
                          : sliced                 ? item.pen.widthF() * context.lineScale
                          : l.noHScale ? l.width * std::hypot(device.m21(), device.m22())
                          : l.noVScale ? l.width * std::hypot(device.m11(), device.m12())
                                       : l.width * std::sqrt(std::abs(device.determinant()));
    const bool thin = l.width == 0 || pixels < 1.0;
    // A stretched or skewed object keeps strokes of one width all round, as the scaled pen of
    // the painter would not.
    const bool uneven = !scalesEvenly(device);
    if (!thin && !noScale && !uneven && !tinted && !sliced) return item.pen;
    QPen pen = tinted ? scalingPen(l, brush) : item.pen;
    if (thin) {
        pen.setWidthF(1.0);
        pen.setCosmetic(true);
    } else if (noScale || uneven || sliced) {
        pen.setWidthF(pixels);
        pen.setCosmetic(true);
    }
    return pen;
}

}  // namespace

PreparedFill prepareFill(const FillStyle& style, BitmapSource* bitmaps, const QRectF& area) {
    PreparedFill f;
    f.style = style;
    if (style.type == FillType::Solid) {
        f.brush = QBrush(toQColor(style.color));
    } else if (isBitmapFill(style.type)) {
        f.smooth = style.type == FillType::RepeatingBitmap || style.type == FillType::ClippedBitmap;
        const QImage* image = bitmaps ? bitmaps->bitmap(style.bitmapId) : nullptr;
        if (image && !image->isNull())
            f.brush = bitmapBrush(*image, style, area);
        else
            f.missing = true;
    } else {
        f.brush = makeGradientBrush(gradientSpec(style));
    }
    return f;
}

PreparedShape prepareShape(const Shape& shape, bool windingFill, BitmapSource* bitmaps) {
    PreparedShape out;
    ShapeGeometry geometry = buildShapeGeometry(shape, windingFill);
    out.bounds = geometry.bounds;
    out.tooComplex = geometry.tooComplex;
    for (auto& group : geometry.groups) {
        const StyleTable& table = shape.styles[group.table];
        for (auto& f : group.fills) {
            PreparedItem item;
            item.path = std::move(f.path);
            item.seams = std::move(f.seams);
            item.fill = prepareFill(table.fills[f.style], bitmaps, item.path.boundingRect());
            // Id 65535 is what authoring tools write for "no bitmap": not worth a warning.
            if (item.fill.missing && item.fill.style.bitmapId != 0xFFFF) ++out.missingBitmaps;
            out.items.push_back(std::move(item));
        }
        for (auto& l : group.lines) {
            PreparedItem item;
            item.stroke = true;
            item.path = std::move(l.path);
            item.line = table.lines[l.style];
            FillStyle solid;
            solid.color = item.line.color;
            // Strokes reach past their path by half their width.
            const double half = item.line.width / 2.0 + 20;
            item.fill = prepareFill(item.line.fill ? *item.line.fill : solid, bitmaps,
                                    item.path.boundingRect().adjusted(-half, -half, half, half));
            item.pen = scalingPen(item.line, item.fill.brush);
            out.lineReach = std::max(out.lineReach, half);
            out.items.push_back(std::move(item));
        }
    }
    for (const PreparedItem& item : out.items) {
        out.pathElements += item.path.elementCount() + item.seams.elementCount();
        const FillType type = item.fill.style.type;
        out.pixelCost = std::max(out.pixelCost, isBitmapFill(type)        ? kBitmapPixelCost
                                                : type == FillType::Solid ? std::int64_t{1}
                                                                          : kGradientPixelCost);
    }
    return out;
}

std::int64_t pixelsToTint(const PreparedShape& shape, const ColorTransform& cx) {
    if (cx.isIdentity() || cx.onlyScalesAlpha()) return 0;
    std::int64_t pixels = 0;
    for (const PreparedItem& item : shape.items) {
        const PreparedFill& f = item.fill;
        if (f.missing || !isBitmapFill(f.style.type) || (f.hasTinted && f.tintedFor == cx))
            continue;
        const QImage texture = f.brush.textureImage();
        pixels += std::int64_t(texture.width()) * texture.height();
    }
    return pixels;
}

QBrush brushFor(const PreparedFill& fill, const ColorTransform& cx, double* opacity) {
    *opacity = 1.0;
    if (cx.isIdentity()) return fill.brush;
    switch (fill.style.type) {
        case FillType::Solid:
            return QBrush(cx.apply(toQColor(fill.style.color)));
        case FillType::LinearGradient:
        case FillType::RadialGradient:
        case FillType::FocalGradient:
            break;
        default:
            if (cx.onlyScalesAlpha()) {
                *opacity = std::clamp(cx.multiply[3], 0.0, 1.0);
                return fill.brush;
            }
            break;
    }
    if (fill.hasTinted && fill.tintedFor == cx) return fill.tinted;
    QBrush tinted;
    if (fill.style.type == FillType::LinearGradient ||
        fill.style.type == FillType::RadialGradient || fill.style.type == FillType::FocalGradient)
        tinted = makeGradientBrush(gradientSpec(fill.style), &cx);
    else
        tinted = QBrush(cx.apply(fill.brush.textureImage()));
    // The brush's own placement, which is the style's matrix unless the shape was moved into
    // another's coordinates (a nine-sliced clip's).
    tinted.setTransform(fill.brush.transform());
    fill.tinted = tinted;
    fill.tintedFor = cx;
    fill.hasTinted = true;
    return tinted;
}

namespace {

// The cap of one end of an open line, in device pixels: `at` the end, `outward` the direction
// the line leaves through it, `width` the stroke's.
void addCap(QPainterPath& out, CapStyle cap, QPointF at, QPointF outward, double width) {
    const double half = width / 2, length = std::hypot(outward.x(), outward.y());
    if (cap == CapStyle::None || half <= 0) return;
    if (length == 0) {
        if (cap == CapStyle::Round) out.addEllipse(at, half, half);
        return;
    }
    const QPointF d = outward / length * half, n(-d.y(), d.x());
    if (cap == CapStyle::Round) {
        // The half disc beyond the end, so a translucent line is not covered twice.
        QPolygonF arc;
        constexpr int kSteps = 24;
        for (int i = 0; i <= kSteps; ++i) {
            const double t = M_PI * i / kSteps;
            arc << at + n * std::cos(t) + d * std::sin(t);
        }
        arc << arc.front();
        out.addPolygon(arc);
        return;
    }
    QPolygonF square;
    square << at + n << at + n + d << at - n + d << at - n << at + n;
    out.addPolygon(square);
}

// A stroke whose two ends have caps of their own: drawn without caps, then each open
// subpath's start and end capped as its style says.
void strokeWithCaps(QPainter& painter, const QPainterPath& path, QPen pen, const LineStyle& l) {
    pen.setCapStyle(Qt::FlatCap);
    painter.strokePath(path, pen);
    const QTransform device = painter.worldTransform();
    const double width =
        pen.isCosmetic() ? pen.widthF() : pen.widthF() * std::sqrt(std::abs(device.determinant()));
    QPainterPath caps;
    caps.setFillRule(Qt::WindingFill);
    auto capSubpath = [&](int first, int last) {
        if (last <= first) return;
        const QPointF a = device.map(QPointF(path.elementAt(first)));
        const QPointF b = device.map(QPointF(path.elementAt(first + 1)));
        const QPointF y = device.map(QPointF(path.elementAt(last - 1)));
        const QPointF z = device.map(QPointF(path.elementAt(last)));
        if (QPointF(path.elementAt(first)) == QPointF(path.elementAt(last))) return;  // closed
        addCap(caps, l.startCap, a, a - b, width);
        addCap(caps, l.endCap, z, z - y, width);
    };
    int start = 0;
    for (int i = 1; i <= path.elementCount(); ++i) {
        if (i == path.elementCount() || path.elementAt(i).isMoveTo()) {
            capSubpath(start, i - 1);
            start = i;
        }
    }
    if (caps.isEmpty()) return;
    painter.save();
    painter.resetTransform();
    QBrush brush = pen.brush();
    brush.setTransform(brush.transform() * device);
    painter.fillPath(caps, brush);
    painter.restore();
}

// Pixel hinting: the stroke drawn on the device with its points snapped to pixel centres, so
// that a line a whole number of pixels wide covers whole pixels instead of blurring across two.
void strokeHinted(QPainter& painter, const QPainterPath& path, QPen pen) {
    const QTransform device = painter.worldTransform();
    QPainterPath snapped = device.map(path);
    for (int i = 0; i < snapped.elementCount(); ++i) {
        const QPainterPath::Element e = snapped.elementAt(i);
        snapped.setElementPositionAt(i, std::floor(e.x) + 0.5, std::floor(e.y) + 0.5);
    }
    if (!pen.isCosmetic()) {
        pen.setWidthF(pen.widthF() * std::sqrt(std::abs(device.determinant())));
        pen.setCosmetic(true);
    }
    QBrush brush = pen.brush();
    if (brush.style() != Qt::SolidPattern) {
        brush.setTransform(brush.transform() * device);
        pen.setBrush(brush);
    }
    painter.save();
    painter.resetTransform();
    painter.strokePath(snapped, pen);
    painter.restore();
}

// A stroke of a pen at least this many device pixels wide is the fill of the area the pen
// covers, as Qt's stroker makes it; Qt draws thinner pens along a path of its own.
constexpr double kStrokeAreaMinPixels = 1.25;

// A stroke drawn as Qt strokes it, pixel for pixel: Qt fills the area its stroker outlines
// with the pen's brush. A shape kept across pictures keeps that area, made once, rather than
// running the stroker over the path in every picture.
void strokePlain(QPainter& painter, const PreparedItem& item, const QPen& pen, bool keepArea) {
    const double pixels =
        pen.widthF() * std::sqrt(std::abs(painter.worldTransform().determinant()));
    // The kept area is the prepared pen's: a pen of another width or joins is stroked.
    const bool preparedPen = pen.widthF() == item.pen.widthF() &&
                             pen.joinStyle() == item.pen.joinStyle() &&
                             pen.capStyle() == item.pen.capStyle();
    if (!keepArea || !preparedPen || pen.isCosmetic() || pen.style() != Qt::SolidLine ||
        !(pixels >= kStrokeAreaMinPixels)) {
        painter.strokePath(item.path, pen);
        return;
    }
    if (!item.hasStrokeArea) {
        item.strokeArea = QPainterPathStroker(pen).createStroke(item.path);
        item.hasStrokeArea = true;
    }
    painter.fillPath(item.strokeArea, pen.brush());
}

}  // namespace

void paintShape(QPainter& painter, const PreparedShape& shape, const PaintContext& context) {
    const double baseOpacity = painter.opacity();
    const bool tinted = !context.colorTransform.isIdentity();
    const bool smoothing = smoothsBitmaps(context.quality);
    const bool aa = antialiased(context.quality);
    painter.setRenderHint(QPainter::Antialiasing, aa);
    for (const PreparedItem& item : shape.items) {
        if (item.fill.missing) continue;
        double opacity = 1.0;
        const QBrush brush =
            tinted ? brushFor(item.fill, context.colorTransform, &opacity) : item.fill.brush;
        // Changing a render hint costs a painter state change: only bitmaps care about this one.
        if (item.fill.brush.style() == Qt::TexturePattern)
            painter.setRenderHint(QPainter::SmoothPixmapTransform, item.fill.smooth && smoothing);
        if (opacity != 1.0) painter.setOpacity(baseOpacity * opacity);
        if (item.stroke) {
            const QPen pen = penFor(item, brush, tinted, painter.worldTransform(), context);
            if (item.line.pixelHinting)
                strokeHinted(painter, item.path, pen);
            else if (item.line.startCap != item.line.endCap)
                strokeWithCaps(painter, item.path, pen, item.line);
            else
                strokePlain(painter, item, pen, shape.keepsStrokeAreas);
        } else {
            painter.fillPath(item.path, brush);
            // Only an opaque fill can go under its neighbour without showing twice.
            if (aa && !item.seams.isEmpty() && opacity == 1.0 && brush.isOpaque()) {
                QPen seam(brush, 1.0);
                seam.setCosmetic(true);
                seam.setCapStyle(Qt::FlatCap);  // nothing past the ends of the shared edge
                painter.strokePath(item.seams, seam);
            }
        }
        if (opacity != 1.0) painter.setOpacity(baseOpacity);
    }
}

}  // namespace swf::render
