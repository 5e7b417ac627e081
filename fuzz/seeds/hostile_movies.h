#pragma once

// Movies built to cost time or memory rather than to crash: floods of frames, shapes of huge
// edge counts, layers at the ends of the coordinate range, crowds of objects under many masks,
// expensive filters and re-tinted bitmaps. Each is small on disk; the sizes are parameters so
// that the seeds stay small while a measurement can use the full size.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "swf_writer.h"

namespace swf::fuzzing {

using NamedInput = std::pair<std::string, swf::testing::Bytes>;

// A compressed movie whose body is `showFrames` ShowFrame tags under a header declaring
// `declaredFrames`; `declaredLength` < 0 declares the true length.
swf::testing::Bytes frameFloodMovie(int showFrames, int declaredFrames,
                                    std::int64_t declaredLength = -1);
// `shapes` DefineShape3 tags of `edges` short edges each (straight, or curves), each placed
// once.
swf::testing::Bytes edgeFloodMovie(int edges, bool curves, int shapes = 1);
// Objects with filters and blend modes whose bounds reach the ends of the twip range, under
// matrices that scale them further.
swf::testing::Bytes overflowingLayersMovie();
// `masks` nested clip layers over `objects` placements of a stage-sized shape.
swf::testing::Bytes maskedCrowdMovie(int masks, int objects);
// `objects` stage-sized placements, each with the largest convolution filter.
swf::testing::Bytes convolutionCrowdMovie(int objects);
// A `side` x `side` bitmap fill placed `objects` times, each under its own colour transform,
// inside a mask.
swf::testing::Bytes tintedCrowdMovie(int side, int objects);
// Sprites nested `depth` deep, each placing the next at the top depth and the largest
// coordinates.
swf::testing::Bytes deepNestingMovie(int depth);

// Small versions of all of the above, and extreme counts, depths and coordinates, as seeds.
std::vector<NamedInput> hostileSeedMovies();

}  // namespace swf::fuzzing
