#include "input_script.h"

#include <charconv>
#include <cmath>

#include "key_script.h"
#include "swf/player/player.h"

namespace quelmar_render {
namespace {

constexpr double kMaxPixels = 1'000'000;
constexpr int kMaxTick = 1'000'000;

std::optional<double> number(const std::string& s) {
    double v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v) || std::abs(v) > kMaxPixels)
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<InputEvent> parseInputEvent(InputEvent::Kind kind, const std::string& text) {
    const auto at = text.rfind('@');
    if (at == std::string::npos) return std::nullopt;
    const std::string what = text.substr(0, at), when = text.substr(at + 1);
    InputEvent e;
    e.kind = kind;
    const char* end = when.data() + when.size();
    auto [ptr, ec] = std::from_chars(when.data(), end, e.tick);
    if (ec != std::errc() || ptr != end || e.tick < 1 || e.tick > kMaxTick) return std::nullopt;
    if (kind == InputEvent::Kind::Key) {
        const auto key = parseKeyName(what);
        if (!key) return std::nullopt;
        e.key = *key;
        return e;
    }
    if (kind == InputEvent::Kind::Type) {
        if (!typeableText(what)) return std::nullopt;
        e.text = what;
        return e;
    }
    const auto comma = what.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto x = number(what.substr(0, comma)), y = number(what.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    e.x = *x;
    e.y = *y;
    return e;
}

void deliverInput(const std::vector<InputEvent>& events, int tick, swf::Player& player) {
    const swf::Rect stage = player.stageRect();
    for (const InputEvent& e : events) {
        if (e.tick != tick) continue;
        const double x = stage.xMin + e.x * 20, y = stage.yMin + e.y * 20;
        switch (e.kind) {
            case InputEvent::Kind::Move:
                player.pointerMove(x, y);
                break;
            case InputEvent::Kind::Press:
                player.pointerMove(x, y);
                player.pointerDown();
                break;
            case InputEvent::Kind::Release:
                player.pointerMove(x, y);
                player.pointerUp();
                break;
            case InputEvent::Kind::Click:
                player.pointerMove(x, y);
                player.pointerDown();
                player.pointerUp();
                break;
            case InputEvent::Kind::Key:
                strikeKey(player, e.key);
                break;
            case InputEvent::Kind::Type:
                typeText(player, e.text);
                break;
        }
    }
}

}  // namespace quelmar_render
