// Where the test sources and the built programs lie. The two folders are written into one small
// file of the build folder, so that every other test file compiles alike in any checkout and the
// compiler cache serves them all.
#pragma once

namespace vab::testing {
const char* testSourceDir();  // the tests folder of the source tree
const char* binaryDir();      // the build folder, where the program `vab` is made
}  // namespace vab::testing

#define VAB_TEST_SOURCE_DIR ::vab::testing::testSourceDir()
#define VAB_BINARY_DIR ::vab::testing::binaryDir()
