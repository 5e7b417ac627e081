#include "swf/render/draw_budget.h"

#include <algorithm>
#include <cmath>

namespace swf::render {

namespace {

constexpr std::int64_t kPixelShare = 256;
constexpr std::int64_t kMaxDeviceShare = std::int64_t{1} << 30;
constexpr std::int64_t kBaseUnits = std::int64_t{1} << 24;

}  // namespace

std::int64_t DrawBudget::forDevice(QSize device) {
    const std::int64_t pixels =
        std::int64_t(std::max(device.width(), 0)) * std::max(device.height(), 0);
    return std::min(kPixelShare * pixels, kMaxDeviceShare) + kBaseUnits;
}

bool DrawBudget::spend(std::int64_t units) {
    if (units > left_) return false;
    left_ -= std::max<std::int64_t>(units, 0);
    return true;
}

QRect deviceRect(const QRectF& r, const QRect& limit) {
    const double x0 = std::floor(r.left()), y0 = std::floor(r.top());
    const double x1 = std::ceil(r.right()), y1 = std::ceil(r.bottom());
    // NaN fails every comparison, so it ends up here too.
    if (!(x1 > x0 && y1 > y0) || limit.isEmpty()) return {};
    // The limit is an ordinary rectangle, so clamping to it (in doubles) keeps every value well
    // inside the int range before the conversion.
    auto clampTo = [](double v, int lo, int hi) {
        return int(std::clamp(v, double(lo), double(hi)));
    };
    const int left = clampTo(x0, limit.left(), limit.right() + 1);
    const int right = clampTo(x1, limit.left(), limit.right() + 1);
    const int top = clampTo(y0, limit.top(), limit.bottom() + 1);
    const int bottom = clampTo(y1, limit.top(), limit.bottom() + 1);
    if (right <= left || bottom <= top) return {};
    return QRect(left, top, right - left, bottom - top);
}

std::int64_t devicePixels(const QRectF& r, const QRect& device) {
    const QRect covered = deviceRect(r, device);
    return std::int64_t(covered.width()) * covered.height();
}

}  // namespace swf::render
