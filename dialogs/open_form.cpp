/*
 * Lays out a dialog for naming a movie and passes the entry to openMovieEntry when OK is clicked.
 * design() creates way_ and openDialog_, which the other methods use, so it has to run before
 * Form_Load and the click handlers. Browsing only fills the box; the opening itself waits for OK.
 * The form unloads itself on Cancel or after a successful opening.
 */
#include "dialogs/open_form.h"

#include "dialogs/common_dialog.h"
#include "dialogs/design.h"
#include "dialogs/open_movie.h"
#include "host/runtime.h"
#include "movie/player.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dialogs {

namespace {
constexpr quint32 kHighlightText = 0x8000000E;

const QString kPrompt =
    QStringLiteral("Enter the WWW location (URL) or specify a local file youwould like to open.");
const QString kBrowseTitle = QStringLiteral("Select an SWF file");
const QString kBrowseFilter = QStringLiteral("Sockwave Flash (*.SWF)|*.swf|All files (*.*)|*.*");

QPushButton* addButton(QWidget* container, const QString& name, const QString& caption,
                       QRect rect) {
    auto* button = new QPushButton(caption, container);
    button->setObjectName(name);
    button->setGeometry(rect);
    return button;
}
}  // namespace

frmOpen::frmOpen() : host::Form(kClassName, Kind::Dialog) {}

void frmOpen::design() {
    setCaption("Open");
    setFixedDialogBorder();
    setDesignClientSize(4095, 1560);
    setDesignPosition(2760, 3750);
    setCentredOnOwner();
    useDesignFont(client());

    QWidget* c = client();
    QLabel* label1 = addLabel(c, {"Label1", 140, 140, 3915, 435}, kPrompt, false);
    // The light copy is as wide as the dark one, so that both break their lines at the same
    // words whatever the font; it has no background, so its width shows nowhere else.
    QLabel* label2 =
        addLabel(c, {"Label2", 105, 120, 3915, 435, true, kHighlightText}, kPrompt, false);
    // label2 was created later, so it would otherwise lie on top. It sits 35 twips further left
    // and 20 higher than label1, which is what makes its edges show.
    placeBeneath(label2, label1);

    way_ = new QLineEdit(c);
    way_->setObjectName("Way");
    way_->setGeometry(twipsRect(120, 600, 3855, 285));
    way_->setMaxLength(kWayMaxLength);

    // The buttons are 1215 twips wide with gaps of 105: 120 + 1215 + 105 = 1440, then 2760. The
    // last one ends at 3975, level with the right edge of the box.
    QPushButton* ok = addButton(c, "OKButton", "OK", twipsRect(120, 1080, 1215, 375));
    ok->setDefault(true);
    QPushButton* cancel = addButton(c, "CancelButton", "Cancel", twipsRect(1440, 1080, 1215, 375));
    QPushButton* browse = addButton(c, "cmdBrowse", "Browse...", twipsRect(2760, 1080, 1215, 375));
    QWidget::setTabOrder(way_, ok);
    QWidget::setTabOrder(ok, cancel);
    QWidget::setTabOrder(cancel, browse);
    way_->setFocus();

    // The client widget is its QObject parent and deletes it, so the form does not.
    openDialog_ = new CommonDialog(c);
    openDialog_->setObjectName("OpenDialog");

    connect(ok, &QPushButton::clicked, this, host::guarded([this] { OKButton_Click(); }));
    connect(cancel, &QPushButton::clicked, this, host::guarded([this] { CancelButton_Click(); }));
    connect(browse, &QPushButton::clicked, this, host::guarded([this] { cmdBrowse_Click(); }));
}

void frmOpen::Form_Load() {
    OpenFile = "";
    way_->setText("");
}

void frmOpen::cmdBrowse_Click() {
    openDialog_->DialogTitle = kBrowseTitle;
    openDialog_->Filter = kBrowseFilter;
    // With this off, a cancel returns normally instead of throwing out of the handler.
    openDialog_->CancelError = false;
    openDialog_->ShowOpen();
    // Empty only while nothing has been chosen in this dialog yet, and then the typed text stays.
    // After an earlier choice, a cancelled browse writes that path into the box again.
    if (!openDialog_->FileName.isEmpty()) way_->setText(openDialog_->FileName);
}

void frmOpen::CancelButton_Click() {
    host::Unload(kClassName);
}

// Opens the entry as openMovieEntry does. A refused entry empties the box; a failure leaves the
// dialog open with its text, so the person can correct it.
void frmOpen::OKButton_Click() {
    const QString entry = way_->text();
    // Set before the attempt, so it already holds the new title while openMovieEntry runs. It is
    // kept after Opened and Failed; TooShort empties it along with the box.
    OpenFile = movie::MovieTitleFromPath(entry);
    switch (openMovieEntry(entry)) {
        case OpenOutcome::Opened:
            host::Unload(kClassName);
            break;
        case OpenOutcome::TooShort:
            way_->setText("");
            OpenFile = "";
            break;
        case OpenOutcome::Failed:
            break;
    }
}

}  // namespace dialogs
