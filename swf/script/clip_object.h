#pragma once

// What the machine needs of a display object that scripts steer: a movie clip (or the button
// and text instances later issues add). The movie clip binding implements it on top of the
// player; the interpreter reaches the timeline through it for the SWF 4 actions (play, goto,
// GetProperty by index, tellTarget...) and for paths ("/a/b:x", "_parent._parent.c").

#include <optional>
#include <string>
#include <string_view>

#include "swf/script/object.h"

namespace swf::script {

// The properties GetProperty and SetProperty name by index.
enum class ClipProperty : int {
    X = 0,
    Y,
    XScale,
    YScale,
    CurrentFrame,
    TotalFrames,
    Alpha,
    Visible,
    Width,
    Height,
    Rotation,
    Target,
    FramesLoaded,
    Name,
    DropTarget,
    Url,
    HighQuality,
    FocusRect,
    SoundBufTime,
    Quality,
    XMouse,
    YMouse,
    Count
};

// The property's name ("_x"...), and the index a name stands for.
std::string_view clipPropertyName(ClipProperty p);
std::optional<ClipProperty> clipPropertyByName(std::string_view name, bool caseSensitive);

class ClipObject : public Object {
  public:
    explicit ClipObject(Object* proto) : Object(proto, ObjectClass::Clip) { special_ = true; }
    ClipObject* asClip() override { return this; }
    std::string_view typeName() const override { return "movieclip"; }

    // False once the instance has left the stage: every operation is then ignored and every
    // property reads undefined.
    virtual bool isLive() const = 0;
    virtual ClipObject* parentClip() = 0;
    // The child instance with this name (matched as the movie's version matches names).
    virtual ClipObject* childClip(Vm& vm, String* name) = 0;
    // The path in dot form ("_level0.menu.button") or slash form ("/menu/button").
    virtual std::string targetPath(bool slashes) const = 0;

    virtual Value getProperty(Vm& vm, ClipProperty p) = 0;
    virtual void setProperty(Vm& vm, ClipProperty p, const Value& v) = 0;

    virtual void play() = 0;
    virtual void stop() = 0;
    // Frames count from 1; the playing state stays as it is.
    virtual void gotoFrame(int frame) = 0;
    virtual bool gotoLabel(std::string_view label) = 0;
    virtual void nextFrame() = 0;
    virtual void prevFrame() = 0;
    virtual int currentFrame() const = 0;
    virtual int framesLoaded() const = 0;
    virtual int totalFrames() const = 0;
    // The frame a label names (from 1), if any.
    virtual std::optional<int> frameOfLabel(std::string_view label) const = 0;
    // Runs the actions of one of its frames on it (the Call action).
    virtual void callFrame(Vm& vm, int frame) = 0;

    // duplicateMovieClip and removeMovieClip as the SWF 4 actions name them.
    virtual void duplicate(Vm& vm, std::string_view newName, int depth) = 0;
    virtual void removeByScript(Vm& vm) = 0;
    virtual void startDrag(bool lockCenter, const double* bounds) = 0;  // bounds: x1 y1 x2 y2
    virtual void stopDrag() = 0;
};

}  // namespace swf::script
