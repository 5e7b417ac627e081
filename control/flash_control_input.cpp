// The movie control's mouse and keyboard: Qt's events mapped into the engine's pointer and key
// calls (control pixels through the inverse of the view transform, Qt keys to classic key
// codes), and the cursor the movie asks for.

#include "control/flash_control.h"
#include "control/movie_key_events.h"
#include "swf/player/player.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>

namespace control {

std::optional<QPointF> FlashControl::stagePoint(QPointF controlPixel) const {
    bool invertible = false;
    const QTransform toStage = viewTransform().inverted(&invertible);
    if (!invertible) return std::nullopt;
    return toStage.map(controlPixel);
}

void FlashControl::deliverInput(const std::function<void(swf::Player&)>& input) {
    if (!player_ || player_->framesLoaded() == 0) return;
    const std::uint64_t shown = player_->version();
    try {
        input(*player_);
    } catch (const std::exception& e) {
        stopWithMessage(QString::fromUtf8("The movie cannot be played on: ") +
                        QString::fromUtf8(e.what()));
        return;
    }
    if (!player_) return;
    followStage();
    if (player_->version() != shown) repaintChanged();
    updateCursor();
    reschedule();
}

void FlashControl::updateCursor() {
    switch (player_ ? player_->cursor() : swf::Cursor::Arrow) {
        case swf::Cursor::Arrow:
            setCursor(Qt::ArrowCursor);
            break;
        case swf::Cursor::Hand:
            setCursor(Qt::PointingHandCursor);
            break;
        case swf::Cursor::IBeam:
            setCursor(Qt::IBeamCursor);
            break;
        case swf::Cursor::Hidden:
            setCursor(Qt::BlankCursor);
            break;
    }
}

void FlashControl::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const auto at = stagePoint(event->position());
    if (!at) return;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool triple = doubleClicked_ &&
                        event->timestamp() - doubleClicked_->first <=
                            quint64(std::max(hints->mouseDoubleClickInterval(), 0)) &&
                        (event->position() - doubleClicked_->second).manhattanLength() <=
                            hints->mouseDoubleClickDistance();
    doubleClicked_.reset();
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    deliverInput([&](swf::Player& p) {
        p.pointerMove(at->x(), at->y());
        p.pointerDown(extend);
        if (triple) p.pointerTripleClick();
    });
}

void FlashControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: a press for the movie's buttons, then the word.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const auto at = stagePoint(event->position());
    if (!at) return;
    doubleClicked_ = {event->timestamp(), event->position()};
    deliverInput([&](swf::Player& p) {
        p.pointerMove(at->x(), at->y());
        p.pointerDown();
        p.pointerDoubleClick();
    });
}

void FlashControl::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const auto at = stagePoint(event->position());
    deliverInput([&](swf::Player& p) {
        if (at) p.pointerMove(at->x(), at->y());
        p.pointerUp();
    });
}

void FlashControl::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const auto at = stagePoint(event->position());
    if (!at) return;
    deliverInput([&](swf::Player& p) { p.pointerMove(at->x(), at->y()); });
}

void FlashControl::leaveEvent(QEvent* event) {
    MovieControl::leaveEvent(event);
    deliverInput([](swf::Player& p) { p.pointerLeave(); });
}

void FlashControl::wheelEvent(QWheelEvent* event) {
    event->accept();
    // A notch (120 eighths of a degree) scrolls three lines, as the classic player counted.
    const int lines = event->angleDelta().y() / 40;
    if (lines == 0) return;
    const auto at = stagePoint(event->position());
    deliverInput([&](swf::Player& p) {
        if (at) p.pointerMove(at->x(), at->y());
        p.pointerWheel(lines);
    });
}

void FlashControl::keyPressEvent(QKeyEvent* event) {
    event->accept();
    deliverInput([&](swf::Player& p) { deliverKeyPress(p, *event); });
}

void FlashControl::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (event->isAutoRepeat()) return;
    deliverInput([&](swf::Player& p) { deliverKeyRelease(p, *event); });
}

void FlashControl::inputMethodEvent(QInputMethodEvent* event) {
    event->accept();
    const QString text = event->commitString();
    if (text.isEmpty()) return;
    deliverInput([&](swf::Player& p) { p.textInput(text.toStdString()); });
}

void FlashControl::focusOutEvent(QFocusEvent* event) {
    MovieControl::focusOutEvent(event);
    // Keys released elsewhere never come back here.
    if (player_) player_->releaseKeys();
}

bool FlashControl::focusNextPrevChild(bool) {
    return false;
}

}  // namespace control
