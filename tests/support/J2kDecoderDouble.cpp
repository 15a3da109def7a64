// A stand-in for the JPEG 2000 decoder program that fails as its name says, for the tests of the
// game's side: started as `<folder>/<fault> FORMAT WIDTH HEIGHT` through a link named after the
// fault, it adds a line to `<folder>/runs.txt`, reads its input, then
//   abort, segfault      ends by that signal
//   killed               ends by SIGKILL, as the out-of-memory killer ends a process
//   corrupt-heap         frees a block twice under the decoder program's filter: the C library
//                        tells it on the errors' descriptor and aborts
//   loop                 works forever
//   xcpu                 works forever past a soft processor time limit of one second, which
//                        it sets below the hard one it was given: the kernel's SIGXCPU ends it
//   grow                 takes address space until there is none
//   exit, exit-127       ends with status 3, 127
//   hang-after-answer    answers in full, then works forever
//   other-size           answers a picture one pixel wider than asked
//   short, long          answers with one pixel too few, one byte too many
//   garbled              answers a header of another tag
//   decode               answers a grey picture of the size asked
//   sleep                waits forever without using the processor
//   report               writes what it inherited to `<folder>/report.txt` (the descriptors
//                        open, the count of environment variables, the NoNewPrivs and Seccomp
//                        lines of /proc/self/status, its limits), then answers as decode does
// It is built without the sanitizers, like the real program, so that its limits hold.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

#include "j2kdecoder/DecodingFilter.h"
#include "platform/J2kAnswer.h"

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

// "name: soft hard" of a limit, "infinity" for none.
std::string Limit(const char* name, int resource) {
    rlimit limit = {};
    getrlimit(resource, &limit);
    auto text = [](rlim_t value) {
        return value == RLIM_INFINITY ? std::string("infinity") : std::to_string(value);
    };
    return std::string(name) + ": " + text(limit.rlim_cur) + " " + text(limit.rlim_max) + "\n";
}

void Report(const std::string& folder) {
    std::string report = "descriptors:";
    DIR* descriptors = opendir("/proc/self/fd");
    for (dirent* entry = descriptors != nullptr ? readdir(descriptors) : nullptr; entry != nullptr;
         entry = readdir(descriptors)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(descriptors)) {
            report += std::string(" ") + entry->d_name;
        }
    }
    if (descriptors != nullptr) {
        closedir(descriptors);
    }
    int variables = 0;
    for (char** at = environ; *at != nullptr; ++at) {
        ++variables;
    }
    report += "\nenvironment: " + std::to_string(variables) + "\n";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("NoNewPrivs:", 0) == 0 || line.rfind("Seccomp:", 0) == 0) {
            report += line + "\n";
        }
    }
    report += Limit("as", RLIMIT_AS) + Limit("cpu", RLIMIT_CPU) + Limit("core", RLIMIT_CORE);
    std::ofstream(folder + "/report.txt") << report;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const char* slash = std::strrchr(argv[0], '/');
    const std::string fault = slash != nullptr ? slash + 1 : argv[0];
    const std::string folder =
        slash != nullptr ? std::string(argv[0], static_cast<std::size_t>(slash - argv[0])) : ".";
    const auto width = static_cast<std::uint32_t>(std::atoi(argv[2]));
    const auto height = static_cast<std::uint32_t>(std::atoi(argv[3]));
    const std::size_t pixels = std::size_t{width} * height;
    std::ofstream(folder + "/runs.txt", std::ios::app) << fault << "\n";
    char buffer[4096];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    if (fault == "abort") {
        std::abort();
    } else if (fault == "segfault") {
        std::raise(SIGSEGV);
    } else if (fault == "killed") {
        std::raise(SIGKILL);
    } else if (fault == "corrupt-heap") {
        if (!J2kDecoder::InstallDecodingFilter()) {
            return 5;
        }
        void* volatile block = std::malloc(64);
        std::free(block);
        std::free(block);
    } else if (fault == "loop") {
        WorkForever();
    } else if (fault == "xcpu") {
        rlimit cpu = {};
        getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = 1;
        setrlimit(RLIMIT_CPU, &cpu);
        WorkForever();
    } else if (fault == "grow") {
        // Address space, which the limit counts, taken without touching it.
        std::vector<char*> taken;
        for (;;) {
            taken.push_back(new char[std::size_t{16} << 20]);
        }
    } else if (fault == "exit") {
        return 3;
    } else if (fault == "exit-127") {
        return 127;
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
    } else if (fault == "sleep") {
        for (;;) {
            pause();
        }
    } else if (fault == "report") {
        Report(folder);
        Answer(width, height, pixels);
    }
    return 0;
}
