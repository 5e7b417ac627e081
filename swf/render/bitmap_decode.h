#pragma once

// Turns the bitmap payloads of a movie into QImages. Every image comes out as
// QImage::Format_ARGB32_Premultiplied, which is what the painter composes fastest; a null QImage
// means the payload could not be decoded, with the reason in *error when asked for.

#include <QImage>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace swf::render {

using ByteSpan = std::span<const std::uint8_t>;

// Bitmaps larger than this are refused before any pixel memory is allocated.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 26;
constexpr int kMaxBitmapSide = 16384;

bool bitmapSizeAllowed(std::int64_t width, std::int64_t height);

// One well-formed JPEG stream from an optional table stream and an image stream. Start and end
// markers anywhere before the scan are dropped (old encoders put a stray end-start pair at the
// front of the data or between the tables and the image), marker segments are kept in order,
// and the scan with everything after it is copied as it stands.
std::vector<std::uint8_t> joinJpegStreams(ByteSpan tables, ByteSpan data);

// DefineBits: an image stream that relies on the movie's shared JPEGTables.
QImage decodeJpegWithTables(ByteSpan tables, ByteSpan data, std::string* error = nullptr);

// DefineBitsJPEG2/3/4 image data: JPEG (tables inline), or PNG or GIF, told apart by signature.
QImage decodeEmbeddedImage(ByteSpan data, std::string* error = nullptr);

// True when the data is PNG or GIF rather than JPEG (such images carry their own alpha).
bool isPngOrGif(ByteSpan data);

// DefineBitsJPEG3/4: replaces the alpha of a decoded JPEG with a zlib-compressed plane of one byte
// per pixel. The colours are taken as already multiplied by that alpha, the way the authoring
// tool writes them.
QImage applyAlphaPlane(const QImage& image, ByteSpan zlibAlpha, std::string* error = nullptr);

// DefineBitsLossless (version 1) and DefineBitsLossless2 (version 2) pixel data.
struct LosslessBitmap {
    int version = 1;  // 2 carries alpha
    int format = 5;   // 3: colour-mapped 8 bit, 4: 15 bit, 5: 24/32 bit
    int width = 0;
    int height = 0;
    int colorTableEntries = 1;  // format 3 only: 1..256
    ByteSpan zlibData;
};
QImage decodeLossless(const LosslessBitmap& bitmap, std::string* error = nullptr);

}  // namespace swf::render

namespace swf {
struct BitmapDefinition;
}

namespace swf::render {

// Any bitmap definition of a movie, with the movie's shared JPEG tables for DefineBits.
QImage decodeBitmap(const BitmapDefinition& bitmap, ByteSpan jpegTables,
                    std::string* error = nullptr);

}  // namespace swf::render
