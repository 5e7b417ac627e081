#pragma once

// The movie window: an MDI child holding the movie control `Flash`, keeping it fitted to the
// window and announcing itself in the frame's Window menu when loaded.

#include "control/movie_control.h"
#include "host/form.h"

#include <QString>

namespace movie {

class Player : public host::Form {
    Q_OBJECT
  public:
    static inline const QString kClassName = QStringLiteral("Player");
    Player();

    control::MovieControl& Flash() { return *flash_; }
    // Grows the window around the control: 800 twips more than its height, 100 more than its
    // width; the resize handler then refits the control.
    void FitToMovie();

  protected:
    void design() override;
    void Form_Load() override;
    void Form_Resize() override;

  private:
    control::MovieControl* flash_ = nullptr;
};

// The default movie window and its control, loading a fresh window when none is loaded.
Player& player();
control::MovieControl& flash();

// The caption for a movie: the text after the last "/" or "\", or, for text that starts with a
// URL scheme ("http://..."), the whole text.
QString MovieTitleFromPath(const QString& path);

}  // namespace movie
