#pragma once

// Local movie files: reading and decoding them, and the messages for files that are not movies.

#include "swf/format/limits.h"
#include "swf/format/movie.h"

#include <QString>

#include <memory>

namespace host {

class RuntimeError;
struct MovieInfo;

// Reads and decodes a movie file. A missing, unreadable, oversized or non-SWF file raises a
// runtime error whose description names the file and the reason.
std::shared_ptr<const swf::Movie> readMovieFile(const QString& path,
                                                const swf::ReadLimits& limits = {});

// The summary of a decoded movie the control offers; `path` names where it came from.
MovieInfo movieInfo(const swf::Movie& movie, const QString& path);

// Why bytes named `name` are not a movie, for a decoding failure.
QString notAMovieReason(const swf::FormatError& error);
RuntimeError notAMovieError(const QString& name, const QString& reason);

}  // namespace host
