#include "host/mdi_arrange.h"

#include "host/runtime_error.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace host {

namespace {
QList<QMdiSubWindow*> visibleWindows(QMdiArea* area, bool minimized) {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && w->isMinimized() == minimized) out << w;
    return out;
}

// The room the windows are arranged in: the whole area, as it is once they fit and the scroll
// bars that a window reaching past the edges brought up are gone again.
QRect arrangeRect(QMdiArea* area) {
    return QRect(QPoint(0, 0), area->contentsRect().size());
}

// Splits the area into equal bands along one axis; the last band takes the remainder.
void tile(QMdiArea* area, bool stacked) {
    const QList<QMdiSubWindow*> windows = visibleWindows(area, false);
    if (windows.isEmpty()) return;
    const QRect r = arrangeRect(area);
    const int n = static_cast<int>(windows.size());
    const int extent = stacked ? r.height() : r.width();
    const int band = std::max(1, extent / n);
    for (int i = 0; i < n; ++i) {
        const int start = i * band;
        const int size = i == n - 1 ? extent - start : band;
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized()) w->showNormal();
        w->setGeometry(stacked ? QRect(0, start, r.width(), size)
                               : QRect(start, 0, size, r.height()));
    }
}

// Steps the windows down and right by a title bar's height. Each keeps its own size, cut back
// only where it would run past the area; Qt's own cascade would shrink every window to its
// size hint, which for a form without a layout is a bare title bar.
void cascade(QMdiArea* area) {
    const QList<QMdiSubWindow*> windows = visibleWindows(area, false);
    const QRect r = arrangeRect(area);
    int offset = 0;
    for (QMdiSubWindow* w : windows) {
        if (w->isMaximized()) w->showNormal();
        const int step = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
        if (offset > 0 && (offset + step >= r.width() || offset + step >= r.height())) offset = 0;
        const QSize room(std::max(r.width() - offset, w->minimumSizeHint().width()),
                         std::max(r.height() - offset, w->minimumSizeHint().height()));
        w->setGeometry(QRect(QPoint(offset, offset), w->size().boundedTo(room)));
        offset += step;
    }
}

void arrangeIcons(QMdiArea* area) {
    const QRect r = arrangeRect(area);
    int x = 0;
    int y = r.height();
    for (QMdiSubWindow* w : visibleWindows(area, true)) {
        const QSize s = w->size();
        if (x > 0 && x + s.width() > r.width()) {
            x = 0;
            y -= s.height();
        }
        w->move(x, y - s.height());
        x += s.width();
    }
}
}  // namespace

void arrangeSubWindows(QMdiArea* area, int arrangement) {
    switch (arrangement) {
        case kArrangeCascade:
            cascade(area);
            break;
        case kArrangeTileHorizontal:
            tile(area, true);
            break;
        case kArrangeTileVertical:
            tile(area, false);
            break;
        case kArrangeIcons:
            arrangeIcons(area);
            break;
        default:
            throw RuntimeError(RuntimeError::kInvalidProcedureCall,
                               "Invalid procedure call or argument");
    }
}

}  // namespace host
