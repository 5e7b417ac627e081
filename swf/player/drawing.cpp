#include "swf/player/drawing.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

std::int32_t twips(double v) {
    if (!std::isfinite(v)) return 0;
    // Far enough inside the integer range that sums of coordinates stay in it.
    return static_cast<std::int32_t>(std::clamp(std::round(v), -1e9, 1e9));
}

// The extreme of a quadratic Bezier along one axis, at its turning point if that lies inside.
void curveExtremes(double a, double c, double b, double& low, double& high) {
    low = std::min(a, b);
    high = std::max(a, b);
    const double denominator = a - 2 * c + b;
    if (denominator == 0) return;
    const double t = (a - c) / denominator;
    if (t <= 0 || t >= 1) return;
    const double v = (1 - t) * (1 - t) * a + 2 * (1 - t) * t * c + t * t * b;
    low = std::min(low, v);
    high = std::max(high, v);
}

}  // namespace

Drawing::Drawing(DrawingBudget& budget) : budget_(budget) {
    shape_.styles.emplace_back();
}

Drawing::~Drawing() {
    budget_.used -= std::min(budget_.used, shape_.records.size());
}

void Drawing::clear() {
    budget_.used -= std::min(budget_.used, shape_.records.size());
    shape_ = Shape{};
    shape_.styles.emplace_back();
    table_ = 0;
    tableUsed_ = false;
    filling_ = false;
    line_.reset();
    lineIndex_ = 0;
    penX_ = penY_ = startX_ = startY_ = 0;
    contourHasEdges_ = false;
    hasBounds_ = false;
    dropped_ = 0;
    bitmaps_.clear();
    ++revision_;
}

void Drawing::beginBitmapFill(FillStyle fill, std::shared_ptr<const BitmapSurface> bitmap) {
    auto it = std::find(bitmaps_.begin(), bitmaps_.end(), bitmap);
    if (it == bitmaps_.end()) {
        if (!bitmap || bitmaps_.size() >= kMaxBitmaps) {
            endFill();
            ++dropped_;
            return;
        }
        it = bitmaps_.insert(bitmaps_.end(), std::move(bitmap));
    }
    fill.bitmapId = static_cast<std::uint16_t>(it - bitmaps_.begin());
    beginFill(fill);
}

std::uint64_t Drawing::bitmapRevisions() const {
    std::uint64_t sum = 0;
    for (const auto& b : bitmaps_) sum += b->revision();
    return sum;
}

bool Drawing::push(const ShapeRecord& record) {
    if (shape_.records.size() >= kMaxRecords || budget_.used >= budget_.limit) {
        ++dropped_;
        return false;
    }
    shape_.records.push_back(record);
    ++budget_.used;
    ++revision_;
    return true;
}

void Drawing::styleChange(std::uint8_t flags, std::uint16_t fill, std::uint16_t line) {
    ShapeRecord r;
    r.type = ShapeRecord::Type::StyleChange;
    r.flags = flags;
    r.fill1 = fill;
    r.line = line;
    r.styleTable = static_cast<std::uint16_t>(table_);
    r.x = penX_;
    r.y = penY_;
    push(r);
}

void Drawing::Box::include(double x, double y) {
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
}

Rect Drawing::Box::rect() const {
    return Rect{twips(std::floor(xMin)), twips(std::ceil(xMax)), twips(std::floor(yMin)),
                twips(std::ceil(yMax))};
}

void Drawing::includeBox(double x0, double y0, double x1, double y1) {
    if (!hasBounds_) {
        edges_ = Box{x0, y0, x1, y1};
        withStrokes_ = edges_;
        hasBounds_ = true;
    }
    edges_.include(x0, y0);
    edges_.include(x1, y1);
    const double half = line_ ? line_->width / 2.0 : 0.0;
    withStrokes_.include(x0 - half, y0 - half);
    withStrokes_.include(x1 + half, y1 + half);
}

std::uint16_t Drawing::addLineToTable() {
    if (!line_) return 0;
    auto& lines = table().lines;
    if (lines.empty() || !(lines.back() == *line_)) {
        if (lines.size() >= kMaxStyles) return lines.empty() ? 0 : std::uint16_t(lines.size());
        lines.push_back(*line_);
    }
    return static_cast<std::uint16_t>(lines.size());
}

bool Drawing::newTable() {
    if (shape_.styles.size() >= kMaxStyles) return false;
    shape_.styles.emplace_back();
    table_ = shape_.styles.size() - 1;
    tableUsed_ = false;
    return true;
}

void Drawing::closeContour() {
    if (!filling_ || !contourHasEdges_) return;
    contourHasEdges_ = false;
    if (penX_ == startX_ && penY_ == startY_) return;
    // The closing edge is not stroked.
    if (lineIndex_ != 0) styleChange(ShapeRecord::kLine, 0, 0);
    ShapeRecord r;
    r.type = ShapeRecord::Type::Line;
    r.x = startX_;
    r.y = startY_;
    push(r);
    penX_ = startX_;
    penY_ = startY_;
    if (lineIndex_ != 0) styleChange(ShapeRecord::kLine, 0, lineIndex_);
}

void Drawing::beginFill(const FillStyle& fill) {
    endFill();
    // Each fill gets a table of its own, so it covers everything drawn before it.
    std::uint8_t flags = ShapeRecord::kMoveTo | ShapeRecord::kFill1 | ShapeRecord::kLine;
    if (tableUsed_ || !table().fills.empty()) {
        if (!newTable()) {
            ++dropped_;
            return;
        }
        flags |= ShapeRecord::kNewStyles;
    }
    table().fills.push_back(fill);
    lineIndex_ = addLineToTable();
    styleChange(flags, static_cast<std::uint16_t>(table().fills.size()), lineIndex_);
    filling_ = true;
    startX_ = penX_;
    startY_ = penY_;
    contourHasEdges_ = false;
}

void Drawing::endFill() {
    if (!filling_) return;
    closeContour();
    filling_ = false;
    styleChange(ShapeRecord::kFill1, 0, 0);
}

void Drawing::setLine(const std::optional<LineStyle>& line) {
    line_ = line;
    lineIndex_ = addLineToTable();
    styleChange(ShapeRecord::kLine, 0, lineIndex_);
}

void Drawing::setLineFill(const FillStyle& fill) {
    if (!line_) return;
    LineStyle l = *line_;
    l.fill = fill;
    setLine(l);
}

void Drawing::moveTo(double x, double y) {
    closeContour();
    penX_ = startX_ = twips(x);
    penY_ = startY_ = twips(y);
    styleChange(ShapeRecord::kMoveTo, 0, 0);
}

void Drawing::lineTo(double x, double y) {
    ShapeRecord r;
    r.type = ShapeRecord::Type::Line;
    r.x = twips(x);
    r.y = twips(y);
    if (!push(r)) return;
    contourHasEdges_ = true;
    if (filling_ || line_) {
        tableUsed_ = true;
        includeBox(std::min(penX_, r.x), std::min(penY_, r.y), std::max(penX_, r.x),
                   std::max(penY_, r.y));
    }
    penX_ = r.x;
    penY_ = r.y;
}

void Drawing::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
    ShapeRecord r;
    r.type = ShapeRecord::Type::Curve;
    r.x = twips(controlX);
    r.y = twips(controlY);
    r.anchorX = twips(anchorX);
    r.anchorY = twips(anchorY);
    if (!push(r)) return;
    contourHasEdges_ = true;
    if (filling_ || line_) {
        tableUsed_ = true;
        double x0, x1, y0, y1;
        curveExtremes(penX_, r.x, r.anchorX, x0, x1);
        curveExtremes(penY_, r.y, r.anchorY, y0, y1);
        includeBox(x0, y0, x1, y1);
    }
    penX_ = r.anchorX;
    penY_ = r.anchorY;
}

Rect Drawing::bounds() const {
    return withStrokes_.rect();
}

Rect Drawing::edgeBounds() const {
    return edges_.rect();
}

}  // namespace swf
