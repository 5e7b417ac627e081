/*
 * Loads a movie into a MovieInfo and reports missing, unreadable, oversized or undecodable input
 * as a RuntimeError naming the file. readMovieInfo checks the path and size, reads the bytes and
 * passes them to parseMovieInfo, which decodes them, converts the header values and keeps the
 * decoded movie in the result.
 */
#include "host/movie_file.h"

#include "host/runtime_error.h"
#include "swf/format/error.h"
#include "swf/format/movie.h"

#include <QFile>
#include <QFileInfo>

#include <span>

namespace host {

namespace {
constexpr qint64 kMaxMovieBytes = 256 * 1024 * 1024;

RuntimeError notAMovie(const QString& name, const QString& why) {
    return RuntimeError(RuntimeError::kInvalidFileFormat,
                        "Invalid file format: '" + name + "' is not a Flash movie (" + why + ")");
}

// Malformed has no fixed wording, so it leaves the switch and the decoder's own detail is used.
QString reason(const swf::FormatError& error) {
    switch (error.kind()) {
        case swf::ErrorKind::NotSwf: return "no FWS, CWS or ZWS signature";
        case swf::ErrorKind::UnsupportedCompression: return "unknown compression";
        case swf::ErrorKind::DamagedHeader: return "its header is damaged";
        case swf::ErrorKind::TooLarge: return "it is larger than 512 MB unpacked";
        case swf::ErrorKind::Truncated: return "the file is cut short";
        case swf::ErrorKind::Malformed: break;
    }
    return QString::fromStdString(error.detail());
}
}  // namespace

MovieInfo parseMovieInfo(const QByteArray& bytes, const QString& name) {
    swf::Movie parsed;
    try {
        parsed = swf::parseMovie(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           static_cast<std::size_t>(bytes.size())));
    } catch (const swf::FormatError& error) {
        throw notAMovie(name, reason(error));
    }
    MovieInfo info;
    const swf::Header& h = parsed.header;
    // The first letter of the file's signature: FWS, CWS or ZWS.
    info.signature = h.compression == swf::Compression::None   ? 'F'
                     : h.compression == swf::Compression::Zlib ? 'C'
                                                               : 'Z';
    info.version = h.version;
    // Movie coordinates are in twentieths of a pixel, so a width of 11000 becomes 550. Window
    // sizes use 15 twips per pixel; the two must not be mixed.
    info.stage = QRectF(h.stage.xMin / 20.0, h.stage.yMin / 20.0, h.stage.width() / 20.0,
                        h.stage.height() / 20.0);
    info.frameRate = h.frameRate();
    info.frameCount = h.frameCount;
    if (parsed.background)
        info.background = QColor(parsed.background->r, parsed.background->g, parsed.background->b);
    // This must stay last: h refers into parsed, and the move empties it.
    info.parsed = std::make_shared<const swf::Movie>(std::move(parsed));
    return info;
}

MovieInfo readMovieInfo(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        throw RuntimeError(RuntimeError::kFileNotFound, "File not found: '" + path + "'");
    if (file.isDir())
        throw RuntimeError(RuntimeError::kPathFileAccessError,
                           "Path/File access error: '" + path + "' is a folder");
    // Checked before opening, so an oversized file costs no read. The same cap on read() below
    // still holds if the file grows in between.
    if (file.size() > kMaxMovieBytes) throw notAMovie(path, "the file is larger than 256 MB");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw RuntimeError(RuntimeError::kPermissionDenied,
                           "Permission denied: cannot read '" + path + "' (" + in.errorString() + ")");
    MovieInfo info = parseMovieInfo(in.read(kMaxMovieBytes), path);
    // parseMovieInfo uses the name only for its messages, so the path is filled in here.
    info.path = path;
    return info;
}

}  // namespace host
