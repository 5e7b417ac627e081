/*
 * Runs the open sequence inside one try block, so a host::RuntimeError from any step skips the
 * remaining ones and comes back as Failed once the user has seen its description.
 */
#include "dialogs/open_movie.h"

#include "host/interaction.h"
#include "host/runtime.h"
#include "movie/player.h"

namespace dialogs {

OpenOutcome openMovieEntry(const QString& entry) {
    try {
        host::Unload(movie::Player::kClassName);
        const QString caption = movie::MovieTitleFromPath(entry);
        movie::flash().call(control::DispId::Play);
        host::Load(movie::Player::kClassName);
        movie::player().setCaption(caption);
        // An entry of three characters such as "abc" stops here, before the control's Movie
        // property is set; four characters pass.
        if (entry.size() < kShortestEntry) {
            host::Beep();
            return OpenOutcome::TooShort;
        }
        movie::flash().put(control::DispId::Movie, entry);
        movie::player().FitToMovie();
        return OpenOutcome::Opened;
    } catch (const host::RuntimeError& error) {
        host::MsgBox(error.description(), host::kIconCritical, "Error");
        return OpenOutcome::Failed;
    }
}

}  // namespace dialogs
