// A stand-in for the JPEG 2000 decoder program that fails as its name says, for the tests of the
// game's side: started as `<folder>/<fault> FORMAT WIDTH HEIGHT` through a link named after the
// fault, it reads its input, then
//   abort, segfault      ends by that signal
//   loop                 works forever
//   grow                 takes address space until there is none
//   exit                 ends with status 3
//   hang-after-answer    answers in full, then works forever
//   other-size           answers a picture one pixel wider than asked
//   short, long          answers with one pixel too few, one byte too many
//   garbled              answers a header of another tag
//   decode               answers a grey picture of the size asked
// It is built without the sanitizers, like the real program, so that its limits hold.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/J2kAnswer.h"

namespace {

void WriteAll(const void* data, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, at, size);
        if (written <= 0) {
            std::exit(4);
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
}

void Answer(std::uint32_t width, std::uint32_t height, std::size_t pixels,
            std::uint32_t tag = Plat::J2kAnswer::kTag) {
    std::uint8_t header[Plat::J2kAnswer::kHeaderSize];
    Plat::J2kAnswer::PutHeader(header, width, height, Plat::J2kAnswer::kDecoded);
    Plat::J2kAnswer::PutWord(header, tag);
    WriteAll(header, sizeof header);
    const std::vector<std::uint8_t> bytes(pixels * 4, 0x80);
    WriteAll(bytes.data(), bytes.size());
}

[[noreturn]] void WorkForever() {
    volatile std::uint64_t counter = 0;
    for (;;) {
        counter = counter + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const char* slash = std::strrchr(argv[0], '/');
    const std::string fault = slash != nullptr ? slash + 1 : argv[0];
    const auto width = static_cast<std::uint32_t>(std::atoi(argv[2]));
    const auto height = static_cast<std::uint32_t>(std::atoi(argv[3]));
    const std::size_t pixels = std::size_t{width} * height;
    char buffer[4096];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    if (fault == "abort") {
        std::abort();
    } else if (fault == "segfault") {
        std::raise(SIGSEGV);
    } else if (fault == "loop") {
        WorkForever();
    } else if (fault == "grow") {
        // Address space, which the limit counts, taken without touching it.
        std::vector<char*> taken;
        for (;;) {
            taken.push_back(new char[std::size_t{16} << 20]);
        }
    } else if (fault == "exit") {
        return 3;
    } else if (fault == "hang-after-answer") {
        Answer(width, height, pixels);
        ::close(STDOUT_FILENO);
        WorkForever();
    } else if (fault == "other-size") {
        Answer(width + 1, height, pixels + height);
    } else if (fault == "short") {
        Answer(width, height, pixels - 1);
    } else if (fault == "long") {
        Answer(width, height, pixels);
        WriteAll("x", 1);
    } else if (fault == "garbled") {
        Answer(width, height, pixels, 0x12345678);
    } else if (fault == "decode") {
        Answer(width, height, pixels);
    }
    return 0;
}
