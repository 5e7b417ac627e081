#pragma once

// The filters of a placement made ready for a layer: converted from their stored form, their
// pixel distances scaled from stage pixels to device pixels.

#include <QImage>
#include <variant>
#include <vector>

#include "swf/format/filters.h"
#include "swf/render/filters.h"
#include "swf/render/render_warnings.h"

namespace swf::render {

using LayerFilter = std::variant<BlurParams, ShadowParams, BevelParams, ColorMatrix>;

// Filters that cannot be drawn are left out and counted in `warnings`.
std::vector<LayerFilter> layerFilters(const std::vector<Filter>& filters,
                                      double devicePerStagePixel, RenderWarnings& warnings);
// Room a layer needs around its object for all the filters, applied one after the other.
int filtersMargin(const std::vector<LayerFilter>& filters);
QImage applyLayerFilter(const QImage& layer, const LayerFilter& filter);

}  // namespace swf::render
