#pragma once

// The movie's context menu: "Clear Saved Data for This Movie" forgets every SharedObject the
// movie's origin keeps (its web host, or the folder it sits in), after the user agrees.

#include "swf/loading/shared_object_store.h"

#include <QPoint>
#include <QString>

class QMenu;
class QWidget;

namespace control {

inline constexpr const char* kClearSavedDataCaption = "Clear Saved Data for This Movie";

// Forgets the saved data of the movie's origin; false when the movie's origin is unknown.
bool clearSavedData(const QString& moviePathOrUrl, swf::loading::SharedObjectStore& store);

// The menu for a movie control; its one entry is disabled when no movie is named.
QMenu* makeSavedDataMenu(QWidget* parent, const QString& moviePathOrUrl,
                         swf::loading::SharedObjectStore& store);

}  // namespace control
