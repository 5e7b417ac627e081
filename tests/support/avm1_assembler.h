#pragma once

// A small assembler of ActionScript bytecode (action blocks) for test movies, one action a
// line:
//
//   constants "x", "y"          ; ConstantPool
//   push "x", 1, 2.5, true, null, undefined, r:1, c:0, float:0.5
//   setVariable
//   loop:                       ; a label
//   if loop                     ; jump, if: to a label
//   function add(a, b) {        ; DefineFunction; the body up to the matching }
//     push r:...
//   }
//   function2 f(r:1=a, b) regs=3 preloadThis suppressArguments {   ; DefineFunction2
//   }
//   with { ... }
//   try { ... } catch e { ... } finally { ... }   ; each part on its own lines:
//                                                  ;   try {  /  } catch e {  /  }
//   waitForFrame 2, label       ; skips the actions up to the label
//   bytes 96 03 00              ; raw bytes (damaged code)
//
// Names of actions are those of the action list (getVariable, callMethod, gotoFrame2...),
// matched without regard to case. Errors throw std::invalid_argument naming the line.

#include <string>

#include "swf_writer.h"

namespace swf::testing {

Bytes assemble(const std::string& source);

}  // namespace swf::testing
