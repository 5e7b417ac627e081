#include "dialogs/support_form.h"

#include "dialogs/design.h"
#include "host/colors.h"
#include "host/runtime.h"
#include "resources/cursors.h"
#include "resources/icons.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#ifndef QUELMAR_HOME_URL
#define QUELMAR_HOME_URL "https://quelmar.example.org/"
#endif
#ifndef QUELMAR_DOCS_URL
#define QUELMAR_DOCS_URL "https://quelmar.example.org/docs/"
#endif

namespace dialogs {

namespace {
constexpr quint32 kHighlightText = 0x8000000E;
constexpr quint32 kWhite = 0x00FFFFFF;
constexpr quint32 kBlue = 0x00FF0000;
constexpr quint32 kGrey = 0x00808080;

// A line control drawn as a filled strip of its width.
void addLine(QWidget* container, const QString& name, QRect rect, quint32 color) {
    auto* line = new QWidget(container);
    line->setObjectName(name);
    line->setGeometry(rect);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, host::runtimeColor(color));
    line->setPalette(p);
    line->setAutoFillBackground(true);
}

// A picture box without border that takes the size of its image. Picture boxes take the focus
// by Tab, ahead of the OK button.
QLabel* addPicture(QWidget* container, const QString& name, float left, float top,
                   const QIcon& icon) {
    auto* picture = new QLabel(container);
    picture->setObjectName(name);
    picture->setPixmap(resources::iconImage(icon));
    picture->move(twipsRect(left, top, 0, 0).topLeft());
    picture->adjustSize();
    picture->setFocusPolicy(Qt::TabFocus);
    return picture;
}

// One engraved text: the dark copy, then the light copy beneath it 15 twips up and left.
struct EngravedText {
    LabelDesign dark;
    LabelDesign light;
    QString text;
    bool link = false;
    float linkRightEdge = 0;  // twips; an address must end before it
};

// An address longer than its room is shortened in the middle; its tool tip keeps it whole.
void fitAddress(QLabel* label, const QString& address, float rightEdge) {
    label->setToolTip(address);
    const int room = twipsRect(rightEdge, 0, 0, 0).x() - label->x();
    if (label->width() <= room) return;
    label->setText(label->fontMetrics().elidedText(address, Qt::ElideMiddle, room));
    label->adjustSize();
}

// The movie engine here is Quelmar's own; the notice names it and its licence.
const QString kLegalNotice = QStringLiteral("Quelmar movie engine, GPL-3.0-or-later");
// The project's pages, set at build time.
const QString kHomeAddress = QStringLiteral(QUELMAR_HOME_URL);
const QString kDocsAddress = QStringLiteral(QUELMAR_DOCS_URL);
}  // namespace

frmSupport::frmSupport() : host::Form(kClassName, Kind::Dialog) {}

void frmSupport::design() {
    setCaption("About 'Corvessa'");
    setIcon(resources::supportIcon());
    setFixedDialogBorder();
    setDesignClientSize(4095, 1995);
    setDesignPosition(2340, 1935);
    setCentredOnOwner();
    useDesignFont(client());

    auto* frame1 = new QGroupBox(QString(), client());
    frame1->setObjectName("Frame1");
    frame1->setGeometry(twipsRect(0, -60, 4095, 2055));

    QLabel* picture1 = addPicture(frame1, "Picture1", 270, 255, resources::frameIcon());
    QLabel* picture2 = addPicture(frame1, "Picture2", 270, 1215, resources::movieIcon());

    // The etched rule between the player lines and the Shockwave lines.
    addLine(frame1, "Line1(2)", twipsRect(0, 1065, 4080, 15), kGrey);
    addLine(frame1, "Line1(3)", twipsRect(15, 1080, 4065, 30), kWhite);

    const EngravedText texts[] = {
        {{"Label1(0)", 990, 255, 1770, 195},
         {"Label1(1)", 975, 240, 1770, 195, true, kHighlightText},
         "Macromedia Flash Player"},
        {{"Label3(0)", 990, 495, 2925, 195},
         {"Label3(2)", 975, 480, 2925, 195, true, kWhite},
         kLegalNotice},
        {{"Label4", 990, 735, 2070, 195, true, kBlue},
         {"Label7", 975, 720, 2070, 195, true, kWhite},
         kHomeAddress,
         true,
         4035},
        {{"Label5(0)", 990, 1215, 2040, 195},
         {"Label5(1)", 975, 1200, 2040, 195, true, kWhite},
         "Macromedia Shockwave 2.0"},
        {{"Label6(0)", 990, 1455, 1485, 195},
         {"Label6(1)", 975, 1440, 1485, 195, true, kHighlightText},
         "Registred OCX used."},
        {{"Label8", 1005, 1710, 2040, 195, true, kBlue},
         {"Label9", 990, 1695, 2040, 195, true, kWhite},
         kDocsAddress,
         true,
         3195},  // left of cmdOk
    };
    for (const EngravedText& t : texts) {
        QLabel* dark = addLabel(frame1, t.dark, t.text, true);
        QLabel* light = addLabel(frame1, t.light, t.text, true);
        placeBeneath(light, dark);
        // The addresses look like links but have no handlers: a click does nothing.
        if (t.link) {
            for (QLabel* label : {dark, light}) {
                fitAddress(label, t.text, t.linkRightEdge);
                label->setCursor(resources::handCursor());
            }
        }
    }

    auto* ok = new QPushButton("OK", frame1);
    ok->setObjectName("cmdOk");
    ok->setGeometry(twipsRect(3240, 1320, 735, 540));
    ok->setDefault(true);
    QWidget::setTabOrder(picture1, picture2);
    QWidget::setTabOrder(picture2, ok);
    connect(ok, &QPushButton::clicked, this, host::guarded([this] { cmdOk_Click(); }));
}

void frmSupport::cmdOk_Click() {
    host::Unload(kClassName);
}

}  // namespace dialogs
