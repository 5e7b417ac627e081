/*
 * Turns calls on a movie control into log entries that tests can compare. A RecordingControls
 * installs a factory whose controls share one journal; each dispatch appends its call there first,
 * then throws if a failure was queued for that member, so the failed call is logged too. The
 * factory and the controls hold the journal by shared pointer, so a control that outlives the
 * RecordingControls can still log.
 */
#include "recording_movie_control.h"

#include <QStringList>

namespace control::testing {

namespace {
QString valueText(const DispValue& v) {
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return QString::number(*i);
    return std::get<VariantBool>(v).isTrue() ? "true" : "false";
}
}  // namespace

QString RecordedCall::text() const {
    QStringList parts;
    for (const auto& a : args) parts << valueText(a);
    if (kind == CallKind::PropertyPut) return member + "=" + parts.join(",");
    return member + "(" + parts.join(",") + ")";
}

std::vector<QString> CallJournal::texts(std::optional<int> control) const {
    std::vector<QString> out;
    for (const auto& c : calls)
        if (!control || c.control == *control) out.push_back(c.text());
    return out;
}

void CallJournal::failNext(DispId id, host::RuntimeError error) {
    // Queuing a second failure for an id before the first is raised replaces it.
    failures_.insert_or_assign(id, std::move(error));
}

RecordingMovieControl::RecordingMovieControl(QWidget* parent, std::shared_ptr<CallJournal> journal)
    : MovieControl(parent), journal_(std::move(journal)), serial_(++journal_->controlsMade) {
    setObjectName("Flash");
}

void RecordingMovieControl::dispatch(CallKind kind, DispId id, const std::vector<DispValue>& args) {
    journal_->calls.push_back(RecordedCall{serial_, kind, id, memberName(id), args});
    auto failure = journal_->failures_.find(id);
    if (failure != journal_->failures_.end()) {
        // Copied before the erase destroys the stored error; erasing before the throw lets the
        // next call of this member succeed.
        host::RuntimeError error = failure->second;
        journal_->failures_.erase(failure);
        throw error;
    }
}

RecordingControls::RecordingControls() : journal_(std::make_shared<CallJournal>()) {
    auto journal = journal_;
    setMovieControlFactory(
        [journal](QWidget* parent) { return new RecordingMovieControl(parent, journal); });
}

RecordingControls::~RecordingControls() {
    setMovieControlFactory({});
}

}  // namespace control::testing
