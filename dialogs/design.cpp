#include "dialogs/design.h"

#include "host/colors.h"
#include "host/twips.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

namespace dialogs {

void useDesignFont(QWidget* window) {
    // A narrow sans serif like the one the layouts were drawn with; the fonts of the system stand
    // in for it where it is missing.
    QFont font(QStringLiteral("Arial"), 8);
    font.setStyleHint(QFont::SansSerif);
    window->setFont(font);
}

QRect twipsRect(float left, float top, float width, float height) {
    // Positions may be negative (a frame whose top lies above the client area).
    const int x = left < 0 ? -host::twipsToPixels(-left) : host::twipsToPixels(left);
    const int y = top < 0 ? -host::twipsToPixels(-top) : host::twipsToPixels(top);
    return QRect(x, y, host::twipsToPixels(width), host::twipsToPixels(height));
}

QLabel* addLabel(QWidget* container, const LabelDesign& design, const QString& text,
                 bool autoSize) {
    auto* label = new QLabel(text, container);
    label->setObjectName(design.name);
    label->setAutoFillBackground(false);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (design.hasColor) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, host::runtimeColor(design.color));
        label->setPalette(p);
    }
    const QRect rect = twipsRect(design.left, design.top, design.width, design.height);
    if (autoSize) {
        label->move(rect.topLeft());
        label->adjustSize();
    } else {
        label->setWordWrap(true);
        label->setGeometry(rect);
    }
    return label;
}

void placeBeneath(QLabel* lightCopy, QLabel* darkCopy) {
    lightCopy->stackUnder(darkCopy);
}

}  // namespace dialogs
