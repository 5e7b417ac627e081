#include "host/movie_file.h"

#include "host/runtime_error.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace host {

namespace {
constexpr qint64 kMaxMovieBytes = 256 * 1024 * 1024;
constexpr qint64 kMaxExpandedBytes = 512 * 1024 * 1024;

RuntimeError notAMovie(const QString& name, const QString& why) {
    return RuntimeError(RuntimeError::kInvalidFileFormat,
                        "Invalid file format: '" + name + "' is not a Flash movie (" + why + ")");
}

// Reads bit fields most significant bit first, as the header's stage rectangle is stored.
class Bits {
  public:
    Bits(const QByteArray& data, qsizetype pos) : data_(data), bit_(pos * 8) {}
    bool has(int n) const { return bit_ + n <= data_.size() * 8; }
    std::uint32_t ub(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit_)
            v = (v << 1) | ((static_cast<std::uint8_t>(data_[bit_ / 8]) >> (7 - bit_ % 8)) & 1);
        return v;
    }
    std::int32_t sb(int n) {
        std::uint32_t v = ub(n);
        if (n > 0 && n < 32 && (v & (1u << (n - 1)))) v |= ~((1u << n) - 1);
        return static_cast<std::int32_t>(v);
    }
    qsizetype bytePos() const { return (bit_ + 7) / 8; }

  private:
    const QByteArray& data_;
    qsizetype bit_;
};
}  // namespace

MovieInfo parseMovieInfo(const QByteArray& bytes, const QString& name) {
    if (bytes.size() < 8) throw notAMovie(name, "the file is too short");
    const char sig = bytes[0];
    if ((sig != 'F' && sig != 'C' && sig != 'Z') || bytes[1] != 'W' || bytes[2] != 'S')
        throw notAMovie(name, "no FWS, CWS or ZWS signature");
    MovieInfo info;
    info.signature = sig;
    info.version = static_cast<std::uint8_t>(bytes[3]);
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + 4);
    if (length < 8 || length > kMaxExpandedBytes) throw notAMovie(name, "impossible file length");

    QByteArray body;
    if (sig == 'F') {
        body = bytes.mid(8);
    } else if (sig == 'C') {
        QByteArray framed(4, '\0');
        // qUncompress takes the expected size as a hint only; keep the hint small.
        qToBigEndian<quint32>(std::min<quint32>(length - 8, 1u << 24), framed.data());
        body = qUncompress(framed + bytes.mid(8));
        if (body.isEmpty()) throw notAMovie(name, "its compressed data is damaged");
    } else {
        throw notAMovie(name, "LZMA-compressed movies are not supported yet");
    }

    Bits bits(body, 0);
    if (!bits.has(5)) throw notAMovie(name, "the header is cut short");
    const int n = static_cast<int>(bits.ub(5));
    if (!bits.has(4 * n)) throw notAMovie(name, "the header is cut short");
    const int xMin = bits.sb(n), xMax = bits.sb(n), yMin = bits.sb(n), yMax = bits.sb(n);
    qsizetype pos = bits.bytePos();
    if (pos + 4 > body.size()) throw notAMovie(name, "the header is cut short");
    info.stage = QRectF(xMin / 20.0, yMin / 20.0, (xMax - xMin) / 20.0, (yMax - yMin) / 20.0);
    info.frameRate =
        static_cast<std::uint8_t>(body[pos + 1]) + static_cast<std::uint8_t>(body[pos]) / 256.0;
    info.frameCount = qFromLittleEndian<quint16>(body.constData() + pos + 2);
    pos += 4;

    // The background colour is set by a tag near the start; stop at the first frame.
    while (pos + 2 <= body.size()) {
        const quint16 head = qFromLittleEndian<quint16>(body.constData() + pos);
        pos += 2;
        const int code = head >> 6;
        qint64 size = head & 0x3F;
        if (size == 0x3F) {
            if (pos + 4 > body.size()) break;
            size = qFromLittleEndian<quint32>(body.constData() + pos);
            pos += 4;
        }
        if (size > body.size() - pos) break;
        if (code == 9 && size >= 3) {
            info.background = QColor(static_cast<std::uint8_t>(body[pos]),
                                     static_cast<std::uint8_t>(body[pos + 1]),
                                     static_cast<std::uint8_t>(body[pos + 2]));
            break;
        }
        if (code == 0 || code == 1) break;
        pos += size;
    }
    return info;
}

MovieInfo readMovieInfo(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        throw RuntimeError(RuntimeError::kFileNotFound, "File not found: '" + path + "'");
    if (file.isDir())
        throw RuntimeError(RuntimeError::kPathFileAccessError,
                           "Path/File access error: '" + path + "' is a folder");
    if (file.size() > kMaxMovieBytes) throw notAMovie(path, "the file is larger than 256 MB");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw RuntimeError(
            RuntimeError::kPermissionDenied,
            "Permission denied: cannot read '" + path + "' (" + in.errorString() + ")");
    MovieInfo info = parseMovieInfo(in.read(kMaxMovieBytes), path);
    info.path = path;
    return info;
}

}  // namespace host
