#pragma once

// Heavy drawing scenes, written with the test SWF writer: the drawing benchmarks time them, and
// the renderer's tests check that frames this heavy are still drawn whole.

#include "swf_writer.h"

namespace swf::testing {

// 2,000 rounded squares, each with its own gradient and a two-pixel outline, spread over an
// 800x600 stage.
Bytes manyShapesMovie();

// 300 large translucent shapes on an 800x600 stage: discs and curved blobs of radial and
// linear gradients and flat colours at a half to two thirds opacity, each reaching across a
// good part of the stage, as heavy cartoon frames are.
Bytes heavySceneMovie();

// The 2,000 shapes of manyShapesMovie as a still background, and over them one small sprite
// (a disc 40 pixels across) moving a few pixels each frame, for `frames` frames.
Bytes movingSpriteMovie(int frames);

}  // namespace swf::testing
