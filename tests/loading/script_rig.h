#pragma once

// A script machine with the loading classes installed over a given host, and short ways to
// make objects, call methods and read members from a test.

#include <string>
#include <vector>

#include "swf/loading/script_loading.h"

namespace swf::loading::testing {

class ScriptRig {
  public:
    explicit ScriptRig(LoadingHost& host)
        : vm_(script::Settings{}, scriptHost_), loading(vm_, host) {}

    script::Vm& vm() { return vm_; }
    script::Value global(const char* name) {
        return vm_.getMember(script::Value::object(vm_.global()), name);
    }
    script::Value make(const char* cls, std::vector<script::Value> args = {}) {
        return vm_.construct(global(cls), args);
    }
    script::Value call(const script::Value& on, const char* method,
                       std::vector<script::Value> args = {}) {
        return vm_.call(vm_.getMember(on, method), on, args);
    }
    // A member along a dotted path ("firstChild.attributes.id").
    script::Value get(const script::Value& on, const std::string& path) {
        script::Value v = on;
        std::size_t i = 0;
        for (;;) {
            const std::size_t dot = path.find('.', i);
            v = vm_.getMember(v, path.substr(i, dot == std::string::npos ? dot : dot - i));
            if (dot == std::string::npos) return v;
            i = dot + 1;
        }
    }
    std::string text(const script::Value& v) { return vm_.toStdString(v); }
    script::Value str(const std::string& s) { return script::Value::string(vm_.newString(s)); }
    void set(const script::Value& on, const char* name, const script::Value& v) {
        vm_.setMember(on.objectOrNull(), vm_.intern(name), v);
    }
    // Makes obj[handler] a recorder: each call appends its first argument (an object's code).
    void record(const script::Value& on, const char* handler) {
        set(on, handler, script::Value::object(vm_.newNative(recordCall, handler)));
    }
    static std::vector<std::string>& calls() {
        static std::vector<std::string> c;
        return c;
    }

  private:
    static script::Value recordCall(script::Vm& vm, const script::CallArgs& a) {
        script::Value v = a[0];
        if (v.isObject()) v = vm.getMember(v, "code");
        calls().push_back(a.count() ? vm.toStdString(v) : "");
        return script::Value();
    }
    class QuietHost : public script::ScriptHost {};
    QuietHost scriptHost_;
    script::Vm vm_;

  public:
    ScriptLoading loading;
};

}  // namespace swf::loading::testing
