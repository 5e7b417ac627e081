#pragma once

// The open sequence behind the Open dialog's OK, for anything else that opens an entry the same
// way (a movie dropped onto the frame).

#include <QString>

namespace dialogs {

enum class OpenOutcome {
    Opened,    // the movie window holds the entry, fitted around its control
    TooShort,  // shorter than any movie's name: refused with a beep
    Failed,    // a step failed; the error box said why
};

// Closes the current movie and opens the entry in a fresh movie window captioned by
// movie::MovieTitleFromPath. The steps run in this order even for an entry that is then
// refused, so a refused entry leaves an empty movie window captioned with it; a failure stops
// the steps where it happened and shows the error box.
OpenOutcome openMovieEntry(const QString& entry);

// An entry shorter than this is refused.
constexpr int kShortestEntry = 4;

}  // namespace dialogs
