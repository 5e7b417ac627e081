/*
 * Answers the host's requests to the user from queues that a test fills beforehand. Each request
 * is recorded before it is answered, so one that ends in an error or finds an empty queue still
 * shows in the log. The object is the installed interaction from construction to destruction.
 */
#include "scripted_interaction.h"

#include "host/form.h"
#include "host/runtime.h"

namespace host::testing {

ScriptedInteraction::ScriptedInteraction() {
    setInteraction(this);
}
ScriptedInteraction::~ScriptedInteraction() {
    setInteraction(nullptr);
}

void ScriptedInteraction::messageBox(const MessageBoxRequest& request) {
    messageBoxes.push_back(request);
}

QString ScriptedInteraction::openFile(const FileOpenRequest& request) {
    fileDialogs.push_back(request);
    if (fileAnswers.empty()) return {};
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

bool ScriptedInteraction::showHelp(const HelpRequest& request) {
    helpRequests.push_back(request);
    if (helpFailure) {
        RuntimeError error = *helpFailure;
        // Cleared before the throw, so only one help request fails.
        helpFailure.reset();
        throw error;
    }
    return !request.file.isEmpty();
}

void ScriptedInteraction::modalShown(Form& form) {
    modalWindows.push_back(form.className());
    if (modalScripts.empty()) {
        Unload(form.className());
        return;
    }
    auto script = std::move(modalScripts.front());
    // The script leaves the queue before it runs: if it shows another modal window, that one must
    // find the next script at the front.
    modalScripts.pop_front();
    script(form);
}

bool ScriptedInteraction::askYesNo(const QuestionRequest& request) {
    questions.push_back(request);
    if (questionAnswers.empty()) return false;
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

bool ScriptedInteraction::openExternal(const QUrl& url) {
    openedAddresses.push_back(url);
    return openSucceeds;
}

}  // namespace host::testing
