#pragma once

// Everything a person answers goes through one replaceable interface: message boxes, the beep,
// the file-open dialog, the help viewer, yes/no questions, addresses handed to the desktop and
// the moment a modal window waits for its user. The
// player uses the real Qt versions; tests install a ScriptedInteraction that records and answers
// them with no person present. Windows themselves stay real widgets either way.

#include <QString>
#include <QUrl>

#include <memory>

class QWidget;

namespace host {

class Form;

// Message box icon codes of the window runtime.
inline constexpr int kIconNone = 0;
inline constexpr int kIconCritical = 16;

struct MessageBoxRequest {
    QString text;
    int icon = kIconNone;
    QString caption;  // already resolved: the application title when none was given
};

struct FileOpenRequest {
    QString title;
    QString filter;    // "Description (*.ext)|*.ext|..." pairs, as the window runtime writes them
    QString fileName;  // the name the dialog starts from
};

// A yes/no question (a movie's link: "Open this address in your browser?").
struct QuestionRequest {
    QString text;
    QString caption;
};

enum class HelpCommand { Contents, PartialKeySearch };

struct HelpRequest {
    quintptr window = 0;  // native handle of the window asking
    QString file;         // "" when no help file is named
    HelpCommand command = HelpCommand::Contents;
};

class Interaction {
  public:
    virtual ~Interaction() = default;
    virtual void messageBox(const MessageBoxRequest& request) = 0;
    virtual void beep() = 0;
    // The chosen path, or "" when the person cancelled.
    virtual QString openFile(const FileOpenRequest& request) = 0;
    // Shows the help file; false when nothing could be shown (no file named, none readable).
    virtual bool showHelp(const HelpRequest& request) = 0;
    // A modal window has just been shown and waits for its user; the runtime runs its event loop
    // afterwards unless the window was unloaded meanwhile.
    virtual void modalShown(Form& form) = 0;
    // True when the person answered Yes.
    virtual bool askYesNo(const QuestionRequest& request) = 0;
    // Hands an address to the desktop (the browser, the mail program); false when it could not.
    virtual bool openExternal(const QUrl& url) = 0;
};

Interaction& interaction();
// Installs an interaction (not owned); nullptr restores the real one.
void setInteraction(Interaction* replacement);

}  // namespace host
