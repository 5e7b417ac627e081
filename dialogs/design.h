#pragma once

// Building blocks of the dialogs' fixed layouts: every position and size is in twips, relative to
// the control's container, and colours are the runtime's 0x00BBGGRR or system colours.

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace dialogs {

// The layouts were drawn for a narrow 8-point sans serif; the dialogs use one so that their texts
// fit the design sizes.
void useDesignFont(QWidget* window);

// A rectangle given in twips, in pixels.
QRect twipsRect(float left, float top, float width, float height);

// A label with a transparent background. Without a colour it keeps the default text colour.
// An autosized label takes the position and then the size its text needs; otherwise it keeps
// the design size and wraps its text inside it.
struct LabelDesign {
    QString name;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    bool hasColor = false;
    quint32 color = 0;
};
QLabel* addLabel(QWidget* container, const LabelDesign& design, const QString& text, bool autoSize);

// The engraved look: the light copy sits beneath the dark one, so that only its edges above and
// to the left show.
void placeBeneath(QLabel* lightCopy, QLabel* darkCopy);

}  // namespace dialogs
