/*
 * Gives scripts their clock, trace output and notices; the clock counts from construction.
 */
#include "control/movie_scripts.h"

namespace control {

namespace {

// Shared by all controls and not owned: it is never closed here.
std::FILE* traceStream = nullptr;

}  // namespace

MovieScripts::MovieScripts(TimeSource now) : now_(std::move(now)) {
    if (!now_) {
        now_ = [] {
            return std::chrono::duration_cast<Duration>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    }
    start_ = now_();
}

void MovieScripts::setTraceStream(std::FILE* stream) {
    traceStream = stream;
}

void MovieScripts::trace(std::string_view line) {
    if (!traceStream) return;
    // Written by length, since a string_view need not end in a null.
    std::fwrite(line.data(), 1, line.size(), traceStream);
    std::fputc('\n', traceStream);
    std::fflush(traceStream);
}

double MovieScripts::elapsedMs() {
    return std::chrono::duration<double, std::milli>(now_() - start_).count();
}

void MovieScripts::notice(std::string_view message) {
    notice_ = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    // Called after the text is stored, so the callback can read it through notice().
    if (changed_) changed_();
}

}  // namespace control
