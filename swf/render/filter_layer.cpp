#include "swf/render/filter_layer.h"

#include <algorithm>
#include <cmath>

#include "swf/render/paint_context.h"

namespace swf::render {

namespace {

// Bounds on what one placement's filters may cost: how many run, and how far one reaches.
constexpr std::size_t kMaxFilters = 16;
constexpr double kMaxDistance = 1024;
constexpr int kMaxMargin = 2048;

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
            out.push_back(ShadowParams{toQColor(s->color), s->blurX * scale, s->blurY * scale,
                                       s->angle, s->distance * scale, s->strength, s->passes,
                                       s->inner, s->knockout, !s->compositeSource});
        } else if (const auto* g = std::get_if<GlowFilter>(&f)) {
            out.push_back(ShadowParams{toQColor(g->color), g->blurX * scale, g->blurY * scale, 0, 0,
                                       g->strength, g->passes, g->inner, g->knockout,
                                       !g->compositeSource});
        } else if (const auto* m = std::get_if<ColorMatrixFilter>(&f)) {
            out.push_back(m->matrix);
        } else if (const auto* b = std::get_if<BevelFilter>(&f)) {
            using P = BevelParams::Placement;
            out.push_back(BevelParams{toQColor(b->shadowColor), toQColor(b->highlightColor),
                                      b->blurX * scale, b->blurY * scale, b->angle,
                                      b->distance * scale, b->strength, b->passes,
                                      b->inner   ? P::Inner
                                      : b->onTop ? P::Full
                                                 : P::Outer,
                                      b->knockout});
        } else if (const auto* gf = std::get_if<GradientFilter>(&f)) {
            warnings.add(gf->bevel ? "gradient bevel filter not drawn"
                                   : "gradient glow filter not drawn");
        } else {
            warnings.add("convolution filter not drawn");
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

int filtersMargin(const std::vector<LayerFilter>& filters) {
    int margin = 0;
    for (const LayerFilter& f : filters) {
        if (const auto* b = std::get_if<BlurParams>(&f)) margin += filterMargin(*b);
        if (const auto* s = std::get_if<ShadowParams>(&f)) margin += filterMargin(*s);
        if (const auto* b = std::get_if<BevelParams>(&f)) margin += filterMargin(*b);
    }
    return std::min(margin, kMaxMargin);
}

QImage applyLayerFilter(const QImage& layer, const LayerFilter& filter) {
    if (const auto* b = std::get_if<BlurParams>(&filter)) return applyBlur(layer, *b);
    if (const auto* s = std::get_if<ShadowParams>(&filter)) return applyShadow(layer, *s);
    if (const auto* b = std::get_if<BevelParams>(&filter)) return applyBevel(layer, *b);
    return applyColorMatrix(layer, std::get<ColorMatrix>(filter));
}

}  // namespace swf::render
