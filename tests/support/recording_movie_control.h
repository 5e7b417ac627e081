#pragma once

// A movie control for tests: it keeps no movie, logs every call it receives in order and can be
// told to fail a member, so tests can assert the exact sequences the windows send.

#include "control/movie_control.h"
#include "host/runtime_error.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace control::testing {

struct RecordedCall {
    int control = 0;  // which control received it: 1 for the first one made, then 2, ...
    CallKind kind = CallKind::Method;
    DispId id = DispId::Play;
    QString member;
    std::vector<DispValue> args;

    // "Movie=intro.swf", "Zoom(100)", "Loop=true", "Play()": compact text for assertions.
    QString text() const;
    bool operator==(const RecordedCall&) const = default;
};

// The shared log of every recording control made while it is installed.
class CallJournal {
  public:
    std::vector<RecordedCall> calls;
    int controlsMade = 0;

    // The calls' texts, optionally only those sent to one control.
    std::vector<QString> texts(std::optional<int> control = {}) const;
    void clear() { calls.clear(); }

    // The next call of this member raises the error (once).
    void failNext(DispId id, host::RuntimeError error);

  private:
    friend class RecordingMovieControl;
    std::map<DispId, host::RuntimeError> failures_;
};

class RecordingMovieControl : public MovieControl {
    Q_OBJECT
  public:
    RecordingMovieControl(QWidget* parent, std::shared_ptr<CallJournal> journal);
    void dispatch(CallKind kind, DispId id, const std::vector<DispValue>& args) override;
    int serial() const { return serial_; }

  private:
    std::shared_ptr<CallJournal> journal_;
    int serial_;
};

// Installs recording controls for its lifetime and restores the real control afterwards.
class RecordingControls {
  public:
    RecordingControls();
    ~RecordingControls();
    RecordingControls(const RecordingControls&) = delete;
    RecordingControls& operator=(const RecordingControls&) = delete;

    CallJournal& journal() { return *journal_; }

  private:
    std::shared_ptr<CallJournal> journal_;
};

}  // namespace control::testing
