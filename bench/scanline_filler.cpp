#include "scanline_filler.h"

#include <QGradient>
#include <algorithm>
#include <climits>
#include <cmath>

namespace bench {

namespace {

constexpr double kFlatness = 0.1;  // device pixels between a curve and its lines
constexpr int kMaxCurveLines = 4096;

// Each 8-bit channel of a premultiplied pixel times a / 255, rounded; two channels per multiply.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t rb = (x & 0xff00ffu) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    std::uint32_t ag = ((x >> 8) & 0xff00ffu) * a;
    ag = (ag + ((ag >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return ag | rb;
}

// Source-over of `src` (premultiplied) at coverage c (0 to 255) onto `dst`.
inline void blend(std::uint32_t& dst, std::uint32_t src, std::uint32_t c) {
    if (c == 255) {
        if ((src >> 24) == 255) {
            dst = src;
            return;
        }
    } else {
        src = byteMul(src, c);
    }
    dst = src + byteMul(dst, 255 - (src >> 24));
}

inline std::uint32_t coverage8(float a) {
    return std::uint32_t(a * 255.0f + 0.5f);
}

// The table's colour at ramp position t after the spread.
inline std::uint32_t rampColor(const ScanlinePaint& paint, float t) {
    switch (paint.spread) {
        case ScanlinePaint::Spread::Pad:
            break;
        case ScanlinePaint::Spread::Repeat:
            t -= std::floor(t);
            break;
        case ScanlinePaint::Spread::Reflect:
            t = std::fabs(t - 2.0f * std::floor(t * 0.5f));  // 0 to 2
            if (t > 1.0f) t = 2.0f - t;
            break;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return paint.table[std::size_t(t * 255.0f + 0.5f)];
}

// The 256 premultiplied colours of the stops, interpolated as premultiplied colours (as Qt's
// default interpolation does) or per unpremultiplied component.
std::array<std::uint32_t, 256> rampTable(const QGradient& g) {
    const QGradientStops stops = g.stops();
    const bool premultipliedMix = g.interpolationMode() == QGradient::ColorInterpolation;
    struct Rgba {
        double a, r, g, b;
    };
    auto rgba = [&](const QColor& c) {
        const double a = c.alphaF(), k = premultipliedMix ? a : 1.0;
        return Rgba{a, c.redF() * k, c.greenF() * k, c.blueF() * k};
    };
    std::array<std::uint32_t, 256> table{};
    std::size_t next = 0;
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        while (next < std::size_t(stops.size()) && stops[qsizetype(next)].first <= t) ++next;
        Rgba c;
        if (next == 0) {
            c = rgba(stops.front().second);
        } else if (next == std::size_t(stops.size())) {
            c = rgba(stops.back().second);
        } else {
            const auto& [at0, c0] = stops[qsizetype(next - 1)];
            const auto& [at1, c1] = stops[qsizetype(next)];
            const double f = at1 > at0 ? (t - at0) / (at1 - at0) : 1.0;
            const Rgba p = rgba(c0), q = rgba(c1);
            c = {p.a + (q.a - p.a) * f, p.r + (q.r - p.r) * f, p.g + (q.g - p.g) * f,
                 p.b + (q.b - p.b) * f};
        }
        if (!premultipliedMix) c = {c.a, c.r * c.a, c.g * c.a, c.b * c.a};
        auto byte = [](double v) {
            return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        };
        table[std::size_t(i)] = byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
    return table;
}

}  // namespace

std::optional<ScanlinePaint> ScanlinePaint::fromBrush(const QBrush& brush,
                                                      const QTransform& toDevice) {
    ScanlinePaint paint;
    if (brush.style() == Qt::SolidPattern) {
        paint.color = qPremultiply(brush.color().rgba());
        return paint;
    }
    const QGradient* g = brush.gradient();
    if (!g || g->coordinateMode() != QGradient::LogicalMode) return std::nullopt;
    // Qt maps a brush by its own transform first, then by the painter's.
    bool invertible = false;
    const QTransform toLogical = (brush.transform() * toDevice).inverted(&invertible);
    if (!invertible) return std::nullopt;
    QTransform logicalToUnit;
    if (g->type() == QGradient::LinearGradient) {
        const auto* l = static_cast<const QLinearGradient*>(g);
        const QPointF s = l->start(), d = l->finalStop() - l->start();
        const double len2 = d.x() * d.x() + d.y() * d.y();
        if (len2 <= 0) return std::nullopt;
        // x: the projection onto the ramp, 0 at the start and 1 at the final stop.
        logicalToUnit = QTransform(d.x() / len2, -d.y() / len2, d.y() / len2, d.x() / len2,
                                   -(s.x() * d.x() + s.y() * d.y()) / len2,
                                   (s.x() * d.y() - s.y() * d.x()) / len2);
        paint.kind = Kind::Linear;
    } else if (g->type() == QGradient::RadialGradient) {
        const auto* r = static_cast<const QRadialGradient*>(g);
        if (r->focalPoint() != r->center() || r->focalRadius() != 0 || r->radius() <= 0)
            return std::nullopt;
        const double k = 1 / r->radius();
        logicalToUnit = QTransform(k, 0, 0, k, -r->center().x() * k, -r->center().y() * k);
        paint.kind = Kind::Radial;
    } else {
        return std::nullopt;
    }
    paint.toGradient = toLogical * logicalToUnit;
    paint.spread = g->spread() == QGradient::ReflectSpread  ? Spread::Reflect
                   : g->spread() == QGradient::RepeatSpread ? Spread::Repeat
                                                            : Spread::Pad;
    paint.table = rampTable(*g);
    return paint;
}

ScanlineFiller::ScanlineFiller(QImage& target) : target_(target) {}

std::optional<ScanlineFiller::Box> ScanlineFiller::flatten(const QPainterPath& path,
                                                           const QTransform& toDevice) {
    edges_.clear();
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    QPointF start, at;
    bool finite = true, open = false;
    auto extend = [&](QPointF p) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    };
    auto lineTo = [&](QPointF p) {
        if (p != at) edges_.push_back({at.x(), at.y(), p.x(), p.y()});
        at = p;
        extend(p);
    };
    auto point = [&](int i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = toDevice.map(QPointF(e.x, e.y));
        finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
        return p;
    };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (open) lineTo(start);  // closes the subpath before
            start = at = point(i);
            extend(at);
            open = true;
        } else if (e.isLineTo()) {
            lineTo(point(i));
        } else if (e.isCurveTo() && i + 2 < count) {
            const QPointF p0 = at, p1 = point(i), p2 = point(i + 1), p3 = point(i + 2);
            i += 2;
            // A cubic's second derivative is at most 6 d, so n lines stray by 3 d / (4 n^2).
            const QPointF dd1 = p0 - 2 * p1 + p2, dd2 = p1 - 2 * p2 + p3;
            const double d = std::max(std::hypot(dd1.x(), dd1.y()), std::hypot(dd2.x(), dd2.y()));
            const double lines = std::ceil(std::sqrt(3 * d / (4 * kFlatness)));
            const int n = std::clamp(std::isfinite(lines) ? int(lines) : 1, 1, kMaxCurveLines);
            for (int k = 1; k < n; ++k) {
                const double t = double(k) / n, u = 1 - t;
                lineTo(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
            }
            lineTo(p3);
        }
    }
    if (open) lineTo(start);
    if (!finite || edges_.empty()) return std::nullopt;
    const int x0 = int(std::max(0.0, std::floor(minX))), y0 = int(std::max(0.0, std::floor(minY)));
    const int x1 = int(std::min(double(target_.width()), std::ceil(maxX)));
    const int y1 = int(std::min(double(target_.height()), std::ceil(maxY)));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Box{x0, y0, x1 - x0, y1 - y0};
}

void ScanlineFiller::accumulate(const Box& box) {
    const std::size_t cells = std::size_t(box.w + 2) * std::size_t(box.h);
    if (cells_.size() < cells) cells_.resize(cells, 0.0f);
    if (rowFirst_.size() < std::size_t(box.h)) {
        rowFirst_.resize(std::size_t(box.h), INT_MAX);
        rowLast_.resize(std::size_t(box.h), -1);
    }
    if (coverage_.size() < std::size_t(box.w + 2)) coverage_.resize(std::size_t(box.w + 2));
    for (const Edge& e : edges_)
        addLine(e.x0 - box.x, e.y0 - box.y, e.x1 - box.x, e.y1 - box.y, box);
}

// The line in box coordinates. A line's share reaches every cell to its right, so the parts
// left of the box run down its left side and the parts right of it down its right side.
void ScanlineFiller::addLine(double x0, double y0, double x1, double y1, const Box& box) {
    if (y0 == y1) return;
    const double w = box.w;
    for (const double edge : {0.0, w}) {
        if ((x0 < edge) != (x1 < edge) && x0 != edge && x1 != edge) {
            const double y = y0 + (y1 - y0) * (edge - x0) / (x1 - x0);
            addLine(x0, y0, edge, y, box);
            addLine(edge, y, x1, y1, box);
            return;
        }
    }
    x0 = std::clamp(x0, 0.0, w);
    x1 = std::clamp(x1, 0.0, w);
    double d = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        d = -1;
    }
    const double dxdy = (x1 - x0) / (y1 - y0);
    const int first = std::max(0, int(std::floor(y0)));
    const int last = std::min(box.h, int(std::ceil(y1)));
    for (int row = first; row < last; ++row) {
        const double top = std::max(y0, double(row)), bottom = std::min(y1, double(row + 1));
        if (bottom <= top) continue;
        const double xTop = std::clamp(x0 + (top - y0) * dxdy, 0.0, w);
        const double xBottom = std::clamp(x0 + (bottom - y0) * dxdy, 0.0, w);
        addRowPiece(row, xTop, xBottom, d * (bottom - top), box.w);
    }
}

// The piece of a line within one pixel row, `d` its signed height. Pixel j's share is d times
// the mean, over the piece, of how much of [j, j + 1] lies right of the line; a cell holds the
// difference of its pixel's share and the one before, so the row's running sum reads shares.
void ScanlineFiller::addRowPiece(int row, double xTop, double xBottom, double d, int w) {
    float* cells = cells_.data() + std::size_t(row) * std::size_t(w + 2);
    const double left = std::min(xTop, xBottom), right = std::max(xTop, xBottom);
    const int i0 = int(left);
    int last;
    if (right - left < 1e-9 || right <= i0 + 1) {
        const double mid = (left + right) / 2 - i0;
        cells[i0] += float(d * (1 - mid));
        cells[i0 + 1] += float(d * mid);
        last = i0 + 1;
    } else {
        // With the line's x spread evenly over [left, right], the share of pixel j is
        // d (R(j + 1 - left) - R(j + 1 - right)) / (right - left), R the integral of min(v, 1)
        // over [0, u]; from ceil(right) on it is all of d.
        auto ramp = [](double u) { return u <= 0 ? 0.0 : u < 1 ? u * u / 2 : u - 0.5; };
        const double k = d / (right - left);
        last = int(std::ceil(right));
        double before = 0;
        for (int j = i0; j < last; ++j) {
            const double share = k * (ramp(j + 1 - left) - ramp(j + 1 - right));
            cells[j] += float(share - before);
            before = share;
        }
        cells[last] += float(d - before);
    }
    rowFirst_[std::size_t(row)] = std::min(rowFirst_[std::size_t(row)], i0);
    rowLast_[std::size_t(row)] = std::max(rowLast_[std::size_t(row)], last);
}

std::pair<int, int> ScanlineFiller::rowCoverage(int row, const Box& box, Qt::FillRule rule) {
    int& firstCell = rowFirst_[std::size_t(row)];
    int& lastCell = rowLast_[std::size_t(row)];
    if (lastCell < firstCell) return {0, 0};
    float* cells = cells_.data() + std::size_t(row) * std::size_t(box.w + 2);
    const int first = firstCell, last = lastCell;
    firstCell = INT_MAX;
    lastCell = -1;
    float sum = 0;
    float* out = coverage_.data();
    if (rule == Qt::WindingFill) {
        for (int j = first; j <= last; ++j) {
            sum += cells[j];
            cells[j] = 0;
            out[j] = std::min(1.0f, std::fabs(sum));
        }
    } else {
        for (int j = first; j <= last; ++j) {
            sum += cells[j];
            cells[j] = 0;
            float a = std::fabs(sum);
            a -= 2.0f * std::floor(a * 0.5f);
            out[j] = a > 1.0f ? 2.0f - a : a;
        }
    }
    return {first, std::min(last + 1, box.w)};
}

void ScanlineFiller::paintRow(int y, int x0, int x1, const float* cover,
                              const ScanlinePaint& paint) {
    std::uint32_t* dst = reinterpret_cast<std::uint32_t*>(target_.scanLine(y)) + x0;
    const int n = x1 - x0;
    if (paint.kind == ScanlinePaint::Kind::Solid) {
        for (int i = 0; i < n; ++i) {
            const std::uint32_t c = coverage8(cover[i]);
            if (c) blend(dst[i], paint.color, c);
        }
        return;
    }
    // The gradient's unit-space position of the first pixel's centre and its step along x.
    const QTransform& m = paint.toGradient;
    const QPointF p = m.map(QPointF(x0 + 0.5, y + 0.5));
    const float du = float(m.m11()), dv = float(m.m12());
    float u = float(p.x()), v = float(p.y());
    if (paint.kind == ScanlinePaint::Kind::Linear) {
        for (int i = 0; i < n; ++i, u += du) {
            const std::uint32_t c = coverage8(cover[i]);
            if (c) blend(dst[i], rampColor(paint, u), c);
        }
    } else {
        for (int i = 0; i < n; ++i, u += du, v += dv) {
            const std::uint32_t c = coverage8(cover[i]);
            if (c) blend(dst[i], rampColor(paint, std::sqrt(u * u + v * v)), c);
        }
    }
}

void ScanlineFiller::fill(const QPainterPath& path, const QTransform& toDevice, Qt::FillRule rule,
                          const ScanlinePaint& paint) {
    const std::optional<Box> box = flatten(path, toDevice);
    if (!box) return;
    accumulate(*box);
    for (int row = 0; row < box->h; ++row) {
        const auto [first, end] = rowCoverage(row, *box, rule);
        if (first < end)
            paintRow(box->y + row, box->x + first, box->x + end, coverage_.data() + first, paint);
    }
}

std::vector<float> ScanlineFiller::coverage(const QPainterPath& path, const QTransform& toDevice,
                                            Qt::FillRule rule) {
    std::vector<float> out(std::size_t(target_.width()) * std::size_t(target_.height()), 0.0f);
    const std::optional<Box> box = flatten(path, toDevice);
    if (!box) return out;
    accumulate(*box);
    for (int row = 0; row < box->h; ++row) {
        const auto [first, end] = rowCoverage(row, *box, rule);
        for (int j = first; j < end; ++j)
            out[std::size_t(box->y + row) * std::size_t(target_.width()) +
                std::size_t(box->x + j)] = coverage_[std::size_t(j)];
    }
    return out;
}

}  // namespace bench
