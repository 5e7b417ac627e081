#include "host/qt_interaction.h"

#include "host/help_window.h"
#include "host/runtime.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace host {

void QtInteraction::messageBox(const MessageBoxRequest& request) {
    QMessageBox box(request.icon == kIconCritical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    request.caption, request.text, QMessageBox::Ok, frameWindow());
    box.exec();
}

void QtInteraction::beep() {
    QApplication::beep();
}

QString qtFileFilter(const QString& runtimeFilter) {
    const QStringList parts = runtimeFilter.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // Qt reads the patterns from the parentheses of the description.
        filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + patterns + ")");
    }
    return filters.join(";;");
}

QString QtInteraction::openFile(const FileOpenRequest& request) {
    // Qt's own dialog matches name filters in any case ("*.swf" finds "INTRO.SWF"); a desktop's
    // native dialog may not, so it is not used.
    return QFileDialog::getOpenFileName(frameWindow(), request.title, request.fileName,
                                        qtFileFilter(request.filter), nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

bool QtInteraction::showHelp(const HelpRequest& request) {
    if (request.file.isEmpty() || !QFileInfo(request.file).isFile()) return false;
    openHelpWindow(request);
    return true;
}

bool QtInteraction::askYesNo(const QuestionRequest& request) {
    QMessageBox box(QMessageBox::Question, request.caption, request.text,
                    QMessageBox::Yes | QMessageBox::No, frameWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtInteraction::openExternal(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

namespace {
Interaction*& installed() {
    static Interaction* current = nullptr;
    return current;
}
}  // namespace

Interaction& interaction() {
    static QtInteraction real;
    return installed() ? *installed() : real;
}

void setInteraction(Interaction* replacement) {
    installed() = replacement;
}

}  // namespace host
