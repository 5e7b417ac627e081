#include "host/win_help.h"

#include "host/interaction.h"

namespace host {

int WinHelp(quintptr window, const QByteArray& helpFile, unsigned command,
            const std::int16_t* data) {
    HelpRequest request;
    request.window = window;
    request.file = QString::fromLocal8Bit(helpFile);
    if (command == kHelpContents)
        request.command = HelpCommand::Contents;
    else if (command == kHelpPartialKey && data)
        request.command = HelpCommand::PartialKeySearch;
    else
        return 0;
    return interaction().showHelp(request) ? 1 : 0;
}

QByteArray toAnsi(const QString& text) {
    return text.toLocal8Bit();
}

}  // namespace host
