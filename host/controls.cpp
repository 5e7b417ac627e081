/*
 * Builds the windows' controls as Qt widgets from positions and sizes in twips. Each add function
 * creates its widget as a child of the given parent, which then owns it, names it, sets its look
 * and hands the rectangle to place. A control that sizes itself is resized after that call, so its
 * own size wins over the designed one.
 */
#include "host/controls.h"

#include "host/colors.h"
#include "host/twips.h"

#include <QGroupBox>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace host {

void place(QWidget* widget, float left, float top, float width, float height) {
    widget->setGeometry(static_cast<int>(std::lround(left / kTwipsPerPixel)),
                        static_cast<int>(std::lround(top / kTwipsPerPixel)), twipsToPixels(width),
                        twipsToPixels(height));
}

QLabel* addLabel(QWidget* parent, const LabelDesign& design) {
    auto* label = new QLabel(design.caption, parent);
    label->setObjectName(design.name);
    label->setWordWrap(!design.autoSize);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without this Qt would guess the format, and a caption holding markup-like text could be
    // shown as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, runtimeColor(design.foreColor));
    label->setPalette(p);
    label->setAutoFillBackground(!design.transparent);
    if (design.transparent) label->setAttribute(Qt::WA_TranslucentBackground);
    place(label, design.left, design.top, design.width, design.height);
    if (design.autoSize) label->resize(label->sizeHint());
    return label;
}

QLineEdit* addTextBox(QWidget* parent, const QString& name, float left, float top, float width,
                      float height, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (maxLength > 0) box->setMaxLength(maxLength);
    place(box, left, top, width, height);
    return box;
}

QPushButton* addButton(QWidget* parent, const QString& name, float left, float top, float width,
                       float height, const QString& caption, bool isDefault) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setDefault(isDefault);
    // Buttons inside a QDialog are auto-default, which lets Enter press the one with the focus;
    // turning that off leaves Enter to the button marked as default.
    button->setAutoDefault(false);
    place(button, left, top, width, height);
    return button;
}

QGroupBox* addFrame(QWidget* parent, const QString& name, float left, float top, float width,
                    float height, const QString& caption) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    place(frame, left, top, width, height);
    return frame;
}

QLabel* addPicture(QWidget* parent, const QString& name, float left, float top, float width,
                   float height, const QPixmap& picture, bool autoSize) {
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setPixmap(picture);
    box->setFrameShape(QFrame::NoFrame);
    place(box, left, top, width, height);
    // A null picture keeps the designed size, as its own size would be empty.
    if (autoSize && !picture.isNull()) box->resize(picture.deviceIndependentSize().toSize());
    return box;
}

LineControl::LineControl(QWidget* parent, const QString& name, float x1, float y1, float x2,
                         float y2, quint32 color, int width)
    : QWidget(parent), color_(runtimeColor(color)), width_(std::max(1, width)) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto px = [](float t) { return static_cast<int>(std::lround(t / kTwipsPerPixel)); };
    line_ = QLine(px(x1), px(y1), px(x2), px(y2));
    // Normalizing gives a line drawn leftwards or upwards a box of positive size. Line (10,5) to
    // (50,5) at width 1 gets a box at (10,5), 42 by 2 pixels, because QRect counts both end points
    // and the pen width is added.
    const QRect box = QRect(line_.p1(), line_.p2()).normalized().adjusted(0, 0, width_, width_);
    setGeometry(box);
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(color_, width_, Qt::SolidLine, Qt::FlatCap));
    // line_ is kept in the parent's pixels, so the widget's own position is subtracted before
    // drawing.
    painter.drawLine(line_.translated(-pos()));
}

}  // namespace host
