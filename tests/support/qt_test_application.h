#pragma once

namespace host::testing {

// Makes sure a QApplication exists for tests that need an event loop, fonts or widgets. The
// first caller creates it; it lives until the test program ends.
void ensureQtApplication();

}  // namespace host::testing
