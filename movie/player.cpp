#include "movie/player.h"

#include "host/form.h"
#include "host/runtime.h"
#include "resources/icons.h"

#include <QMdiArea>

namespace movie {

namespace {
// The control's margins inside the window, in twips.
constexpr float kResizeHeightMargin = 405;
constexpr float kResizeWidthMargin = 100;
constexpr float kFitHeightMargin = 800;
constexpr float kFitWidthMargin = 100;
}  // namespace

Player::Player() : host::Form(kClassName, Kind::MdiChild) {}

void Player::design() {
    setCaption("Movie not loaded");
    setBackColor(0x80000003);
    setIcon(resources::movieIcon());
    setDesignClientSize(4095, 3015);
    // The design position may lie outside a small frame; then the window starts at the corner.
    QWidget* area = window()->parentWidget();
    const bool fits =
        area && area->width() * 15 >= 3525 + Width() && area->height() * 15 >= 3915 + Height();
    if (fits)
        setDesignPosition(3525, 3915);
    else
        setDesignPosition(0, 0);

    // The control starts in its design settings: no movie, playing, looping, high quality,
    // show-all scaling.
    flash_ = control::createMovieControl(client());
    flash_->setObjectName("Flash");
    flash_->move(0, 0);
    flash_->setHeight(3015);
    flash_->setWidth(4095);
    flash_->show();
    // "About Quelmar" in the movie's context menu shows the support box about the player.
    connect(flash_, &control::MovieControl::aboutRequested, this,
            host::guarded([] { host::form("frmSupport").Show(host::Form::kModal); }));
}

void Player::Form_Load() {
    Flash().call(control::DispId::Play);
    host::form("Main").menu("WindowName").setCaption("&1 " + Caption());
}

void Player::Form_Resize() {
    if (WindowState() == kMinimized) return;
    // A window smaller than the margins leaves the control as it is.
    const float height = Height() - kResizeHeightMargin;
    if (height >= 0) Flash().setHeight(height);
    const float width = Width() - kResizeWidthMargin;
    if (width >= 0) Flash().setWidth(width);
}

void Player::FitToMovie() {
    setHeight(Flash().Height() + kFitHeightMargin);
    setWidth(Flash().Width() + kFitWidthMargin);
}

Player& player() {
    return host::form<Player>();
}
control::MovieControl& flash() {
    return player().Flash();
}

QString MovieTitleFromPath(const QString& path) {
    // Letters followed by "://": a web address keeps its slashes.
    int i = 0;
    while (i < path.size() && path[i].isLetter() && path[i].unicode() < 128) ++i;
    if (i > 0 && path.mid(i, 3) == "://") return path;
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(cut + 1);
}

}  // namespace movie
