// JPEG 2000 through the decoder program: raw codestreams (".j2k") and JP2 files (".jp2"), read
// whole through the file functions and decoded in a process of their own (platform/J2k.h). The
// program is the one beside the running program, else the one the build made; a picture that
// cannot be decoded logs one line naming the file and the reason. The result is always fully
// opaque.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "framework/app/Log.h"
#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"
#include "platform/J2k.h"
#include "platform/System.h"

namespace Zest {
namespace {

constexpr char kDecoderProgramName[] = "pralincafe-j2k";
// No picture within the size limits comes near this, even losslessly coded in 16-bit samples.
constexpr long kMaxFileSize = long{256} << 20;

std::atomic<bool> gJ2kCodecLoaded{false};
std::mutex gProgramMutex;
std::string gProgramSetting;

bool Executable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// The setting, else the program beside the running one, else the one the build made.
std::string DecoderProgram() {
    {
        std::lock_guard<std::mutex> lock(gProgramMutex);
        if (!gProgramSetting.empty()) {
            return gProgramSetting;
        }
    }
    const std::string beside = Plat::ExecutableDirectory() + "/" + kDecoderProgramName;
    if (Executable(beside)) {
        return beside;
    }
#ifdef ZEST_J2K_DECODER_BUILD_PATH
    if (Executable(ZEST_J2K_DECODER_BUILD_PATH)) {
        return ZEST_J2K_DECODER_BUILD_PATH;
    }
#endif
    return beside;
}

// The whole file, or nothing when it cannot be read or is larger than any picture.
std::vector<std::uint8_t> ReadWhole(PakHandle* handle) {
    if (PakFSeek(handle, 0, SEEK_END) != 0) {
        return {};
    }
    const long size = PakFTell(handle);
    if (size <= 0 || size > kMaxFileSize || PakFSeek(handle, 0, SEEK_SET) != 0) {
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (PakFRead(bytes.data(), 1, bytes.size(), handle) != bytes.size()) {
        return {};
    }
    return bytes;
}

std::uint32_t* AllocatePixels(void* context, int width, int height) {
    auto* image = static_cast<ImageLib::Image*>(context);
    return image->Allocate(width, height) ? image->mBits.get() : nullptr;
}

}  // namespace

void LoadJ2KCodecLibrary() {
    gJ2kCodecLoaded = true;
}

void FreeJ2KCodecLibrary() {
    gJ2kCodecLoaded = false;
}

void SetJ2KDecoderProgram(const std::string& path) {
    std::lock_guard<std::mutex> lock(gProgramMutex);
    gProgramSetting = path;
}

namespace ImageLib {

std::unique_ptr<Image> ReadJPEG2000Image(PakHandle* handle, const std::string& name) {
    if (!gJ2kCodecLoaded) {
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes = ReadWhole(handle);
    if (bytes.empty()) {
        LogWrite("JPEG 2000 picture %s not loaded: unreadable, empty or too large", name.c_str());
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    const Plat::J2kLimits limits{kMaxImageSide, kMaxImagePixels};
    const Plat::J2kOutcome outcome = Plat::DecodeJ2k(DecoderProgram(), bytes.data(), bytes.size(),
                                                     limits, &AllocatePixels, image.get());
    if (outcome.result != Plat::J2kResult::Decoded) {
        LogWrite("JPEG 2000 picture %s not loaded: %s", name.c_str(),
                 Plat::DescribeJ2kOutcome(outcome).c_str());
        return nullptr;
    }
    return image;
}

std::unique_ptr<Image> ReadJPEG2000Image(PakHandle* handle) {
    return ReadJPEG2000Image(handle, "(unnamed)");
}

}  // namespace ImageLib
}  // namespace Zest
