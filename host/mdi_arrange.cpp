#include "host/mdi_arrange.h"

#include "host/runtime_error.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace host {

namespace {
QList<QMdiSubWindow*> visibleWindows(QMdiArea* area, bool minimized) {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && w->isMinimized() == minimized) out << w;
    return out;
}

// Splits the area into equal bands along one axis; the last band takes the remainder.
void tile(QMdiArea* area, bool stacked) {
    const QList<QMdiSubWindow*> windows = visibleWindows(area, false);
    if (windows.isEmpty()) return;
    const QRect r = area->viewport()->rect();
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

void arrangeIcons(QMdiArea* area) {
    const QRect r = area->viewport()->rect();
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
        case 0:
            area->cascadeSubWindows();
            break;
        case 1:
            tile(area, true);
            break;
        case 2:
            tile(area, false);
            break;
        case 3:
            arrangeIcons(area);
            break;
        default:
            throw RuntimeError(RuntimeError::kInvalidProcedureCall,
                               "Invalid procedure call or argument");
    }
}

}  // namespace host
