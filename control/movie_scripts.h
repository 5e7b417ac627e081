#pragma once

// What a movie's scripts reach of the control: their clock (time since the movie started), the
// trace() lines (printed on standard error when quelmar runs with --trace), and the notices
// shown over the movie (a script stopped after running too long, a movie that needs
// ActionScript 3). fscommand and getURL go on to the handlers the control sets (its
// MovieLoading).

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

    using UrlHandler = std::function<void(std::string_view url, std::string_view target, int method,
                                          bool loadTarget, bool loadVariables)>;
    using CommandHandler = std::function<void(std::string_view command, std::string_view args)>;
    void onGetUrl(UrlHandler handler) { getUrl_ = std::move(handler); }
    void onFsCommand(CommandHandler handler) { fsCommand_ = std::move(handler); }

    void trace(std::string_view line) override;
    double elapsedMs() override;
    void notice(std::string_view message) override;
    void getUrl(std::string_view url, std::string_view target, int method, bool loadTarget,
                bool loadVariables) override {
        if (getUrl_) getUrl_(url, target, method, loadTarget, loadVariables);
    }
    void fsCommand(std::string_view command, std::string_view args) override {
        if (fsCommand_) fsCommand_(command, args);
    }

  private:
    UrlHandler getUrl_;
    CommandHandler fsCommand_;
    TimeSource now_;
    Duration start_;
    QString notice_;
    std::function<void()> changed_;
};

}  // namespace control
