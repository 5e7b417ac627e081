// Conformance table, part three: the built-in classes and global functions.

#include <gtest/gtest.h>

#include "conformance.h"

namespace swf::testing {

namespace {

// Each row feeds a small stack-machine script to the Conformance suite and gives the exact text
// its traces must produce, one line per trace with no newline after the last. A script builds its
// values on the stack, calls a built-in through callMethod, callFunction or newObject, and traces
// the result. State passes between the steps of a row through variables, so a later expectation
// often depends on an earlier call having changed the same object. The rows share no variables by
// design of their text: each one sets up what it reads, apart from the built-in globals. All of
// them run as SWF version 7.
const ConformanceCase kBuiltinCases[] = {
    // ---- Array ---------------------------------------------------------------------------
    {"ArrayLiteralsAndJoin", 7, R"(
        push 3, 2, 1, 3
        initarray
        trace
        push "-", 1, 3, 2, 1, 3
        initarray
        push "join"
        callMethod
        trace
        push 3, 2, 1, 3
        initarray
        push "length"
        getMember
        trace
    )",
     "1,2,3\n1-2-3\n3"},
    {"ArrayConstructorForms", 7, R"(
        push 3, 1, "Array"
        newObject
        push "length"
        getMember
        trace
        push "b", "a", 2, "Array"
        newObject
        trace
        push 0, "Array"
        callFunction
        push "length"
        getMember
        trace
    )",
     "3\na,b\n0"},
    {"PushPopShiftUnshift", 7, R"(
        push "a"
        push 0
        initarray
        setVariable
        push 2, 1, 2, "a"
        getVariable
        push "push"
        callMethod
        trace
        push 0, 1, "a"
        getVariable
        push "unshift"
        callMethod
        trace
        push 0, "a"
        getVariable
        push "pop"
        callMethod
        trace
        push 0, "a"
        getVariable
        push "shift"
        callMethod
        trace
        push "a"
        getVariable
        trace
    )",
     "2\n3\n2\n0\n1"},
    {"SliceSpliceConcatReverse", 7, R"(
        push "a"
        push 5, 4, 3, 2, 1, 5
        initarray
        setVariable
        push -1, 1, 2, "a"
        getVariable
        push "slice"
        callMethod
        trace
        push "y", "x", 2, 1, 4, "a"
        getVariable
        push "splice"
        callMethod
        trace
        push "a"
        getVariable
        trace
        push 9, 8, 2
        initarray
        push 7, 2, "a"
        getVariable
        push "concat"
        callMethod
        trace
        push 0, "a"
        getVariable
        push "reverse"
        callMethod
        trace
    )",
     "2,3,4\n2,3\n1,x,y,4,5\n1,x,y,4,5,7,8,9\n5,4,y,x,1"},
    {"LengthCutsAndGrows", 7, R"(
        push "a"
        push 3, 2, 1, 3
        initarray
        setVariable
        push "a"
        getVariable
        push "length", 1
        setMember
        push "a"
        getVariable
        trace
        push "a"
        getVariable
        push 4, "z"
        setMember
        push "a"
        getVariable
        trace
        push "a"
        getVariable
        push 1000000000, "far"
        setMember
        push "a"
        getVariable
        push "length"
        getMember
        trace
        push "a"
        getVariable
        push 1000000000
        getMember
        trace
    )",
     "1\n1,undefined,undefined,undefined,z\n1000000001\nfar"},
    {"SortDefaultIsByString", 7, R"(
        push "a"
        push 1, 100, 25, 3, 4
        initarray
        setVariable
        push 0, "a"
        getVariable
        push "sort"
        callMethod
        trace
        push 16, 1, "a"
        getVariable
        push "sort"
        callMethod
        trace
        push 18, 1, "a"
        getVariable
        push "sort"
        callMethod
        trace
    )",
     "1,100,25,3\n1,3,25,100\n100,25,3,1"},
    {"SortWithCompareFunctionAndFlags", 7, R"(
        push "a"
        push "b", "C", "a", 3
        initarray
        setVariable
        push 1, 1, "a"
        getVariable
        push "sort"
        callMethod
        trace
        push 0, "a"
        getVariable
        push "sort"
        callMethod
        trace
        function (x, y) {
          push "y"
          getVariable
          push "x"
          getVariable
          stringless
          if yless
          push 1
          return
          yless:
          push -1
          return
        }
        push 1, "a"
        getVariable
        push "sort"
        callMethod
        trace
        push 8, 1, "a"
        getVariable
        push "sort"
        callMethod
        trace
        push "u"
        push 1, 2, 1, 3
        initarray
        setVariable
        push 4, 1, "u"
        getVariable
        push "sort"
        callMethod
        trace
        push "u"
        getVariable
        trace
    )",
     "a,b,C\nC,a,b\nb,a,C\n2,1,0\n0\n1,2,1"},
    {"SortOnFields", 7, R"(
        push "people"
        push "name", "Bo", "age", 30, 2
        initobject
        push "name", "Al", "age", 25, 2
        initobject
        push "name", "Cy", "age", 30, 2
        initobject
        push 3
        initarray
        setVariable
        push 0, "age", 2, "people"
        getVariable
        push "sortOn"
        callMethod
        pop
        push "s", ""
        setVariable
        push "i", 0
        setVariable
        loop:
        push "s"
        push "s"
        getVariable
        push "people"
        getVariable
        push "i"
        getVariable
        getMember
        push "name"
        getMember
        add2
        setVariable
        push "i", "i"
        getVariable
        increment
        setVariable
        push "i"
        getVariable
        push 3
        less2
        if loop
        push "s"
        getVariable
        trace
        push 2, 16, 2
        initarray
        push "name", "age", 2
        initarray
        push 2, "people"
        getVariable
        push "sortOn"
        callMethod
        pop
        push "people"
        getVariable
        push 0
        getMember
        push "name"
        getMember
        trace
    )",
     "AlCyBo\nAl"},
    {"ArraysOfArraysJoinFlat", 7, R"(
        push 4, 3, 2
        initarray
        push 2, 1, 2
        initarray
        push 2
        initarray
        trace
    )",
     "1,2,3,4"},

    // ---- String --------------------------------------------------------------------------
    {"StringMethods", 7, R"(
        push "s", "Hello, World"
        setVariable
        push 4, 1, "s"
        getVariable
        push "charAt"
        callMethod
        trace
        push 0, 1, "s"
        getVariable
        push "charCodeAt"
        callMethod
        trace
        push "o", 1, "s"
        getVariable
        push "indexOf"
        callMethod
        trace
        push "o", 1, "s"
        getVariable
        push "lastIndexOf"
        callMethod
        trace
        push -5, 1, "s"
        getVariable
        push "slice"
        callMethod
        trace
        push 5, 0, 2, "s"
        getVariable
        push "substring"
        callMethod
        trace
        push 3, 7, 2, "s"
        getVariable
        push "substr"
        callMethod
        trace
        push 0, "s"
        getVariable
        push "toUpperCase"
        callMethod
        trace
        push 0, "s"
        getVariable
        push "toLowerCase"
        callMethod
        trace
        push "s"
        getVariable
        push "length"
        getMember
        trace
    )",
     "o\n72\n4\n8\nWorld\nHello\nWor\nHELLO, WORLD\nhello, world\n12"},
    {"StringSplit", 7, R"(
        push ",", 1, "a,b,,c"
        push "split"
        callMethod
        push "length"
        getMember
        trace
        push "", 1, "abc"
        push "split"
        callMethod
        trace
        push 2, ",", 2, "a,b,c"
        push "split"
        callMethod
        trace
        push 0, "abc"
        push "split"
        callMethod
        push "length"
        getMember
        trace
    )",
     "4\na,b,c\na,b\n1"},
    {"StringsCountUtf16Units", 7, R"(
        push "\xc3\xa9t\xc3\xa9"
        push "length"
        getMember
        trace
        push 1, 1, "\xc3\xa9t\xc3\xa9"
        push "charAt"
        callMethod
        trace
        push 0, 1, "\xc3\xa9t\xc3\xa9"
        push "charCodeAt"
        callMethod
        trace
        push 0, "\xc3\xa9t\xc3\xa9"
        push "toUpperCase"
        callMethod
        trace
    )",
     "3\nt\n233\n\xc3\x89T\xc3\x89"},
    {"StringFromCharCodeAndWrappers", 7, R"(
        push 99, 98, 97, 3, "String"
        getVariable
        push "fromCharCode"
        callMethod
        trace
        push "xyz", 1, "String"
        newObject
        pushduplicate
        push "length"
        getMember
        trace
        typeof
        trace
        push 12, 1, "String"
        callFunction
        typeof
        trace
    )",
     "abc\n3\nobject\nstring"},

    // ---- Number, Boolean, Math -------------------------------------------------------------
    {"NumberToStringRadix", 7, R"(
        push 16, 1, 255
        push "toString"
        callMethod
        trace
        push 2, 1, 10
        push "toString"
        callMethod
        trace
        push 36, 1, -35
        push "toString"
        callMethod
        trace
        push "Number"
        getVariable
        push "MAX_VALUE"
        getMember
        trace
        push "Number"
        getVariable
        push "MIN_VALUE"
        getMember
        trace
    )",
     "ff\n1010\n-z\n1.79769313486232e+308\n4.94065645841247e-324"},
    {"BooleanAndNumberFunctions", 7, R"(
        push "0", 1, "Boolean"
        callFunction
        trace
        push "", 1, "Boolean"
        callFunction
        trace
        push "3.5", 1, "Number"
        callFunction
        trace
        push 0, 1, "Boolean"
        newObject
        typeof
        trace
    )",
     "true\nfalse\n3.5\nobject"},
    {"MathFunctions", 7, R"(
        push 2.5, 1, "Math"
        getVariable
        push "round"
        callMethod
        trace
        push -2.5, 1, "Math"
        getVariable
        push "round"
        callMethod
        trace
        push 10, 2, 2, "Math"
        getVariable
        push "pow"
        callMethod
        trace
        push 7, 1, 9, 3, "Math"
        getVariable
        push "max"
        callMethod
        trace
        push 0, "Math"
        getVariable
        push "min"
        callMethod
        trace
        push -3, 1, "Math"
        getVariable
        push "abs"
        callMethod
        trace
        push 16, 1, "Math"
        getVariable
        push "sqrt"
        callMethod
        trace
        push "Math"
        getVariable
        push "PI"
        getMember
        trace
        push 1, 1, "Math"
        getVariable
        push "atan"
        callMethod
        push 4
        multiply
        trace
    )",
     "3\n-2\n1024\n9\nInfinity\n3\n4\n3.14159265358979\n3.14159265358979"},
    {"MathRandomIsAFraction", 7, R"(
        push 0, "Math"
        getVariable
        push "random"
        callMethod
        storeRegister 1
        push 0
        less2
        push r:1
        push 1
        less2
        not
        or
        trace
    )",
     "false"},

    // ---- Global functions -------------------------------------------------------------------
    {"ParseIntAndParseFloat", 7, R"(
        push "42px", 1, "parseInt"
        callFunction
        trace
        push "0x1A", 1, "parseInt"
        callFunction
        trace
        push 2, "101", 2, "parseInt"
        callFunction
        trace
        push "017", 1, "parseInt"
        callFunction
        trace
        push "abc", 1, "parseInt"
        callFunction
        trace
        push " 3.25e2xyz", 1, "parseFloat"
        callFunction
        trace
        push "-.5", 1, "parseFloat"
        callFunction
        trace
    )",
     "42\n26\n5\n15\nNaN\n325\n-0.5"},
    {"IsNaNAndIsFinite", 7, R"(
        push "abc", 1, "isNaN"
        callFunction
        trace
        push "12", 1, "isNaN"
        callFunction
        trace
        push 1, 0
        divide
        push 1, "isFinite"
        callFunction
        trace
        push 5, 1, "isFinite"
        callFunction
        trace
    )",
     "true\nfalse\nfalse\ntrue"},
    {"EscapeAndUnescape", 7, R"(
        push "a b&c=d/\xc3\xa9", 1, "escape"
        callFunction
        trace
        push "a%20b%26c%3Dd%2F%C3%A9", 1, "unescape"
        callFunction
        trace
        push "100%", 1, "unescape"
        callFunction
        trace
    )",
     "a%20b%26c%3Dd%2F%C3%A9\na b&c=d/\xc3\xa9\n100%"},
    {"GetTimerIsTheMovieClock", 7, R"(
        push 0, "getTimer"
        callFunction
        trace
        gettime
        trace
    )",
     "0\n0"},

    // ---- Date --------------------------------------------------------------------------------
    {"DateFromLocalFields", 7, R"(
        push "d", 30, 15, 10, 25, 11, 1999, 6, "Date"
        newObject
        setVariable
        push 0, "d"
        getVariable
        push "getFullYear"
        callMethod
        trace
        push 0, "d"
        getVariable
        push "getMonth"
        callMethod
        trace
        push 0, "d"
        getVariable
        push "getDate"
        callMethod
        trace
        push 0, "d"
        getVariable
        push "getDay"
        callMethod
        trace
        push 0, "d"
        getVariable
        push "getHours"
        callMethod
        trace
        push 0, "d"
        getVariable
        push "getMinutes"
        callMethod
        trace
        push 0, "d"
        getVariable
        push "getSeconds"
        callMethod
        trace
        push 0, "d"
        getVariable
        push "getYear"
        callMethod
        trace
    )",
     "1999\n11\n25\n6\n10\n15\n30\n99"},
    {"DateUtcAndSetters", 7, R"(
        push 1, 0, 2000, 3, "Date"
        getVariable
        push "UTC"
        callMethod
        trace
        push "d", 0, 1, "Date"
        newObject
        setVariable
        push 0, "d"
        getVariable
        push "getUTCFullYear"
        callMethod
        trace
        push 13, 2001, 2, "d"
        getVariable
        push "setUTCFullYear"
        callMethod
        pop
        push 0, "d"
        getVariable
        push "getUTCMonth"
        callMethod
        trace
        push 0, "d"
        getVariable
        push "getUTCFullYear"
        callMethod
        trace
        push 32, 1, "d"
        getVariable
        push "setUTCDate"
        callMethod
        pop
        push 0, "d"
        getVariable
        push "getUTCMonth"
        callMethod
        trace
        push 0, "d"
        getVariable
        push "getUTCDate"
        callMethod
        trace
    )",
     "946684800000\n1970\n1\n2002\n2\n4"},
    {"DateArithmeticThroughValueOf", 7, R"(
        push 1000, 1, "Date"
        newObject
        push 500
        subtract
        trace
        push 0, "x", 1, "Date"
        newObject
        push "getTime"
        callMethod
        trace
    )",
     "500\nNaN"},

    // ---- Broadcaster ---------------------------------------------------------------------
    {"BroadcasterCallsListenersInOrder", 7, R"(
        push "src"
        push 0
        initobject
        setVariable
        push "src"
        getVariable
        push 1, "AsBroadcaster"
        getVariable
        push "initialize"
        callMethod
        pop
        push "a"
        push 0
        initobject
        setVariable
        push "a"
        getVariable
        push "onPing"
        function (v) {
          push "a got "
          push "v"
          getVariable
          add2
          trace
        }
        setMember
        push "b"
        push 0
        initobject
        setVariable
        push "b"
        getVariable
        push "onPing"
        function (v) {
          push "b got "
          push "v"
          getVariable
          add2
          trace
        }
        setMember
        push "a"
        getVariable
        push 1, "src"
        getVariable
        push "addListener"
        callMethod
        pop
        push "b"
        getVariable
        push 1, "src"
        getVariable
        push "addListener"
        callMethod
        pop
        push "a"
        getVariable
        push 1, "src"
        getVariable
        push "addListener"
        callMethod
        pop
        push 7, "onPing", 2, "src"
        getVariable
        push "broadcastMessage"
        callMethod
        pop
        push "b"
        getVariable
        push 1, "src"
        getVariable
        push "removeListener"
        callMethod
        trace
        push 8, "onPing", 2, "src"
        getVariable
        push "broadcastMessage"
        callMethod
        pop
    )",
     "b got 7\na got 7\ntrue\na got 8"},

    // ---- Objects and placeholders ------------------------------------------------------------
    {"ObjectMethods", 7, R"(
        push "o"
        push "a", 1, 1
        initobject
        setVariable
        push "a", 1, "o"
        getVariable
        push "hasOwnProperty"
        callMethod
        trace
        push "toString", 1, "o"
        getVariable
        push "hasOwnProperty"
        callMethod
        trace
        push "a", 1, "o"
        getVariable
        push "isPropertyEnumerable"
        callMethod
        trace
        push "o"
        getVariable
        push 1, "Object"
        getVariable
        push "prototype"
        getMember
        push "isPrototypeOf"
        callMethod
        trace
    )",
     "true\nfalse\ntrue\ntrue"},
    {"PlaceholdersAnswerWithoutFailing", 7, R"(
        push 65, 1, "Key"
        getVariable
        push "isDown"
        callMethod
        trace
        push "Key"
        getVariable
        push "SPACE"
        getMember
        trace
        push "s", 0, "Sound"
        newObject
        setVariable
        push 0, "s"
        getVariable
        push "getVolume"
        callMethod
        trace
        push "x", 1, 0, "LocalConnection"
        newObject
        push "connect"
        callMethod
        trace
        push "flash"
        getVariable
        push "external"
        getMember
        push "ExternalInterface"
        getMember
        push "available"
        getMember
        trace
        push "game", 1, "SharedObject"
        getVariable
        push "getLocal"
        callMethod
        push "data"
        getMember
        typeof
        trace
        push 0, 0, "XML"
        newObject
        push "load"
        callMethod
        trace
    )",
     "false\n32\n100\nfalse\nfalse\nobject\nfalse"},
};

// Every TEST_P of Conformance runs once for each row, under a name made by caseName, such as
// ArrayLiteralsAndJoin_v7. GoogleTest needs these names to be unique and made of letters, digits
// and underscores, so a row's name can't hold spaces or dashes, and may be reused here only with
// another version. The array takes its size from its initializer, so a new row needs no other
// edit. ValuesIn copies the rows, but the copies hold only pointers, which stay valid because they
// point to string literals.
INSTANTIATE_TEST_SUITE_P(Builtins, Conformance, ::testing::ValuesIn(kBuiltinCases), caseName);

}  // namespace

}  // namespace swf::testing
