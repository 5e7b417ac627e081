/*
 * Turns a 32-bit colour value into a QColor, either from its three colour bytes or, when the top
 * bit is set, from the application palette and a few fixed colours.
 */
#include "host/colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace host {

namespace {
QColor systemColor(quint32 index) {
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
        case 0x03:
            return QColor(0xBF, 0xCD, 0xDB);  // inactive title bar
        case 0x05:
            return palette.color(QPalette::Base);
        case 0x08:
            return palette.color(QPalette::Text);
        case 0x0C:
            return QColor(0xAB, 0xAB, 0xAB);  // application workspace
        case 0x0D:
            return palette.color(QPalette::Highlight);
        case 0x0E:
            return palette.color(QPalette::HighlightedText);
        case 0x0F:
            return palette.color(QPalette::Button);
        case 0x10:
            return palette.color(QPalette::Mid);
        case 0x12:
            return palette.color(QPalette::ButtonText);
        case 0x14:
            return palette.color(QPalette::Light);
        default:
            return palette.color(QPalette::Window);
    }
}
}  // namespace

// The lowest byte is red: 0x000080FF gives red 255, green 128, blue 0. With the top bit set only
// the low byte is used, so 0x80000012 looks up index 0x12, the palette's ButtonText.
QColor runtimeColor(quint32 value) {
    if (value & 0x80000000u) return systemColor(value & 0xFFu);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace host
