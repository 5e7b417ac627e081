/*
 * Sorts the text into nothing, a web address or a file, testing for the web first and taking
 * whatever is left as a path, so a mistyped path is not noticed here.
 */
#include "control/movie_source.h"

#include "control/movie_fetcher.h"
#include "host/runtime_error.h"

namespace control {

MovieSource movieSource(const QString& text) {
    MovieSource source;
    if (text.isEmpty()) return source;
    if (MovieFetcher::isWebAddress(text)) {
        if (const auto problem = MovieFetcher::webAddressProblem(text))
            throw host::RuntimeError(host::RuntimeError::kBadFileName, *problem);
        // Parsed strictly once webAddressProblem has found nothing to object to.
        const QUrl url(text.trimmed(), QUrl::StrictMode);
        source.kind = MovieSource::Kind::Web;
        source.url = url;
        return source;
    }
    source.kind = MovieSource::Kind::File;
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(text.trimmed());
        if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
            throw host::RuntimeError(host::RuntimeError::kBadFileName,
                                     "Bad file name: '" + text + "' names no local file");
        source.path = url.toLocalFile();
        return source;
    }
    // Kept as it stands, blanks included, with no test that the file exists.
    source.path = text;
    return source;
}

}  // namespace control
