#pragma once

// What a movie's scripts reach of the control: their clock (time since the movie started), the
// trace() lines (printed on standard error when quelmar runs with --trace), and the notices
// shown over the movie (a script stopped after running too long, a movie that needs
// ActionScript 3). fscommand and getURL arrive here and are not acted on yet.

#include <QString>

#include <chrono>
#include <cstdio>
#include <functional>

#include "swf/script/vm.h"

namespace control {

class MovieScripts : public swf::script::ScriptHost {
  public:
    using Duration = std::chrono::nanoseconds;
    using TimeSource = std::function<Duration()>;

    explicit MovieScripts(TimeSource now = {});

    // Where every control's trace() lines go (null: nowhere, the default).
    static void setTraceStream(std::FILE* stream);

    // The notice to show over the movie, empty when there is none.
    const QString& notice() const { return notice_; }
    void setNotice(const QString& text) { notice_ = text; }
    // Called when a new notice arrives (the control repaints).
    void onNotice(std::function<void()> changed) { changed_ = std::move(changed); }

    void trace(std::string_view line) override;
    double elapsedMs() override;
    void notice(std::string_view message) override;

  private:
    TimeSource now_;
    Duration start_;
    QString notice_;
    std::function<void()> changed_;
};

}  // namespace control
