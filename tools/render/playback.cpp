#include "playback.h"

#include <charconv>
#include <cstdio>

#include "swf/render/edit_text_instance.h"

namespace quelmar_render {

Playback::Playback(std::shared_ptr<const swf::Movie> movie, const PlaybackOptions& options)
    : options_(options) {
    const double fps = movie->header.frameRate();
    intervalMs_ = 1000.0 / (fps > 0 ? fps : 12.0);
    swf::script::Settings settings;
    settings.randomSeed = 1;
    settings.fixedDate = options.dateMs.value_or(kDefaultDateMs);
    auto engine = std::make_unique<swf::script::ScriptEngine>(movie, settings, *this);
    engine->setBitmapDrawer(options.bitmapDrawer);
    if (!options.movieSource.empty()) {
        static std::ostream discard(nullptr);
        requests_ = std::make_unique<control::PrintingMovieRequests>(
            options.requests ? *options.requests : discard);
        control::MovieLoadingOptions loadOptions;
        if (options.sharedObjects) loadOptions.sharedObjects = *options.sharedObjects;
        loadOptions.keepAcrossRuns = false;
        loadOptions.requests = requests_.get();
        loading_ = std::make_unique<control::MovieLoading>(
            QString::fromStdString(options.movieSource), loadOptions);
        loading_->attach(*engine);
    }
    player_ = std::make_unique<swf::Player>(movie, swf::PlayerLimits{}, std::move(engine),
                                            swf::StartState::Playing,
                                            swf::render::makeTextMeasurer(movie));
}

Playback::~Playback() {
    if (loading_) {
        loading_->close();
        loading_->detach();
    }
}

void Playback::advance() {
    ++tick_;
    // A load started in one tick has ended (or failed) by the next, whatever the network
    // does, so runs repeat: the run waits for it, up to the loader's own time limits.
    if (loading_) {
        loading_->waitForLoads(std::chrono::minutes(2));
        loading_->pump();
    }
    player_->advance();
}

void Playback::fsCommand(std::string_view command, std::string_view args) {
    if (loading_) loading_->fsCommand(command, args);
}

void Playback::getUrl(std::string_view url, std::string_view target, int method, bool loadTarget,
                      bool loadVariables) {
    if (loading_) loading_->getUrl(url, target, method, loadTarget, loadVariables);
}

void Playback::trace(std::string_view line) {
    if (options_.trace) *options_.trace << line << "\n";
}

void Playback::notice(std::string_view message) {
    if (options_.notices) *options_.notices << "quelmar-render: " << message << "\n";
}

double Playback::elapsedMs() {
    return (tick_ - 1) * intervalMs_;
}

std::optional<double> parseDate(const std::string& text) {
    if (!text.empty() && text.find('-', 1) == std::string::npos) {
        double ms = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
        if (ec == std::errc() && end == text.data() + text.size()) return ms;
        return std::nullopt;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    const int n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if (!(n == 3 || n == 6) || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || s < 0 || s > 59 || y < 1 || y > 9999) {
        return std::nullopt;
    }
    if (n == 3 && text.find('T') != std::string::npos) return std::nullopt;
    // Days from the civil date.
    const int yy = y - (mo <= 2 ? 1 : 0);
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    const int mp = (mo + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const double days = era * 146097.0 + doe - 719468;
    return ((days * 24 + h) * 60 + mi) * 60000.0 + s * 1000.0;
}

}  // namespace quelmar_render
