// JPEG 2000 through the decoder program: raw codestreams (".j2k") and JP2 files (".jp2"), read
// through the file functions as the header check and the decoder's input need them (the game
// holds no whole copy) and decoded in a process of their own (platform/J2k.h). The
// program is the one beside the running program unless the application names another (tests and
// tools, which run from other folders); a picture that cannot be decoded logs one line naming the
// file and the reason. The result is always fully opaque.
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>

#include "framework/app/Log.h"
#include "framework/files/PakFileHooks.h"
#include "framework/files/PakInterface.h"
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

// The files the decoder refused while it is available: a refused picture costs its decoder's
// budget once per run, however often a dialog that shows it opens.
std::mutex gRefusedMutex;
std::set<std::string> gRefused;

// The setting, else the program beside the running one. No other place is looked at: a copy of
// the game without its decoder refuses its JPEG 2000 pictures rather than run whatever sits at
// a path of the machine that built it.
std::string DecoderProgram() {
    {
        std::lock_guard<std::mutex> lock(gProgramMutex);
        if (!gProgramSetting.empty()) {
            return gProgramSetting;
        }
    }
    return Plat::ExecutableDirectory() + "/" + kDecoderProgramName;
}

// The file's size, or 0 when it cannot be told or the file is larger than any picture.
long FileSize(PakHandle* handle) {
    if (PakFSeek(handle, 0, SEEK_END) != 0) {
        return 0;
    }
    const long size = PakFTell(handle);
    return size > 0 && size <= kMaxFileSize ? size : 0;
}

// The file's bytes, read through the file functions where they are wanted.
class PakFileBytes : public Plat::J2kFileBytes {
public:
    PakFileBytes(PakHandle* handle, long size)
        : mHandle(handle), mSize(static_cast<std::uint64_t>(size)) {}
    std::uint64_t Size() const override { return mSize; }
    bool ReadAt(std::uint64_t position, void* buffer, std::size_t count) override {
        return position <= mSize && count <= mSize - position &&
               PakFSeek(mHandle, static_cast<long>(position), SEEK_SET) == 0 &&
               PakFRead(buffer, 1, count, mHandle) == count;
    }

private:
    PakHandle* mHandle;
    std::uint64_t mSize;
};

// What tells a file apart for the refusals: the program that decodes it, the name it was loaded
// by, where it lies (its archive, or its device and inode on disk), its size and modification
// time. None for a handle of neither kind (a file in memory), which is never taken as refused.
std::optional<std::string> RefusalKey(PakHandle* handle, const std::string& program,
                                      const std::string& name) {
    std::string where;
    if (handle->mEntry != nullptr && handle->mEntry->mArchive != nullptr) {
        const PakEntry& entry = *handle->mEntry;
        where = entry.mArchive->mPath + '\0' + std::to_string(entry.mSize) + ' ' +
                std::to_string(entry.mFileTime);
    } else {
        struct stat info = {};
        if (handle->mFile == nullptr || ::fstat(::fileno(handle->mFile), &info) != 0 ||
            !S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
        where = std::to_string(info.st_dev) + ' ' + std::to_string(info.st_ino) + ' ' +
                std::to_string(info.st_size) + ' ' + std::to_string(info.st_mtim.tv_sec) + ' ' +
                std::to_string(info.st_mtim.tv_nsec);
    }
    return program + '\0' + name + '\0' + where;
}

bool WasRefused(const std::optional<std::string>& key) {
    std::lock_guard<std::mutex> lock(gRefusedMutex);
    return key && gRefused.contains(*key);
}

// Refusals that come from the file remain; those that come from the moment (the wall deadline,
// a kill from outside, no program, no memory for the pixels in the game) do not.
void RememberRefusal(const std::optional<std::string>& key, const Plat::J2kOutcome& outcome) {
    if (!key || !Plat::J2kOutcomeComesFromTheFile(outcome)) {
        return;
    }
    std::lock_guard<std::mutex> lock(gRefusedMutex);
    gRefused.insert(*key);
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
    std::lock_guard<std::mutex> lock(gRefusedMutex);
    gRefused.clear();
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
    const std::string program = DecoderProgram();
    const std::optional<std::string> key = RefusalKey(handle, program, name);
    if (WasRefused(key)) {
        return nullptr;
    }
    const long size = FileSize(handle);
    if (size == 0) {
        LogWrite("JPEG 2000 picture %s not loaded: unreadable, empty or too large", name.c_str());
        return nullptr;
    }
    PakFileBytes bytes(handle, size);
    auto image = std::make_unique<Image>();
    const Plat::J2kLimits limits{kMaxImageSide, kMaxImagePixels};
    const Plat::J2kOutcome outcome =
        Plat::DecodeJ2k(program, bytes, limits, &AllocatePixels, image.get());
    if (outcome.result != Plat::J2kResult::Decoded) {
        LogWrite("JPEG 2000 picture %s not loaded: %s", name.c_str(),
                 Plat::DescribeJ2kOutcome(outcome).c_str());
        RememberRefusal(key, outcome);
        return nullptr;
    }
    return image;
}

std::unique_ptr<Image> ReadJPEG2000Image(PakHandle* handle) {
    return ReadJPEG2000Image(handle, "(unnamed)");
}

}  // namespace ImageLib
}  // namespace Zest
