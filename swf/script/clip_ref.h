#pragma once

// The script object of one instance on stage: a handle into the player, so a script that
// keeps it after the instance has gone finds a removed clip (isLive false), never a stranger.
// Properties (_x, _alpha...) and child instances are answered from the live instance;
// variables a script sets live on the object itself.

#include <optional>

#include "swf/player/display_list.h"
#include "swf/script/clip_object.h"

namespace swf {
class MovieClip;
}

namespace swf::script {

class ScriptEngine;

class ClipRef : public ClipObject {
  public:
    ClipRef(Object* proto, ScriptEngine& engine, InstanceHandle handle, InstanceKind kind);

    // The live instance, or null once it has left the stage.
    DisplayObject* instance() const;
    MovieClip* timeline() const;
    ScriptEngine& engine() const { return engine_; }
    InstanceHandle handle() const { return handle_; }
    // A registered class's constructor still to run on this instance.
    Value pendingConstructor;
    // _focusrect set on this instance; the movie's setting otherwise.
    std::optional<bool> focusRect;

    bool isLive() const override { return instance() != nullptr; }
    ClipObject* parentClip() override;
    ClipObject* childClip(Vm& vm, String* name) override;
    std::string targetPath(bool slashes) const override;
    Value getProperty(Vm& vm, ClipProperty p) override;
    void setProperty(Vm& vm, ClipProperty p, const Value& v) override;
    void play() override;
    void stop() override;
    void gotoFrame(int frame) override;
    bool gotoLabel(std::string_view label) override;
    void nextFrame() override;
    void prevFrame() override;
    int currentFrame() const override;
    int framesLoaded() const override;
    int totalFrames() const override;
    std::optional<int> frameOfLabel(std::string_view label) const override;
    void callFrame(Vm& vm, int frame) override;
    void duplicate(Vm& vm, std::string_view newName, int depth) override;
    void removeByScript(Vm& vm) override;
    void startDrag(bool lockCenter, const double* bounds) override;
    void stopDrag() override;
    // The slash path of what the clip was dragged onto last, or empty.
    std::string dropTarget() const;

    std::string_view typeName() const override;
    bool getSpecial(Vm& vm, String* key, Value& out) override;
    bool setSpecial(Vm& vm, String* key, const Value& value) override;
    void enumerateSpecial(Vm& vm, std::vector<String*>& names) override;
    void trace(Tracer& t) override {
        ClipObject::trace(t);
        t.mark(pendingConstructor);
    }

  private:
    ScriptEngine& engine_;
    InstanceHandle handle_;
    InstanceKind kind_;
};

}  // namespace swf::script
