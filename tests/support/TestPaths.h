// Where the tests find their fixtures and the staged game folder: the folders CTest names in the
// environment, or else those this build was configured with, so that a test binary run on its
// own (./engine_tests in the build folder) finds them too. Each test binary also starts as CTest
// starts it: with SDL's dummy video and audio drivers and no report window unless the environment
// says otherwise, with the leak checker's suppressions of third-party libraries, and with
// undefined behaviour stopping the run.
#pragma once

#include <string>

namespace TestSupport {

// tests/data of the source tree ($ZEST_TEST_DATA).
std::string TestDataDir();
// The staged loose game folder ($ZEST_GAME_DIR).
std::string GameDir();
// The staged folder of archives ($ZEST_GAME_PACKED_DIR).
std::string GamePackedDir();

}  // namespace TestSupport
