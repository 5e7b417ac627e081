#pragma once

// The interaction tests install: it records every message box, beep, file dialog and help
// request, answers file dialogs and yes/no questions from queues, keeps the addresses it was
// asked to open (and opens none), and runs a scripted action when a modal window is
// shown. A modal window with no script is unloaded, as a person closing it would.

#include "host/interaction.h"
#include "host/runtime_error.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace host::testing {

class ScriptedInteraction : public Interaction {
  public:
    ScriptedInteraction();            // installs itself
    ~ScriptedInteraction() override;  // restores the real interaction

    std::vector<MessageBoxRequest> messageBoxes;
    int beeps = 0;
    std::vector<FileOpenRequest> fileDialogs;
    std::deque<QString> fileAnswers;  // "" answers as a cancel; an empty queue cancels too
    std::vector<HelpRequest> helpRequests;
    std::optional<RuntimeError> helpFailure;  // raised by the next help request
    std::vector<QString> modalWindows;        // class names, in the order they were shown
    std::deque<std::function<void(Form&)>> modalScripts;
    std::vector<QuestionRequest> questions;
    std::deque<bool> questionAnswers;  // an empty queue answers No
    std::vector<QUrl> openedAddresses;
    bool openSucceeds = true;

    void messageBox(const MessageBoxRequest& request) override;
    void beep() override { ++beeps; }
    QString openFile(const FileOpenRequest& request) override;
    bool showHelp(const HelpRequest& request) override;
    void modalShown(Form& form) override;
    bool askYesNo(const QuestionRequest& request) override;
    bool openExternal(const QUrl& url) override;
};

}  // namespace host::testing
