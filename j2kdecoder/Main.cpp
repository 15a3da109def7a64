// The JPEG 2000 decoder program: decodes one file for the game, in a process of its own, so that
// no file can cost the game more than the limits the game set on this process before it started
// it (address space, processor time), and no fault of the decoder library can end the game. It
// opens no file: before it reads its input, it gives up every capability and shuts itself off
// from every system call but those that reading its input, decoding in memory, writing its answer
// and ending need (DecodingFilter.h). platform/J2kAnswer.h describes its arguments and its answer.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "j2kdecoder/DecodingFilter.h"
#include "j2kdecoder/J2kDecode.h"
#include "platform/J2kAnswer.h"

namespace {

namespace Answer = Plat::J2kAnswer;
using Answer::Status;

// A side of the picture from the arguments: 1 to 65535.
int Side(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 1 && value <= 65535
               ? static_cast<int>(value)
               : 0;
}

std::vector<std::uint8_t> ReadInput() {
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    for (;;) {
        bytes.resize(size + 65536);
        const ssize_t read = ::read(STDIN_FILENO, bytes.data() + size, bytes.size() - size);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        size += static_cast<std::size_t>(read);
    }
    bytes.resize(size);
    return bytes;
}

bool WriteAll(const void* data, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, at, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool Reply(Status status, const std::vector<std::uint32_t>& pixels = {}, std::uint32_t width = 0,
           std::uint32_t height = 0) {
    std::uint8_t header[Answer::kHeaderSize];
    Answer::PutHeader(header, width, height, status);
    return WriteAll(header, sizeof header) &&
           WriteAll(pixels.data(), pixels.size() * sizeof(std::uint32_t));
}

std::uint32_t* AllocatePixels(void* context, int width, int height) {
    auto* pixels = static_cast<std::vector<std::uint32_t>*>(context);
    pixels->resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return pixels->data();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || !J2kDecoder::InstallDecodingFilter()) {
        return EXIT_FAILURE;
    }
    const bool jp2 = std::strcmp(argv[1], "jp2") == 0;
    if (!jp2 && std::strcmp(argv[1], "j2k") != 0) {
        return EXIT_FAILURE;
    }
    const int width = Side(argv[2]);
    const int height = Side(argv[3]);
    if (width == 0 || height == 0) {
        return EXIT_FAILURE;
    }
    try {
        const std::vector<std::uint8_t> input = ReadInput();
        std::vector<std::uint32_t> pixels;
        // The decoder gives up when an allocation fails; only the allocator sets ENOMEM here.
        errno = 0;
        using J2kDecoder::Format;
        if (!J2kDecoder::DecodeInProcess(input.data(), input.size(),
                                         jp2 ? Format::Jp2 : Format::Codestream, width, height,
                                         &AllocatePixels, &pixels)) {
            const Status status = errno == ENOMEM ? Answer::kOutOfMemory : Answer::kUnreadable;
            return Reply(status) ? EXIT_SUCCESS : EXIT_FAILURE;
        }
        return Reply(Answer::kDecoded, pixels, static_cast<std::uint32_t>(width),
                     static_cast<std::uint32_t>(height))
                   ? EXIT_SUCCESS
                   : EXIT_FAILURE;
    } catch (const std::bad_alloc&) {
        return Reply(Answer::kOutOfMemory) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
}
