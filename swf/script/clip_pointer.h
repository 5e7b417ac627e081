#pragma once

// The mouse as scripts hear it, for the script engine's pointer calls (script_runner.h):
//   - clips with button handlers (onPress, onRelease, onReleaseOutside, onRollOver, onRollOut,
//     onDragOver, onDragOut, or on() handlers of their placement) take the pointer as buttons
//     do, unless `enabled` is false; buttons too. `hitArea`, `trackAsMenu` and `useHandCursor`
//     are read from the script object (a button's own trackAsMenu when it sets none);
//   - the transitions run the on() handlers, then the method of the same name;
//   - mouse events reach every clip on stage (onClipEvent(mouseMove, mouseDown, mouseUp), then
//     onMouseMove, onMouseDown, onMouseUp), clips first, lower depths first and each clip
//     before its children, then the Mouse listeners; the wheel (onMouseWheel(delta, target))
//     reaches the listeners and the clips with a handler that are not among them;
//   - the handlers of one event together run for at most the time one script may, and each
//     costs the step's work as a script does;
//   - Mouse.hide and Mouse.show keep whether the cursor is hidden.

#include <chrono>
#include <span>
#include <vector>

#include "swf/player/instance_handle.h"
#include "swf/player/script_runner.h"

namespace swf::script {

class ClipRef;
class Object;
class ScriptEngine;
class String;
class Tracer;
class Value;

class ClipPointer {
  public:
    explicit ClipPointer(ScriptEngine& engine);

    bool takesPointer(const DisplayObject& instance);
    const DisplayObject* hitArea(const DisplayObject& instance);
    bool tracksAsMenu(const DisplayObject& instance);
    bool usesHandCursor(const DisplayObject& instance);
    void buttonEvent(DisplayObject& target, ButtonTransition transition);
    void mouseEvent(MouseEvent event);
    void mouseWheel(int delta, DisplayObject* under);

    bool cursorHidden() const { return hidden_; }
    void setCursorHidden(bool hidden) { hidden_ = hidden; }
    // The Mouse object, whose listeners hear the mouse.
    void setMouse(Object* mouse) { mouse_ = mouse; }
    void trace(Tracer& t) const;

  private:
    // A property as the clip's object and its prototypes hold it (no getter is run); `found`
    // tells whether there is one.
    Value plainProperty(ClipRef& clip, String* name, bool* found = nullptr);
    bool hasButtonHandler(ClipRef& clip, const DisplayObject& instance);
    // The clips on stage, in the order mouse events reach them, that answer this event.
    std::vector<InstanceHandle> clipsHearing(String* method, std::uint32_t clipEvent);
    // Whether one more handler of the event in progress may run: the step's work and the time
    // one script may take bound them all.
    bool mayCall();
    // The Mouse listeners, in the order added.
    void broadcast(String* method, std::span<const Value> args);

    ScriptEngine& engine_;
    bool hidden_ = false;
    Object* mouse_ = nullptr;
    std::chrono::steady_clock::time_point eventStart_;
    struct Names {
        String *onPress, *onRelease, *onReleaseOutside, *onRollOver, *onRollOut, *onDragOver,
            *onDragOut;
        String *onMouseMove, *onMouseDown, *onMouseUp, *onMouseWheel;
        String *enabled, *hitArea, *trackAsMenu, *useHandCursor, *listeners;
    } names_{};
};

}  // namespace swf::script
