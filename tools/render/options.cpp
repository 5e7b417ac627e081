#include "options.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "frame_output.h"
#include "playback.h"
#include "thumbnail.h"

namespace render_tool {
namespace {

constexpr std::size_t kMaxInputEvents = 100'000;

struct OptionSpec {
    const char* name;
    const char* valueName;  // nullptr: a switch without a value
    const char* help;
    std::function<bool(Options&, const std::string& value)> apply;  // false: bad value
};

// An input event option: each use adds one event, in the order given.
std::function<bool(Options&, const std::string&)> inputOption(quelmar_render::InputEvent::Kind k) {
    return [k](Options& o, const std::string& v) {
        auto e = quelmar_render::parseInputEvent(k, v);
        if (e && o.input.size() < kMaxInputEvents) o.input.push_back(*e);
        return e.has_value() && o.input.size() < kMaxInputEvents;
    };
}

const std::vector<OptionSpec>& optionTable() {
    static const std::vector<OptionSpec> table = {
        {"--info", nullptr, "print version, stage, frames, tags and damage as JSON",
         [](Options& o, const std::string&) {
             o.info = true;
             return true;
         }},
        {"-o", "OUT.png", "write the picture here (with --frames: a pattern like out-%03d.png)",
         [](Options& o, const std::string& v) {
             o.output = v;
             return !v.empty();
         }},
        {"--frame", "N", "draw what tick N shows, counting from 1 (default 1)",
         [](Options& o, const std::string& v) {
             o.frame = quelmar_render::parseFrame(v);
             return o.frame.has_value();
         }},
        {"--frames", "A-B", "draw ticks A to B, one file each",
         [](Options& o, const std::string& v) {
             auto range = quelmar_render::parseFrameRange(v);
             if (range) o.frames = std::pair{range->first, range->last};
             return range.has_value();
         }},
        {"--trace", nullptr, "print what the movie's scripts trace, one line each",
         [](Options& o, const std::string&) {
             o.trace = true;
             return true;
         }},
        {"--date", "DATE", "the date scripts see: 2026-12-22, 2026-12-22T10:30:00 (UTC) or ms",
         [](Options& o, const std::string& v) {
             o.date = quelmar_render::parseDate(v);
             return o.date.has_value();
         }},
        {"--shared-objects", "DIR", "keep the movie's SharedObjects in DIR (default: memory)",
         [](Options& o, const std::string& v) {
             o.sharedObjects = v;
             return !v.empty();
         }},
        {"--audio", "OUT.wav",
         "write the sound of the ticks (with --frames: of A to B) as a WAV, 44.1 kHz stereo",
         [](Options& o, const std::string& v) {
             o.audio = v;
             return !v.empty();
         }},
        {"--click", "X,Y@F", "click at stage pixel X,Y before tick F (repeatable, as --press...)",
         inputOption(quelmar_render::InputEvent::Kind::Click)},
        {"--press", "X,Y@F", "move the pointer to X,Y and press its button before tick F",
         inputOption(quelmar_render::InputEvent::Kind::Press)},
        {"--release", "X,Y@F", "move the pointer to X,Y and release its button before tick F",
         inputOption(quelmar_render::InputEvent::Kind::Release)},
        {"--move", "X,Y@F", "move the pointer to X,Y before tick F",
         inputOption(quelmar_render::InputEvent::Kind::Move)},
        {"--key", "NAME@F", "press and release a key before tick F (A, Space, Left, Shift+Tab)",
         inputOption(quelmar_render::InputEvent::Kind::Key)},
        {"--type", "TEXT@F", "type TEXT into whatever has the keyboard focus before tick F",
         inputOption(quelmar_render::InputEvent::Kind::Type)},
        {"--size", "WxH", "fit the stage inside W by H pixels (default: 20 twips a pixel)",
         [](Options& o, const std::string& v) {
             auto size = quelmar_render::parseSize(v);
             if (size) o.size = std::pair{size->width(), size->height()};
             return size.has_value();
         }},
        {"--quality", "low|medium|high|best", "drawing quality (default high)",
         [](Options& o, const std::string& v) {
             auto q = quelmar_render::parseQuality(v);
             if (q) o.quality = *q;
             return q.has_value();
         }},
        {"--thumbnail", "SIZE",
         "a file manager's thumbnail, at most SIZE pixels a side, in OUT.png",
         [](Options& o, const std::string& v) {
             o.thumbnail = quelmar_render::parseThumbnailSize(v);
             return o.thumbnail.has_value();
         }},
        {"--help", nullptr, "show this text and exit",
         [](Options& o, const std::string&) {
             o.help = true;
             return true;
         }},
        {"--version", nullptr, "show the version and exit",
         [](Options& o, const std::string&) {
             o.version = true;
             return true;
         }},
    };
    return table;
}

}  // namespace

std::string usage() {
    std::string text =
        "usage: quelmar-render [options] MOVIE\n"
        "       quelmar-render --thumbnail SIZE MOVIE OUT.png\n";
    for (const auto& spec : optionTable()) {
        std::string left = std::string("  ") + spec.name;
        if (spec.valueName) left += std::string(" ") + spec.valueName;
        left.resize(std::max<std::size_t>(left.size() + 1, 33), ' ');
        text += left + spec.help + "\n";
    }
    return text;
}

std::variant<Options, UsageError> parseOptions(int argc, char** argv) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-') {
            std::string name = arg, value;
            if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            const OptionSpec* spec = nullptr;
            for (const auto& s : optionTable())
                if (name == s.name) spec = &s;
            if (!spec) return UsageError{"unknown option " + name};
            if (spec->valueName && name == arg) {
                if (i + 1 >= argc) return UsageError{name + " needs " + spec->valueName};
                value = argv[++i];
            }
            if (!spec->apply(o, value)) return UsageError{"bad value for " + name + ": " + value};
            continue;
        }
        positional.push_back(arg);
    }
    if (o.help || o.version) return o;
    if (o.thumbnail) {
        if (positional.size() != 2) return UsageError{"--thumbnail needs SIZE, MOVIE and OUT.png"};
        if (o.info || !o.output.empty() || o.frame || o.frames || o.size || !o.audio.empty() ||
            !o.input.empty())
            return UsageError{"--thumbnail takes no other options"};
        o.output = positional[1];
    } else if (positional.size() > 1) {
        return UsageError{"more than one movie given"};
    }
    if (positional.empty()) return UsageError{"no movie given"};
    o.movie = positional[0];
    if (o.frame && o.frames) return UsageError{"--frame and --frames cannot go together"};
    if (o.frames && !o.output.empty() && !quelmar_render::validFramePattern(o.output))
        return UsageError{"with --frames, -o needs one number in it, like out-%03d.png"};
    return o;
}

}  // namespace render_tool
