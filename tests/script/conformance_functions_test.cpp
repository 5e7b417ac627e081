// Conformance table, part two: functions, scopes, closures, registers, this and arguments,
// prototypes and inheritance, super, with, exceptions.

#include <gtest/gtest.h>

#include "conformance.h"

namespace swf::testing {

namespace {

// A row holds a test name, a SWF version, a script and the expected traces, one per line with no
// newline at the end. The version is part of what is tested. NamedFunctionsAndArguments expects 1
// from adding 1 and a missing b because undefined adds as 0 in version 6; in version 7 the sum
// would be NaN. WatchSeesAndChangesAssignments leans the other way: its hp:undefined>5 needs
// undefined to join as a word, which starts with version 7. Work out the expected text again
// before changing the version of such a row.
const ConformanceCase kFunctionCases[] = {
    {"NamedFunctionsAndArguments", 6, R"(
        function add(a, b) {
          push "a"
          getVariable
          push "b"
          getVariable
          add2
          return
        }
        push 2, 3, 2, "add"
        callFunction
        trace
        push 1, 1, "add"
        callFunction
        trace
    )",
     "5\n1"},
    {"ArgumentsObject", 7, R"(
        function count() {
          push "arguments"
          getVariable
          push "length"
          getMember
          trace
          push "arguments"
          getVariable
          push 1
          getMember
          trace
          push "arguments"
          getVariable
          push "callee"
          getMember
          push "count"
          getVariable
          strictequals
          trace
        }
        push "z", "y", "x", 3, "count"
        callFunction
        pop
    )",
     "3\ny\ntrue"},
    {"UndeclaredAssignmentsGoToTheTimeline", 7, R"(
        function f() {
          push "local", 1
          definelocal
          push "shared", 2
          setVariable
        }
        push 0, "f"
        callFunction
        pop
        push "local"
        getVariable
        trace
        push "shared"
        getVariable
        trace
    )",
     "undefined\n2"},
    {"ClosuresKeepTheirScope", 7, R"(
        function makeCounter() {
          push "n", 0
          definelocal
          function () {
            push "n", "n"
            getVariable
            increment
            setVariable
            push "n"
            getVariable
            return
          }
          return
        }
        push "c", 0, "makeCounter"
        callFunction
        setVariable
        push "d", 0, "makeCounter"
        callFunction
        setVariable
        push 0, "c"
        callFunction
        pop
        push 0, "c"
        callFunction
        trace
        push 0, "d"
        callFunction
        trace
    )",
     "2\n1"},
    {"RecursionThroughTheScope", 7, R"(
        function fact(n) {
          push "n"
          getVariable
          push 2
          less2
          if base
          push "n"
          getVariable
          push "n"
          getVariable
          push 1
          subtract
          push 1, "fact"
          callFunction
          multiply
          return
          base:
          push 1
          return
        }
        push 10, 1, "fact"
        callFunction
        trace
    )",
     "3628800"},
    {"Function2RegistersAndPreloads", 7, R"(
        push "o"
        push 0
        initobject
        setVariable
        push "o"
        getVariable
        push "tag", "T"
        setMember
        push "o"
        getVariable
        push "m"
        function2 (r:3=x, y) regs=4 preloadThis preloadArguments {
          push r:1
          push "tag"
          getMember
          push r:2
          push "length"
          getMember
          add2
          push r:3
          add2
          push "y"
          getVariable
          add2
          return
        }
        setMember
        push "b", "a", 2, "o"
        getVariable
        push "m"
        callMethod
        trace
    )",
     "T2ab"},
    {"Function2SuppressesThisAndArguments", 7, R"(
        function2 f() regs=1 suppressThis suppressArguments {
          push "this"
          getVariable
          typeof
          push "arguments"
          getVariable
          typeof
          add2
          return
        }
        push 0, "f"
        callFunction
        trace
    )",
     "undefinedundefined"},
    {"Function2GlobalPreload", 7, R"(
        push "_global"
        getVariable
        push "shared", 7
        setMember
        function2 f() regs=2 preloadGlobal {
          push r:1
          push "shared"
          getMember
          return
        }
        push 0, "f"
        callFunction
        trace
    )",
     "7"},
    {"StoreRegisterKeepsTheValue", 7, R"(
        push 5
        storeRegister 0
        push r:0
        add2
        trace
        push r:3
        trace
    )",
     "10\nundefined"},
    {"MethodsSeeTheirObjectAsThis", 7, R"(
        push "o"
        push "name", "box", 1
        initobject
        setVariable
        push "o"
        getVariable
        push "who"
        function () {
          push "this"
          getVariable
          push "name"
          getMember
          return
        }
        setMember
        push 0, "o"
        getVariable
        push "who"
        callMethod
        trace
    )",
     "box"},
    {"FunctionCallAndApply", 7, R"(
        function show(a, b) {
          push "this"
          getVariable
          push "k"
          getMember
          push "a"
          getVariable
          add2
          push "b"
          getVariable
          add2
          return
        }
        push "o"
        push "k", "K", 1
        initobject
        setVariable
        push "y", "x"
        push "o"
        getVariable
        push 3, "show"
        getVariable
        push "call"
        callMethod
        trace
        push "q", "p", 2
        initarray
        push "o"
        getVariable
        push 2, "show"
        getVariable
        push "apply"
        callMethod
        trace
    )",
     "Kxy\nKpq"},

    // ---- Prototypes -------------------------------------------------------------------------
    {"ConstructorsAndPrototypes", 6, R"(
        function Point(x, y) {
          push "this"
          getVariable
          push "x", "x"
          getVariable
          setMember
          push "this"
          getVariable
          push "y", "y"
          getVariable
          setMember
        }
        push "Point"
        getVariable
        push "prototype"
        getMember
        push "sum"
        function () {
          push "this"
          getVariable
          push "x"
          getMember
          push "this"
          getVariable
          push "y"
          getMember
          add2
          return
        }
        setMember
        push "p", 4, 3, 2, "Point"
        newObject
        setVariable
        push 0, "p"
        getVariable
        push "sum"
        callMethod
        trace
        push "p"
        getVariable
        push "Point"
        getVariable
        instanceOf
        trace
        push "p"
        getVariable
        push "__proto__"
        getMember
        push "Point"
        getVariable
        push "prototype"
        getMember
        strictequals
        trace
    )",
     "7\ntrue\ntrue"},
    {"ExtendsAndSuper", 7, R"(
        function Animal(name) {
          push "this"
          getVariable
          push "name", "name"
          getVariable
          setMember
        }
        push "Animal"
        getVariable
        push "prototype"
        getMember
        push "speak"
        function () {
          push "this"
          getVariable
          push "name"
          getMember
          push " makes a sound"
          add2
          return
        }
        setMember
        function2 Dog(r:1=name) regs=3 preloadThis preloadSuper {
          push r:1, 1, r:2, undefined
          callMethod
          pop
        }
        push "Dog"
        getVariable
        push "Animal"
        getVariable
        extends
        push "Dog"
        getVariable
        push "prototype"
        getMember
        push "speak"
        function2 () regs=2 preloadSuper {
          push 0, r:1, "speak"
          callMethod
          push " and barks"
          add2
          return
        }
        setMember
        push "d", "Rex", 1, "Dog"
        newObject
        setVariable
        push 0, "d"
        getVariable
        push "speak"
        callMethod
        trace
        push "d"
        getVariable
        push "Animal"
        getVariable
        instanceOf
        trace
    )",
     "Rex makes a sound and barks\ntrue"},
    {"SuperClimbsOneLevelAtATime", 7, R"(
        function A() {
        }
        push "A"
        getVariable
        push "prototype"
        getMember
        push "who"
        function () {
          push "A"
          return
        }
        setMember
        function B() {
        }
        push "B"
        getVariable
        push "A"
        getVariable
        extends
        push "B"
        getVariable
        push "prototype"
        getMember
        push "who"
        function () {
          push "B"
          push 0, "super"
          getVariable
          push "who"
          callMethod
          add2
          return
        }
        setMember
        function C() {
        }
        push "C"
        getVariable
        push "B"
        getVariable
        extends
        push "C"
        getVariable
        push "prototype"
        getMember
        push "who"
        function () {
          push "C"
          push 0, "super"
          getVariable
          push "who"
          callMethod
          add2
          return
        }
        setMember
        push 0, 0, "C"
        newObject
        push "who"
        callMethod
        trace
    )",
     "CBA"},
    {"ProtoCanBeReassigned", 7, R"(
        push "base"
        push "kind", "base", 1
        initobject
        setVariable
        push "o"
        push 0
        initobject
        setVariable
        push "o"
        getVariable
        push "__proto__"
        push "base"
        getVariable
        setMember
        push "o"
        getVariable
        push "kind"
        getMember
        trace
    )",
     "base"},
    {"ResolveAnswersMissingNames", 7, R"(
        push "o"
        push 0
        initobject
        setVariable
        push "o"
        getVariable
        push "__resolve"
        function (name) {
          push "<"
          push "name"
          getVariable
          add2
          push ">"
          add2
          return
        }
        setMember
        push "o"
        getVariable
        push "anything"
        getMember
        trace
        push "o"
        getVariable
        push "real", 1
        setMember
        push "o"
        getVariable
        push "real"
        getMember
        trace
    )",
     "<anything>\n1"},
    {"AddPropertyGettersAndSetters", 7, R"(
        push "o"
        push 0
        initobject
        setVariable
        function2 getter() regs=2 preloadThis {
          push r:1
          push "_v"
          getMember
          push 10
          multiply
          return
        }
        function2 setter(r:2=v) regs=3 preloadThis {
          push r:1, "_v", r:2
          setMember
        }
        push "setter"
        getVariable
        push "getter"
        getVariable
        push "v", 3, "o"
        getVariable
        push "addProperty"
        callMethod
        trace
        push "o"
        getVariable
        push "v", 4
        setMember
        push "o"
        getVariable
        push "v"
        getMember
        trace
        push "child"
        push 0
        initobject
        setVariable
        push "child"
        getVariable
        push "__proto__"
        push "o"
        getVariable
        setMember
        push "child"
        getVariable
        push "v", 5
        setMember
        push "child"
        getVariable
        push "v"
        getMember
        trace
    )",
     "true\n40\n50"},
    {"WatchSeesAndChangesAssignments", 7, R"(
        push "o"
        push 0
        initobject
        setVariable
        function check(prop, oldValue, newValue) {
          push "prop"
          getVariable
          push ":"
          add2
          push "oldValue"
          getVariable
          add2
          push ">"
          add2
          push "newValue"
          getVariable
          add2
          trace
          push "newValue"
          getVariable
          push 2
          multiply
          return
        }
        push "check"
        getVariable
        push "hp", 2, "o"
        getVariable
        push "watch"
        callMethod
        pop
        push "o"
        getVariable
        push "hp", 5
        setMember
        push "o"
        getVariable
        push "hp"
        getMember
        trace
        push "hp", 1, "o"
        getVariable
        push "unwatch"
        callMethod
        pop
        push "o"
        getVariable
        push "hp", 1
        setMember
        push "o"
        getVariable
        push "hp"
        getMember
        trace
    )",
     "hp:undefined>5\n10\n1"},
    {"SetPropFlagsHidesProtectsAndFreezes", 7, R"(
        push "o"
        push "a", 1, "b", 2, "c", 3, 3
        initobject
        setVariable
        push 0, 1, "a", "o"
        getVariable
        push 4, "ASSetPropFlags"
        callFunction
        pop
        push 0, 4, "c", "o"
        getVariable
        push 4, "ASSetPropFlags"
        callFunction
        pop
        push "o"
        enumerate
        next:
        pushduplicate
        push null
        equals2
        if done
        trace
        jump next
        done:
        pop
        push "o"
        getVariable
        push "c", 99
        setMember
        push "o"
        getVariable
        push "c"
        getMember
        trace
    )",
     "c\nb\n3"},
    {"DeleteRespectsDontDelete", 7, R"(
        push "o"
        push "a", 1, "b", 2, 2
        initobject
        setVariable
        push 0, 2, "b", "o"
        getVariable
        push 4, "ASSetPropFlags"
        callFunction
        pop
        push "o"
        getVariable
        push "a"
        delete
        trace
        push "o"
        getVariable
        push "b"
        delete
        trace
        push "o"
        getVariable
        push "a"
        getMember
        trace
        push "gone", 1
        setVariable
        push "gone"
        delete2
        trace
        push "gone"
        getVariable
        trace
    )",
     "true\nfalse\nundefined\ntrue\nundefined"},
    {"ForInVisitsNewestFirstAndInherited", 7, R"(
        push "base"
        push "inherited", 1, 1
        initobject
        setVariable
        push "o"
        push 0
        initobject
        setVariable
        push "o"
        getVariable
        push "__proto__"
        push "base"
        getVariable
        setMember
        push "o"
        getVariable
        push "first", 1
        setMember
        push "o"
        getVariable
        push "second", 2
        setMember
        push "o"
        getVariable
        enumerate2
        next:
        pushduplicate
        push null
        equals2
        if done
        trace
        jump next
        done:
        pop
    )",
     "second\nfirst\ninherited"},
    {"InterfacesAndCasts", 7, R"(
        function IShape() {
        }
        function Square() {
        }
        push "IShape"
        getVariable
        push 1, "Square"
        getVariable
        implementsop
        push "s", 0, "Square"
        newObject
        setVariable
        push "s"
        getVariable
        push "IShape"
        getVariable
        instanceOf
        trace
        push "IShape"
        getVariable
        push "s"
        getVariable
        castop
        push "s"
        getVariable
        strictequals
        trace
        push "Square"
        getVariable
        push 0
        initobject
        castop
        trace
    )",
     "true\ntrue\nnull"},

    // ---- With, scopes ------------------------------------------------------------------------
    {"WithLooksInTheObjectFirst", 7, R"(
        push "x", "outer"
        setVariable
        push "o"
        push "x", "inner", 1
        initobject
        setVariable
        push "o"
        getVariable
        with {
          push "x"
          getVariable
          trace
          push "x", "changed"
          setVariable
          push "y", "new"
          setVariable
        }
        push "o"
        getVariable
        push "x"
        getMember
        trace
        push "y"
        getVariable
        trace
        push "x"
        getVariable
        trace
    )",
     "inner\nchanged\nnew\nouter"},
    {"GlobalIsSeenFromEveryScope", 7, R"(
        push "_global"
        getVariable
        push "g", "G"
        setMember
        push "g"
        getVariable
        trace
        push "g", "local"
        setVariable
        push "g"
        getVariable
        trace
        push "_global"
        getVariable
        push "g"
        getMember
        trace
    )",
     "G\nlocal\nlocal"},

    // ---- Exceptions ----------------------------------------------------------------------
    {"TryCatchFinally", 7, R"(
        try {
          push "before"
          trace
          push "boom"
          throw
          push "not reached"
          trace
        } catch e {
          push "caught "
          push "e"
          getVariable
          add2
          trace
        } finally {
          push "finally"
          trace
        }
        push "after"
        trace
    )",
     "before\ncaught boom\nfinally\nafter"},
    {"CatchInRegister", 7, R"(
        try {
          push "msg", 1, "Error"
          newObject
          throw
        } catch r:2 {
          push r:2
          push "message"
          getMember
          trace
        }
    )",
     "msg"},
    {"FinallyRunsOnReturnAndRethrow", 7, R"(
        function f() {
          try {
            push "ret"
            return
          } finally {
            push "cleanup"
            trace
          }
        }
        push 0, "f"
        callFunction
        trace
        try {
          try {
            push "inner"
            throw
          } finally {
            push "inner finally"
            trace
          }
        } catch e {
          push "outer caught "
          push "e"
          getVariable
          add2
          trace
        }
    )",
     "cleanup\nret\ninner finally\nouter caught inner"},
    {"ExceptionsCrossFunctionCalls", 7, R"(
        function thrower() {
          push "from inside"
          throw
        }
        try {
          push 0, "thrower"
          callFunction
          pop
        } catch e {
          push "e"
          getVariable
          trace
        }
        push "still running"
        trace
    )",
     "from inside\nstill running"},
    {"BreakingOutOfTryRunsFinally", 7, R"(
        push "i", 0
        setVariable
        loop:
        try {
          push "i"
          getVariable
          push 2
          equals2
          if out
        } finally {
          push "f"
          push "i"
          getVariable
          add2
          trace
        }
        push "i", "i"
        getVariable
        increment
        setVariable
        jump loop
        out:
        push "done"
        trace
    )",
     "f0\nf1\nf2\ndone"},
    {"UncaughtExceptionEndsTheBlock", 7, R"(
        push "one"
        trace
        push "up"
        throw
        push "two"
        trace
    )",
     "one"},
    {"ErrorObjects", 7, R"(
        push "bad input", 1, "Error"
        newObject
        tostring
        trace
        push 0, "Error"
        newObject
        push "message"
        getMember
        trace
        push 0, "Error"
        newObject
        push "name"
        getMember
        trace
    )",
     "bad input\nError\nError"},
};

// The leading :: is needed because this code sits in swf::testing, where a plain testing:: would
// find that namespace instead of GoogleTest's. The Conformance test body is defined in another
// source file and works on these rows through the shared fixture, so a new row needs no new test
// code. caseName supplies the test name suffix; GoogleTest requires suffixes to be unique within
// this instantiation and made of letters, digits and underscores. The Functions prefix keeps these
// tests apart from the Values ones on the same fixture.
INSTANTIATE_TEST_SUITE_P(Functions, Conformance, ::testing::ValuesIn(kFunctionCases), caseName);

}  // namespace

}  // namespace swf::testing
