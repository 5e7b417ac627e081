/*
 * Carries text between a movie and the system clipboard as UTF-8, and runs a timer that has the
 * player blink its caret and then asks for a redraw.
 */
#include "control/text_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "swf/player/player.h"

namespace control {

std::string SystemTextClipboard::text() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

void SystemTextClipboard::setText(const std::string& utf8) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(utf8));
}

CaretBlink::CaretBlink(swf::Player& player, std::function<void()> redraw)
    : player_(player), redraw_(std::move(redraw)) {
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The timer runs as long as this object lives; a tick with no caret to blink ends here,
        // without a redraw.
        if (!player_.wantsCaretBlink()) return;
        player_.blinkCaret();
        if (redraw_) redraw_();
    });
    timer_.start();
}

}  // namespace control
