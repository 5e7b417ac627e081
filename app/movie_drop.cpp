#include "app/movie_drop.h"

#include "app/movie_entry.h"
#include "dialogs/open_movie.h"
#include "host/runtime.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

namespace app {

namespace {

// Takes a drag as a copy, or a link; never as a move, which would let a file manager delete the
// movie once it is dropped.
bool takeWithoutMoving(QDropEvent* event) {
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

// Drag events reach the frame's window from every widget inside it that takes no drops itself.
class MovieDropFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (droppedEntry(*drag->mimeData()).isEmpty() || !takeWithoutMoving(drag))
                    drag->ignore();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QString entry = droppedEntry(*drop->mimeData());
                if (entry.isEmpty() || !takeWithoutMoving(drop)) {
                    drop->ignore();
                    return true;
                }
                QTimer::singleShot(0, watched, [entry] {
                    host::runHandler([&entry] { dialogs::openMovieEntry(entry); });
                });
                return true;
            }
            default:
                return false;
        }
    }
};

}  // namespace

void acceptMovieDrops(QWidget* frameWindow) {
    frameWindow->setAcceptDrops(true);
    frameWindow->installEventFilter(new MovieDropFilter(frameWindow));
}

}  // namespace app
