#pragma once

// A small compiler of ActionScript source into the assembler's text (avm1_assembler.h), so
// that test movies can carry scripts a reader takes in at a glance:
//
//   _root.createEmptyMovieClip("d", 1);
//   d.beginFill(0xFF0000, 100);
//   for (var i = 0; i < 4; i++) { d.lineTo(i * 10, 5); }
//   trace(new flash.geom.Point(3, 4).length);
//
// What it takes: var, if/else, while, for, break, return, function declarations and
// expressions, calls, new, member and index access, object and array literals, assignment
// (also +=, -=, *=, /=, ++ and -- as statements), the arithmetic, comparison, bitwise and
// logical operators, ?:, typeof, instanceof. Names are variables (getVariable); trace(),
// startDrag() and stopDrag() are the actions. Errors throw std::invalid_argument naming the
// position.

#include <string>

#include "swf_writer.h"

namespace swf::testing {

// The assembler text of a script.
std::string compileScript(const std::string& source);
// Compiled and assembled: an action block without its end marker, as assemble() gives.
Bytes compileActions(const std::string& source);

}  // namespace swf::testing
