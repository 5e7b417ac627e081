#include "frame_output.h"

#include "audio_output.h"
#include "swf/sound/frame_audio.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>

#include "playback.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"

namespace quelmar_render {

namespace {

std::optional<int> parsePositive(std::string_view text, int max) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > max)
        return std::nullopt;
    return value;
}

constexpr int kMaxFrame = 1'000'000;

// One printf conversion: %, flags, width, then the conversion letter.
const std::regex kConversion("%[-+ 0#]*[0-9]*([a-zA-Z%])");

}  // namespace

std::optional<QSize> parseSize(const std::string& text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    const auto w = parsePositive(std::string_view(text).substr(0, x), kMaxSide);
    const auto h = parsePositive(std::string_view(text).substr(x + 1), kMaxSide);
    if (!w || !h || static_cast<long long>(*w) * *h > kMaxPixels) return std::nullopt;
    return QSize(*w, *h);
}

std::optional<swf::render::Quality> parseQuality(const std::string& text) {
    using Q = swf::render::Quality;
    if (text == "low") return Q::Low;
    if (text == "medium") return Q::Medium;
    if (text == "high") return Q::High;
    if (text == "best") return Q::Best;
    return std::nullopt;
}

std::optional<int> parseFrame(const std::string& text) {
    return parsePositive(text, kMaxFrame);
}

std::optional<FrameRange> parseFrameRange(const std::string& text) {
    const auto dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    const auto a = parsePositive(std::string_view(text).substr(0, dash), kMaxFrame);
    const auto b = parsePositive(std::string_view(text).substr(dash + 1), kMaxFrame);
    if (!a || !b || *a > *b) return std::nullopt;
    return FrameRange{*a, *b};
}

bool validFramePattern(const std::string& pattern) {
    int numbers = 0;
    for (auto it = std::sregex_iterator(pattern.begin(), pattern.end(), kConversion);
         it != std::sregex_iterator(); ++it) {
        const char c = (*it)[1].str()[0];
        if (c == '%') {
            if (it->length() != 2) return false;  // "%5%" is not a percent sign
            continue;
        }
        if (c != 'd' && c != 'i' && c != 'u') return false;
        ++numbers;
    }
    // A lone '%' at the end matches no conversion and would be read past by printf.
    std::string rest = std::regex_replace(pattern, kConversion, "");
    return numbers == 1 && rest.find('%') == std::string::npos;
}

std::string framePath(const std::string& pattern, int frame) {
    // Each conversion is replaced on its own so that the pattern never reaches printf whole.
    std::string result;
    std::size_t pos = 0;
    for (auto it = std::sregex_iterator(pattern.begin(), pattern.end(), kConversion);
         it != std::sregex_iterator(); ++it) {
        result += pattern.substr(pos, it->position() - pos);
        const std::string spec = it->str();
        if (spec == "%%") {
            result += '%';
        } else {
            char buffer[64];
            std::string fmt = spec.substr(0, spec.size() - 1) + "d";
            std::snprintf(buffer, sizeof buffer, fmt.c_str(), frame);
            result += buffer;
        }
        pos = it->position() + it->length();
    }
    result += pattern.substr(pos);
    return result;
}

QSize outputSize(const swf::Movie& movie, const std::optional<QSize>& size, bool* scaled) {
    if (scaled) *scaled = false;
    if (size) return *size;
    const auto& stage = movie.header.stage;
    double w = std::max(1.0, stage.width() / 20.0), h = std::max(1.0, stage.height() / 20.0);
    if (w * h > double(kMaxPixels) || w > kMaxSide || h > kMaxSide) {
        const double f =
            std::min({std::sqrt(double(kMaxPixels) / (w * h)), kMaxSide / w, kMaxSide / h});
        w *= f;
        h *= f;
        if (scaled) *scaled = true;
    }
    return QSize(std::clamp(int(std::lround(w)), 1, kMaxSide),
                 std::clamp(int(std::lround(h)), 1, kMaxSide));
}

QByteArray pngBytes(const QImage& image) {
    QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    // Fixed resolution: nothing in the file depends on the machine.
    opaque.setDotsPerMeterX(2835);
    opaque.setDotsPerMeterY(2835);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    opaque.save(&buffer, "PNG");
    return bytes;
}

int renderFrames(const swf::Movie& movie, const RenderJob& job, std::string& error) {
    auto shared = std::shared_ptr<const swf::Movie>(&movie, [](const swf::Movie*) {});
    PlaybackOptions playOptions;
    playOptions.dateMs = job.dateMs;
    playOptions.trace = job.trace;
    playOptions.notices = job.notices;
    playOptions.movieSource = job.movieSource;
    playOptions.sharedObjects = job.sharedObjects;
    playOptions.requests = job.requests;
    swf::Renderer renderer(movie);
    playOptions.bitmapDrawer = &renderer;
    Playback playback(shared, playOptions);
    swf::Player& player = playback.player();
    renderer.showAttachedVideo(playback.attachedVideo());
    bool scaled = false;
    const QSize size = outputSize(movie, job.size, &scaled);
    const QTransform view = job.size || scaled ? swf::Renderer::showAll(player.stageRect(), size)
                                               : swf::Renderer::actualSize(player.stageRect());
    QImage image;
    if (job.pictures) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            error = "not enough memory for a " + std::to_string(size.width()) + "x" +
                    std::to_string(size.height()) + " picture";
            return 1;
        }
    }
    // The sound follows the player from its first tick; what sounds before the range is mixed
    // and left out, so that sounds started earlier are heard going on into it.
    std::optional<swf::sound::FrameAudio> audio;
    WavWriter wav;
    std::vector<std::int16_t> samples;
    if (!job.audio.empty()) {
        if (!wav.open(job.audio, error)) return 1;
        audio.emplace(player);
        playback.playVideoSoundThrough(audio->sound());
    }
    // Tick N is what the window shows after N - 1 frame intervals: the movie plays from its
    // start, scripts and all, and a movie that stops itself stays where it stopped.
    for (int tick = 1; tick <= job.frames.last; ++tick) {
        deliverInput(job.input, tick, player);
        if (tick > 1) playback.advance();
        if (audio) {
            samples.clear();
            audio->renderFrame(samples);
            if (tick >= job.frames.first) wav.append(samples);
        }
        if (tick < job.frames.first || !job.pictures) continue;
        {
            QPainter painter(&image);
            renderer.draw(painter, player, view, job.quality);
        }
        const std::string path = job.range ? framePath(job.output, tick) : job.output;
        QFile file(QString::fromStdString(path));
        const QByteArray png = pngBytes(image);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
            error = "cannot write " + path + ": " + file.errorString().toStdString();
            return 1;
        }
    }
    if (audio && !wav.finish(error)) return 1;
    return 0;
}

}  // namespace quelmar_render
