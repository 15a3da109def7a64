/*
 * Checks DirectXErrorName, which turns a 32-bit result code into the name of its constant or, when
 * it has none, into hex text. The tables cover codes from the DirectDraw, Direct3D and DirectSound
 * ranges, general codes that several of those libraries define under different names, codes with
 * no name, and the platform layer's own DirectDraw failure constants.
 */
#include <gtest/gtest.h>

#include "framework/display/DirectXErrorName.h"
#include "platform/DDraw.h"

namespace Zest {
namespace {

struct NameCase {
    std::uint32_t code;
    const char* name;
};

TEST(ResultNames, NamesCodesOfEveryFacility) {
    // The codes span the 0x8876 and 0x8878 ranges and include neighbours such as 0x887602BB and
    // 0x887602BC, which sit side by side but carry different name families.
    const NameCase cases[] = {
        {0x88760208, "DDERR_UNSUPPORTEDMASK"},
        {0x88760209, "DDERR_INVALIDSTREAM"},
        {0x88760005, "DDERR_ALREADYINITIALIZED"},
        {0x887602BB, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x887602BC, "D3DERR_BADMAJORVERSION"},
        {0x88760800, "D3DERR_INVALIDVERTEXFORMAT"},
        {0x88760836, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000A, "DSERR_ALLOCATED"},
        {0x88780096, "DSERR_BUFFERLOST"},
        {0x887800AA, "DSERR_UNINITIALIZED"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(DirectXErrorName(c.code), c.name) << std::hex << c.code;
    }
}

TEST(ResultNames, SharedGeneralCodesTakeTheChosenName) {
    // When more than one library defines the same general code, the function returns one fixed
    // name, and these pairs pin which one: 0x80004005 gives DSERR_GENERIC, while 0x80070057 gives
    // DDERR_INVALIDPARAMS.
    const NameCase cases[] = {
        {0x80004001, "DDERR_UNSUPPORTED"},    {0x80004002, "DSERR_NOINTERFACE"},
        {0x80004005, "DSERR_GENERIC"},        {0x80040110, "DSERR_NOAGGREGATION"},
        {0x800401F0, "DDERR_NOTINITIALIZED"}, {0x8007000E, "E_OUTOFMEMORY"},
        {0x80070057, "DDERR_INVALIDPARAMS"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(DirectXErrorName(c.code), c.name) << std::hex << c.code;
    }
}

TEST(ResultNames, UnnamedCodesAreWrittenInHex) {
    // Unnamed codes are written in lowercase hex with no prefix and no zero padding, so 0 becomes
    // "0" and 0x8876021A becomes "8876021a".
    EXPECT_EQ(DirectXErrorName(0), "0");
    EXPECT_EQ(DirectXErrorName(0x88760001), "88760001");
    EXPECT_EQ(DirectXErrorName(0x8876021A), "8876021a");  // a code between two named ones
    EXPECT_EQ(DirectXErrorName(0xFFFFFFFF), "ffffffff");
    EXPECT_EQ(DirectXErrorName(1), "1");
}

// The display services answer with the same codes, so their failures have names.
TEST(ResultNames, NamesTheDisplayServicesFailures) {
    // The Plat constants must hold the same values as the library codes for these names to come
    // back.
    EXPECT_EQ(DirectXErrorName(Plat::kDDErrInvalidPixelFormat), "DDERR_INVALIDPIXELFORMAT");
    EXPECT_EQ(DirectXErrorName(Plat::kDDErrSurfaceBusy), "DDERR_SURFACEBUSY");
    EXPECT_EQ(DirectXErrorName(Plat::kDDErrOutOfVideoMemory), "DDERR_OUTOFVIDEOMEMORY");
    EXPECT_EQ(DirectXErrorName(Plat::kDDErrInvalidParams), "DDERR_INVALIDPARAMS");
    EXPECT_EQ(DirectXErrorName(Plat::kDDErrPrimarySurfaceAlreadyExists),
              "DDERR_PRIMARYSURFACEALREADYEXISTS");
    EXPECT_EQ(DirectXErrorName(Plat::kDDErrNotLocked), "DDERR_NOTLOCKED");
}

}  // namespace
}  // namespace Zest
