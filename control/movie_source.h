#pragma once

// What the text given to the movie control's Movie setting names: nothing, a local file (a path
// absolute or relative to the working directory, or a file URL) or a web address.

#include <QString>
#include <QUrl>

namespace control {

struct MovieSource {
    enum class Kind { None, File, Web };
    Kind kind = Kind::None;
    QString path;  // Kind::File: the file as given, a file URL turned into a path
    QUrl url;      // Kind::Web: an http or https address with a host
};

// Raises a runtime error naming the text for a file URL that names no local file and for an
// address that cannot be fetched (another scheme, no host, not valid).
MovieSource movieSource(const QString& text);

}  // namespace control
