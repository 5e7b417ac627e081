#pragma once

#include "host/flash_control.h"

#include <QByteArray>
#include <QString>

namespace host {

// Reads a local movie file and its header. A missing, unreadable, oversized or non-SWF file
// raises a runtime error whose description names the file and the reason.
MovieInfo readMovieInfo(const QString& path);

// The header of movie bytes already in memory; `name` is used in error messages.
MovieInfo parseMovieInfo(const QByteArray& bytes, const QString& name);

}  // namespace host
