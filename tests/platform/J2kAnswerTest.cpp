// The game reads the decoder program's answer trusting nothing in it: a picture comes out only
// from a whole answer of the size the file claims, with nothing after it.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/J2k.h"
#include "platform/J2kAnswer.h"

namespace Plat {
namespace {

// Serves a fixed answer from memory as the decoder program's output would arrive: each Read copies
// at most what is left, so asking 32 bytes with 24 left gives 24, and every later Read gives 0.
class MemoryAnswer : public J2kAnswerStream {
public:
    explicit MemoryAnswer(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        // mAt only grows by what was copied, so it never passes mBytes.size() and the subtraction
        // cannot wrap.
        const std::size_t read = std::min(count, mBytes.size() - mAt);
        std::copy_n(mBytes.begin() + static_cast<std::ptrdiff_t>(mAt), read,
                    static_cast<std::uint8_t*>(buffer));
        mAt += read;
        return read;
    }

private:
    std::vector<std::uint8_t> mBytes;
    std::size_t mAt = 0;
};

// Builds an answer of a header and pixelBytes bytes. The tag goes in after the header, so the
// default keeps kTag and any other value makes a garbled answer.
std::vector<std::uint8_t> Answer(std::uint32_t width, std::uint32_t height, std::uint32_t status,
                                 std::size_t pixelBytes, std::uint32_t tag = J2kAnswer::kTag) {
    std::uint8_t header[J2kAnswer::kHeaderSize];
    // The status is cast without a check, so a case can pass kLastStatus + 1 as an unknown status.
    J2kAnswer::PutHeader(header, width, height, static_cast<J2kAnswer::Status>(status));
    J2kAnswer::PutWord(header, tag);
    std::vector<std::uint8_t> bytes(header, header + sizeof header);
    // The pixel bytes are i * 7 kept to eight bits (0, 7, 14, 21, ...), so they do not depend on
    // the header and a misplaced byte shows.
    for (std::size_t i = 0; i < pixelBytes; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return bytes;
}

// The allocation context: ReadJ2kAnswer gets its pixel storage through Allocate. With mRefuse set,
// it gets nullptr and answers BufferRefused.
struct Buffer {
    std::vector<std::uint32_t> mPixels;
    bool mRefuse = false;
};

std::uint32_t* Allocate(void* context, int width, int height) {
    auto* buffer = static_cast<Buffer*>(context);
    if (buffer->mRefuse) {
        return nullptr;
    }
    // Multiplied in size_t, so the product of two int sizes cannot overflow int.
    buffer->mPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return buffer->mPixels.data();
}

TEST(J2kAnswer, OnlyAWholeAnswerOfTheClaimedSizeGivesAPicture) {
    const J2kClaim claim{3, 2};
    // Four bytes a pixel: 3 x 2 pixels take 24 bytes after the header.
    constexpr std::size_t kPixels = 3 * 2 * 4;
    struct Case {
        const char* mName;
        std::vector<std::uint8_t> mAnswer;
        J2kResult mResult;
    };
    const Case cases[] = {
        {"decoded", Answer(3, 2, J2kAnswer::kDecoded, kPixels), J2kResult::Decoded},
        {"nothing", {}, J2kResult::ShortAnswer},
        {"half a header", std::vector<std::uint8_t>(8, 0), J2kResult::ShortAnswer},
        {"pixels cut short", Answer(3, 2, J2kAnswer::kDecoded, kPixels - 1),
         J2kResult::ShortAnswer},
        {"a byte too many", Answer(3, 2, J2kAnswer::kDecoded, kPixels + 1), J2kResult::LongAnswer},
        {"another tag", Answer(3, 2, J2kAnswer::kDecoded, kPixels, 0x12345678),
         J2kResult::GarbledAnswer},
        {"an unknown status", Answer(0, 0, J2kAnswer::kLastStatus + 1, 0),
         J2kResult::GarbledAnswer},
        {"a size with a failure", Answer(3, 2, J2kAnswer::kUnreadable, 0),
         J2kResult::GarbledAnswer},
        {"unreadable", Answer(0, 0, J2kAnswer::kUnreadable, 0), J2kResult::Unreadable},
        {"out of memory", Answer(0, 0, J2kAnswer::kOutOfMemory, 0), J2kResult::OutOfMemory},
        {"a failure and more", Answer(0, 0, J2kAnswer::kUnreadable, 1), J2kResult::LongAnswer},
        {"wider than claimed", Answer(4, 2, J2kAnswer::kDecoded, 4 * 2 * 4), J2kResult::OtherSize},
        {"shorter than claimed", Answer(3, 1, J2kAnswer::kDecoded, 3 * 4), J2kResult::OtherSize},
        {"no pixels at all", Answer(0, 0, J2kAnswer::kDecoded, 0), J2kResult::OtherSize},
        {"a size past 32 bits", Answer(0x10000, 0x10000, J2kAnswer::kDecoded, 0),
         J2kResult::OtherSize},
    };
    // Each case gets its own stream and buffer, so no case reads bytes another case left behind.
    for (const Case& c : cases) {
        MemoryAnswer answer(c.mAnswer);
        Buffer buffer;
        EXPECT_EQ(ReadJ2kAnswer(answer, claim, &Allocate, &buffer).result, c.mResult) << c.mName;
    }
    MemoryAnswer whole(Answer(3, 2, J2kAnswer::kDecoded, kPixels));
    Buffer buffer;
    ASSERT_EQ(ReadJ2kAnswer(whole, claim, &Allocate, &buffer).result, J2kResult::Decoded);
    std::uint32_t first = 0;
    // The same pixel bytes under another status: its first four bytes after the header are 0, 7,
    // 14, 21. They must land unchanged as the first pixel, in memory order.
    std::memcpy(&first, Answer(3, 2, 0, kPixels).data() + J2kAnswer::kHeaderSize, 4);
    EXPECT_EQ(buffer.mPixels.front(), first);
    MemoryAnswer refused(Answer(3, 2, J2kAnswer::kDecoded, kPixels));
    // The same buffer is reused with refusal switched on, so only Allocate's nullptr can explain
    // BufferRefused.
    buffer.mRefuse = true;
    EXPECT_EQ(ReadJ2kAnswer(refused, claim, &Allocate, &buffer).result, J2kResult::BufferRefused);
}

// The program's limits grow with the claimed pixels from a base, and leave room for the costliest
// ordinary codings of a largest picture and of one in many small tiles.
TEST(J2kAnswer, LimitsGrowWithTheClaimedPicture) {
    // A 1 x 1 picture shows the base the limits grow from.
    const J2kProcessLimits tiny = J2kProcessLimitsFor({1, 1});
    const J2kProcessLimits tiled = J2kProcessLimitsFor({1024, 768});
    const J2kProcessLimits megapixel = J2kProcessLimitsFor({1024, 1024});
    const J2kProcessLimits largest = J2kProcessLimitsFor({4096, 4096});
    EXPECT_LT(tiny.cpuMilliseconds, tiled.cpuMilliseconds);
    EXPECT_LT(tiny.addressSpaceBytes, tiled.addressSpaceBytes);
    // The wall deadline must exceed the processor limit, or a busy program would be stopped by the
    // wall clock first.
    EXPECT_GT(tiny.wallMilliseconds, tiny.cpuMilliseconds);
    // Measured: 3.2 s and 180 MB for 1024 x 768 in 8 x 8 tiles; 13.5 s and 500 MB for 4096 x
    // 4096 in 16 x 16 code-blocks; a megapixel is stopped within a few seconds.
    EXPECT_GE(tiled.cpuMilliseconds, 3800u);
    // 250 << 20 is 250 MiB, above the 180 MB measured for the tiled picture.
    EXPECT_GE(tiled.addressSpaceBytes, std::uint64_t{250} << 20);
    EXPECT_LE(megapixel.cpuMilliseconds, 4500u);
    EXPECT_GE(largest.cpuMilliseconds, 17000u);
    EXPECT_GE(largest.addressSpaceBytes, std::uint64_t{800} << 20);
    // 2 << 30 caps the largest picture's address space at 2 GiB.
    EXPECT_LE(largest.addressSpaceBytes, std::uint64_t{2} << 30);
}

}  // namespace
}  // namespace Plat
