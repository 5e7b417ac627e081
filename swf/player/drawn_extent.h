#pragma once

// How far an instance's own drawing can reach, worked out from its character's definition
// alone, so that the player can say which part of the stage a change touches and a renderer
// can leave out what lies wholly outside the part it redraws. Extents are conservative: a
// shape's covers its header bounds and every point of its edges (curves stay inside their
// control points), and its strokes reach half their widest line further.

#include <cstdint>
#include <unordered_map>

#include "swf/format/definitions.h"

namespace swf {

// An axis-aligned box in twips; an empty box holds nothing.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;

    static Box of(const Rect& r);
    void add(double x, double y);
    void unite(const Box& b);
    Box grown(double by) const;
    Box mapped(const Matrix& m) const;
    bool intersects(const Box& b) const;
    bool operator==(const Box&) const = default;
};

// The largest factor by which the matrix stretches a length (its larger singular value).
double stretchOf(const Matrix& m);

struct DrawnExtent {
    enum class Kind : std::uint8_t {
        Own,        // drawn from the definition: `box` and the stroke reaches hold
        Container,  // a clip or button: what its children draw
        Unknown,    // a bitmap whose size only decoding tells: it may reach anywhere
    };
    Kind kind = Kind::Own;
    Box box;                    // the character's own twips
    double scaledHalfLine = 0;  // twips that strokes reach past `box`, scaled with the instance
    double fixedHalfLine = 0;   // stage twips that non-scaling strokes reach past it
};

// Extents by definition, each worked out once.
class DrawnExtents {
  public:
    DrawnExtent of(const Definition& definition);

  private:
    std::unordered_map<const Definition*, DrawnExtent> known_;
};

}  // namespace swf
