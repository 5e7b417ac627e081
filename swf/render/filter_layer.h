#pragma once

// The filters of a placement made ready for a layer: converted from their stored form, their
// pixel distances scaled from stage pixels to device pixels.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <variant>
#include <vector>

#include "swf/format/filters.h"
#include "swf/render/displacement_filter.h"
#include "swf/render/filters.h"
#include "swf/render/render_warnings.h"

namespace swf::render {

using LayerFilter = std::variant<BlurParams, ShadowParams, BevelParams, ConvolutionParams,
                                 ColorMatrix, DisplacementParams>;

// Bounds that keep a hostile filter list (hundreds of filters, the widest blurs) drawing in
// bounded time and memory; past them filters are left out and counted. A layer reaches at most
// kMaxFilterMargin device pixels (and no more than the device's longer side) beyond what the
// device shows, is at most kMaxLayerPixels large, and the filters of one picture sweep at most
// filterBudget() layer pixels.
constexpr int kMaxFilterMargin = 256;
constexpr std::int64_t kMaxLayerPixels = std::int64_t{1} << 25;
std::int64_t filterBudget(QSize device);

// Filters that cannot be drawn are left out and counted in `warnings`.
std::vector<LayerFilter> layerFilters(const std::vector<Filter>& filters,
                                      double devicePerStagePixel, RenderWarnings& warnings);
// Room a layer needs around its object for all the filters, applied one after the other,
// within the bounds above.
int filtersMargin(const std::vector<LayerFilter>& filters, QSize device);
// The filters, in order, that a layer of `pixels` can afford from what is left of `budget`
// (which they use up); the ones left out are counted in `warnings`.
std::vector<LayerFilter> affordableFilters(const std::vector<LayerFilter>& filters,
                                           std::int64_t pixels, std::int64_t& budget,
                                           RenderWarnings& warnings);
// Tells the filters that read the object's own coordinates (displacement maps) where its upper
// left lies in the layer.
std::vector<LayerFilter> placedFilters(std::vector<LayerFilter> filters, QPointF objectCorner);
QImage applyLayerFilter(const QImage& layer, const LayerFilter& filter);

}  // namespace swf::render
