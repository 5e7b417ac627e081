#pragma once

// The language's built-in classes and functions. Each class lives in its own file with one
// install function; a new native class is one more file and one more line in builtins.cpp.

#include <initializer_list>
#include <string>
#include <string_view>

#include "swf/script/vm.h"

namespace swf::script {

void installBuiltins(Vm& vm);

// Small registration helpers for the class files.
class NativeClass {
  public:
    // A class named on _global with this constructor (a dotted name such as
    // "flash.geom.Point" goes into its package objects); its prototype inherits from
    // `parent` (Object.prototype when null), or is `prototype` when given.
    NativeClass(Vm& vm, std::string_view name, NativeFn constructor, Object* prototype = nullptr,
                Object* parent = nullptr);
    NativeClass& method(std::string_view name, NativeFn fn, int length = 0);
    NativeClass& staticMethod(std::string_view name, NativeFn fn, int length = 0);
    // A property of the prototype read and written through native functions (as addProperty
    // makes them); without a setter it is read-only.
    NativeClass& property(std::string_view name, NativeFn getter, NativeFn setter = nullptr);
    NativeClass& staticValue(std::string_view name, const Value& v,
                             std::uint8_t flags = kDontEnum | kDontDelete | kReadOnly);
    Function* constructor() const { return ctor_; }
    Object* prototype() const { return proto_; }

  private:
    Vm& vm_;
    Function* ctor_;
    Object* proto_;
};

// A getter and setter property on an object, as addProperty makes it, hidden.
void defineAccessor(Vm& vm, Object* on, std::string_view name, NativeFn getter, NativeFn setter);
// The object a dotted path names below _global ("flash.geom" for "flash.geom.Point"), made
// when missing, and the last name of the path.
Object* packageFor(Vm& vm, std::string_view path, std::string_view& last);
// Defines a native function as a hidden property of an object.
Function* defineMethod(Vm& vm, Object* on, std::string_view name, NativeFn fn, int length = 0);
// Defines a hidden property.
void defineValue(Vm& vm, Object* on, std::string_view name, const Value& v,
                 std::uint8_t flags = kDontEnum);

// Gives an object addListener, removeListener, broadcastMessage and _listeners.
void initializeBroadcaster(Vm& vm, Object* target);
// Stage, for a movie of this size in pixels; the script engine installs it, knowing the movie.
void installStage(Vm& vm, double widthPx, double heightPx);

// The install functions, one per file.
void installObject(Vm& vm);
void installFunction(Vm& vm);
void installArray(Vm& vm);
void installString(Vm& vm);
void installNumber(Vm& vm);
void installBoolean(Vm& vm);
void installMath(Vm& vm);
void installDate(Vm& vm);
void installError(Vm& vm);
void installBroadcaster(Vm& vm);
void installGlobalFunctions(Vm& vm);
void installTimers(Vm& vm);
void installPlaceholders(Vm& vm);
void installMovieClip(Vm& vm);
void installSound(Vm& vm);
void installKey(Vm& vm);
void installSelection(Vm& vm);
void installContextMenu(Vm& vm);
// The drawing methods, on MovieClip's prototype.
void installClipDrawing(NativeClass& movieClip);
// setMask, blendMode, cacheAsBitmap and filters, on MovieClip's prototype.
void installClipEffects(NativeClass& movieClip);
// startDrag and stopDrag, on MovieClip's prototype.
void installClipDrag(NativeClass& movieClip);
void installMouse(Vm& vm);
// attachBitmap and beginBitmapFill, on MovieClip's prototype.
void installClipBitmaps(NativeClass& movieClip);
void installColor(Vm& vm);
// TextField (with TextField.StyleSheet) and TextFormat; after the placeholders.
void installTextField(Vm& vm);
void installTextFormat(Vm& vm);
void installSystem(Vm& vm);
// System.useCodepage: text that movies load (variables, LoadVars and XML text) is read as the
// system's code page (Latin-1) instead of UTF-8. loadedText reads a whole loaded text;
// loadedValue a value decoded from it, whose escaped bytes may not be UTF-8.
bool systemUsesCodepage(Vm& vm);
std::string loadedText(Vm& vm, std::string bytes);
std::string loadedValue(Vm& vm, std::string bytes);
void installGeomPoint(Vm& vm);
void installGeomRectangle(Vm& vm);
void installGeomMatrix(Vm& vm);
void installGeomColorTransform(Vm& vm);
// flash.display.BitmapData (after the placeholders, whose stand-in it replaces).
void installBitmapData(Vm& vm);
// After MovieClip: it adds MovieClip.transform.
void installGeomTransform(Vm& vm);

}  // namespace swf::script
