/*
 * Builds the context menu whose entry, once the question is answered with yes, clears what the
 * store holds for the movie's origin.
 */
#include "control/saved_data_menu.h"

#include "control/movie_loader.h"
#include "host/interaction.h"

#include <QMenu>

namespace control {

bool clearSavedData(const QString& moviePathOrUrl, swf::loading::SharedObjectStore& store) {
    auto address = movieAddress(moviePathOrUrl);
    auto* movie = std::get_if<MovieAddress>(&address);
    // Any other alternative of the variant carries no origin, so the store is left untouched.
    if (!movie) return false;
    store.clearOrigin(swf::loading::originKey(movie->origin));
    return true;
}

QMenu* makeSavedDataMenu(QWidget* parent, const QString& moviePathOrUrl,
                         swf::loading::SharedObjectStore& store) {
    auto* menu = new QMenu(parent);
    QAction* clear = menu->addAction(QString::fromLatin1(kClearSavedDataCaption));
    clear->setEnabled(!moviePathOrUrl.isEmpty());
    // The path is copied into the handler but the store is held by reference, so the store has to
    // outlive the menu.
    QObject::connect(clear, &QAction::triggered, menu, [moviePathOrUrl, &store] {
        host::QuestionRequest question;
        question.caption = QStringLiteral("Quelmar");
        question.text =
            QStringLiteral("Clear everything this movie has saved?\n\n%1").arg(moviePathOrUrl);
        if (host::interaction().askYesNo(question)) clearSavedData(moviePathOrUrl, store);
    });
    return menu;
}

}  // namespace control
