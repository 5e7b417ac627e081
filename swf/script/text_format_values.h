#pragma once

// TextFormat objects and the player's partial text formats (swf/player/text_format.h):
// sizes, margins, indents, leading, letter spacing and tab stops in pixels on the script side,
// twips in the player; a field left null is unset.

#include "swf/player/text_field.h"
#include "swf/player/text_format.h"
#include "swf/script/vm.h"

namespace swf::script {

// A new TextFormat object with the fields that are set (the rest null).
Value textFormatObject(Vm& vm, const TextFormatChange& format);
// What an object's fields set; anything but an object sets nothing.
TextFormatChange textFormatOf(Vm& vm, const Value& object);
// A style sheet's styles as formats by selector ("p", ".name"), as they are now; an empty
// lookup for anything but a TextField.StyleSheet.
TextField::StyleLookup styleLookupOf(Vm& vm, const Value& sheet);
// The names TextFormat objects have, in the order they are read.
void installTextFormat(Vm& vm);

}  // namespace swf::script
