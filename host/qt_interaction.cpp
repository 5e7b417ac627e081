/*
 * Puts the program's requests to the person through real Qt dialogs, with the frame window as
 * parent when one is loaded. It also holds the switch that decides which Interaction callers get:
 * the installed replacement, or else one built-in object. Message texts and file filters are first
 * rewritten into a form that Qt wraps or parses properly.
 */
#include "host/qt_interaction.h"

#include "host/help_window.h"
#include "host/runtime.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace host {

QString breakableText(const QString& text, int longest) {
    constexpr QChar kZeroWidthSpace(0x200B);
    QString out;
    out.reserve(text.size());
    // Each pass copies one word and the white space after it. The white space goes through
    // unchanged, so line breaks in the text survive.
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QStringView word = QStringView(text).mid(start, end - start);
        if (word.size() <= longest) {
            out += word;
        } else {
            // With longest 4, "abcdefghij" gets breaks after "d" and "h". A separator also
            // restarts the count, and no break follows the last character.
            int sinceBreak = 0;
            for (qsizetype i = 0; i < word.size(); ++i) {
                const QChar c = word[i];
                out += c;
                const bool last = i + 1 == word.size();
                if (!last &&
                    (c == '/' || c == '\\' || c == '?' || c == '&' || ++sinceBreak >= longest)) {
                    out += kZeroWidthSpace;
                    sinceBreak = 0;
                }
            }
        }
        while (end < text.size() && text[end].isSpace()) out += text[end++];
        start = end;
    }
    return out;
}

std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest& request) {
    return std::make_unique<QMessageBox>(
        request.icon == kIconCritical ? QMessageBox::Critical : QMessageBox::NoIcon,
        request.caption, breakableText(request.text), QMessageBox::Ok, frameWindow());
}

// exec() returns only when the box is dismissed; the temporary pointer keeps the box alive until
// then.
void QtInteraction::messageBox(const MessageBoxRequest& request) {
    makeMessageBox(request)->exec();
}

void QtInteraction::beep() {
    QApplication::beep();
}

QString qtFileFilter(const QString& runtimeFilter) {
    const QStringList parts = runtimeFilter.split('|');
    QStringList filters;
    // "Movies|*.swf;*.spl" becomes "Movies (*.swf *.spl)". A description that already has a
    // parenthesis is kept as it is, and its pattern part is ignored. The bound drops a last
    // description that has no pattern.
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
    // The check belongs here because openHelpWindow opens a window even when it can read nothing.
    if (request.file.isEmpty() || !QFileInfo(request.file).isFile()) return false;
    openHelpWindow(request);
    return true;
}

bool QtInteraction::askYesNo(const QuestionRequest& request) {
    QMessageBox box(QMessageBox::Question, request.caption, breakableText(request.text),
                    QMessageBox::Yes | QMessageBox::No, frameWindow());
    // Pressing Return straight away declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtInteraction::openExternal(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

namespace {
// Returns a reference to the pointer itself, so that setInteraction can assign through it.
Interaction*& installed() {
    static Interaction* current = nullptr;
    return current;
}
}  // namespace

Interaction& interaction() {
    static QtInteraction real;
    return installed() ? *installed() : real;
}

// The replacement must outlive its use: install nullptr or another one before destroying it.
void setInteraction(Interaction* replacement) {
    installed() = replacement;
}

}  // namespace host
