#include "swf/render/shape_geometry.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace swf::render {

namespace {

struct Point {
    std::int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
    std::uint64_t key() const { return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y); }
    QPointF q() const { return QPointF(x, y); }
};

struct Edge {
    Point from, control, to;
    bool curve = false;
    Edge reversed() const { return {to, control, from, curve}; }
};

void addEdge(QPainterPath& path, const Edge& e) {
    if (e.curve)
        path.quadTo(e.control.q(), e.to.q());
    else
        path.lineTo(e.to.q());
}

// Chains a style's edges into closed contours: from any unused edge, keep taking an unused
// edge that starts where the last one ended until the contour is back at its start. The edges
// are indexed by start point in flat arrays (sorted keys, and the edges in the same order), and
// each run of edges starting at one point keeps a cursor past those already used, so that a
// point where thousands of edges meet costs no more than one where two do, and the index costs
// a few bytes an edge.
QPainterPath joinContours(const std::vector<Edge>& edges, Qt::FillRule rule) {
    std::vector<std::uint32_t> order(edges.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return edges[a].from.key() < edges[b].from.key();
    });
    std::vector<std::uint64_t> keys(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) keys[i] = edges[order[i]].from.key();
    // At the first entry of each run: the first entry of the run not known to be used.
    std::vector<std::uint32_t> unused(order.size());
    std::iota(unused.begin(), unused.end(), 0u);
    std::vector<bool> used(edges.size(), false);

    QPainterPath path;
    path.setFillRule(rule);
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (used[first]) continue;
        used[first] = true;
        const Point start = edges[first].from;
        path.moveTo(start.q());
        addEdge(path, edges[first]);
        Point at = edges[first].to;
        while (!(at == start)) {
            const std::uint64_t key = at.key();
            const auto run = std::lower_bound(keys.begin(), keys.end(), key);
            // No edge starts here: an open contour, and closing it is the best guess.
            if (run == keys.end() || *run != key) break;
            std::uint32_t& cursor = unused[std::size_t(run - keys.begin())];
            while (cursor < keys.size() && keys[cursor] == key && used[order[cursor]]) ++cursor;
            if (cursor == keys.size() || keys[cursor] != key) break;
            const std::size_t next = order[cursor];
            used[next] = true;
            addEdge(path, edges[next]);
            at = edges[next].to;
        }
        path.closeSubpath();
    }
    return path;
}

// Lines follow the records' order; a new subpath starts wherever the pen jumps. `close`: a
// line that returns to its start gets a join there (a line style's noClose gives it caps).
QPainterPath chainLines(const std::vector<Edge>& edges, bool close = true) {
    QPainterPath path;
    Point at, subpathStart;
    bool open = false;
    for (const Edge& e : edges) {
        if (!open || !(e.from == at)) {
            path.moveTo(e.from.q());
            subpathStart = e.from;
            open = true;
        }
        addEdge(path, e);
        at = e.to;
        // A line that returns to its start is closed so that its last corner gets a join.
        if (at == subpathStart) {
            if (close) {
                path.closeSubpath();
            } else {
                // Qt's stroker joins a subpath ending where it began: an end a thousandth of
                // a twip away keeps the caps.
                const int last = path.elementCount() - 1;
                const QPointF end = path.elementAt(last);
                path.setElementPositionAt(last, end.x() + 1e-3, end.y());
            }
            open = false;
        }
    }
    return path;
}

class GroupCollector {
  public:
    GroupCollector(const Shape& shape, bool winding) : shape_(shape), winding_(winding) {}

    void start(std::size_t table) {
        flush();
        table_ = table;
        fills_.clear();
        lines_.clear();
        seams_.clear();
    }
    std::size_t fillCount() const { return tableAt().fills.size(); }
    std::size_t lineCount() const { return tableAt().lines.size(); }

    void edge(const Edge& e, int fill0, int fill1, int line) {
        if (fill0 > 0) fills_[fill0 - 1].push_back(e.reversed());
        if (fill1 > 0) fills_[fill1 - 1].push_back(e);
        if (fill0 > 0 && fill1 > 0 && fill0 != fill1)
            seams_[std::min(fill0, fill1) - 1].push_back(e);
        if (line > 0) lines_[line - 1].push_back(e);
    }

    ShapeGeometry finish() {
        flush();
        return std::move(out_);
    }

  private:
    const StyleTable& tableAt() const {
        static const StyleTable empty;
        return table_ < shape_.styles.size() ? shape_.styles[table_] : empty;
    }

    void flush() {
        if (fills_.empty() && lines_.empty()) return;
        StyleGroup group;
        group.table = table_;
        const Qt::FillRule rule = winding_ ? Qt::WindingFill : Qt::OddEvenFill;
        for (auto& [style, edges] : fills_) {
            auto seams = seams_.find(style);
            group.fills.push_back(
                {std::uint16_t(style), joinContours(edges, rule),
                 seams == seams_.end() ? QPainterPath() : chainLines(seams->second)});
            out_.bounds |= group.fills.back().path.boundingRect();
        }
        const std::vector<LineStyle>& lineStyles = tableAt().lines;
        for (auto& [style, edges] : lines_) {
            const bool noClose =
                std::size_t(style) < lineStyles.size() && lineStyles[std::size_t(style)].noClose;
            group.lines.push_back({std::uint16_t(style), chainLines(edges, !noClose), {}});
            out_.bounds |= group.lines.back().path.boundingRect();
        }
        out_.groups.push_back(std::move(group));
        fills_.clear();
        lines_.clear();
        seams_.clear();
    }

    const Shape& shape_;
    bool winding_;
    std::size_t table_ = 0;
    // Ordered by style index: styles are drawn in table order.
    std::map<int, std::vector<Edge>> fills_, lines_, seams_;
    ShapeGeometry out_;
};

}  // namespace

ShapeGeometry buildShapeGeometry(const Shape& shape, bool windingFill) {
    const auto edges = std::count_if(
        shape.records.begin(), shape.records.end(),
        [](const ShapeRecord& r) { return r.type != ShapeRecord::Type::StyleChange; });
    if (std::size_t(edges) > kMaxShapeEdges) {
        ShapeGeometry none;
        none.tooComplex = true;
        return none;
    }
    GroupCollector groups(shape, windingFill);
    groups.start(0);
    int fill0 = 0, fill1 = 0, line = 0;
    Point pen;
    // A style index past the table draws nothing rather than something arbitrary.
    auto checked = [](int index, std::size_t count) {
        return index > 0 && std::size_t(index) <= count ? index : 0;
    };
    for (const ShapeRecord& r : shape.records) {
        switch (r.type) {
            case ShapeRecord::Type::StyleChange:
                if (r.flags & ShapeRecord::kNewStyles) {
                    groups.start(r.styleTable);
                    fill0 = fill1 = line = 0;
                }
                if (r.flags & ShapeRecord::kMoveTo) pen = {r.x, r.y};
                if (r.flags & ShapeRecord::kFill0) fill0 = checked(r.fill0, groups.fillCount());
                if (r.flags & ShapeRecord::kFill1) fill1 = checked(r.fill1, groups.fillCount());
                if (r.flags & ShapeRecord::kLine) line = checked(r.line, groups.lineCount());
                break;
            case ShapeRecord::Type::Line: {
                const Point to{r.x, r.y};
                groups.edge({pen, pen, to, false}, fill0, fill1, line);
                pen = to;
                break;
            }
            case ShapeRecord::Type::Curve: {
                const Point to{r.anchorX, r.anchorY};
                groups.edge({pen, {r.x, r.y}, to, true}, fill0, fill1, line);
                pen = to;
                break;
            }
        }
    }
    return groups.finish();
}

}  // namespace swf::render
