// The player's text calls: each a step that edits the focused field and tells the script
// runner what the edit did.

#include "swf/player/player.h"
#include "swf/player/text_field.h"

namespace swf {

// Both callers open a step first and run the phases afterwards, so what the handlers queue is
// taken up in the same step. With no focused field or no script runner the result is dropped.
void Player::textEdited(const TextEditResult& result) {
    DisplayObject* field = text_->focus();
    if (!field || !context_.scripts) return;
    if (result.changed) context_.scripts->textEvent(*field, TextEvent::Changed);
    if (result.scrolled) {
        // The Changed handlers may have moved or cleared the focus, so it is looked up again
        // instead of reusing `field`.
        if (DisplayObject* still = text_->focus())
            context_.scripts->textEvent(*still, TextEvent::Scrolled);
    }
}

bool Player::textInput(std::string_view utf8) {
    context_.beginStep();
    const TextEditResult r = text_->type(utf8);
    textEdited(r);
    context_.runPhases();
    return r.handled;
}

bool Player::textCommand(TextCommand command, bool extendSelection) {
    context_.beginStep();
    const TextEditResult r = text_->command(command, extendSelection);
    textEdited(r);
    context_.runPhases();
    return r.handled;
}

bool Player::pointerDoubleClick() {
    const auto at = pointer_->position();
    return at && text_->doubleClick(*at);
}

bool Player::pointerTripleClick() {
    const auto at = pointer_->position();
    return at && text_->tripleClick(*at);
}

// The notice goes to the selectable field at the point, focused or not, so textEdited, which
// serves the focused one, is not used.
void Player::scrollTextByWheel(HitPoint at, int delta) {
    // The wheel turned up (positive) shows earlier lines.
    const TextEditResult r = text_->wheel(at, -delta);
    if (r.scrolled && context_.scripts)
        if (DisplayObject* field = text_->selectableFieldAt(at))
            context_.scripts->textEvent(*field, TextEvent::Scrolled);
}

bool Player::isOverSelectableText() const {
    const auto at = pointer_->position();
    return at && text_->selectableFieldAt(*at) != nullptr;
}

bool Player::isOverTextLink() const {
    const auto at = pointer_->position();
    return at && text_->linkAt(*at).has_value();
}

// The player shares ownership while the context holds only the raw pointer, so the two must be set
// together; a null measurer clears both.
void Player::setTextMeasurer(std::shared_ptr<TextMeasurer> measurer) {
    textMeasurer_ = std::move(measurer);
    context_.textMeasurer = textMeasurer_.get();
}

}  // namespace swf
