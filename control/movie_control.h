#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

namespace control {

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
    Menu = 135,
    Quality2 = 141,
};

// The member name a dispatch id stands for ("Movie", "Play", ...); "" for an unknown id.
QString memberName(DispId id);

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

    void put(DispId id, DispValue value) {
        dispatch(CallKind::PropertyPut, id, {std::move(value)});
    }
    void call(DispId id, std::vector<DispValue> args = {}) { dispatch(CallKind::Method, id, args); }

    // Container properties the window runtime adds, in twips (15 per logical pixel). A value set
    // in twips reads back exactly as long as the widget keeps the pixel size it was rounded to.
    float Height() const;
    float Width() const;
    void setHeight(float twips);
    void setWidth(float twips);

  signals:
    // The user chose "About Quelmar" in the movie's context menu; the movie window answers.
    void aboutRequested();

  private:
    float heightTwips_ = -1;
    float widthTwips_ = -1;
};

// Every movie window asks this factory for its control: the player gets the real control, tests
// install one that records the calls.
using MovieControlFactory = std::function<MovieControl*(QWidget* parent)>;
void setMovieControlFactory(MovieControlFactory factory);  // an empty factory restores the real one
MovieControl* createMovieControl(QWidget* parent);

}  // namespace control
