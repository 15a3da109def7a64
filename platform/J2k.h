// Decoding JPEG 2000 pictures: raw codestreams (".j2k") and JP2 files (".jp2"). The decoder runs
// in a program of its own (built and staged beside the game's program), started for each picture
// in a process whose address space and processor time are limited in proportion to the picture's
// size, so that no file can cost the game more than that, and no fault of the decoder can end
// the game. The game's process only reads the picture size the file claims, which sets those
// limits, and the program's answer, trusting nothing in it; the file's bytes are read once, into
// the memory file the program reads. The picture comes out as opaque 32-bit 0xAARRGGBB pixels.
// May be called from any thread, several at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Plat {

enum class J2kFormat { None, Codestream, Jp2 };

// Tells the two layouts apart by the first bytes of the file.
J2kFormat DetectJ2kFormat(const std::uint8_t* head, std::size_t size);
// Bytes DetectJ2kFormat needs to decide.
inline constexpr std::size_t kJ2kSignatureSize = 12;

// A file's bytes, read at any position: the loader's file, or bytes in memory.
class J2kFileBytes {
public:
    virtual ~J2kFileBytes() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads count bytes from the position; false when they cannot all be read.
    virtual bool ReadAt(std::uint64_t position, void* buffer, std::size_t count) = 0;
};

// Bytes held in memory by the caller.
class J2kMemoryBytes : public J2kFileBytes {
public:
    J2kMemoryBytes(const std::uint8_t* bytes, std::size_t size) : mBytes(bytes), mSize(size) {}
    std::uint64_t Size() const override { return mSize; }
    bool ReadAt(std::uint64_t position, void* buffer, std::size_t count) override;

private:
    const std::uint8_t* mBytes;
    std::size_t mSize;
};

struct J2kLimits {
    std::int64_t maxSide = 0;
    std::int64_t maxPixels = 0;
};

// The picture size the codestream's SIZ marker claims.
struct J2kClaim {
    int width = 0;
    int height = 0;
};

// The check run in the game's process, which reads no further than the codestream's SIZ marker
// (through the JP2 boxes before it): a picture size within the limits, a tile grid the
// codestream can number (at most 65535 tiles), one to four components (the pixels are 32-bit)
// and a marker of its own length. The rest of the file, and what decoding it will cost, is the
// decoder program's to read under the limits set from this size; the program decodes only a
// picture of exactly this size.
bool CheckJ2kHeader(J2kFileBytes& file, J2kFormat format, const J2kLimits& limits, J2kClaim& claim);
bool CheckJ2kHeader(const std::uint8_t* bytes, std::size_t size, J2kFormat format,
                    const J2kLimits& limits, J2kClaim& claim);

// What the decoder program may spend on a picture of the claimed size: its address space and
// processor time grow with the pixels, from a base that covers the program itself. The game
// stops the program after wallMilliseconds whatever it is doing. Where the game's own hard limit
// of address space or processor time is lower, the program gets that one.
struct J2kProcessLimits {
    std::uint64_t addressSpaceBytes = 0;
    std::uint32_t cpuMilliseconds = 0;
    std::uint32_t wallMilliseconds = 0;
};
J2kProcessLimits J2kProcessLimitsFor(const J2kClaim& claim);

// Returns the buffer for width x height pixels, or null to refuse the picture.
using J2kAllocate = std::uint32_t* (*)(void* context, int width, int height);

// How a decode ended.
enum class J2kResult {
    Decoded,
    NotJ2k,         // neither a codestream nor a JP2 file
    RefusedHeader,  // refused by CheckJ2kHeader
    FileUnread,     // the file's bytes could not all be read
    NoProgram,      // the decoder program could not be started
    LimitNotSet,    // a limit of the program could not be set (detail: its RLIMIT_ resource)
    CpuLimit,       // the program used up its processor time
    TimeLimit,      // the program ran past the game's deadline
    Signal,         // the program ended by a signal (detail: the signal)
    ExitStatus,     // the program ended with a failure status (detail: the status)
    Unreadable,     // the decoder gave up on the file
    OutOfMemory,    // the decoder ran out of its address space
    ShortAnswer,    // the answer ended early
    LongAnswer,     // the answer went on past its pixels
    GarbledAnswer,  // the answer's header is not one the program writes
    OtherSize,      // the answer's picture is not the size the file claims (or beyond limits)
    BufferRefused,  // the caller refused the pixel buffer
};

struct J2kOutcome {
    J2kResult result = J2kResult::Decoded;
    int detail = 0;
};

// The outcome in a few words, for the log.
std::string DescribeJ2kOutcome(const J2kOutcome& outcome);

// Whether the outcome comes from the file, so that the same file would end the same way again:
// what its header claims, the processor time and memory its decode takes, the program's answer and
// its own end (its exit status, a signal of its own faults or its abort). Not the wall deadline,
// which a busy machine reaches, a kill from outside (the out-of-memory killer's), a file that
// could not be read, a program that could not be started or limited, or the caller's refused
// buffer.
bool J2kOutcomeComesFromTheFile(const J2kOutcome& outcome);

// Where the program's answer is read from.
class J2kAnswerStream {
public:
    virtual ~J2kAnswerStream() = default;
    // Fills the buffer; fewer bytes only at the end of the answer (or when the program was
    // stopped).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

// Reads the program's answer for a picture of the claimed size: its header, then (for a decoded
// picture of exactly that size) its pixels into the buffer allocate gives, then the end of the
// answer. Decoded only for a whole answer of that size and nothing after it.
J2kOutcome ReadJ2kAnswer(J2kAnswerStream& stream, const J2kClaim& claim, J2kAllocate allocate,
                         void* context);

// Checks the file, reading no more of it than the check needs, then decodes it with the decoder
// program at the path given (a file name without a folder is not looked up on the search path)
// under the limits J2kProcessLimitsFor gives for its claimed size.
J2kOutcome DecodeJ2k(const std::string& program, J2kFileBytes& file, const J2kLimits& limits,
                     J2kAllocate allocate, void* context);

// A file as DecodeJ2k hands it to the program: its bytes, its layout and the size it claims.
struct J2kFile {
    J2kFileBytes& bytes;
    J2kFormat format = J2kFormat::None;
    J2kClaim claim;
};

// Runs the decoder program at the path given on a checked file, under the limits given (or the
// game's own hard limits, where lower): the program gets the file's bytes, copied once into a
// sealed memory file, as its standard input, its answer's pipe, the null device for its errors
// and no other descriptor, an empty environment, no core file and no way to gain privileges. A
// program that could not be started, or limited, is told apart from one that ended with the
// status the child uses for it. Its processor time and the time since its start are watched while
// its answer is read; it is killed once either runs out, or once its answer is refused or left
// unread. A process that ignores SIGCHLD (a setting that survives exec, so the game may have
// inherited it from whoever started it) or set SA_NOCLDWAIT gets the default of both back: its
// children are kept until they are waited for.
J2kOutcome RunJ2kDecoder(const std::string& program, const J2kFile& file,
                         const J2kProcessLimits& processLimits, J2kAllocate allocate,
                         void* context);

}  // namespace Plat
