#pragma once

// Timelines: the movie's own and each sprite's, as frames of control tags in file order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "swf/format/filters.h"
#include "swf/format/geometry.h"
#include "swf/format/sound_info.h"

namespace swf {

// Event bits of clip actions, as SWF 6 and later store them (SWF 5 has the low 16 bits).
enum ClipEvent : std::uint32_t {
    kClipLoad = 1u << 0,
    kClipEnterFrame = 1u << 1,
    kClipUnload = 1u << 2,
    kClipMouseMove = 1u << 3,
    kClipMouseDown = 1u << 4,
    kClipMouseUp = 1u << 5,
    kClipKeyDown = 1u << 6,
    kClipKeyUp = 1u << 7,
    kClipData = 1u << 8,
    kClipInitialize = 1u << 9,
    kClipPress = 1u << 10,
    kClipRelease = 1u << 11,
    kClipReleaseOutside = 1u << 12,
    kClipRollOver = 1u << 13,
    kClipRollOut = 1u << 14,
    kClipDragOver = 1u << 15,
    kClipDragOut = 1u << 16,
    kClipKeyPress = 1u << 17,
    kClipConstruct = 1u << 18,
};

struct ClipAction {
    std::uint32_t events = 0;  // ClipEvent bits
    std::uint8_t keyCode = 0;  // with kClipKeyPress
    std::vector<std::uint8_t> actions;
};

// PlaceObject 1 to 3. Fields absent from the tag are empty optionals.
struct PlaceObject {
    int version = 1;
    bool move = false;  // modify the object already at depth (PlaceObject2/3)
    std::uint16_t depth = 0;
    std::optional<std::uint16_t> characterId;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clipDepth;
    std::optional<std::string> className;
    std::optional<std::vector<Filter>> filters;
    std::optional<BlendMode> blendMode;
    std::optional<bool> cacheAsBitmap;
    std::optional<bool> visible;
    std::optional<Rgba> opaqueBackground;
    std::uint32_t allClipEvents = 0;
    std::vector<ClipAction> clipActions;
};

struct RemoveObject {
    int version = 1;
    std::optional<std::uint16_t> characterId;  // RemoveObject (1) only
    std::uint16_t depth = 0;
};

struct FrameLabel {
    std::string name;
    bool namedAnchor = false;
};

struct DoAction {
    std::vector<std::uint8_t> actions;
};

struct DoInitAction {
    std::uint16_t spriteId = 0;
    std::vector<std::uint8_t> actions;
};

// StartSound names a sound by id, StartSound2 by class name.
struct StartSound {
    std::optional<std::uint16_t> soundId;
    std::string className;
    SoundInfo info;
};

struct SoundStreamHead {
    int version = 1;
    std::uint8_t playbackRateCode = 0;
    bool playback16Bit = false, playbackStereo = false;
    std::uint8_t format = 0;  // SoundFormat value
    std::uint8_t rateCode = 0;
    bool is16Bit = false, stereo = false;
    std::uint16_t samplesPerBlock = 0;
    std::int16_t latencySeek = 0;  // MP3 only
};

struct SoundStreamBlock {
    std::vector<std::uint8_t> data;
};

struct VideoFrame {
    std::uint16_t streamId = 0;
    std::uint16_t frameNumber = 0;
    std::vector<std::uint8_t> data;
};

struct SetTabIndex {
    std::uint16_t depth = 0;
    std::uint16_t tabIndex = 0;
};

using ControlTag =
    std::variant<PlaceObject, RemoveObject, FrameLabel, DoAction, DoInitAction, StartSound,
                 SoundStreamHead, SoundStreamBlock, VideoFrame, SetTabIndex>;

struct Frame {
    std::vector<ControlTag> tags;
    // Character ids defined since the previous frame (main timeline only): a streaming player
    // may show this frame once they are in the dictionary.
    std::vector<std::uint16_t> definedIds;
    std::size_t offset = 0;  // offset of the frame's first tag
};

struct Timeline {
    std::uint16_t declaredFrameCount = 0;  // as the header or DefineSprite states it
    std::vector<Frame> frames;             // one per ShowFrame
};

}  // namespace swf
