#include "control/movie_links.h"

#include "host/interaction.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <ostream>

namespace control {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

bool flagArgument(const QString& arguments) {
    const QString a = arguments.trimmed().toLower();
    return a == QLatin1String("true") || a == QLatin1String("1") || a == QLatin1String("yes");
}

}  // namespace

bool isMovieTarget(const QString& target) {
    static const QRegularExpression level(QStringLiteral("^_level\\d+$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString t = target.trimmed();
    if (level.match(t).hasMatch()) return true;
    // Windows are _self, _blank, _parent, _top or plain names; clips are paths.
    return t.startsWith(QLatin1String("_root"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("_level"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("_parent."), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1Char('/')) || t.contains(QLatin1Char(':')) ||
           (t.contains(QLatin1Char('.')) && !t.startsWith(QLatin1Char('.')));
}

LinkDecision decideLink(const LinkRequest& link, const QUrl& movieUrl) {
    LinkDecision d;
    if (isMovieTarget(link.target)) {
        d.kind = LinkDecision::Kind::LoadMovie;
        return d;
    }
    const QString address = link.address.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto match = scheme.match(address);
    QUrl url = match.hasMatch() ? QUrl(address) : movieUrl.resolved(QUrl(address));
    const QString kind = url.scheme().toLower();
    if (kind != QLatin1String("http") && kind != QLatin1String("https") &&
        kind != QLatin1String("mailto")) {
        d.reason = QStringLiteral("links of the kind \"%1:\" are not opened")
                       .arg(kind.isEmpty() ? QStringLiteral("(none)") : kind);
        return d;
    }
    if (!url.isValid() || (kind != QLatin1String("mailto") && url.host().isEmpty())) {
        d.reason = QStringLiteral("\"%1\" is not a valid address").arg(link.address);
        return d;
    }
    if (link.method != LinkMethod::None && !link.variables.empty()) {
        QString query = url.query(QUrl::FullyEncoded);
        const QString vars = text(swf::loading::encodeUrlVariables(link.variables));
        url.setQuery(query.isEmpty() ? vars : query + QLatin1Char('&') + vars, QUrl::StrictMode);
    }
    d.kind = LinkDecision::Kind::AskToOpen;
    d.url = url;
    return d;
}

QString linkQuestion(const QUrl& url) {
    return QStringLiteral("Open this address in your browser?\n\n%1")
        .arg(url.toString(QUrl::FullyEncoded));
}

FsCommand parseFsCommand(const QString& command, const QString& arguments) {
    FsCommand c;
    c.command = command;
    c.arguments = arguments;
    const QString name = command.trimmed().toLower();
    c.on = flagArgument(arguments);
    if (name == QLatin1String("quit"))
        c.kind = FsCommandKind::Quit;
    else if (name == QLatin1String("fullscreen"))
        c.kind = FsCommandKind::FullScreen;
    else if (name == QLatin1String("allowscale"))
        c.kind = FsCommandKind::AllowScale;
    else if (name == QLatin1String("showmenu"))
        c.kind = FsCommandKind::ShowMenu;
    else if (name == QLatin1String("trapallkeys"))
        c.kind = FsCommandKind::TrapAllKeys;
    else if (name == QLatin1String("exec"))
        c.kind = FsCommandKind::Exec;
    return c;
}

void DesktopMovieRequests::openLink(const QUrl& url, const QString&) {
    host::QuestionRequest question;
    question.text = linkQuestion(url);
    question.caption = QStringLiteral("Quelmar");
    if (host::interaction().askYesNo(question)) host::interaction().openExternal(url);
}

void DesktopMovieRequests::fsCommand(const FsCommand& command) {
    if (command.kind == FsCommandKind::Exec || command.kind == FsCommandKind::Other) return;
    if (windowCommands_) windowCommands_(command);
}

void PrintingMovieRequests::openLink(const QUrl& url, const QString& target) {
    out_ << "getURL: " << url.toString(QUrl::FullyEncoded).toStdString();
    if (!target.isEmpty()) out_ << " (target " << target.toStdString() << ")";
    out_ << " - not opened\n";
}

void PrintingMovieRequests::fsCommand(const FsCommand& command) {
    out_ << "fscommand: " << command.command.toStdString();
    if (!command.arguments.isEmpty()) out_ << " " << command.arguments.toStdString();
    out_ << (command.kind == FsCommandKind::Exec ? " - refused\n" : " - not done\n");
}

}  // namespace control
