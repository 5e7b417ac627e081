#pragma once

// Script values to AMF0 and back, for SharedObject data. Objects, arrays (as ECMA arrays, named
// members kept), dates and XML documents are written; functions and clips are left out; an
// object met again (a cycle, or shared) becomes a reference. Reading builds the same graph,
// references included.

#include <vector>

#include "swf/format/amf0.h"
#include "swf/script/vm.h"

namespace swf::loading {

// The enumerable members of an object as AMF0 properties (one reference table for all).
std::vector<amf0::Property> toAmfProperties(script::Vm& vm, script::Object* object);
// Sets the properties on an object as script values.
void fromAmfProperties(script::Vm& vm, const std::vector<amf0::Property>& properties,
                       script::Object* into);

}  // namespace swf::loading
