#pragma once

#include <QMessageBox>
#include <memory>

#include "host/interaction.h"

namespace host {

// The interaction a person meets: real message boxes, the system beep, Qt's file dialog and a
// small help window.
class QtInteraction : public Interaction {
  public:
    void messageBox(const MessageBoxRequest& request) override;
    void beep() override;
    QString openFile(const FileOpenRequest& request) override;
    bool showHelp(const HelpRequest& request) override;
    void modalShown(Form&) override {}
    bool askYesNo(const QuestionRequest& request) override;
    bool openExternal(const QUrl& url) override;
};

// The message box messageBox() shows (not yet shown), its text made breakable so that a long
// file name or address wraps inside the screen instead of widening the box past it.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest& request);

// `text` with a line-break opportunity (a zero-width space) after each '/', '\\', '?' and '&'
// of a word longer than `longest` characters, and at least every `longest` characters of it.
// Shorter words and the visible text are unchanged.
QString breakableText(const QString& text, int longest = 40);

// Turns "Text (*.a)|*.a|All (*.*)|*.*" into Qt's "Text (*.a);;All (*.*)" form.
QString qtFileFilter(const QString& runtimeFilter);

}  // namespace host
