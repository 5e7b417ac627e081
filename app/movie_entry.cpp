/*
 * Reduces what the desktop hands over to the text the Open dialog would take. Both entry points
 * share localPath, but entryFromDesktop falls back to its input unchanged, while droppedEntry
 * returns an empty string to refuse.
 */
#include "app/movie_entry.h"

#include "dialogs/open_form.h"

#include <QMimeData>
#include <QUrl>

namespace app {

namespace {

bool isWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

// A local path from a file URL; nothing for a file on another host.
QString localPath(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    // toLocalFile would put another host's name into the path, so such URLs stop here.
    if (!url.host().isEmpty() && url.host().compare("localhost", Qt::CaseInsensitive) != 0)
        return {};
    return url.toLocalFile();
}

QString bounded(const QString& entry) {
    // Too long means refused, not cut: a shortened entry would name something else.
    return entry.size() <= dialogs::frmOpen::kWayMaxLength ? entry : QString();
}

}  // namespace

QString entryFromDesktop(const QString& text) {
    if (!text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return text;
    const QString path = localPath(QUrl(text));
    return path.isEmpty() ? text : path;
}

QString droppedEntry(const QMimeData& data) {
    if (data.hasUrls()) {
        const QList<QUrl> urls = data.urls();
        if (urls.isEmpty()) return {};
        const QUrl& url = urls.front();
        if (const QString path = localPath(url); !path.isEmpty()) return bounded(path);
        if (isWebUrl(url)) return bounded(url.toString());
        // A drag that has URLs is judged by the first one alone; its text is not tried.
        return {};
    }
    if (data.hasText()) {
        const QString text = data.text().trimmed();
        if (text.contains(QLatin1Char('\n'))) return {};
        const QUrl url(text, QUrl::StrictMode);
        if (const QString path = localPath(url); !path.isEmpty()) return bounded(path);
        if (isWebUrl(url)) return bounded(text);
    }
    return {};
}

}  // namespace app
