#pragma once

// What a movie asks of the program beyond loading: getURL links and fscommand calls.
//
// A link to an http, https or mailto address is shown to the user whole ("Open this address in
// your browser?") and handed to the desktop only when they agree; javascript: and every other
// kind are ignored. Targets _self, _blank and named windows all mean the browser; a target
// naming a level or a clip ("_level1", "_root.menu") asks for a movie load instead, which the
// movie's runtime does under the loading rules. fscommand("exec") is always refused: Quelmar
// never runs a program for a movie.

#include "swf/loading/url_variables.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <iosfwd>
#include <optional>

namespace control {

enum class LinkMethod { None, Get, Post };

struct LinkRequest {
    QString address;  // as the movie wrote it
    QString target;
    LinkMethod method = LinkMethod::None;
    swf::loading::UrlVariables variables;  // sent when method is Get or Post
};

struct LinkDecision {
    enum class Kind { AskToOpen, LoadMovie, Ignore };
    Kind kind = Kind::Ignore;
    QUrl url;        // AskToOpen: the whole address, variables included
    QString reason;  // Ignore: why
};

// Resolves the address against the movie's and decides what becomes of it. Variables go into
// the address's query for GET and POST alike: the desktop opens addresses, it cannot post.
LinkDecision decideLink(const LinkRequest& link, const QUrl& movieUrl);
// Whether a getURL target names a level or a clip (a movie load) rather than a window.
bool isMovieTarget(const QString& target);
QString linkQuestion(const QUrl& url);

enum class FsCommandKind { Quit, FullScreen, AllowScale, ShowMenu, TrapAllKeys, Exec, Other };

struct FsCommand {
    FsCommandKind kind = FsCommandKind::Other;
    bool on = false;  // the argument of fullscreen, allowscale, showmenu, trapallkeys
    QString command;
    QString arguments;
};

FsCommand parseFsCommand(const QString& command, const QString& arguments);

// Where a movie's links and commands go.
class MovieRequests {
  public:
    virtual ~MovieRequests() = default;
    // A link for the browser (decideLink gave AskToOpen).
    virtual void openLink(const QUrl& url, const QString& target) = 0;
    virtual void fsCommand(const FsCommand& command) = 0;
};

// The player's: asks through host::interaction() and opens through it; commands go to the
// movie window's handler (exec and unknown commands never reach it).
class DesktopMovieRequests : public MovieRequests {
  public:
    explicit DesktopMovieRequests(std::function<void(const FsCommand&)> windowCommands = {})
        : windowCommands_(std::move(windowCommands)) {}
    void openLink(const QUrl& url, const QString& target) override;
    void fsCommand(const FsCommand& command) override;

  private:
    std::function<void(const FsCommand&)> windowCommands_;
};

// quelmar-render's: says what would be done, one line each, and does nothing else.
class PrintingMovieRequests : public MovieRequests {
  public:
    explicit PrintingMovieRequests(std::ostream& out) : out_(out) {}
    void openLink(const QUrl& url, const QString& target) override;
    void fsCommand(const FsCommand& command) override;

  private:
    std::ostream& out_;
};

}  // namespace control
