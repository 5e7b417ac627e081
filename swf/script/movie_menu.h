#pragma once

// What the movie puts in its right-click menu, as the host shows it: the movie's own items
// (ContextMenuItem) and which of the player's built-in entries it lets show.

#include <cstddef>
#include <string>
#include <vector>

namespace swf::script {

struct MovieMenuItem {
    std::string caption;  // UTF-8, as the movie wrote it (at most kMaxCaption bytes)
    bool enabled = true;
    bool separatorBefore = false;
};

struct MovieMenu {
    // As many entries as the classic player showed; the rest are left out.
    static constexpr std::size_t kMaxItems = 15;
    static constexpr std::size_t kMaxCaption = 100;

    // The visible items, in the order of customItems.
    std::vector<MovieMenuItem> items;
    // Stage.showMenu: false hides every built-in entry.
    bool showMenu = true;
    // The menu's builtInItems (all on where the movie has no menu).
    bool zoom = true, quality = true, play = true, loop = true, rewind = true, forwardBack = true,
         print = true, save = true;

    // Whether any built-in entry may show.
    bool anyBuiltIn() const {
        return showMenu && (zoom || quality || play || loop || rewind || forwardBack);
    }
};

}  // namespace swf::script
