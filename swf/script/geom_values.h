#pragma once

// flash.geom values as scripts hold them: plain members (x, y, width, a, tx, redMultiplier...)
// of objects whose prototype is the class's, so that the classes, the movie clip's transform
// and BitmapData all read and make them the same way.

#include <string_view>

#include "swf/format/geometry.h"
#include "swf/script/gradient_matrix.h"
#include "swf/script/vm.h"

namespace swf::script {

// A colour transform as flash.geom.ColorTransform holds it: multipliers (1 keeps a channel)
// and offsets (-255..255), red, green, blue, alpha.
struct ColorValues {
    double multiplier[4] = {1, 1, 1, 1};
    double offset[4] = {0, 0, 0, 0};
};

struct RectValues {
    double x = 0, y = 0, width = 0, height = 0;
};

// A member as a number; `fallback` when it is missing or not finite.
double numberMember(Vm& vm, const Value& object, std::string_view name, double fallback = 0);
void setNumber(Vm& vm, Object* object, std::string_view name, double value);

// A new instance of a flash.geom class ("Point"...), its constructor not run.
Object* newGeomObject(Vm& vm, std::string_view className);
Value makePoint(Vm& vm, double x, double y);
Value makeRectangle(Vm& vm, const RectValues& r);
Value makeMatrix(Vm& vm, const PixelMatrix& m);
Value makeColorTransform(Vm& vm, const ColorValues& c);

RectValues readRectangle(Vm& vm, const Value& v);
ColorValues readColorValues(Vm& vm, const Value& v);
void writeMatrix(Vm& vm, Object* o, const PixelMatrix& m);
void writeColorValues(Vm& vm, Object* o, const ColorValues& c);

// Between the format's kinds (twips, multipliers in 256ths) and the script's.
PixelMatrix pixelMatrixOf(const Matrix& m);
ColorValues colorValuesOf(const ColorTransform& c);
ColorTransform colorTransformOf(const ColorValues& c);

}  // namespace swf::script
