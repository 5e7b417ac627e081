#include "scanline_filler.h"

#include <QGradient>
#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bench {

namespace {

constexpr double kFlatness = 0.1;  // device pixels between a curve and its lines
constexpr int kMaxCurveLines = 4096;

// Each 8-bit channel of a premultiplied pixel times a / 255, rounded; two channels per multiply.
[[gnu::always_inline]] inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t rb = (x & 0xff00ffu) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    std::uint32_t ag = ((x >> 8) & 0xff00ffu) * a;
    ag = (ag + ((ag >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return ag | rb;
}

// Source-over of premultiplied colours at coverages (0 to 1) onto `dst`; with no branches,
// so that the compiler can run it on vectors.
template <typename ColorAt>
[[gnu::always_inline]] inline void blendRow(std::uint32_t* dst, const float* cover, int n,
                                            ColorAt colorAt) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t src = byteMul(colorAt(i), std::uint32_t(cover[i] * 255.0f + 0.5f));
        dst[i] = src + byteMul(dst[i], 255 - (src >> 24));
    }
}

// A translucent premultiplied colour over n pixels.
[[gnu::always_inline]] inline void blendConstant(std::uint32_t* dst, int n, std::uint32_t src) {
    const std::uint32_t keep = 255 - (src >> 24);
    for (int i = 0; i < n; ++i) dst[i] = src + byteMul(dst[i], keep);
}

// n premultiplied colours over n pixels at one coverage c (0 to 255).
[[gnu::always_inline]] inline void blendColors(std::uint32_t* dst, const std::uint32_t* colors,
                                               int n, std::uint32_t c) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t src = c == 255 ? colors[i] : byteMul(colors[i], c);
        dst[i] = src + byteMul(dst[i], 255 - (src >> 24));
    }
}

// Ramp position t after the spread, as an index into the 256 colours.
template <ScanlinePaint::Spread spread>
[[gnu::always_inline]] inline int rampIndex(float t) {
    if constexpr (spread == ScanlinePaint::Spread::Repeat) {
        t -= std::floor(t);
    } else if constexpr (spread == ScanlinePaint::Spread::Reflect) {
        t = std::fabs(t - 2.0f * std::floor(t * 0.5f));  // 0 to 2
        t = std::min(t, 2.0f - t);
    }
    t = t > 0.0f ? t : 0.0f;
    t = t < 1.0f ? t : 1.0f;
    return int(t * 255.0f + 0.5f);
}

// The colours of n pixels along a row of a gradient into `out`; (u, v) is the first pixel's
// centre in the gradient's unit space, (du, dv) the step from one pixel to the next.
#if defined(__x86_64__)
// The table's colours at n indices, in place, eight at a time.
[[gnu::target("avx2")]] void gatherAvx2(const std::uint32_t* table, std::uint32_t* at, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + i),
                            _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 4));
    }
    for (; i < n; ++i) at[i] = table[at[i]];
}
#endif

template <ScanlinePaint::Spread spread, bool avx2>
[[gnu::always_inline]] inline void rampColors(const ScanlinePaint& paint, float u, float v,
                                              float du, float dv, int n, std::uint32_t* out) {
    // Indices first, then colours, so that each loop runs on vectors.
    if (paint.kind == ScanlinePaint::Kind::Linear) {
        for (int i = 0; i < n; ++i) out[i] = std::uint32_t(rampIndex<spread>(u + du * float(i)));
    } else {
        for (int i = 0; i < n; ++i) {
            const float x = u + du * float(i), y = v + dv * float(i);
            out[i] = std::uint32_t(rampIndex<spread>(std::sqrt(x * x + y * y)));
        }
    }
    const std::uint32_t* table = paint.table.data();
#if defined(__x86_64__)
    if constexpr (avx2) {
        gatherAvx2(table, out, n);
        return;
    }
#endif
    for (int i = 0; i < n; ++i) out[i] = table[out[i]];
}

// One run of a row: n pixels from dst on, the first at (x, y), their coverage at `cover` or
// all `constant`; `colors` has room for n gradient colours.
template <bool avx2>
[[gnu::always_inline]] inline void paintSpan(std::uint32_t* dst, int x, int y, int n,
                                             const float* cover, float constant,
                                             const ScanlinePaint& paint, std::uint32_t* colors) {
    const std::uint32_t c = std::uint32_t(constant * 255.0f + 0.5f);
    if (paint.kind == ScanlinePaint::Kind::Solid) {
        const std::uint32_t color = paint.color;
        if (cover) {
            blendRow(dst, cover, n, [color](int) { return color; });
        } else {
            const std::uint32_t src = byteMul(color, c);
            if ((src >> 24) == 255)
                std::fill(dst, dst + n, src);
            else
                blendConstant(dst, n, src);
        }
        return;
    }
    // The unit-space position of the first pixel's centre, and the step along the row.
    const QTransform& m = paint.toGradient;
    const float du = float(m.m11()), dv = float(m.m12());
    const float u = float(m.m11() * (x + 0.5) + m.m21() * (y + 0.5) + m.dx());
    const float v = float(m.m12() * (x + 0.5) + m.m22() * (y + 0.5) + m.dy());
    switch (paint.spread) {
        case ScanlinePaint::Spread::Pad:
            rampColors<ScanlinePaint::Spread::Pad, avx2>(paint, u, v, du, dv, n, colors);
            break;
        case ScanlinePaint::Spread::Reflect:
            rampColors<ScanlinePaint::Spread::Reflect, avx2>(paint, u, v, du, dv, n, colors);
            break;
        case ScanlinePaint::Spread::Repeat:
            rampColors<ScanlinePaint::Spread::Repeat, avx2>(paint, u, v, du, dv, n, colors);
            break;
    }
    if (cover)
        blendRow(dst, cover, n, [colors](int i) { return colors[i]; });
    else
        blendColors(dst, colors, n, c);
}

// The same code built twice: for the processors of the x86-64 baseline and, picked at run
// time as Qt picks its own drawing code, for those with AVX2.
void paintSpanBaseline(std::uint32_t* dst, int x, int y, int n, const float* cover, float constant,
                       const ScanlinePaint& paint, std::uint32_t* colors) {
    paintSpan<false>(dst, x, y, n, cover, constant, paint, colors);
}

#if defined(__x86_64__)
[[gnu::target("avx2,fma")]] void paintSpanAvx2(std::uint32_t* dst, int x, int y, int n,
                                               const float* cover, float constant,
                                               const ScanlinePaint& paint, std::uint32_t* colors) {
    paintSpan<true>(dst, x, y, n, cover, constant, paint, colors);
}
#endif

using PaintSpanFn = void (*)(std::uint32_t*, int, int, int, const float*, float,
                             const ScanlinePaint&, std::uint32_t*);

PaintSpanFn pickPaintSpan() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return paintSpanAvx2;
#endif
    return paintSpanBaseline;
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
    lines_.clear();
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
        if (p != at) lines_.push_back({at.x(), at.y(), p.x(), p.y()});
        at = p;
        extend(p);
    };
    // An affine transform is applied here rather than through map(), which asks its kind on
    // every point.
    const bool affine = toDevice.isAffine();
    const double m11 = toDevice.m11(), m12 = toDevice.m12(), m21 = toDevice.m21(),
                 m22 = toDevice.m22(), dx = toDevice.dx(), dy = toDevice.dy();
    auto point = [&](int i) {
        const QPainterPath::Element& e = path.elementAt(i);
        const QPointF p = affine ? QPointF(m11 * e.x + m21 * e.y + dx, m12 * e.x + m22 * e.y + dy)
                                 : toDevice.map(QPointF(e.x, e.y));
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
            const double d =
                std::sqrt(std::max(QPointF::dotProduct(dd1, dd1), QPointF::dotProduct(dd2, dd2)));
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
    if (!finite || lines_.empty()) return std::nullopt;
    const int x0 = int(std::max(0.0, std::floor(minX))), y0 = int(std::max(0.0, std::floor(minY)));
    const int x1 = int(std::min(double(target_.width()), std::ceil(maxX)));
    const int y1 = int(std::min(double(target_.height()), std::ceil(maxY)));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Box{x0, y0, x1 - x0, y1 - y0};
}

void ScanlineFiller::buildEdges(const Box& box) {
    edges_.clear();
    for (const Line& l : lines_)
        addEdge(l.x0 - box.x, l.y0 - box.y, l.x1 - box.x, l.y1 - box.y, box);
    std::sort(edges_.begin(), edges_.end(),
              [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
}

// A line's share reaches every pixel to its right, so the parts of a line left of the box run
// down its left side and the parts right of it down its right side, where they still count
// for the last column.
void ScanlineFiller::addEdge(double x0, double y0, double x1, double y1, const Box& box) {
    if (y0 == y1) return;
    const double w = box.w;
    for (const double side : {0.0, w}) {
        if ((x0 < side) != (x1 < side) && x0 != side && x1 != side) {
            const double y = y0 + (y1 - y0) * (side - x0) / (x1 - x0);
            addEdge(x0, y0, side, y, box);
            addEdge(side, y, x1, y1, box);
            return;
        }
    }
    x0 = std::clamp(x0, 0.0, w);
    x1 = std::clamp(x1, 0.0, w);
    float winding = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        winding = -1;
    }
    const int first = std::max(0, int(std::floor(y0)));
    const int end = std::min(box.h, int(std::ceil(y1)));
    if (first < end) edges_.push_back({x0, y0, x1, y1, (x1 - x0) / (y1 - y0), winding, first, end});
}

// The piece of an edge within one pixel row, of signed height d. Pixel j's share is d times
// the mean, over the piece, of how much of [j, j + 1] lies right of the line; a cell holds the
// difference of its pixel's share and the one before, so the row's running sum reads shares.
void ScanlineFiller::addRowPiece(const Edge& e, int row, float* cells) {
    const double top = std::max(e.y0, double(row)), bottom = std::min(e.y1, double(row + 1));
    if (bottom <= top) return;
    const double w = double(cells_.size() - 2);
    const double xTop = std::clamp(e.x0 + (top - e.y0) * e.dxdy, 0.0, w);
    const double xBottom = std::clamp(e.x0 + (bottom - e.y0) * e.dxdy, 0.0, w);
    const double d = e.winding * (bottom - top);
    const double left = std::min(xTop, xBottom), right = std::max(xTop, xBottom);
    const int i0 = int(left);
    int end;
    if (right - left < 1e-9 || right <= i0 + 1) {
        const double mid = (left + right) / 2 - i0;
        cells[i0] += float(d * (1 - mid));
        cells[i0 + 1] += float(d * mid);
        end = i0 + 1;
    } else {
        // With the line's x spread evenly over [left, right], the share of pixel j is
        // d (R(j + 1 - left) - R(j + 1 - right)) / (right - left), R the integral of min(v, 1)
        // over [0, u]; from ceil(right) on it is all of d.
        auto ramp = [](double u) { return u <= 0 ? 0.0 : u < 1 ? u * u / 2 : u - 0.5; };
        const double k = d / (right - left);
        end = int(std::ceil(right));
        double before = 0;
        for (int j = i0; j < end; ++j) {
            const double share = k * (ramp(j + 1 - left) - ramp(j + 1 - right));
            cells[j] += float(share - before);
            before = share;
        }
        cells[end] += float(d - before);
    }
    touched_.push_back({i0, end});
}

template <typename SpanFn>
void ScanlineFiller::sweep(const Box& box, Qt::FillRule rule, SpanFn&& span) {
    // cells_ is sized to the box; its cells are zero between rows, so growing keeps it so.
    const std::size_t width = std::size_t(box.w) + 2;
    if (cells_.size() != width) cells_.assign(width, 0.0f);
    if (coverage_.size() < width) coverage_.resize(width);
    float* cells = cells_.data();
    float* out = coverage_.data();
    auto covered = [rule](float sum) {
        float a = std::fabs(sum);
        if (rule == Qt::WindingFill) return std::min(1.0f, a);
        a -= 2.0f * std::floor(a * 0.5f);
        return std::min(a, 2.0f - a);
    };
    active_.clear();
    std::size_t next = 0;
    for (int r = 0; r < box.h; ++r) {
        while (next < edges_.size() && edges_[next].firstRow == r)
            active_.push_back(&edges_[next++]);
        if (active_.empty()) {
            if (next == edges_.size()) break;
            r = edges_[next].firstRow - 1;
            continue;
        }
        touched_.clear();
        for (const Edge* e : active_) addRowPiece(*e, r, cells);
        std::erase_if(active_, [r](const Edge* e) { return e->endRow <= r + 1; });
        std::sort(touched_.begin(), touched_.end(),
                  [](const Touched& a, const Touched& b) { return a.first < b.first; });
        // Runs of touched cells, merged; between them the running sum stands still.
        float sum = 0;
        int x = 0;
        for (std::size_t k = 0; k < touched_.size();) {
            const int first = touched_[k].first;
            int last = touched_[k].last;
            for (++k; k < touched_.size() && touched_[k].first <= last + 1; ++k)
                last = std::max(last, touched_[k].last);
            if (first > x) {
                const float c = covered(sum);
                if (c * 255.0f >= 0.5f) span(r, x, first - x, nullptr, c);
            }
            for (int j = first; j <= last; ++j) {
                sum += cells[j];
                cells[j] = 0;
                out[j] = covered(sum);
            }
            const int end = std::min(last + 1, box.w);
            if (end > first) span(r, first, end - first, out + first, 0.0f);
            x = last + 1;
        }
    }
}

void ScanlineFiller::fill(const QPainterPath& path, const QTransform& toDevice, Qt::FillRule rule,
                          const ScanlinePaint& paint) {
    const std::optional<Box> box = flatten(path, toDevice);
    if (!box) return;
    buildEdges(*box);
    if (colors_.size() < std::size_t(box->w)) colors_.resize(std::size_t(box->w));
    static const PaintSpanFn paintSpan = pickPaintSpan();
    uchar* bits = target_.bits();
    const qsizetype stride = target_.bytesPerLine();
    sweep(*box, rule, [&](int row, int x, int n, const float* cover, float constant) {
        const int y = box->y + row;
        auto* line = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        paintSpan(line + box->x + x, box->x + x, y, n, cover, constant, paint, colors_.data());
    });
}

std::vector<float> ScanlineFiller::coverage(const QPainterPath& path, const QTransform& toDevice,
                                            Qt::FillRule rule) {
    const std::size_t width = std::size_t(target_.width());
    std::vector<float> out(width * std::size_t(target_.height()), 0.0f);
    const std::optional<Box> box = flatten(path, toDevice);
    if (!box) return out;
    buildEdges(*box);
    sweep(*box, rule, [&](int row, int x, int n, const float* cover, float constant) {
        float* to = out.data() + std::size_t(box->y + row) * width + std::size_t(box->x + x);
        if (cover)
            std::copy(cover, cover + n, to);
        else
            std::fill(to, to + n, constant);
    });
    return out;
}

}  // namespace bench
