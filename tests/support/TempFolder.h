// A fresh temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace TestSupport {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zest-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        // The folder as a program names it once it has followed the links on the way (a TMPDIR
        // that is, or lies below, a link): the paths it reports then begin as this one does.
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(pattern, error);
        mPath = error ? pattern : real.string();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!mPath.empty()) {
            std::filesystem::remove_all(mPath, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return mPath; }

    // Writes a file below the folder ('/' separated), making its folders.
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path path = std::filesystem::path(mPath) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& relative, const std::string& text) const {
        Write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // The whole file below the folder, or the empty text when it cannot be read.
    std::string Read(const std::string& relative) const {
        std::ifstream in(std::filesystem::path(mPath) / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string mPath;
};

}  // namespace TestSupport
