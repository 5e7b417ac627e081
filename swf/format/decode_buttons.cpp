/*
 * Decodes button bodies, reading the fields in stored order. Both button versions fill the same
 * list of records and list of actions, though only version 2 stores conditions with its actions.
 * Button sounds are a separate body.
 */
#include "swf/format/records.h"
#include "swf/format/tag_bodies.h"

namespace swf::tags {

ButtonDefinition defineButton(Reader& r) {
    ButtonDefinition b;
    b.version = 1;
    b.id = r.u16();
    b.records = records::buttonRecords(r, 1);
    // Version 1 stores no conditions, so its bytes are filed under the release transition; if
    // nothing is left, no action is added.
    ButtonAction release;
    release.conditions = ButtonAction::kOverDownToOverUp;
    release.actions = r.rest();
    if (!release.actions.empty()) b.actions.push_back(std::move(release));
    return b;
}

ButtonDefinition defineButton2(Reader& r) {
    ButtonDefinition b;
    b.version = 2;
    b.id = r.u16();
    b.trackAsMenu = r.u8() & 0x01;
    std::size_t offsetField = r.position();
    std::size_t actionOffset = r.u16();
    b.records = records::buttonRecords(r, 2);
    if (actionOffset == 0) return b;
    // The offset counts from its own field: a field at position 3 holding 20 puts the actions at
    // 23.
    std::size_t actionsStart = offsetField + actionOffset;
    // The order of the tests matters: the unsigned subtraction would wrap if the start lay before
    // the position.
    if (actionsStart < r.position() || actionsStart - r.position() > r.remaining())
        r.fail("button actions start outside the tag");
    r.skip(actionsStart - r.position());
    while (!r.atEnd()) {
        std::size_t size = r.u16();
        r.charge(sizeof(ButtonAction));
        ButtonAction a;
        std::uint8_t c1 = r.u8();
        std::uint8_t c2 = r.u8();
        // Nine condition bits, then seven key bits: c2 = 0x1B gives condition 0x100 and key 13.
        a.conditions = static_cast<std::uint16_t>(c1 | ((c2 & 0x01) << 8));
        a.keyCode = c2 >> 1;
        if (size == 0) {
            a.actions = r.rest();
        } else {
            // The size includes its own two bytes and the two condition bytes; 0 instead marks the
            // last block, which takes the rest.
            if (size < 4) r.fail("button condition action shorter than its header");
            a.actions = r.copy(size - 4);
        }
        b.actions.push_back(std::move(a));
        if (size == 0) break;
    }
    return b;
}

std::array<ButtonSound, 4> buttonSounds(Reader& r) {
    std::array<ButtonSound, 4> sounds;
    for (ButtonSound& s : sounds) {
        if (r.atEnd()) break;
        s.soundId = r.u16();
        // Id 0 means no sound, and no info follows it.
        if (s.soundId != 0) s.info = records::soundInfo(r);
    }
    return sounds;
}

}  // namespace swf::tags
