#include "swf/player/frame_script.h"

#include <algorithm>

#include "swf/player/movie_clip.h"

namespace swf {

void SimpleFrameScripts::runFrameScript(MovieClip& clip, std::span<const std::uint8_t> actions) {
    run(actions, clip);
}

void SimpleFrameScripts::run(std::span<const std::uint8_t> actions, TimelineControl& timeline) {
    std::size_t pos = 0;
    while (pos < actions.size()) {
        const auto code = static_cast<ActionCode>(actions[pos++]);
        std::span<const std::uint8_t> data;
        if (static_cast<std::uint8_t>(code) >= 0x80) {
            // Actions from 0x80 up carry a 16-bit length and that many bytes of data.
            if (actions.size() - pos < 2) return;
            const std::size_t length = actions[pos] | (actions[pos + 1] << 8);
            pos += 2;
            if (actions.size() - pos < length) return;
            data = actions.subspan(pos, length);
            pos += length;
        }
        switch (code) {
            case ActionCode::End:
            case ActionCode::Jump:
            case ActionCode::If:
            case ActionCode::WaitForFrame:
            case ActionCode::WaitForFrame2:
                return;
            case ActionCode::Play:
                timeline.play();
                break;
            case ActionCode::Stop:
                timeline.stop();
                break;
            case ActionCode::NextFrame:
                timeline.gotoFrame(timeline.currentFrame() + 1);
                timeline.stop();
                break;
            case ActionCode::PrevFrame:
                timeline.gotoFrame(std::max(1, timeline.currentFrame() - 1));
                timeline.stop();
                break;
            case ActionCode::GotoFrame:
                // The file counts frames from 0.
                if (data.size() >= 2) timeline.gotoFrame((data[0] | (data[1] << 8)) + 1);
                break;
            case ActionCode::GotoLabel: {
                const auto* chars = reinterpret_cast<const char*>(data.data());
                const auto* end = std::find(chars, chars + data.size(), '\0');
                timeline.gotoLabel(std::string_view(chars, static_cast<std::size_t>(end - chars)));
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace swf
