#include "swf/render/filter_layer.h"

#include <algorithm>
#include <cmath>

#include "swf/render/paint_context.h"

namespace swf::render {

namespace {

// Bounds on what one placement's filters may cost: how many run, and how far one reaches (the
// layer's margin is bounded in filter_layer.h).
constexpr std::size_t kMaxFilters = 16;
constexpr double kMaxDistance = 1024;

// 256 colours along a filter's gradient stops.
std::vector<QRgb> gradientColors(const std::vector<GradientStop>& stops) {
    std::vector<QRgb> out(256);
    for (int i = 0; i < 256; ++i) {
        std::size_t k = 0;
        while (k + 1 < stops.size() && stops[k + 1].ratio <= i) ++k;
        const GradientStop& a = stops[k];
        const GradientStop& b = stops[std::min(k + 1, stops.size() - 1)];
        const double t = b.ratio > a.ratio
                             ? std::clamp((i - a.ratio) / double(b.ratio - a.ratio), 0.0, 1.0)
                             : 0.0;
        auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
        out[std::size_t(i)] = qRgba(mix(a.color.r, b.color.r), mix(a.color.g, b.color.g),
                                    mix(a.color.b, b.color.b), mix(a.color.a, b.color.a));
    }
    return out;
}

}  // namespace

std::vector<LayerFilter> layerFilters(const std::vector<Filter>& filters, double pixelScale,
                                      RenderWarnings& warnings) {
    std::vector<LayerFilter> out;
    if (filters.size() > kMaxFilters) warnings.add("filters past the sixteenth not drawn");
    const double scale = std::isfinite(pixelScale) ? std::clamp(pixelScale, 0.0, 64.0) : 1.0;
    for (std::size_t i = 0; i < std::min(filters.size(), kMaxFilters); ++i) {
        const Filter& f = filters[i];
        if (const auto* b = std::get_if<BlurFilter>(&f)) {
            out.push_back(BlurParams{b->blurX * scale, b->blurY * scale, b->passes});
        } else if (const auto* s = std::get_if<DropShadowFilter>(&f)) {
            out.push_back(ShadowParams{toQColor(s->color),
                                       s->blurX * scale,
                                       s->blurY * scale,
                                       s->angle,
                                       s->distance * scale,
                                       s->strength,
                                       s->passes,
                                       s->inner,
                                       s->knockout,
                                       !s->compositeSource,
                                       {}});
        } else if (const auto* g = std::get_if<GlowFilter>(&f)) {
            out.push_back(ShadowParams{toQColor(g->color),
                                       g->blurX * scale,
                                       g->blurY * scale,
                                       0,
                                       0,
                                       g->strength,
                                       g->passes,
                                       g->inner,
                                       g->knockout,
                                       !g->compositeSource,
                                       {}});
        } else if (const auto* m = std::get_if<ColorMatrixFilter>(&f)) {
            out.push_back(m->matrix);
        } else if (const auto* bevel = std::get_if<BevelFilter>(&f)) {
            using P = BevelParams::Placement;
            out.push_back(BevelParams{toQColor(bevel->shadowColor),
                                      toQColor(bevel->highlightColor),
                                      bevel->blurX * scale,
                                      bevel->blurY * scale,
                                      bevel->angle,
                                      bevel->distance * scale,
                                      bevel->strength,
                                      bevel->passes,
                                      bevel->inner   ? P::Inner
                                      : bevel->onTop ? P::Full
                                                     : P::Outer,
                                      bevel->knockout,
                                      {}});
        } else if (const auto* gf = std::get_if<GradientFilter>(&f)) {
            if (gf->stops.empty()) continue;
            if (gf->bevel) {
                using P = BevelParams::Placement;
                out.push_back(BevelParams{toQColor(gf->stops.back().color),
                                          toQColor(gf->stops.front().color), gf->blurX * scale,
                                          gf->blurY * scale, gf->angle, gf->distance * scale,
                                          gf->strength, gf->passes,
                                          gf->inner   ? P::Inner
                                          : gf->onTop ? P::Full
                                                      : P::Outer,
                                          gf->knockout, gradientColors(gf->stops)});
            } else {
                ShadowParams glow{Qt::black,
                                  gf->blurX * scale,
                                  gf->blurY * scale,
                                  gf->angle,
                                  gf->distance * scale,
                                  gf->strength,
                                  gf->passes,
                                  gf->inner,
                                  gf->knockout,
                                  !gf->compositeSource,
                                  {}};
                glow.gradient = gradientColors(gf->stops);
                out.push_back(std::move(glow));
            }
        } else if (const auto* c = std::get_if<ConvolutionFilter>(&f)) {
            out.push_back(ConvolutionParams{c->columns, c->rows, c->matrix, c->divisor, c->bias,
                                            toQColor(c->defaultColor).rgba(), c->clamp,
                                            c->preserveAlpha});
        } else if (const auto* d = std::get_if<DisplacementMapFilter>(&f)) {
            if (!d->map || scale <= 0) continue;
            auto bounded = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0; };
            out.push_back(
                DisplacementParams{d->map, bounded(d->mapX), bounded(d->mapY), d->componentX,
                                   d->componentY, bounded(d->scaleX), bounded(d->scaleY), d->mode,
                                   qPremultiply(toQColor(d->color).rgba()), QPointF(), scale});
        }
    }
    for (LayerFilter& f : out) {
        if (auto* s = std::get_if<ShadowParams>(&f))
            s->distance = std::clamp(s->distance, -kMaxDistance, kMaxDistance);
        if (auto* b = std::get_if<BevelParams>(&f))
            b->distance = std::clamp(b->distance, -kMaxDistance, kMaxDistance);
    }
    return out;
}

std::int64_t filterBudget(QSize device) {
    // Thirty-two sweeps of the whole device, and a quarter million pixels more so that small
    // views blur properly; but never more than what takes a fraction of a second, however
    // large the device.
    constexpr std::int64_t kMostSweptPixels = std::int64_t{1} << 26;
    return std::min(32 * std::int64_t(std::max(device.width(), 0)) * std::max(device.height(), 0),
                    kMostSweptPixels) +
           (std::int64_t{1} << 18);
}

int filtersMargin(const std::vector<LayerFilter>& filters, QSize device) {
    const int cap = std::min(kMaxFilterMargin, std::max({device.width(), device.height(), 1}));
    int margin = 0;
    for (const LayerFilter& f : filters) {
        if (const auto* b = std::get_if<BlurParams>(&f)) margin += filterMargin(*b);
        if (const auto* s = std::get_if<ShadowParams>(&f)) margin += filterMargin(*s);
        if (const auto* b = std::get_if<BevelParams>(&f)) margin += filterMargin(*b);
        if (margin >= cap) return cap;
    }
    return margin;
}

std::vector<LayerFilter> affordableFilters(const std::vector<LayerFilter>& filters,
                                           std::int64_t pixels, std::int64_t& budget,
                                           RenderWarnings& warnings) {
    // Blurs cost a sweep of the layer per pass whatever their width; a shadow adds two more
    // sweeps to build and compose, a bevel is two shadows, a convolution reads the layer once
    // for each of its weights that is not zero, a colour matrix is one sweep.
    auto sweeps = [](const LayerFilter& f) -> std::int64_t {
        if (const auto* b = std::get_if<BlurParams>(&f)) return std::clamp(b->passes, 1, 15);
        if (const auto* s = std::get_if<ShadowParams>(&f)) return std::clamp(s->passes, 1, 15) + 2;
        if (const auto* b = std::get_if<BevelParams>(&f))
            return 2 * (std::clamp(b->passes, 1, 15) + 2);
        if (const auto* c = std::get_if<ConvolutionParams>(&f)) {
            // Each weight that counts is a read of the layer; zeros cost nothing.
            const auto taps = std::ranges::count_if(c->weights, [](float k) { return k != 0; });
            return std::max<std::int64_t>(taps, 1);
        }
        return 1;
    };
    // A blurring filter that does not fit gets as many passes as still fit, so that it shows
    // softer rather than not at all; false when not even one pass fits.
    auto fewerPasses = [](LayerFilter& f, std::int64_t affordable) {
        auto fit = [&](int& passes, std::int64_t perPass, std::int64_t fixed) {
            const std::int64_t n = (affordable - fixed) / perPass;
            if (n < 1) return false;
            passes = int(std::min<std::int64_t>(n, passes));
            return true;
        };
        if (auto* b = std::get_if<BlurParams>(&f)) return fit(b->passes, 1, 0);
        if (auto* s = std::get_if<ShadowParams>(&f)) return fit(s->passes, 1, 2);
        if (auto* b = std::get_if<BevelParams>(&f)) return fit(b->passes, 2, 4);
        return false;
    };
    const std::int64_t area = std::max<std::int64_t>(pixels, 1);
    std::vector<LayerFilter> out;
    for (LayerFilter f : filters) {
        if (sweeps(f) * area > budget) {
            warnings.add("filters cut short by the drawing budget");
            if (!fewerPasses(f, budget / area)) break;
        }
        budget -= sweeps(f) * area;
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<LayerFilter> placedFilters(std::vector<LayerFilter> filters, QPointF objectCorner) {
    for (LayerFilter& f : filters)
        if (auto* d = std::get_if<DisplacementParams>(&f)) d->origin = objectCorner;
    return filters;
}

QImage applyLayerFilter(const QImage& layer, const LayerFilter& filter) {
    if (const auto* b = std::get_if<BlurParams>(&filter)) return applyBlur(layer, *b);
    if (const auto* s = std::get_if<ShadowParams>(&filter)) return applyShadow(layer, *s);
    if (const auto* b = std::get_if<BevelParams>(&filter)) return applyBevel(layer, *b);
    if (const auto* c = std::get_if<ConvolutionParams>(&filter)) return applyConvolution(layer, *c);
    if (const auto* d = std::get_if<DisplacementParams>(&filter))
        return applyDisplacement(layer, *d);
    return applyColorMatrix(layer, std::get<ColorMatrix>(filter));
}

}  // namespace swf::render
