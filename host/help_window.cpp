/*
 * Builds a non-modal help window: the file is read up to a size cap, shown as HTML or plain text
 * according to its suffix, and topped by a keyword box when the request asks for a partial key
 * search. The window owns its controls and deletes itself on closing, so the returned pointer must
 * not be kept past that.
 */
#include "host/help_window.h"

#include "host/runtime.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace host {

namespace {
constexpr qint64 kMaxHelpBytes = 4 * 1024 * 1024;

// A file that cannot be opened gives an empty string and leaves *isHtml untouched, so the caller
// has to initialise it.
QString readHelpText(const QString& path, bool* isHtml) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.read(kMaxHelpBytes);
    QString suffix = QFileInfo(path).suffix().toLower();
    *isHtml = suffix == "html" || suffix == "htm";
    return QString::fromUtf8(bytes);
}
}  // namespace

QWidget* openHelpWindow(const HelpRequest& request) {
    auto* window = new QDialog(frameWindow());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName("HelpWindow");
    window->setWindowTitle(QFileInfo(request.file).fileName() + " - " + applicationTitle() +
                           " Help");
    auto* layout = new QVBoxLayout(window);
    if (request.command == HelpCommand::PartialKeySearch) {
        layout->addWidget(new QLabel("Type a keyword to find:", window));
        auto* keyword = new QLineEdit(window);
        keyword->setObjectName("Keyword");
        layout->addWidget(keyword);
    }
    auto* text = new QTextBrowser(window);
    text->setObjectName("Contents");
    bool isHtml = false;
    QString body = readHelpText(request.file, &isHtml);
    if (isHtml)
        text->setHtml(body);
    else
        text->setPlainText(body);
    layout->addWidget(text);
    // The box exists only for a keyword search. It is connected here because the lambda needs the
    // browser, which is created after it.
    if (auto* keyword = window->findChild<QLineEdit*>("Keyword")) {
        QObject::connect(keyword, &QLineEdit::returnPressed, text,
                         [text, keyword] { text->find(keyword->text()); });
    }
    window->resize(420, 360);
    window->show();
    return window;
}

}  // namespace host
