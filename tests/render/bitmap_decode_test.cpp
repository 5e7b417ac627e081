#include "swf/render/bitmap_decode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>

namespace swf::render {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes zlib(const Bytes& raw) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), raw.size()), Z_OK);
    out.resize(size);
    return out;
}

// A 16x8 picture: left half red, right half blue, which survives JPEG compression well enough
// to be told apart.
QImage twoColourPicture() {
    QImage image(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, x < 8 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

Bytes encode(const QImage& image, const char* format) {
    QByteArray array;
    QBuffer buffer(&array);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 95));
    return Bytes(array.begin(), array.end());
}

// Splits a JPEG file the way old authoring tools did: quantisation and Huffman tables in one
// stream, frame and scan in the other, each with its own start and end markers.
void splitJpeg(const Bytes& jpeg, Bytes& tables, Bytes& data) {
    tables = {0xFF, 0xD8};
    data = {0xFF, 0xD8};
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
        const std::size_t len = (std::size_t(jpeg[i + 2]) << 8) | jpeg[i + 3];
        Bytes& target = (jpeg[i + 1] == 0xDB || jpeg[i + 1] == 0xC4) ? tables : data;
        target.insert(target.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + len);
        i += 2 + len;
    }
    data.insert(data.end(), jpeg.begin() + i, jpeg.end());
    tables.insert(tables.end(), {0xFF, 0xD9});
}

// Qt reads GIF but cannot write it, so the test writes one by hand: a four-colour table and LZW
// codes kept at three bits by sending a clear code before every second pixel.
Bytes twoColourGif() {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 16, 0, 8, 0, 0xF1, 0, 0,  // screen, 4-entry table
                 255, 0,   0,   0,   0,   255, 0,  0, 0, 0, 0,    0,     // red, blue, black, black
                 ',', 0,   0,   0,   0,   16,  0,  8, 0, 0, 2};          // image, min code size 2
    Bytes codes;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](unsigned code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            codes.push_back(std::uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < 16 * 8; ++i) {
        if (i % 2 == 0) put(4);
        put(i % 16 < 8 ? 0 : 1);
    }
    put(5);
    if (count) codes.push_back(std::uint8_t(bits));
    for (std::size_t i = 0; i < codes.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - i);
        gif.push_back(std::uint8_t(n));
        gif.insert(gif.end(), codes.begin() + i, codes.begin() + i + n);
    }
    gif.insert(gif.end(), {0, ';'});
    return gif;
}

void expectTwoColours(const QImage& image) {
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(16, 8));
    const QColor left = image.pixelColor(2, 4), right = image.pixelColor(13, 4);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);
}

TEST(JpegDecode, TablesAndImageStreamsJoinIntoOnePicture) {
    Bytes tables, data;
    splitJpeg(encode(twoColourPicture(), "JPG"), tables, data);
    ASSERT_GT(tables.size(), 100u);
    // Without the tables the image stream cannot be decoded at all.
    EXPECT_TRUE(decodeEmbeddedImage(data).isNull());
    expectTwoColours(decodeJpegWithTables(tables, data));
}

TEST(JpegDecode, StrayEndStartPairsAreDropped) {
    const Bytes jpeg = encode(twoColourPicture(), "JPG");
    Bytes tables, data;
    splitJpeg(jpeg, tables, data);
    // At the front of a whole stream, as DefineBitsJPEG2 data of old movies has it.
    Bytes prefixed{0xFF, 0xD9, 0xFF, 0xD8};
    prefixed.insert(prefixed.end(), jpeg.begin(), jpeg.end());
    expectTwoColours(decodeEmbeddedImage(prefixed));
    // Between the tables and the image inside one stream.
    Bytes inlineTables(tables.begin(), tables.end());
    inlineTables.insert(inlineTables.end(), {0xFF, 0xD8});
    inlineTables.insert(inlineTables.end(), data.begin() + 2, data.end());
    expectTwoColours(decodeEmbeddedImage(inlineTables));
    // And at the front of an image stream that uses shared tables.
    Bytes prefixedData{0xFF, 0xD9, 0xFF, 0xD8};
    prefixedData.insert(prefixedData.end(), data.begin(), data.end());
    expectTwoColours(decodeJpegWithTables(tables, prefixedData));
}

TEST(JpegDecode, PngAndGifAreRecognisedBySignature) {
    QImage picture = twoColourPicture().convertToFormat(QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QImage png = decodeEmbeddedImage(encode(picture, "PNG"));
    expectTwoColours(png);
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    expectTwoColours(decodeEmbeddedImage(twoColourGif()));
    EXPECT_TRUE(isPngOrGif(encode(picture, "PNG")));
    EXPECT_FALSE(isPngOrGif(encode(picture, "JPG")));
}

TEST(JpegDecode, AlphaPlaneReplacesAlphaAndKeepsColoursPremultiplied) {
    Bytes alpha(16 * 8, 255);
    for (int x = 0; x < 16; ++x) alpha[x] = 0;         // top row transparent
    for (int x = 0; x < 16; ++x) alpha[16 + x] = 128;  // second row half
    const QImage image =
        applyAlphaPlane(decodeEmbeddedImage(encode(twoColourPicture(), "JPG")), zlib(alpha));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(3, 0), 0u);
    const QRgb half = image.pixel(3, 1);
    EXPECT_EQ(qAlpha(half), 128);
    EXPECT_LE(qRed(half), 128);
    EXPECT_EQ(qAlpha(image.pixel(3, 5)), 255);
}

TEST(JpegDecode, DamagedDataIsRefusedNotCrashed) {
    const Bytes jpeg = encode(twoColourPicture(), "JPG");
    std::string why;
    EXPECT_TRUE(decodeEmbeddedImage(Bytes(jpeg.begin(), jpeg.begin() + 30), &why).isNull());
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(decodeEmbeddedImage({}).isNull());
    EXPECT_TRUE(decodeJpegWithTables(Bytes{0xFF, 0xD8, 0xFF}, Bytes{0xFF}).isNull());
    // A frame header that claims 65535 x 65535 pixels is refused before decoding.
    Bytes huge = jpeg;
    for (std::size_t i = 0; i + 9 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    }
    EXPECT_TRUE(decodeEmbeddedImage(huge).isNull());
}

struct LosslessCase {
    const char* name;
    int version, format, tableEntries;
    Bytes raw;                   // table then rows, before compression
    std::vector<QRgb> expected;  // premultiplied pixels of the 3x2 image, row by row
};

TEST(LosslessDecode, EveryPixelFormat) {
    const std::vector<LosslessCase> cases = {
        {"colour-mapped rows padded to four bytes",
         1,
         3,
         2,
         {255, 0, 0, 0, 0, 255,  // two RGB entries
          0, 1, 0, 9,            // row 0 and its padding byte
          1, 1, 7, 9},           // row 1; index 7 is past the table
         {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), 0}},
        {"colour-mapped with alpha",
         2,
         3,
         1,
         {100, 50, 0, 128,  // one RGBA entry, premultiplied
          0, 0, 0, 0, 0, 0, 0, 0},
         std::vector<QRgb>(6, qRgba(100, 50, 0, 128))},
        {"15-bit",
         1,
         4,
         0,
         {0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F, 0, 0,  // red, green, blue, padding
          0x7F, 0xFF, 0x00, 0x00, 0x42, 0x10, 0, 0},
         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0),
          qRgb(132, 132, 132)}},
        {"24-bit as XRGB",
         1,
         5,
         0,
         {0, 1, 2, 3, 77, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18},
         {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12), qRgb(13, 14, 15),
          qRgb(16, 17, 18)}},
        {"32-bit premultiplied ARGB",
         2,
         5,
         0,
         {255, 1, 2, 3, 0, 0, 0, 0, 128, 64, 32, 16, 10, 200, 200, 200, 255, 0, 0, 0, 1, 1, 1, 1},
         {qRgb(1, 2, 3), 0, qRgba(64, 32, 16, 128), qRgba(10, 10, 10, 10), qRgb(0, 0, 0),
          qRgba(1, 1, 1, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data = zlib(c.raw);
        const QImage image = decodeLossless({c.version, c.format, 3, 2, c.tableEntries, data});
        ASSERT_EQ(image.size(), QSize(3, 2));
        ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(image.pixel(i % 3, i / 3), c.expected[i]) << "pixel " << i;
    }
}

TEST(LosslessDecode, SizesAreCheckedAgainstTheData) {
    const Bytes small = zlib(Bytes(24, 0));
    std::string why;
    // Claims that the data cannot back, or that pass the pixel cap, are refused.
    EXPECT_TRUE(decodeLossless({1, 5, 16384, 16384, 0, small}, &why).isNull());
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(decodeLossless({1, 5, 100000, 1, 0, small}).isNull());
    EXPECT_TRUE(decodeLossless({1, 5, 0, 2, 0, small}).isNull());
    EXPECT_TRUE(decodeLossless({1, 5, -3, 2, 0, small}).isNull());
    EXPECT_TRUE(decodeLossless({1, 9, 3, 2, 0, small}).isNull());
    EXPECT_TRUE(decodeLossless({1, 5, 3, 2, 0, Bytes{1, 2, 3}}).isNull());
    // A stream a little short still shows, the rest transparent black.
    const QImage partial = decodeLossless({2, 5, 3, 2, 0, zlib(Bytes(12, 255))});
    ASSERT_FALSE(partial.isNull());
    EXPECT_EQ(partial.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(partial.pixel(2, 1), 0u);
}

}  // namespace
}  // namespace swf::render
