#pragma once

// Movies the drawing benchmarks share, written with the test SWF writer.

#include "swf_writer.h"

namespace bench {

// 2,000 rounded squares, each with its own gradient and a two-pixel outline, spread over an
// 800x600 stage.
swf::testing::Bytes manyShapesMovie();

// 300 large translucent shapes on an 800x600 stage: discs and curved blobs of radial and
// linear gradients and flat colours at a half to two thirds opacity, each reaching across a
// good part of the stage, as heavy cartoon frames are.
swf::testing::Bytes heavySceneMovie();

// The 2,000 shapes of manyShapesMovie as a still background, and over them one small sprite
// (a disc 40 pixels across) moving a few pixels each frame, for `frames` frames.
swf::testing::Bytes movingSpriteMovie(int frames);

}  // namespace bench
