#pragma once

// Controls of the window runtime, placed and sized in twips on their window's client area:
// labels, text boxes, buttons, frames, lines and picture boxes as the windows' designs describe
// them. Each is a real Qt widget named after its control, so tests find it by name.

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QGroupBox;
class QPixmap;

namespace host {

// Moves and sizes a widget in twips, relative to its parent.
void place(QWidget* widget, float left, float top, float width, float height);

struct LabelDesign {
    QString name;
    float left = 0, top = 0, width = 0, height = 0;
    QString caption;
    quint32 foreColor = 0x80000012;  // the button-text colour, as labels default to
    bool transparent = true;
    bool autoSize = false;  // sizes itself to its text
};
QLabel* addLabel(QWidget* parent, const LabelDesign& design);

// A single-line text box; maxLength 0 means no limit of its own.
QLineEdit* addTextBox(QWidget* parent, const QString& name, float left, float top, float width,
                      float height, int maxLength = 0);

// A push button; the default button is pressed by Enter anywhere in its dialog.
QPushButton* addButton(QWidget* parent, const QString& name, float left, float top, float width,
                       float height, const QString& caption, bool isDefault = false);

// A frame with a border and a caption ("" for none).
QGroupBox* addFrame(QWidget* parent, const QString& name, float left, float top, float width,
                    float height, const QString& caption = {});

// A picture box without a border; with autoSize it takes the image's size.
QLabel* addPicture(QWidget* parent, const QString& name, float left, float top, float width,
                   float height, const QPixmap& picture, bool autoSize = true);

// A line from (x1, y1) to (x2, y2) in twips, in a runtime colour, `width` pixels wide.
class LineControl : public QWidget {
    Q_OBJECT
  public:
    LineControl(QWidget* parent, const QString& name, float x1, float y1, float x2, float y2,
                quint32 color, int width = 1);
    QLine line() const { return line_; }  // in the parent's pixels
    QColor color() const { return color_; }
    int lineWidth() const { return width_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLine line_;
    QColor color_;
    int width_;
};

}  // namespace host
