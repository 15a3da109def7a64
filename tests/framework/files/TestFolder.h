// A fresh temporary folder made the game's folder for one test, with no pak reader published;
// everything is put back and removed when the test ends.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/DataPath.h"
#include "framework/files/PakFileHooks.h"
#include "tests/support/TempFolder.h"

namespace Zest {

using TestFolder = TestSupport::TempFolder;

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Each test runs in its own temporary game folder with no reader published.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        SetDataFolder(mFolder.Path());
        ResetSharedPakInterface();
    }
    void TearDown() override {
        ResetSharedPakInterface();
        ResetDataFolder();
    }

    TestFolder mFolder;
};

}  // namespace Zest
