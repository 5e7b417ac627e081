#pragma once

// Editing text fields: which field has the keyboard, typing into it, the editing commands
// (caret moves, selection, clipboard, undo) and the mouse over text (focus by click, selection
// by drag and double-click, the wheel). The player owns one and calls it from its text API;
// hosts reach it only through swf::Player (textInput, textCommand, the clipboard hook).
//
//   player.pointerMove(x, y); player.pointerDown(); player.pointerUp();  // focus a field
//   player.textInput("Ann");                                             // typed text
//   player.textCommand(swf::TextCommand::Left, /*extend=*/true);         // Shift+Left
//
// Input fields take typed text (bounded by maxChars and restrict; a password field shows
// stars); selectable dynamic fields take focus and selection so that their text can be copied.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "swf/player/instance_handle.h"
#include "swf/player/shape_hit.h"

namespace swf {

class DisplayList;
class DisplayObject;
class TextField;
struct PlayerContext;

enum class TextCommand : std::uint8_t {
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,  // start of the line
    End,   // end of the line
    DocumentStart,
    DocumentEnd,
    WordLeft,
    WordRight,
    SelectAll,
    Copy,
    Cut,
    Paste,
    Undo,
    Enter,  // a line break in a multiline field
};

// The system clipboard, as the host gives it.
class TextClipboard {
  public:
    virtual ~TextClipboard() = default;
    virtual std::string text() = 0;  // UTF-8
    virtual void setText(const std::string& utf8) = 0;
};

// What an edit did, for the script runner: onChanged after typed changes, onScroller after
// the field scrolled.
struct TextEditResult {
    bool handled = false;   // a field took the input
    bool changed = false;   // its text changed
    bool scrolled = false;  // its scroll position changed
};

// A link of a field's text (a character whose format has a url): the field, and the url and
// target of that format.
struct TextLink {
    DisplayObject* field = nullptr;
    std::string url, target;
};

class TextInput {
  public:
    TextInput(PlayerContext& context, const DisplayList& levels)
        : context_(context), levels_(levels) {}

    // The field with the keyboard focus, or null.
    DisplayObject* focus() const;
    // Gives the focus to a field (null takes it away); the caret goes to the end of its text.
    void setFocus(DisplayObject* field);

    TextEditResult type(std::string_view utf8);
    TextEditResult command(TextCommand command, bool extendSelection);

    // The pointer, in stage twips. A press on a selectable field focuses it and puts the caret
    // there (true); elsewhere it takes the focus away (false). With `extend`, a press in the
    // focused field moves the selection's end there and keeps its anchor.
    bool press(HitPoint stage, bool extend = false);
    TextEditResult drag(HitPoint stage);
    // The link released on, when the press was on the same link of the same field.
    std::optional<TextLink> release(std::optional<HitPoint> stage);
    // The link under a stage point, in the topmost field there (any field, selectable or not).
    std::optional<TextLink> linkAt(HitPoint stage) const;
    // Selects the word under the pointer; the triple click, its paragraph (up to the line
    // breaks either side).
    bool doubleClick(HitPoint stage);
    bool tripleClick(HitPoint stage);
    // Scrolls the field under the pointer by lines (positive: towards the end).
    TextEditResult wheel(HitPoint stage, int lines);
    // The topmost field under a stage point that shows selectable text, or null.
    DisplayObject* selectableFieldAt(HitPoint stage) const;

    // Turns the caret of the focused field on or off (the host's blink timer).
    void blink();
    void setClipboard(TextClipboard* clipboard) { clipboard_ = clipboard; }
    TextClipboard* clipboard() const { return clipboard_; }

  private:
    TextField* focused() const;
    TextEditResult insert(TextField& field, std::u16string_view text);
    std::size_t fieldPosition(const DisplayObject& field, HitPoint stage) const;

    PlayerContext& context_;
    const DisplayList& levels_;
    InstanceHandle focus_;
    TextClipboard* clipboard_ = nullptr;
    bool selecting_ = false;
    // The link the pointer went down on, until it comes up.
    InstanceHandle linkField_;
    std::string linkUrl_;
};

}  // namespace swf
