#pragma once

// The install functions of the loading classes (one file each) and what they share.

#include <string>

#include "swf/loading/url_variables.h"
#include "swf/script/vm.h"

namespace swf::loading {

void installXml(script::Vm& vm);
void installLoadVars(script::Vm& vm);
void installSharedObject(script::Vm& vm);
void installConnections(script::Vm& vm);
void installMovieClipLoader(script::Vm& vm);

// A MovieClipLoader target as a path: a clip's target path, "_levelN" for a number, a string
// as written; empty for anything else or a clip no longer on stage.
std::string targetPathOf(script::Vm& vm, const script::Value& target);

// Whether the value is an XML document (made by new XML).
bool isXmlDocument(script::Vm& vm, const script::Value& v);
// An XML node and everything below it as XML.toString writes it.
std::string xmlText(script::Vm& vm, script::Object* node);
// A new XML document parsed from the text.
script::Object* newXmlDocument(script::Vm& vm, const std::string& text);

// The enumerable members that are not functions, as name/value text (LoadVars.toString).
UrlVariables variablesOf(script::Vm& vm, script::Object* object);
// A hidden member of an object.
void setHidden(script::Vm& vm, script::Object* on, const char* name, const script::Value& v);
script::Value hidden(script::Vm& vm, script::Object* on, const char* name);

// The load/send/sendAndLoad methods XML and LoadVars share; `body` is what is sent.
script::Value loadInto(script::Vm& vm, script::Object* target, const std::string& url);
script::Value sendTo(script::Vm& vm, script::Object* source, const script::CallArgs& a,
                     const std::string& body);
script::Value sendAndLoadInto(script::Vm& vm, script::Object* source, const script::CallArgs& a,
                              const std::string& body);
script::Value addRequestHeader(script::Vm& vm, const script::CallArgs& a);
script::Value bytesLoaded(script::Vm& vm, const script::CallArgs& a);
script::Value bytesTotal(script::Vm& vm, const script::CallArgs& a);

}  // namespace swf::loading
