#include "control/movie_file.h"

#include "control/movie_fetch_size.h"
#include "host/runtime_error.h"

#include <QFile>
#include <QFileInfo>

#include <new>
#include <span>

namespace control {

namespace {
constexpr int kOutOfMemory = 7;  // the runtime's "Out of memory"
}  // namespace

MovieInfo movieInfo(const swf::Movie& movie, const QString& path) {
    MovieInfo info;
    info.path = path;
    info.signature = movie.header.compression == swf::Compression::Zlib   ? 'C'
                     : movie.header.compression == swf::Compression::Lzma ? 'Z'
                                                                          : 'F';
    info.version = movie.header.version;
    const swf::Rect& s = movie.header.stage;
    info.stage = QRectF(s.xMin / 20.0, s.yMin / 20.0, s.width() / 20.0, s.height() / 20.0);
    info.frameRate = movie.header.frameRate();
    info.frameCount = movie.header.frameCount;
    if (movie.background)
        info.background = QColor(movie.background->r, movie.background->g, movie.background->b);
    return info;
}

QString movieMemoryMessage() {
    return QStringLiteral("This movie needs more memory than Quelmar allows a movie.");
}

QString notAMovieReason(const swf::FormatError& error) {
    switch (error.kind()) {
        case swf::ErrorKind::NotSwf:
            return "no FWS, CWS or ZWS signature";
        case swf::ErrorKind::UnsupportedCompression:
            return "an unknown kind of compression";
        case swf::ErrorKind::TooLarge:
            return "it says it is larger than the limit";
        case swf::ErrorKind::Truncated:
            return "the header is cut short";
        case swf::ErrorKind::DamagedHeader:
        case swf::ErrorKind::Malformed:
            break;
    }
    return QString("it is damaged at byte %1: %2")
        .arg(error.offset())
        .arg(QString::fromStdString(error.detail()));
}

host::RuntimeError notAMovieError(const QString& name, const QString& reason) {
    return host::RuntimeError(
        host::RuntimeError::kInvalidFileFormat,
        "Invalid file format: '" + name + "' is not a Flash movie (" + reason + ")");
}

std::shared_ptr<const swf::Movie> readMovieFile(const QString& path,
                                                const swf::ReadLimits& limits) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        throw host::RuntimeError(host::RuntimeError::kFileNotFound,
                                 "File not found: '" + path + "'");
    if (file.isDir())
        throw host::RuntimeError(host::RuntimeError::kPathFileAccessError,
                                 "Path/File access error: '" + path + "' is a folder");
    if (!file.isFile())
        throw host::RuntimeError(host::RuntimeError::kPathFileAccessError,
                                 "Path/File access error: '" + path + "' is not a regular file");
    const auto cap = static_cast<qint64>(limits.maxFileSize);
    if (file.size() > cap)
        throw notAMovieError(path, "the file is larger than " + byteSizeText(cap));
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw host::RuntimeError(
            host::RuntimeError::kPermissionDenied,
            "Permission denied: cannot read '" + path + "' (" + in.errorString() + ")");
    const QByteArray bytes = in.read(cap);
    if (in.error() != QFileDevice::NoError)
        throw host::RuntimeError(
            host::RuntimeError::kPathFileAccessError,
            "Path/File access error: '" + path + "' (" + in.errorString() + ")");
    const auto outOfMemory = [&] {
        return host::RuntimeError(
            kOutOfMemory,
            "Out of memory: '" + path + "' could not be opened. " + movieMemoryMessage());
    };
    std::shared_ptr<const swf::Movie> movie;
    try {
        movie = std::make_shared<const swf::Movie>(
            swf::parseMovie(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())),
                            limits));
    } catch (const swf::FormatError& e) {
        throw notAMovieError(path, notAMovieReason(e));
    } catch (const std::bad_alloc&) {
        throw outOfMemory();  // unwinding has freed what the decoder built
    }
    if (movie->outOfMemory && movie->timeline.frames.empty())
        throw outOfMemory();  // not one frame fits: nothing to play
    return movie;
}

}  // namespace control
