#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <variant>
#include <vector>

namespace host {

// Dispatch ids of the movie control. The application reaches the control only through these.
enum class DispId : int {
    Movie = 102,
    Quality = 105,
    Loop = 106,
    Play = 112,
    Stop = 113,
    Back = 114,
    Forward = 115,
    Rewind = 116,
    Zoom = 118,
    ScaleMode = 120,
    AlignMode = 121,
    Playing = 125,
    Quality2 = 141,
};

// A 16-bit boolean as the window runtime stores it: true is -1, false is 0.
struct VariantBool {
    std::int16_t value = 0;
    static VariantBool of(bool b) { return VariantBool{static_cast<std::int16_t>(b ? -1 : 0)}; }
    bool isTrue() const { return value != 0; }
    bool operator==(const VariantBool&) const = default;
};

// The argument kinds the application passes in dispatch calls.
using DispValue = std::variant<QString, std::int32_t, VariantBool>;

enum class CallKind { PropertyPut, Method };

// The movie control as its container sees it: a widget inside the movie window that answers
// late-bound calls by dispatch id. Errors are raised as host::RuntimeError.
class MovieControl : public QWidget {
    Q_OBJECT
public:
    explicit MovieControl(QWidget* parent = nullptr) : QWidget(parent) {}
    ~MovieControl() override = default;

    virtual void dispatch(CallKind kind, DispId id, const std::vector<DispValue>& args) = 0;

    void put(DispId id, DispValue value) { dispatch(CallKind::PropertyPut, id, {std::move(value)}); }
    void call(DispId id, std::vector<DispValue> args = {}) {
        dispatch(CallKind::Method, id, args);
    }

    // Container properties the window runtime adds, in twips (15 per logical pixel).
    float Height() const { return static_cast<float>(height()) * 15.0f; }
    float Width() const { return static_cast<float>(width()) * 15.0f; }
    void setHeight(float twips);
    void setWidth(float twips);
};

}  // namespace host
