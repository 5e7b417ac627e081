// Conformance table, part one: values, conversions and printing by version, operators, the
// SWF 4 actions. Each row is a small scripted movie checked by what it traces.

#include <gtest/gtest.h>

#include "conformance.h"

namespace swf::testing {

namespace {

// Numbers print with 15 significant digits, which hides binary rounding: 0.1 + 0.2 shows 0.3.
// 123456789012345 has exactly 15 digits and prints in full, while 9007199254740992 has 16 and
// turns into 9.00719925474099e+15. On the small side, 0.000001 stays plain and 1e-7 takes an
// exponent. A float push is widened from single precision, so 0.1 becomes 0.100000001490116 while
// 0.5, exact in binary, is unchanged. Negative zero prints as 0.
const ConformanceCase kValueCases[] = {
    // ---- Printing numbers: 15 significant digits -------------------------------------------
    {"IntegersPrintPlainly", 8, R"(
        push 100
        trace
        push -42
        trace
        push 123456789012345
        trace
    )",
     "100\n-42\n123456789012345"},
    {"FractionsKeepFifteenDigits", 8, R"(
        push 1, 3
        divide
        trace
        push 0.1, 0.2
        add2
        trace
        push 2, 3
        divide
        trace
    )",
     "0.333333333333333\n0.3\n0.666666666666667"},
    {"LargeAndSmallNumbersUseExponents", 8, R"(
        push 9007199254740992.0
        trace
        push 1e21
        trace
        push 1.5e300
        trace
        push 0.000001
        trace
        push 1e-7
        trace
        push -2.5e-10
        trace
    )",
     "9.00719925474099e+15\n1e+21\n1.5e+300\n0.000001\n1e-7\n-2.5e-10"},
    {"SpecialNumbers", 8, R"(
        push 0, 0
        divide
        trace
        push 1, 0
        divide
        trace
        push -1, 0
        divide
        trace
        push -0.0
        trace
    )",
     "NaN\nInfinity\n-Infinity\n0"},
    {"FloatPushIsSinglePrecision", 8, R"(
        push float:0.5
        trace
        push float:0.1
        trace
    )",
     "0.5\n0.100000001490116"},

    // ---- undefined by version ------------------------------------------------------------
    {"UndefinedIsZeroAndEmptyBeforeSeven", 6, R"(
        push undefined, 1
        add2
        trace
        push "a", undefined
        add2
        trace
        push undefined
        tonumber
        trace
    )",
     "1\na\n0"},
    {"UndefinedIsNaNAndUndefinedFromSeven", 7, R"(
        push undefined, 1
        add2
        trace
        push "a", undefined
        add2
        trace
        push undefined
        tonumber
        trace
    )",
     "NaN\naundefined\nNaN"},
    {"TraceOfUndefinedSaysSoInEveryVersion", 6, R"(
        push undefined
        trace
        push null
        trace
    )",
     "undefined\nnull"},

    // ---- Strings as conditions by version ------------------------------------------------
    {"StringsAreFalseUnlessNumericBeforeSeven", 6, R"(
        push "abc"
        not
        trace
        push "5"
        not
        trace
        push "0"
        not
        trace
        push ""
        not
        trace
    )",
     "true\nfalse\ntrue\ntrue"},
    {"NonEmptyStringsAreTrueFromSeven", 7, R"(
        push "abc"
        not
        trace
        push "0"
        not
        trace
        push ""
        not
        trace
    )",
     "false\nfalse\ntrue"},

    // ---- Case of names by version ----------------------------------------------------------
    {"NamesIgnoreCaseBeforeSeven", 6, R"(
        push "Score", 10
        setVariable
        push "SCORE"
        getVariable
        trace
        push "o"
        push 0
        initobject
        setVariable
        push "o"
        getVariable
        push "Name", "x"
        setMember
        push "o"
        getVariable
        push "NAME"
        getMember
        trace
    )",
     "10\nx"},
    {"NamesMatchCaseFromSeven", 7, R"(
        push "Score", 10
        setVariable
        push "SCORE"
        getVariable
        trace
        push "Score"
        getVariable
        trace
    )",
     "undefined\n10"},
    {"ForInKeepsTheSpellingOfFirstAssignment", 6, R"(
        push "o"
        push 0
        initobject
        setVariable
        push "o"
        getVariable
        push "MixedCase", 1
        setMember
        push "o"
        getVariable
        push "mixedcase", 2
        setMember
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
        push "MIXEDCASE"
        getMember
        trace
    )",
     "MixedCase\n2"},

    // ---- Conversions ---------------------------------------------------------------------
    {"StringsToNumbers", 8, R"(
        push " 12 "
        tonumber
        trace
        push "0x1F"
        tonumber
        trace
        push "1e3"
        tonumber
        trace
        push "12px"
        tonumber
        trace
        push ""
        tonumber
        trace
        push true
        tonumber
        trace
        push null
        tonumber
        trace
    )",
     "12\n31\n1000\nNaN\n0\n1\nNaN"},
    // The ActionScript 2 surprise that movies work around with parseInt(s, 10).
    {"LeadingZeroDigitsAreOctal", 6, R"(
        push "044", 1, "Number"
        callFunction
        trace
        push " -012 "
        tonumber
        trace
        push "010", 1
        subtract
        trace
        push "09"
        tonumber
        trace
        push "0.5"
        tonumber
        trace
        push "044", 1, "parseInt"
        callFunction
        trace
    )",
     "36\n-10\n7\n9\n0.5\n36"},
    {"ValuesToStrings", 8, R"(
        push true
        tostring
        trace
        push null
        tostring
        trace
        push 0
        initarray
        tostring
        trace
        push 0
        initobject
        tostring
        trace
        function () {
        }
        tostring
        trace
    )",
     "true\nnull\n\n[object Object]\n[type Function]"},
    {"ObjectsConvertThroughValueOfAndToString", 8, R"(
        push "o"
        push 0
        initobject
        setVariable
        push "o"
        getVariable
        push "valueOf"
        function () {
          push 41
          return
        }
        setMember
        push "o"
        getVariable
        push 1
        add2
        trace
        push "o"
        getVariable
        push "toString"
        function () {
          push "text"
          return
        }
        setMember
        push "o"
        getVariable
        tostring
        trace
        push "<"
        push "o"
        getVariable
        add2
        trace
    )",
     "42\ntext\n<41"},
    {"TypeOf", 8, R"(
        push undefined
        typeof
        trace
        push null
        typeof
        trace
        push 1
        typeof
        trace
        push "s"
        typeof
        trace
        push true
        typeof
        trace
        push 0
        initobject
        typeof
        trace
        function () {
        }
        typeof
        trace
    )",
     "undefined\nnull\nnumber\nstring\nboolean\nobject\nfunction"},

    // ---- Operators -------------------------------------------------------------------------
    {"AddJoinsWhenEitherIsAString", 8, R"(
        push 1, "2"
        add2
        trace
        push "1", 2
        add2
        trace
        push 1, 2
        add2
        trace
        push true, 1
        add2
        trace
    )",
     "12\n12\n3\n2"},
    {"AbstractEquality", 8, R"(
        push null, undefined
        equals2
        trace
        push 1, "1"
        equals2
        trace
        push 0, false
        equals2
        trace
        push null, 0
        equals2
        trace
        push "a", "a"
        equals2
        trace
        push 0, 0
        divide
        pushduplicate
        equals2
        trace
    )",
     "true\ntrue\ntrue\nfalse\ntrue\nfalse"},
    {"StrictEquality", 8, R"(
        push 1, "1"
        strictequals
        trace
        push "ab", "a"
        push "b"
        add2
        strictequals
        trace
        push null, undefined
        strictequals
        trace
    )",
     "false\ntrue\nfalse"},
    {"RelationalComparisons", 8, R"(
        push 1, 2
        less2
        trace
        push "b", "a"
        less2
        trace
        push "10", "9"
        less2
        trace
        push "10", 9
        less2
        trace
        push 1, 2
        greater
        trace
        push 1, "x"
        less2
        trace
    )",
     "true\nfalse\ntrue\nfalse\nfalse\nundefined"},
    {"BitOperations", 8, R"(
        push 12, 10
        bitand
        trace
        push 12, 10
        bitor
        trace
        push 12, 10
        bitxor
        trace
        push 1, 31
        bitlshift
        trace
        push -16, 2
        bitrshift
        trace
        push -1, 28
        biturshift
        trace
        push 4294967297.0, 0
        bitor
        trace
    )",
     "8\n14\n6\n-2147483648\n-4\n15\n1"},
    {"ArithmeticOfTheSwf5Actions", 8, R"(
        push 7, 3
        modulo
        trace
        push -7, 3
        modulo
        trace
        push 5.5
        increment
        trace
        push "4"
        decrement
        trace
        push 2.9
        tointeger
        trace
        push -2.9
        tointeger
        trace
    )",
     "1\n-1\n6.5\n3\n2\n-2"},

    // ---- The SWF 4 actions -----------------------------------------------------------------
    {"Swf4DivisionByZeroIsAnError", 4, R"(
        push 1, 0
        divide
        trace
        push "6", "3"
        divide
        trace
    )",
     "#ERROR#\n2"},
    {"Swf4ComparisonsPushNumbers", 4, R"(
        push 1, 1
        equals
        trace
        push 2, 1
        less
        trace
        push 1, 0
        and
        trace
    )",
     "1\n0\n0"},
    {"Swf5ComparisonsPushBooleans", 5, R"(
        push 1, 1
        equals
        trace
        push "3", "12"
        less
        trace
    )",
     "true\ntrue"},
    {"Swf4StringActions", 4, R"(
        push "Hello", " world"
        stringadd
        trace
        push "Hello"
        stringlength
        trace
        push "Hello", 2, 3
        stringextract
        trace
        push "Hello", 0, -1
        stringextract
        trace
        push "A"
        chartoascii
        trace
        push 66
        asciitochar
        trace
        push "abc", "abd"
        stringless
        trace
        push "abc", "abc"
        stringequals
        trace
    )",
     "Hello world\n5\nell\nHello\n65\nB\n1\n1"},
    {"MultibyteCharactersCountOnce", 6, R"(
        push "h\xc3\xa9llo"
        mbstringlength
        trace
        push "h\xc3\xa9llo", 2, 2
        mbstringextract
        trace
        push 233
        mbasciitochar
        mbchartoascii
        trace
    )",
     "5\n\xc3\xa9l\n233"},
    {"Swf5TextIsWindows1252", 5, R"(
        push "caf\xe9 \x80"
        trace
    )",
     "caf\xc3\xa9 \xe2\x82\xac"},
    {"RandomNumberStaysInRange", 8, R"(
        push "i", 0
        setVariable
        push "bad", 0
        setVariable
        loop:
        push "r", 10
        randomnumber
        setVariable
        push "r"
        getVariable
        push 0
        less2
        push "r"
        getVariable
        push 9
        greater
        or
        not
        if ok
        push "bad", 1
        setVariable
        ok:
        push "i", "i"
        getVariable
        increment
        setVariable
        push "i"
        getVariable
        push 200
        less2
        if loop
        push "bad"
        getVariable
        trace
    )",
     "0"},

    // ---- Stack edge cases --------------------------------------------------------------------
    {"PoppingAnEmptyStackGivesUndefined", 8, R"(
        trace
        add2
        trace
        push 1
        stackswap
        trace
        trace
    )",
     "undefined\nNaN\nundefined\n1"},
    {"DuplicateAndSwap", 8, R"(
        push 1, 2
        stackswap
        trace
        trace
        push "x"
        pushduplicate
        add2
        trace
    )",
     "1\n2\nxx"},
};

INSTANTIATE_TEST_SUITE_P(Values, Conformance, ::testing::ValuesIn(kValueCases), caseName);

}  // namespace

}  // namespace swf::testing
