#pragma once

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

// Turns "Text (*.a)|*.a|All (*.*)|*.*" into Qt's "Text (*.a);;All (*.*)" form.
QString qtFileFilter(const QString& runtimeFilter);

}  // namespace host
