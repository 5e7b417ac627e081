#pragma once

// A small SWF writer for tests, benchmarks, fuzz seeds and the bundled examples. It writes
// headers, tags and bit-packed records from readable C++ descriptions.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace swf::testing {

using Bytes = std::vector<std::uint8_t>;

// Bits needed to hold a value as an unsigned or a two's complement signed bit field.
int bitsForUnsigned(std::uint32_t value);
int bitsForSigned(std::int32_t value);

class BitWriter {
  public:
    void ub(std::uint32_t value, int bits);
    void sb(std::int32_t value, int bits);
    // Fixed-point bit field with 16 fraction bits.
    void fb(double value, int bits);
    void align();

    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void s16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void fixed8(double v);   // 8.8, little-endian
    void fixed16(double v);  // 16.16, little-endian
    void f32(float v);
    void f64(double v);  // as the format stores doubles (two swapped 32-bit halves)
    void encodedU32(std::uint32_t v);
    void string(const std::string& s);  // zero-terminated
    void bytes(const Bytes& b);

    const Bytes& data();
    std::size_t size() const { return out_.size(); }

  private:
    Bytes out_;
    std::uint8_t bitBuffer_ = 0;
    int bitCount_ = 0;
};

struct Rect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
void writeRect(BitWriter& w, const Rect& r);

enum class Compression { None, Zlib, Lzma };

// Tag codes the writer knows by name.
enum TagCode : std::uint16_t {
    kEnd = 0,
    kShowFrame = 1,
    kDefineShape = 2,
    kPlaceObject = 4,
    kRemoveObject = 5,
    kDefineBits = 6,
    kDefineButton = 7,
    kJPEGTables = 8,
    kSetBackgroundColor = 9,
    kDefineFont = 10,
    kDefineText = 11,
    kDoAction = 12,
    kDefineFontInfo = 13,
    kDefineSound = 14,
    kStartSound = 15,
    kDefineButtonSound = 17,
    kSoundStreamHead = 18,
    kSoundStreamBlock = 19,
    kDefineBitsLossless = 20,
    kDefineBitsJPEG2 = 21,
    kDefineShape2 = 22,
    kDefineButtonCxform = 23,
    kProtect = 24,
    kPlaceObject2 = 26,
    kRemoveObject2 = 28,
    kDefineShape3 = 32,
    kDefineText2 = 33,
    kDefineButton2 = 34,
    kDefineBitsJPEG3 = 35,
    kDefineBitsLossless2 = 36,
    kDefineEditText = 37,
    kDefineSprite = 39,
    kFrameLabel = 43,
    kSoundStreamHead2 = 45,
    kDefineMorphShape = 46,
    kDefineFont2 = 48,
    kExportAssets = 56,
    kImportAssets = 57,
    kDoInitAction = 59,
    kDefineVideoStream = 60,
    kVideoFrame = 61,
    kDefineFontInfo2 = 62,
    kFileAttributes = 69,
    kPlaceObject3 = 70,
    kDefineFont3 = 75,
    kSymbolClass = 76,
    kMetadata = 77,
    kDefineScalingGrid = 78,
    kDoABC = 82,
    kDefineShape4 = 83,
    kDefineMorphShape2 = 84,
    kDefineBinaryData = 87,
    kStartSound2 = 89,
    kDefineBitsJPEG4 = 90,
};

class MovieBuilder {
  public:
    MovieBuilder& version(int v);
    MovieBuilder& stage(Rect twips);
    MovieBuilder& frameRate(double fps);
    MovieBuilder& compression(Compression c);
    // The frame count written to the header; by default the number of ShowFrame tags.
    MovieBuilder& frameCount(int n);
    // The length written to the header; by default the true uncompressed length.
    MovieBuilder& declaredLength(std::int64_t n);

    // Appends a tag; a long header is used when the body needs it or when forced.
    MovieBuilder& tag(std::uint16_t code, const Bytes& body, bool forceLong = false);
    MovieBuilder& background(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    MovieBuilder& showFrame();
    // Appends bytes as they are (hand-made or deliberately damaged tags).
    MovieBuilder& raw(const Bytes& bytes);

    // The whole file; an End tag is appended unless one was written last.
    Bytes build() const;

  private:
    int version_ = 8;
    Rect stage_{0, 550 * 20, 0, 400 * 20};
    double frameRate_ = 24.0;
    Compression compression_ = Compression::None;
    int frameCount_ = -1;
    std::int64_t declaredLength_ = -1;
    int showFrames_ = 0;
    Bytes tags_;
    bool endedWithEnd_ = false;
};

// Writes a tag header and body to a byte vector, the way the format frames tags.
void appendTag(Bytes& out, std::uint16_t code, const Bytes& body, bool forceLong = false);

// ---- Records -------------------------------------------------------------------------------

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
void writeColor(BitWriter& w, Color c, bool withAlpha);

// A placement matrix; scale and rotate parts are written only when they differ from identity.
struct Matrix {
    double scaleX = 1.0, scaleY = 1.0, rotateSkew0 = 0.0, rotateSkew1 = 0.0;
    std::int32_t translateX = 0, translateY = 0;
};
void writeMatrix(BitWriter& w, const Matrix& m);

// Colour transform terms; mult in 8.8 (256 = unchanged). Empty parts are left out.
struct ColorTransform {
    bool hasMult = false, hasAdd = false;
    std::int16_t mult[4] = {256, 256, 256, 256};  // r, g, b, a
    std::int16_t add[4] = {0, 0, 0, 0};
};
void writeColorTransform(BitWriter& w, const ColorTransform& c, bool withAlpha);

struct GradientStop {
    std::uint8_t ratio = 0;
    Color color;
};

struct Fill {
    std::uint8_t type = 0x00;  // 0x00 solid, 0x10 linear, 0x12 radial, 0x13 focal, 0x40-0x43 bitmap
    Color color;
    Matrix matrix;
    std::uint8_t spread = 0, interpolation = 0;
    std::vector<GradientStop> stops;
    double focalPoint = 0.0;
    std::uint16_t bitmapId = 0;

    static Fill solid(Color c);
    static Fill gradient(std::uint8_t type, Matrix m, std::vector<GradientStop> stops);
    static Fill bitmap(std::uint16_t id, Matrix m, std::uint8_t type = 0x41);
};

struct Line {
    std::uint16_t width = 20;
    Color color;
    // The second line-style kind (DefineShape4).
    std::uint8_t startCap = 0, endCap = 0, join = 0;
    bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
    double miterLimit = 3.0;
    bool hasFill = false;
    Fill fill;

    static Line solid(std::uint16_t width, Color c);
};

void writeFill(BitWriter& w, const Fill& f, int shapeVersion);
void writeFillStyles(BitWriter& w, const std::vector<Fill>& fills, int shapeVersion);
void writeLineStyles(BitWriter& w, const std::vector<Line>& lines, int shapeVersion);
// The flag bits (and miter limit) of the second line-style kind, shared with morph shapes.
void writeLineStyle2Flags(BitWriter& w, const Line& l);

// A shape described as the format stores it: style tables, then records with deltas.
class ShapeDesc {
  public:
    std::vector<Fill> fills;
    std::vector<Line> lines;

    // Style-change record; -1 leaves a style unchanged (not written).
    ShapeDesc& style(int fill0, int fill1, int line);
    ShapeDesc& moveTo(std::int32_t x, std::int32_t y);
    // Move and style in one record.
    ShapeDesc& moveStyle(std::int32_t x, std::int32_t y, int fill0, int fill1, int line);
    ShapeDesc& lineBy(std::int32_t dx, std::int32_t dy);
    ShapeDesc& curveBy(std::int32_t cdx, std::int32_t cdy, std::int32_t adx, std::int32_t ady);
    // A style-change record carrying a new style table (DefineShape2 and later).
    ShapeDesc& newStyles(std::vector<Fill> fills, std::vector<Line> lines);
    // The end record is written unless this is called.
    ShapeDesc& omitEndRecord();

    // SHAPEWITHSTYLE (styles, then records) or SHAPE (records only).
    void write(BitWriter& w, int shapeVersion, bool withStyles) const;

  private:
    struct Record {
        enum Kind { StyleChange, Line, Curve } kind;
        bool move = false;
        std::int32_t x = 0, y = 0, ax = 0, ay = 0;
        int fill0 = -1, fill1 = -1, line = -1;
        int newStyles = -1;  // index into tables_
    };
    std::vector<Record> records_;
    std::vector<std::pair<std::vector<Fill>, std::vector<Line>>> tables_;
    bool end_ = true;
};

// ---- Tag bodies -----------------------------------------------------------------------------

Bytes defineShape(std::uint16_t id, Rect bounds, const ShapeDesc& shape, int version);

struct Place {
    int version = 2;  // PlaceObject 1, 2 or 3
    bool move = false;
    std::uint16_t depth = 1;
    int characterId = -1;  // -1: none
    bool hasMatrix = false;
    Matrix matrix;
    bool hasColorTransform = false;
    ColorTransform colorTransform;
    int ratio = -1;
    std::string name;  // empty: none
    int clipDepth = -1;
    std::string className;
    // PlaceObject3: raw filter list bytes (count first), blend mode, cache flag.
    Bytes filterList;
    int blendMode = -1;
    int cacheAsBitmap = -1;
    std::int64_t opaqueBackground = -1;  // 0xRRGGBBAA; -1: none
    // Clip actions: (event flags, key code, action bytes); written for SWF 6+ as 32-bit flags.
    struct ClipAction {
        std::uint32_t events = 0;
        std::uint8_t keyCode = 0;
        Bytes actions;
    };
    std::vector<ClipAction> clipActions;
};
Bytes placeObject(const Place& p, int swfVersion = 8);

Bytes removeObject(std::uint16_t characterId, std::uint16_t depth);
Bytes removeObject2(std::uint16_t depth);
Bytes frameLabel(const std::string& name, bool namedAnchor = false);
// A DefineSprite body from its own tag stream (an End tag is appended unless present).
Bytes defineSprite(std::uint16_t id, std::uint16_t frameCount, const Bytes& tags);

// ---- Filters, sounds, bitmaps, buttons, morph shapes, movie-level tags ----------------------

// FILTERLIST bytes, built filter by filter.
class FilterList {
  public:
    FilterList& dropShadow(Color c, double blurX, double blurY, double angle, double distance,
                           double strength, bool inner, bool knockout, int passes);
    FilterList& blur(double blurX, double blurY, int passes);
    FilterList& glow(Color c, double blurX, double blurY, double strength, bool inner,
                     bool knockout, int passes);
    FilterList& bevel(Color shadow, Color highlight, double blurX, double blurY, double angle,
                      double distance, double strength, bool onTop, int passes, bool inner = false,
                      bool knockout = false);
    FilterList& gradientGlow(const std::vector<GradientStop>& stops, double blurX, double blurY,
                             double strength, int passes);
    FilterList& convolution(int columns, int rows, float divisor, float bias,
                            const std::vector<float>& matrix, Color defaultColor, bool clamp,
                            bool preserveAlpha);
    FilterList& colorMatrix(const std::vector<float>& twenty);
    Bytes bytes() const;

  private:
    int count_ = 0;
    BitWriter body_;
};

struct SoundInfo {
    bool syncStop = false, syncNoMultiple = false;
    std::int64_t inPoint = -1, outPoint = -1;  // -1: none
    int loops = -1;                            // -1: none
    struct Point {
        std::uint32_t position44;
        std::uint16_t left, right;
    };
    std::vector<Point> envelope;
};
void writeSoundInfo(BitWriter& w, const SoundInfo& s);

// format: 0..15 (2 = MP3), rate 0..3.
Bytes defineSound(std::uint16_t id, int format, int rate, bool is16Bit, bool stereo,
                  std::uint32_t sampleCount, const Bytes& data);
Bytes startSound(std::uint16_t soundId, const SoundInfo& info);
Bytes startSound2(const std::string& className, const SoundInfo& info);
Bytes soundStreamHead(int format, int rate, bool is16Bit, bool stereo,
                      std::uint16_t samplesPerBlock, std::int16_t latencySeek = 0);

// DefineBits, JPEG2 (alphaOffset < 0) and JPEG3/4 bodies around raw image bytes.
Bytes defineBitsJpeg(std::uint16_t id, const Bytes& image, const Bytes* alpha = nullptr,
                     double deblocking = -1);
// DefineBitsLossless(2): format 3 (colour-mapped, colorTableSize entries), 4 or 5; pixels are
// compressed here with zlib.
Bytes defineBitsLossless(std::uint16_t id, int format, std::uint16_t width, std::uint16_t height,
                         int colorTableSize, const Bytes& pixels);
Bytes zlibCompress(const Bytes& in);

struct ButtonRecord {
    std::uint8_t states = 1;  // 1 up, 2 over, 4 down, 8 hit test
    std::uint16_t characterId = 1;
    std::uint16_t depth = 1;
    Matrix matrix;
    ColorTransform colorTransform;  // DefineButton2 only
    Bytes filterList;               // DefineButton2 only
    int blendMode = -1;             // DefineButton2 only
};
struct ButtonCondition {
    std::uint16_t conditions = 0x08;  // OverDownToOverUp
    std::uint8_t keyCode = 0;
    Bytes actions;
};
Bytes defineButton(std::uint16_t id, const std::vector<ButtonRecord>& records,
                   const Bytes& actions);
Bytes defineButton2(std::uint16_t id, bool trackAsMenu, const std::vector<ButtonRecord>& records,
                    const std::vector<ButtonCondition>& conditions);

// DefineMorphShape (version 1) or DefineMorphShape2 (version 2). Start and end shapes carry
// the same records; their fills and lines (same count and types) give the two ends.
Bytes defineMorphShape(std::uint16_t id, int version, Rect startBounds, Rect endBounds,
                       const ShapeDesc& start, const ShapeDesc& end);

// Names of characters: ExportAssets, ImportAssets (url given) and SymbolClass bodies.
Bytes assetList(const std::vector<std::pair<std::uint16_t, std::string>>& names);
Bytes importAssets(const std::string& url,
                   const std::vector<std::pair<std::uint16_t, std::string>>& names);
Bytes fileAttributes(bool actionScript3, bool useNetwork, bool hasMetadata = false);

}  // namespace swf::testing
