/*
 * Turns typing, editing commands and mouse events into changes of the text field they concern.
 * Keyboard calls act on the focused field, held as a handle and looked up again at each use; mouse
 * calls other than drags search the display list for the topmost field under the stage point. A
 * press sets focus and anchor, drags move the caret while selecting_ holds, and a release yields a
 * link only if the press began on it. Typed and pasted text goes through insert, which filters it
 * and keeps an undo state.
 */
#include "swf/player/text_input.h"

#include <algorithm>
#include <utility>

#include "swf/player/display_list.h"
#include "swf/player/hit_test.h"
#include "swf/player/player_context.h"
#include "swf/player/text_field.h"

namespace swf {

namespace {

constexpr int kMaxTextNesting = 64;

// Every code unit from 0xC0 up counts as part of a word. Surrogates are among them, so a word
// boundary never falls between the two halves of a pair.
bool isWordChar(char16_t c) {
    return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
           (c >= u'A' && c <= u'Z') || c >= 0xc0;
}

// The field under a point in the list's coordinates, topmost first.
DisplayObject* fieldIn(const DisplayList& list, HitPoint p, int nesting) {
    if (nesting > kMaxTextNesting) return nullptr;
    for (auto it = list.end(); it != list.begin();) {
        const DisplayObject& o = *--it;
        // An invisible object hides its children too, and one with a clip depth is a mask, which
        // is not drawn itself.
        if (!o.visible || o.clipDepth > 0) continue;
        const auto local = inverseMap(o.matrix, p);
        if (!local) continue;
        if (TextField* field = o.textField()) {
            // The first field whose box holds the point ends the search even if it cannot be
            // selected, so it covers the fields beneath it; callers judge its settings.
            const Rect b = field->bounds();
            if (local->x >= b.xMin && local->x <= b.xMax && local->y >= b.yMin &&
                local->y <= b.yMax)
                return const_cast<DisplayObject*>(&o);
        } else if (const DisplayList* children = o.children()) {
            // The child list gets the point already mapped by this object's matrix, so each level
            // undoes only its own.
            if (DisplayObject* found = fieldIn(*children, *local, nesting + 1)) return found;
        }
    }
    return nullptr;
}

// The point in a field's own coordinates, through its parents' matrices.
std::optional<HitPoint> toField(const DisplayObject& field, HitPoint stage) {
    // Gathered from the field outwards and undone in reverse, outermost matrix first. With a
    // parent moved by 100 and the field by 20, stage x 150 becomes 50, then 30.
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* o = &field; o && chain.size() < kMaxTextNesting; o = o->parent())
        chain.push_back(o);
    std::optional<HitPoint> p = stage;
    for (auto it = chain.rbegin(); it != chain.rend() && p; ++it) p = inverseMap((*it)->matrix, *p);
    return p;
}

}  // namespace

DisplayObject* TextInput::focus() const {
    return context_.registry.find(focus_);
}

TextField* TextInput::focused() const {
    DisplayObject* o = focus();
    return o ? o->textField() : nullptr;
}

void TextInput::setFocus(DisplayObject* field) {
    // An object without a text field clears the focus, which lets the code below and drag use
    // textField() of the focused object unchecked.
    if (field && !field->textField()) field = nullptr;
    DisplayObject* old = focus();
    // Focusing the same field again must leave its selection alone: press relies on the old anchor
    // when it extends.
    if (old == field) return;
    if (old) old->textField()->setFocused(false);
    focus_ = field ? field->handle() : InstanceHandle{};
    if (field) {
        TextField& f = *field->textField();
        f.setFocused(true);
        f.select(f.length(), f.length());
    }
}

TextEditResult TextInput::insert(TextField& field, std::u16string_view typed) {
    TextEditResult r;
    r.handled = true;
    if (!field.settings().input) return r;
    const TextFieldSettings& s = field.settings();
    std::u16string text;
    for (const char16_t c : typed) {
        if (c == u'\r' || c == u'\n') {
            if (s.multiline) text.push_back(u'\r');
            continue;
        }
        if (c < 0x20 && c != u'\t') continue;
        // Characters are filtered before the length limit is applied, so refused ones take up no
        // room.
        if (restrictAllows(s.restrict, c)) text.push_back(c);
    }
    const std::size_t replaced = field.selectionEnd() - field.selectionBegin();
    if (s.maxChars > 0) {
        // With a limit of 10, a length of 9 and 3 units selected, 6 are kept and 4 may come in. A
        // field already over its limit gets 0 instead of an unsigned wraparound.
        const std::size_t kept = field.length() - replaced;
        const std::size_t room = s.maxChars > kept ? s.maxChars - kept : 0;
        if (text.size() > room) text.resize(room);
    }
    // Leaving before keepUndo matters: an edit that does nothing would otherwise replace the undo
    // state.
    if (text.empty() && replaced == 0) return r;
    const int scroll = field.scroll();
    const double hscroll = field.hscroll();
    // Must precede replace, since it records the text and selection as they are before the edit.
    field.keepUndo();
    const std::size_t end = field.replace(field.selectionBegin(), field.selectionEnd(), text);
    field.select(end, end);
    field.scrollToCaret();
    r.changed = true;
    r.scrolled = field.scroll() != scroll || field.hscroll() != hscroll;
    return r;
}

TextEditResult TextInput::type(std::string_view utf8) {
    TextField* field = focused();
    if (!field) return {};
    return insert(*field, utf8ToUtf16(utf8));
}

TextEditResult TextInput::command(TextCommand command, bool extend) {
    TextField* f = focused();
    if (!f) return {};
    TextField& field = *f;
    TextEditResult r;
    r.handled = true;
    const bool input = field.settings().input;
    // A reference to the field's own text: after an edit it reads the new text, while begin, end
    // and caret keep their old values.
    const std::u16string& text = field.text();
    const std::size_t begin = field.selectionBegin(), end = field.selectionEnd();
    const std::size_t caret = field.caret();
    const int scroll = field.scroll();
    const double hscroll = field.hscroll();
    auto moveTo = [&](std::size_t to) {
        // Extending keeps the anchor and moves only the caret; otherwise both go to the new place
        // and the selection collapses.
        field.select(extend ? field.anchor() : to, to);
        field.scrollToCaret();
    };
    // Works on laid-out lines, so in wrapped text Home and End stop at the edges of the visible
    // line, not of the paragraph.
    auto lineEdge = [&](bool start) {
        const TextFieldMetrics& m = field.metrics();
        if (m.lines.empty()) return std::size_t{0};
        const TextLineMetrics& line = m.lines[field.lineOf(caret)];
        return start ? line.begin : line.end;
    };
    auto verticalMove = [&](int by) {
        const TextFieldMetrics& m = field.metrics();
        if (m.lines.empty()) return caret;
        const auto line = static_cast<std::ptrdiff_t>(field.lineOf(caret)) + by;
        if (line < 0) return std::size_t{0};
        if (line >= static_cast<std::ptrdiff_t>(m.lines.size())) return text.size();
        const TextLineMetrics& l = m.lines[static_cast<std::size_t>(line)];
        // The x is read from the caret at each move, not remembered, so after a short line the
        // next move continues from that line's x.
        const double x = field.caretX(caret);
        std::size_t best = 0;
        // Picks the caret position nearest in x, the earlier one on a tie: with positions 0, 100
        // and 200, an x of 130 gives index 1.
        for (std::size_t i = 1; i < l.caretX.size(); ++i)
            if (std::abs(l.caretX[i] - x) < std::abs(l.caretX[best] - x)) best = i;
        return std::min(l.begin + best, l.end);
    };
    // Deletions by command pass through here, so a field that is not input, or an empty range,
    // leaves both text and undo state untouched.
    auto remove = [&](std::size_t a, std::size_t z) {
        if (!input || a >= z) return;
        field.keepUndo();
        field.replace(a, z, u"");
        field.select(a, a);
        field.scrollToCaret();
        r.changed = true;
    };
    auto copy = [&] {
        if (!clipboard_ || begin == end || field.settings().password) return;
        clipboard_->setText(utf16ToUtf8(std::u16string_view(text).substr(begin, end - begin)));
    };
    switch (command) {
        // The comparison adds 1 when the two units before the caret form a surrogate pair, so the
        // character goes whole: with a pair at 3 and 4 and the caret at 5, [3, 5) is removed.
        case TextCommand::Backspace:
            if (begin != end)
                remove(begin, end);
            else if (caret > 0)
                remove(caret - 1 -
                           (caret >= 2 && text[caret - 1] >= 0xdc00 && text[caret - 1] < 0xe000 &&
                            text[caret - 2] >= 0xd800 && text[caret - 2] < 0xdc00),
                       caret);
            break;
        case TextCommand::Delete:
            if (begin != end)
                remove(begin, end);
            else if (caret < text.size())
                remove(caret, caret + 1 +
                                  (caret + 1 < text.size() && text[caret] >= 0xd800 &&
                                   text[caret] < 0xdc00));
            break;
        // Without extending, a selection collapses to its near edge: from [3, 7), Left goes to 3
        // and Right to 7, whichever end the caret was on.
        case TextCommand::Left:
            if (!extend && begin != end)
                moveTo(begin);
            else
                moveTo(caret > 0 ? caret - 1 : 0);
            break;
        case TextCommand::Right:
            if (!extend && begin != end)
                moveTo(end);
            else
                moveTo(std::min(caret + 1, text.size()));
            break;
        case TextCommand::Up:
            moveTo(verticalMove(-1));
            break;
        case TextCommand::Down:
            moveTo(verticalMove(1));
            break;
        case TextCommand::Home:
            moveTo(lineEdge(true));
            break;
        case TextCommand::End:
            moveTo(lineEdge(false));
            break;
        case TextCommand::DocumentStart:
            moveTo(0);
            break;
        case TextCommand::DocumentEnd:
            moveTo(text.size());
            break;
        // Skips separators, then the word before them: in "ab, cd" it goes from 4 to 0. WordRight
        // skips the word first, so from 0 it lands on 4, where the next word starts.
        case TextCommand::WordLeft: {
            std::size_t i = caret;
            while (i > 0 && !isWordChar(text[i - 1])) --i;
            while (i > 0 && isWordChar(text[i - 1])) --i;
            moveTo(i);
            break;
        }
        case TextCommand::WordRight: {
            std::size_t i = caret;
            while (i < text.size() && isWordChar(text[i])) ++i;
            while (i < text.size() && !isWordChar(text[i])) ++i;
            moveTo(i);
            break;
        }
        case TextCommand::SelectAll:
            // Unlike the moves, this does not scroll to the caret, so the view stays where it is.
            field.select(0, text.size());
            break;
        case TextCommand::Copy:
            copy();
            break;
        case TextCommand::Cut:
            // Copying comes first because the removal takes the text away. In a field that is not
            // input, only the copy happens.
            copy();
            if (!field.settings().password) remove(begin, end);
            break;
        case TextCommand::Paste:
            if (clipboard_ && input) {
                const TextEditResult pasted = insert(field, utf8ToUtf16(clipboard_->text()));
                // Only the change is taken over; scrolling is compared once for all commands at
                // the end.
                r.changed = pasted.changed;
            }
            break;
        case TextCommand::Undo:
            if (input && field.undo()) {
                field.scrollToCaret();
                r.changed = true;
            }
            break;
        case TextCommand::Enter:
            if (input && field.settings().multiline) r.changed = insert(field, u"\r").changed;
            break;
    }
    r.scrolled = field.scroll() != scroll || field.hscroll() != hscroll;
    return r;
}

DisplayObject* TextInput::selectableFieldAt(HitPoint stage) const {
    DisplayObject* o = fieldIn(levels_, stage, 0);
    if (!o) return nullptr;
    const TextFieldSettings& s = o->textField()->settings();
    // An input field can be pressed even when its selectable setting is off.
    return s.input || s.selectable ? o : nullptr;
}

std::size_t TextInput::fieldPosition(const DisplayObject& field, HitPoint stage) const {
    const auto local = toField(field, stage);
    // With no way to map the point, the caret's own place is returned, so a drag leaves the
    // selection as it was.
    if (!local) return field.textField()->caret();
    return field.textField()->positionAt(local->x, local->y);
}

std::optional<TextLink> TextInput::linkAt(HitPoint stage) const {
    DisplayObject* o = fieldIn(levels_, stage, 0);
    if (!o) return std::nullopt;
    const auto local = toField(*o, stage);
    if (!local) return std::nullopt;
    const TextField& f = *o->textField();
    // The point must be on a character, so empty space beside a link does not count as the link.
    const auto at = f.characterAt(local->x, local->y);
    if (!at) return std::nullopt;
    const TextFormat& format = f.formatAt(*at);
    if (format.url.empty()) return std::nullopt;
    return TextLink{o, format.url, format.target};
}

std::optional<TextLink> TextInput::release(std::optional<HitPoint> stage) {
    selecting_ = false;
    // Both are cleared whatever the outcome, so one press can give at most one link.
    const InstanceHandle pressed = std::exchange(linkField_, InstanceHandle{});
    const std::string url = std::exchange(linkUrl_, std::string());
    if (!stage || url.empty()) return std::nullopt;
    auto link = linkAt(*stage);
    // The release may be on another character, but it must be in the same field and on the same
    // address.
    if (!link || link->field != context_.registry.find(pressed) || link->url != url)
        return std::nullopt;
    return link;
}

bool TextInput::press(HitPoint stage, bool extend) {
    linkField_ = {};
    linkUrl_.clear();
    // Noted before the selectable test, so a link in a field that cannot be selected still works
    // although press returns false.
    if (auto link = linkAt(stage)) {
        linkField_ = link->field->handle();
        linkUrl_ = std::move(link->url);
    }
    DisplayObject* o = selectableFieldAt(stage);
    if (!o) {
        setFocus(nullptr);
        return false;
    }
    // Must be worked out before setFocus, after which o is the focus in any case.
    const bool extending = extend && o == focus();
    setFocus(o);
    TextField& f = *o->textField();
    const std::size_t at = fieldPosition(*o, stage);
    f.select(extending ? f.anchor() : at, at);
    // A press on a link is a click on it, not the start of a selection.
    selecting_ = linkUrl_.empty();
    return true;
}

TextEditResult TextInput::drag(HitPoint stage) {
    TextEditResult r;
    DisplayObject* o = focus();
    if (!selecting_ || !o) return r;
    TextField& f = *o->textField();
    const int scroll = f.scroll();
    const double hscroll = f.hscroll();
    f.select(f.anchor(), fieldPosition(*o, stage));
    // Lets a drag past the visible text scroll the field.
    f.scrollToCaret();
    r.handled = true;
    r.scrolled = f.scroll() != scroll || f.hscroll() != hscroll;
    return r;
}

bool TextInput::doubleClick(HitPoint stage) {
    DisplayObject* o = selectableFieldAt(stage);
    if (!o) return false;
    setFocus(o);
    TextField& f = *o->textField();
    const std::u16string& text = f.text();
    std::size_t a = fieldPosition(*o, stage), z = a;
    // In "foo bar", position 5 selects [4, 7). Position 3, just after a word, takes that word, [0,
    // 3); with no word on either side the selection is empty.
    if (a < text.size() && isWordChar(text[a])) {
        while (a > 0 && isWordChar(text[a - 1])) --a;
        while (z < text.size() && isWordChar(text[z])) ++z;
    } else if (a > 0 && isWordChar(text[a - 1])) {
        while (a > 0 && isWordChar(text[a - 1])) --a;
    }
    f.select(a, z);
    // Ends the drag that the press began, so that moving the mouse does not replace the selected
    // word.
    selecting_ = false;
    return true;
}

bool TextInput::tripleClick(HitPoint stage) {
    DisplayObject* o = selectableFieldAt(stage);
    if (!o) return false;
    setFocus(o);
    TextField& f = *o->textField();
    const std::u16string& text = f.text();
    auto lineBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    // Runs to the paragraph breaks, not to the edges of wrapped lines, and leaves the breaks out
    // of the selection.
    std::size_t a = std::min(fieldPosition(*o, stage), text.size()), z = a;
    while (a > 0 && !lineBreak(text[a - 1])) --a;
    while (z < text.size() && !lineBreak(text[z])) ++z;
    f.select(a, z);
    selecting_ = false;
    return true;
}

TextEditResult TextInput::wheel(HitPoint stage, int lines) {
    TextEditResult r;
    DisplayObject* o = fieldIn(levels_, stage, 0);
    // Neither focus nor selectability is needed to scroll by wheel.
    if (!o || !o->textField()->settings().mouseWheelEnabled) return r;
    TextField& f = *o->textField();
    r.handled = true;
    // The clamp keeps the sum with the current scroll from overflowing on a huge line count.
    r.scrolled = f.setScroll(f.scroll() + std::clamp(lines, -10000, 10000));
    return r;
}

void TextInput::blink() {
    // Each call flips the caret, so the caller's timing sets the blink rate.
    if (TextField* f = focused()) f->setCaretOn(!f->caretOn());
}

}  // namespace swf
