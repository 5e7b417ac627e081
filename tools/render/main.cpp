// quelmar-render: command-line access to the movie engine.

#include <QGuiApplication>
#include <filesystem>
#include <iostream>

#include "frame_output.h"
#include "info.h"
#include "options.h"
#include "thumbnail.h"

namespace {

// Without -o: the movie's name with .png (or -%04d.png for a range), in the current folder.
std::string defaultOutput(const std::string& movie, bool range) {
    const std::string stem = std::filesystem::path(movie).stem().string();
    std::string safe;
    for (char c : stem) safe += c == '%' ? std::string("%%") : std::string(1, c);
    return (safe.empty() ? std::string("frame") : safe) + (range ? "-%04d.png" : ".png");
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = render_tool::parseOptions(argc, argv);
    if (auto* error = std::get_if<render_tool::UsageError>(&parsed)) {
        std::cerr << "quelmar-render: " << error->message << "\n" << render_tool::usage();
        return 2;
    }
    const auto& options = std::get<render_tool::Options>(parsed);
    if (options.help) {
        std::cout << render_tool::usage();
        return 0;
    }
    if (options.version) {
        std::cout << "quelmar-render " << QUELMAR_VERSION << "\n";
        return 0;
    }
    if (options.info) return render_tool::printInfo(options.movie, std::cout, std::cerr);

    auto loaded = render_tool::loadMovie(options.movie, std::cerr);
    if (!loaded) return 1;

    // Text drawing matches fonts through Qt, which needs an application object; no window
    // system is used. Qt's own notices would break the one-line error rule, so only fatal
    // ones get through.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) std::cerr << "quelmar-render: " << text.toStdString() << "\n";
    });
    QGuiApplication app(argc, argv);
    std::string error;
    if (options.thumbnail) {
        const int status = quelmar_render::writeThumbnail(loaded->movie, *options.thumbnail,
                                                          options.output, error);
        if (status != 0) std::cerr << "quelmar-render: " << options.movie << ": " << error << "\n";
        return status;
    }
    quelmar_render::RenderJob job;
    if (options.frames) {
        job.frames = {options.frames->first, options.frames->second};
        job.range = true;
    } else {
        job.frames = {options.frame.value_or(1), options.frame.value_or(1)};
    }
    job.output = options.output.empty() ? defaultOutput(options.movie, job.range) : options.output;
    // With --trace or --audio and no -o, the scripts' lines or the sound are all that is wanted.
    job.pictures = !((options.trace || !options.audio.empty()) && options.output.empty());
    job.audio = options.audio;
    job.dateMs = options.date;
    job.trace = options.trace ? &std::cout : nullptr;
    job.notices = &std::cerr;
    job.movieSource = options.movie;
    job.sharedObjects = options.sharedObjects;
    job.requests = &std::cerr;
    job.input = options.input;
    if (options.size) job.size = QSize(options.size->first, options.size->second);
    job.quality = options.quality;
    const int status = quelmar_render::renderFrames(loaded->movie, job, error);
    if (status != 0) std::cerr << "quelmar-render: " << options.movie << ": " << error << "\n";
    return status;
}
