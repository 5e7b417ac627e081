#include "app/main_form.h"

#include "app/movie_entry.h"
#include "host/interaction.h"
#include "host/runtime.h"
#include "host/text.h"
#include "movie/player.h"

namespace app {

using control::DispId;
using control::VariantBool;
using movie::flash;
using movie::player;

// The start-up sequence: take the movie from the command line, prepare the control, and open the
// movie in a fresh movie window. Any failure ends it and shows the error box; the frame opens
// all the same.
void Main::Form_Load() {
    try {
        const QString c = host::Command();
        if (!c.isEmpty())
            SWFFile = entryFromDesktop(host::Mid(c, 2, static_cast<int>(c.size()) - 2));
        else
            player().setCaption("Movie not loaded");
        flash().call(DispId::Zoom, {std::int32_t{100}});
        flash().put(DispId::Loop, VariantBool::of(true));
        flash().put(DispId::Playing, VariantBool::of(false));
        menu("Loop").setChecked(true);
        flash().put(DispId::Quality2, QStringLiteral("Medium"));
        host::Unload<movie::Player>();
        if (SWFFile.isEmpty()) return;
        player().setCaption("");
        player().setCaption(movie::MovieTitleFromPath(SWFFile));
        host::Load(movie::Player::kClassName);
        flash().call(DispId::Play);
        flash().put(DispId::Movie, SWFFile);
        player().FitToMovie();
    } catch (const host::RuntimeError& error) {
        host::MsgBox(error.description(), host::kIconCritical, "Error");
    }
}

}  // namespace app
