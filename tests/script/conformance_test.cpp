/*
 * Runs one table row as a script of its stated version and compares the traces with the expected
 * text.
 */
#include "conformance.h"

#include "script_fixture.h"

namespace swf::testing {

// A row also fails if the host recorded a notice; front() is evaluated only then, so never on an
// empty list.
TEST_P(Conformance, TracesWhatTheClassicPlayerTraces) {
    const ConformanceCase& c = GetParam();
    ScriptRig rig(c.version);
    EXPECT_EQ(rig.run(c.source), c.expected);
    EXPECT_TRUE(rig.host().notices.empty()) << rig.host().notices.front();
}

}  // namespace swf::testing
