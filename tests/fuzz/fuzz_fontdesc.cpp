// Feeds arbitrary bytes to the font description reader as a description file: every input must
// end in a loaded font or an error message, never a crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/display/DDImage.h"
#include "framework/fonts/DescFile.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"

namespace {

std::string gInput;

bool ReadInput(const std::string& /*path*/, size_t maxBytes, std::string& bytes) {
    bytes = gInput.substr(0, maxBytes + 1);
    return true;
}

// Shows no message and serves one 64 x 64 glyph image under every name.
class QuietHost : public Zest::FontHost {
public:
    QuietHost() {
        mRecord.mImage = new Zest::DDImage();
        mRecord.mImage->Create(64, 64);
    }
    void ShowFatalErrorWide(const std::wstring&) override {}
    Zest::SharedImageHandle GetSharedImage(const std::string&, const std::string&,
                                           bool* created) override {
        if (created != nullptr) {
            *created = false;
        }
        return Zest::SharedImageHandle(&mRecord);
    }

private:
    Zest::SharedImage mRecord;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietHost host;
    gInput.assign(reinterpret_cast<const char*>(data), size);
    Zest::SetDescFileReader(&ReadInput);

    // A loaded font is also measured and drawn, so that hostile metrics reach the layout code.
    Zest::ImageFont font(&host, "fuzz.txt");
    Zest::DDImage target;
    target.Create(32, 16);
    Zest::Graphics g(&target);
    g.SetFont(&font);
    font.StringWidth(L"Ab\x100 ^");
    g.WriteWordWrapped(Zest::Rect(0, 0, 30, 16), L"Ab c^FF0000^d\nef", -1, 0);
    font.SetScale(0.5);
    g.DrawString(L"Ab", 1, 10);
    return 0;
}
