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

namespace Zest {

class TestFolder {
public:
    TestFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zest-test-XXXXXX").string();
        mPath = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TestFolder() {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return mPath; }

    // Writes a file below the folder ('/' separated), making its folders.
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path path = std::filesystem::path(mPath) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& relative, const std::string& text) const {
        Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
    }

private:
    std::string mPath;
};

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
