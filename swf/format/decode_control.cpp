/*
 * Decodes the bodies that place and remove objects, label frames and announce streamed sound. The
 * version argument selects the layout, since the body does not name it. Optional fields are
 * announced by flag bits or by bytes being left, and must be read in stored order because nothing
 * else marks where they start.
 */
#include "swf/format/records.h"
#include "swf/format/tag_bodies.h"

namespace swf::tags {

PlaceObject placeObject(Reader& r, int placeVersion, int swfVersion) {
    PlaceObject p;
    p.version = placeVersion;
    if (placeVersion == 1) {
        p.characterId = r.u16();
        p.depth = r.u16();
        p.matrix = r.matrix();
        // Here no flag announces the color transform; leftover bytes do.
        if (!r.atEnd()) p.colorTransform = r.colorTransform(false);
        return p;
    }
    std::uint8_t f = r.u8();
    // Versions below 3 have no second flag byte; 0 keeps the class name test false for them.
    std::uint8_t f2 = placeVersion >= 3 ? r.u8() : 0;
    p.move = f & 0x01;
    p.depth = r.u16();
    bool hasCharacter = f & 0x02;
    // The class name comes before the character id, so the character flag is tested before the id
    // is read.
    if (placeVersion >= 3 && ((f2 & 0x08) || ((f2 & 0x10) && hasCharacter)))
        p.className = r.string(swfVersion);
    if (hasCharacter) p.characterId = r.u16();
    if (f & 0x04) p.matrix = r.matrix();
    if (f & 0x08) p.colorTransform = r.colorTransform(true);
    if (f & 0x10) p.ratio = r.u16();
    if (f & 0x20) p.name = r.string(swfVersion);
    if (f & 0x40) p.clipDepth = r.u16();
    if (placeVersion >= 3) {
        if (f2 & 0x01) p.filters = records::filterList(r);
        if (f2 & 0x02) p.blendMode = records::blendMode(r.u8());
        if (f2 & 0x04) p.cacheAsBitmap = r.u8() != 0;
        if (f2 & 0x20) p.visible = r.u8() != 0;
        if (f2 & 0x40) p.opaqueBackground = r.rgba();
    }
    // Clip actions come last, after the version 3 fields, although their flag sits in the first
    // byte.
    if (f & 0x80) records::clipActions(r, swfVersion, p.allClipEvents, p.clipActions);
    return p;
}

RemoveObject removeObject(Reader& r, int removeVersion) {
    RemoveObject o;
    o.version = removeVersion;
    // Only version 1 names the character; later versions give the depth alone.
    if (removeVersion == 1) o.characterId = r.u16();
    o.depth = r.u16();
    return o;
}

FrameLabel frameLabel(Reader& r, int swfVersion) {
    FrameLabel l;
    l.name = r.string(swfVersion);
    // The anchor byte is optional, and only the value 1 sets the anchor.
    if (!r.atEnd()) l.namedAnchor = r.u8() == 1;
    return l;
}

SoundStreamHead soundStreamHead(Reader& r, int headVersion) {
    SoundStreamHead h;
    h.version = headVersion;
    // Four unused bits are dropped; with the 2 + 1 + 1 bits after them they fill one byte.
    r.ub(4);
    h.playbackRateCode = static_cast<std::uint8_t>(r.ub(2));
    h.playback16Bit = r.flag();
    h.playbackStereo = r.flag();
    h.format = static_cast<std::uint8_t>(r.ub(4));
    h.rateCode = static_cast<std::uint8_t>(r.ub(2));
    h.is16Bit = r.flag();
    h.stereo = r.flag();
    h.samplesPerBlock = r.u16();
    // The seek value exists only for MP3, and a body that ends without it is accepted.
    if (h.format == static_cast<std::uint8_t>(SoundFormat::Mp3) && r.remaining() >= 2)
        h.latencySeek = r.s16();
    return h;
}

}  // namespace swf::tags
