#pragma once

// The conformance table: rows of (name, SWF version, assembled script, expected trace output),
// spread over files by subject; each file instantiates the Conformance suite with its rows.

#include <gtest/gtest.h>

#include <string>

namespace swf::testing {

struct ConformanceCase {
    const char* name;
    int version;
    const char* source;
    const char* expected;
};

class Conformance : public ::testing::TestWithParam<ConformanceCase> {};

inline std::string caseName(const ::testing::TestParamInfo<ConformanceCase>& info) {
    return std::string(info.param.name) + "_v" + std::to_string(info.param.version);
}

}  // namespace swf::testing
