#include "app/main_form.h"

#include "app/commands.h"
#include "app/movie_drop.h"
#include "host/runtime.h"
#include "resources/icons.h"

namespace app {

Main::Main() : host::Form(kClassName, Kind::MdiFrame) {}

void Main::design() {
    setCaption("Corvessa 2");
    setBackColor(0x8000000C);
    setIcon(resources::frameIcon());
    setMenus(mainMenuDesign());
    setDesignPosition(165, 450);
    setDesignClientSize(4875, 3435);
    connectHandlers();
    acceptMovieDrops(window());
}

void Main::connectHandlers() {
    host::MenuBar& menus = menuBar();
    menus.onClick("Open", [] { showDialog("frmOpen"); });
    menus.onClick("Exit", [] { host::End(); });
    menus.onClick("cmdFullScreen", [] { host::Beep(); });
    menus.onClick("About", [] {});
    menus.onClick("mnuWindowCascade", [this] { Arrange(0); });
    menus.onClick("mnuWindowTileHorizontal", [this] { Arrange(1); });
    menus.onClick("mnuWindowTileVertical", [this] { Arrange(2); });
    menus.onClick("mnuWindowArrangeIcons", [this] { Arrange(3); });
    menus.onClick("Support", [] { showDialog("frmSupport"); });
    connectMovieCommands(menus);
}

}  // namespace app
