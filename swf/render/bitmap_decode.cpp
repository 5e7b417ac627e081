#include "swf/render/bitmap_decode.h"

#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <climits>

#include "swf/format/definitions.h"

namespace swf::render {

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Inflates exactly `expected` bytes; a stream that ends early is padded with zeros so that a
// slightly short bitmap still shows, but a stream that yields nothing at all is refused.
bool inflateExactly(ByteSpan in, std::size_t expected, std::vector<std::uint8_t>& out) {
    out.clear();
    if (expected == 0) return true;
    if (in.empty() || in.size() > UINT_MAX) return false;
    // zlib cannot expand data by more than about a thousand times, so a size claim beyond that
    // is a lie and is refused before any memory is spent on it.
    if (expected / 1100 > in.size() + 64) return false;
    out.assign(expected, 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    std::size_t produced = 0;
    int rc = Z_OK;
    while (produced < expected && rc == Z_OK) {
        std::size_t chunk = std::min<std::size_t>(expected - produced, UINT_MAX);
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(chunk);
        rc = inflate(&z, Z_NO_FLUSH);
        produced += chunk - z.avail_out;
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    return produced > 0 && (rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR);
}

QImage readWithQt(ByteSpan bytes, const char* format, std::string* error) {
    QByteArray array(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || !bitmapSizeAllowed(size.width(), size.height())) {
        setError(error, "image size missing or too large");
        return {};
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        setError(error, "image data damaged: " + reader.errorString().toStdString());
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;

// Appends the marker segments of one stream up to (not including) its scan; returns the offset
// of the scan marker, or the stream size when it has none.
std::size_t appendSegmentsBeforeScan(ByteSpan in, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i + 1 < in.size()) {
        if (in[i] != kMarker) {
            ++i;  // junk between segments: skip it
            continue;
        }
        const std::uint8_t code = in[i + 1];
        if (code == kMarker) {
            ++i;  // fill byte
            continue;
        }
        if (code == kStartOfImage || code == kEndOfImage || (code >= 0xD0 && code <= 0xD7) ||
            code == 0x01) {
            i += 2;  // markers without a length
            continue;
        }
        if (code == kStartOfScan) return i;
        if (i + 3 >= in.size()) break;
        const std::size_t length = (std::size_t{in[i + 2]} << 8) | in[i + 3];
        if (length < 2 || i + 2 + length > in.size()) break;
        out.insert(out.end(), in.begin() + i, in.begin() + i + 2 + length);
        i += 2 + length;
    }
    return in.size();
}

}  // namespace

bool bitmapSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           width * height <= kMaxBitmapPixels;
}

std::vector<std::uint8_t> joinJpegStreams(ByteSpan tables, ByteSpan data) {
    std::vector<std::uint8_t> out{kMarker, kStartOfImage};
    out.reserve(tables.size() + data.size() + 2);
    appendSegmentsBeforeScan(tables, out);
    const std::size_t scan = appendSegmentsBeforeScan(data, out);
    out.insert(out.end(), data.begin() + scan, data.end());
    if (out.size() < 2 || out[out.size() - 2] != kMarker || out.back() != kEndOfImage) {
        out.push_back(kMarker);
        out.push_back(kEndOfImage);
    }
    return out;
}

QImage decodeJpegWithTables(ByteSpan tables, ByteSpan data, std::string* error) {
    const std::vector<std::uint8_t> joined = joinJpegStreams(tables, data);
    return readWithQt(joined, "jpeg", error);
}

bool isPngOrGif(ByteSpan data) {
    static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr std::uint8_t gif[] = {'G', 'I', 'F', '8'};
    return (data.size() >= sizeof png &&
            std::equal(std::begin(png), std::end(png), data.begin())) ||
           (data.size() >= sizeof gif && std::equal(std::begin(gif), std::end(gif), data.begin()));
}

QImage decodeEmbeddedImage(ByteSpan data, std::string* error) {
    if (isPngOrGif(data)) return readWithQt(data, data[0] == 0x89 ? "png" : "gif", error);
    return decodeJpegWithTables({}, data, error);
}

QImage applyAlphaPlane(const QImage& image, ByteSpan zlibAlpha, std::string* error) {
    if (image.isNull()) return image;
    const std::size_t count = std::size_t(image.width()) * std::size_t(image.height());
    std::vector<std::uint8_t> alpha;
    if (!inflateExactly(zlibAlpha, count, alpha)) {
        setError(error, "alpha plane damaged");
        return image;  // the colours alone are better than nothing
    }
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::uint8_t* a = alpha.data();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x, ++a) {
            const int al = *a;
            row[x] = qRgba(std::min(qRed(row[x]), al), std::min(qGreen(row[x]), al),
                           std::min(qBlue(row[x]), al), al);
        }
    }
    return out;
}

QImage decodeLossless(const LosslessBitmap& b, std::string* error) {
    if (!bitmapSizeAllowed(b.width, b.height)) {
        setError(error, "bitmap size missing or too large");
        return {};
    }
    const bool alpha = b.version >= 2;
    const std::size_t w = std::size_t(b.width), h = std::size_t(b.height);
    std::size_t tableBytes = 0, rowBytes = 0;
    switch (b.format) {
        case 3:
            tableBytes = std::size_t(std::clamp(b.colorTableEntries, 1, 256)) * (alpha ? 4 : 3);
            rowBytes = (w + 3) & ~std::size_t{3};
            break;
        case 4:
            rowBytes = (w * 2 + 3) & ~std::size_t{3};
            break;
        case 5:
            rowBytes = w * 4;
            break;
        default:
            setError(error, "unknown lossless bitmap format " + std::to_string(b.format));
            return {};
    }
    std::vector<std::uint8_t> raw;
    if (!inflateExactly(b.zlibData, tableBytes + rowBytes * h, raw)) {
        setError(error, "lossless bitmap data damaged");
        return {};
    }
    QImage out(b.width, b.height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        setError(error, "out of memory for bitmap");
        return {};
    }
    // Lossless2 colours are stored premultiplied; clamping keeps damaged data a valid image.
    auto premultiplied = [](int a, int r, int g, int bl) {
        return qRgba(std::min(r, a), std::min(g, a), std::min(bl, a), a);
    };
    std::vector<QRgb> palette;
    if (b.format == 3) {
        const std::size_t entries = tableBytes / (alpha ? 4 : 3);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = raw.data() + i * (alpha ? 4 : 3);
            palette.push_back(alpha ? premultiplied(e[3], e[0], e[1], e[2])
                                    : qRgb(e[0], e[1], e[2]));
        }
        palette.resize(256, 0);  // indices past the table draw transparent
    }
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* src = raw.data() + tableBytes + y * rowBytes;
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
        for (std::size_t x = 0; x < w; ++x) {
            switch (b.format) {
                case 3:
                    row[x] = palette[src[x]];
                    break;
                case 4: {
                    const unsigned v = (unsigned{src[x * 2]} << 8) | src[x * 2 + 1];
                    auto expand = [](unsigned c) { return int((c << 3) | (c >> 2)); };
                    row[x] = qRgb(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
                    break;
                }
                default: {
                    const std::uint8_t* p = src + x * 4;
                    row[x] = alpha ? premultiplied(p[0], p[1], p[2], p[3]) : qRgb(p[1], p[2], p[3]);
                    break;
                }
            }
        }
    }
    return out;
}

QImage decodeBitmap(const BitmapDefinition& b, ByteSpan jpegTables, std::string* error) {
    switch (b.kind) {
        case BitmapKind::Jpeg:
            return decodeJpegWithTables(jpegTables, b.data, error);
        case BitmapKind::Jpeg2:
            return decodeEmbeddedImage(b.data, error);
        case BitmapKind::Jpeg3:
        case BitmapKind::Jpeg4: {
            QImage image = decodeEmbeddedImage(b.data, error);
            if (image.isNull() || isPngOrGif(b.data) || b.alpha.empty()) return image;
            return applyAlphaPlane(image, b.alpha, error);
        }
        case BitmapKind::Lossless:
        case BitmapKind::Lossless2:
            return decodeLossless({b.kind == BitmapKind::Lossless2 ? 2 : 1, b.losslessFormat,
                                   b.width, b.height, b.colorTableSize, b.data},
                                  error);
    }
    return {};
}

}  // namespace swf::render
