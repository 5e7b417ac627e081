/*
 * Builds the frame window: design() sets its look and menus, then connectHandlers() ties menu
 * names to actions. Window arranging and dialogs are handled here; playback, view and help are
 * left to connectMovieCommands.
 */
#include "app/main_form.h"

#include "app/commands.h"
#include "app/movie_drop.h"
#include "host/mdi_arrange.h"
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
    // Comes after setMenus because the handlers are attached by the entry names that the menu
    // table defines.
    connectHandlers();
    acceptMovieDrops(window());
}

void Main::connectHandlers() {
    host::MenuBar& menus = menuBar();
    menus.onClick("Open", [] { showDialog("frmOpen"); });
    menus.onClick("Exit", [] { host::End(); });
    menus.onClick("cmdFullScreen", [] { host::Beep(); });
    menus.onClick("About", [] {});
    // The arrange handlers capture the frame because Arrange is called on it.
    menus.onClick("mnuWindowCascade", [this] { Arrange(host::kArrangeCascade); });
    menus.onClick("mnuWindowTileHorizontal", [this] { Arrange(host::kArrangeTileHorizontal); });
    menus.onClick("mnuWindowTileVertical", [this] { Arrange(host::kArrangeTileVertical); });
    menus.onClick("mnuWindowArrangeIcons", [this] { Arrange(host::kArrangeIcons); });
    menus.onClick("Support", [] { showDialog("frmSupport"); });
    connectMovieCommands(menus);
}

}  // namespace app
