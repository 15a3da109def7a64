// Helpers shared by the font tests: descriptions served from memory, a font host that records
// the errors it is asked to show and serves generated glyph images, and a fixed-width font.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/Strings.h"
#include "framework/display/DDImage.h"
#include "framework/fonts/DescFile.h"
#include "framework/fonts/FontHost.h"

namespace Zest::Testing {

// The text as 16-bit little-endian characters, as description files store it.
inline std::string ToUtf16Le(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// While one exists, descriptions are read from its files instead of the disk.
class MemoryDescFiles {
public:
    MemoryDescFiles() {
        sFiles = &mFiles;
        SetDescFileReader(&Read);
    }
    ~MemoryDescFiles() {
        SetDescFileReader(nullptr);
        sFiles = nullptr;
    }
    void AddBytes(const std::string& path, std::string bytes) { mFiles[path] = std::move(bytes); }
    void Add(const std::string& path, const std::wstring& text) { AddBytes(path, ToUtf16Le(text)); }

private:
    static bool Read(const std::string& path, size_t maxBytes, std::string& bytes) {
        const auto found = sFiles->find(path);
        if (found == sFiles->end()) {
            return false;
        }
        bytes = found->second.substr(0, maxBytes + 1);
        return true;
    }

    std::map<std::string, std::string> mFiles;
    static inline std::map<std::string, std::string>* sFiles = nullptr;
};

// Records shown errors and serves the images it was given, by exact name.
class TestFontHost : public FontHost {
public:
    void ShowFatalErrorWide(const std::wstring& text) override { mErrors.push_back(text); }

    SharedImageHandle GetSharedImage(const std::string& fileName, const std::string& /*variant*/,
                                     bool* created) override {
        mRequested.push_back(fileName);
        const auto found = mImages.find(fileName);
        if (created != nullptr) {
            *created = false;
        }
        if (found == mImages.end()) {
            return SharedImageHandle();
        }
        return SharedImageHandle(found->second.get());
    }

    // A transparent image of the given size, filled by the caller through the returned pointer.
    DDImage* AddImage(const std::string& fileName, int width, int height) {
        auto record = std::make_unique<SharedImage>();
        record->mImage = new DDImage();
        record->mImage->Create(width, height);
        DDImage* image = record->mImage;
        mImages[fileName] = std::move(record);
        return image;
    }

    ~TestFontHost() override {
        for (auto& [name, record] : mImages) {
            delete record->mImage;
        }
    }

    std::vector<std::wstring> mErrors;
    std::vector<std::string> mRequested;
    std::map<std::string, std::unique_ptr<SharedImage>> mImages;
};

}  // namespace Zest::Testing

#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"

namespace Zest::Testing {

// Every character 10 pixels wide unless given another width; records what it draws.
class FixedFont : public Font {
public:
    struct Drawn {
        int x;
        int y;
        std::wstring text;
        Color color;
    };

    FixedFont() {
        mAscent = 8;
        mAscentPadding = 1;
        mHeight = 12;
        mLineSpacingOffset = 2;
    }

    int CharWidth(wchar_t c) override {
        const auto found = mWidths.find(c);
        return found != mWidths.end() ? found->second : 10;
    }
    int StringWidth(const std::wstring& text) override {
        int width = 0;
        for (wchar_t c : text) {
            width += CharWidth(c);
        }
        return width;
    }
    void DrawString(Graphics*, int x, int y, const std::wstring& text, const Color& color,
                    const Rect&) override {
        if (!text.empty()) {
            mDrawn.push_back({x, y, text, color});
        }
    }
    Font* Duplicate() override { return new FixedFont(*this); }

    std::map<wchar_t, int> mWidths;
    std::vector<Drawn> mDrawn;
};

// An image that is only a size: a drawing target whose clipping is all that matters.
class SizedImage : public Image {
public:
    SizedImage(int width, int height) {
        mWidth = width;
        mHeight = height;
    }
};

}  // namespace Zest::Testing
