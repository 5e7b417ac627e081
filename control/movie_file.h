#pragma once

// Local movie files: reading and decoding them, and the messages for files that are not movies.

#include "swf/format/limits.h"
#include "swf/format/movie.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <memory>

namespace host {
class RuntimeError;
}  // namespace host

namespace control {

// What the control knows of an open movie's header.
struct MovieInfo {
    QString path;          // the file, or the web address, it came from
    char signature = 'F';  // 'F' plain, 'C' zlib, 'Z' LZMA
    int version = 0;
    QRectF stage;  // in stage pixels
    double frameRate = 0;
    int frameCount = 0;
    QColor background = Qt::white;
};

// Reads and decodes a movie file. A missing, unreadable, oversized or non-SWF file raises a
// runtime error whose description names the file and the reason; so does a movie that runs out
// of memory while it is decoded (Out of memory, with all it had built freed).
std::shared_ptr<const swf::Movie> readMovieFile(const QString& path,
                                                const swf::ReadLimits& limits = {});

// The summary of a decoded movie the control offers; `path` names where it came from.
MovieInfo movieInfo(const swf::Movie& movie, const QString& path);

// What a person is told when a movie needed more memory than it may have (or than there was).
QString movieMemoryMessage();

// Why bytes named `name` are not a movie, for a decoding failure.
QString notAMovieReason(const swf::FormatError& error);
host::RuntimeError notAMovieError(const QString& name, const QString& reason);

}  // namespace control
