/*
 * Holds the frame's whole menu as one table, which Main::design() passes to setMenus. The names in
 * it are the keys by which connectHandlers and connectMovieCommands attach actions and by which
 * the commands find an entry to check, so a name changed here must be changed there too.
 */
#include "app/main_form.h"

namespace app {

const std::vector<host::MenuDesign>& mainMenuDesign() {
    // Columns are parent name, own name, caption and, where given, shortcut and a flag. An empty
    // parent makes a top-level menu, and a nameless "-" row is a separator. Parents come before
    // their children, as cmdQuality does. Being static, the table is built once and the returned
    // reference stays valid.
    static const std::vector<host::MenuDesign> design = {
        {"", "File", "&File"},
        {"File", "Open", "&Open", "Ctrl+O"},
        {"File", "Close", "&Close"},
        {"File", "", "-"},
        {"File", "Exit", "E&xit", "Ctrl+Q"},
        {"", "View", "&View"},
        {"View", "Zoom100", "100%"},
        {"View", "ShowAll", "Show &All", "Ctrl+A"},
        {"View", "", "-"},
        {"View", "cmdZoomIn", "Zoom &In"},
        {"View", "cmdZoomOut", "Zoom &Out"},
        {"View", "", "-"},
        {"View", "cmdFullScreen", "&Full Screen", "Ctrl+F"},
        {"View", "", "-"},
        {"View", "cmdQuality", "Quality"},
        {"cmdQuality", "cmdLowQuality", "&Low"},
        {"cmdQuality", "cmdMediumQuality", "&Medium"},
        {"cmdQuality", "cmdHighQuality", "&High"},
        {"", "Control", "&Control"},
        {"Control", "Play", "&Play", "F5"},
        {"Control", "cmdStop", "&Stop"},
        {"Control", "Rewind", "&Rewind", "Ctrl+R"},
        {"Control", "", "-"},
        {"Control", "StepFrw", "Step &Forward"},
        {"Control", "StepBack", "Step &Back"},
        {"Control", "", "-"},
        {"Control", "Loop", "&Loop"},
        {"", "Options", "&Options", "", false},
        {"", "mnuWindow", "&Window"},
        {"mnuWindow", "mnuWindowCascade", "&Cascade"},
        {"mnuWindow", "mnuWindowTileHorizontal", "Tile &Horizontal"},
        {"mnuWindow", "mnuWindowTileVertical", "Tile &Vertical"},
        {"mnuWindow", "mnuWindowArrangeIcons", "&Arrange Icons"},
        {"mnuWindow", "", "-"},
        {"mnuWindow", "WindowName", "(none)", "", false},
        {"", "Help", "&Help"},
        {"Help", "mnuHelpContents", "&Contents", "F1"},
        {"Help", "mnuHelpSearch", "&Search For Help On..."},
        {"Help", "", "-"},
        {"Help", "Support", "&Support"},
        {"Help", "", "-"},
        {"Help", "About", "&About", "F2"},
    };
    return design;
}

}  // namespace app
