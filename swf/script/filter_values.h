#pragma once

// flash.filters: each filter a script object with plain members (blurX, color, quality...)
// and clone(), and the conversion to and from the format's filters that the renderer draws.

#include <optional>

#include "swf/format/filters.h"
#include "swf/script/vm.h"

namespace swf::script {

// Filters one clip may carry; the rest of a longer list is left out.
inline constexpr std::uint32_t kMaxFilters = 64;

// A new filter object of the matching class; undefined for one scripts have no class for.
Value filterObject(Vm& vm, const Filter& filter);
// The filter a filter object describes (by its class), or nothing.
std::optional<Filter> filterOf(Vm& vm, const Value& object);

void installFilters(Vm& vm);

}  // namespace swf::script
