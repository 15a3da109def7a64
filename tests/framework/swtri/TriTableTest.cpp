// The table of span fillers: the index, the names, the entries that exist and those that
// draw nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/swtri/TriRasterizer.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

TEST(SwTriTable, IndexFromFormatAndFlags) {
    struct Case {
        int format;
        bool textured, blended, vertexColors, tinted, linear;
        int index;
    };
    const Case cases[] = {
        {0x8888, true, false, false, false, false, 16}, {0, true, false, false, false, false, 16},
        {0x1234, true, false, false, false, false, 16}, {-1, true, false, false, false, false, 16},
        {0x888, true, false, false, false, false, 48},  {0x565, false, false, true, true, true, 71},
        {0x555, true, true, true, true, true, 127},     {0x888, true, true, false, true, false, 58},
        {0x8888, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TriRasterizer::VariantIndex(c.format, c.textured, c.blended, c.vertexColors,
                                              c.tinted, c.linear),
                  c.index)
            << std::hex << c.format;
    }
}

// The name a filler has by its index: format and the letters of the set flags in the order
// T, B, V, M, L.
std::string NameByRule(int index) {
    const char* formats[] = {"ARGB8888", "RGB888", "RGB565", "RGB555"};
    std::string name = std::string("DrawTri_") + formats[index / 32] + "_";
    const char letters[] = {'T', 'B', 'V', 'M', 'L'};
    for (int bit = 0; bit < 5; ++bit) {
        if (index & (16 >> bit)) {
            name += letters[bit];
        }
    }
    return name;
}

TEST(SwTriTable, EntriesAndTheirNames) {
    std::vector<TriVariantFn> distinct;
    for (int index = 0; index < TriRasterizer::kVariantCount; ++index) {
        const int flags = index % 32;
        const std::string name = TriRasterizer::VariantName(index);
        const TriVariantFn fill = TriRasterizer::Variant(index);
        if ((flags & 16) == 0 && (flags & 4) == 0) {
            EXPECT_EQ(name, "DrawTri_Null") << index;
            EXPECT_EQ(fill, &TriRasterizer::DrawTri_Null) << index;
            continue;
        }
        EXPECT_NE(fill, &TriRasterizer::DrawTri_Null) << index;
        if (std::find(distinct.begin(), distinct.end(), fill) == distinct.end()) {
            distinct.push_back(fill);
        }
        if (index == 48 || index == 49) {
            // RGB888 draws opaque and unblended-filtered through the ARGB8888 fillers.
            EXPECT_EQ(name, NameByRule(index - 32));
            EXPECT_EQ(fill, TriRasterizer::Variant(index - 32));
        } else if ((flags & 16) == 0) {
            // Without a texture the B and L bits change nothing: one V or VM fill serves four
            // indices.
            EXPECT_EQ(name, NameByRule(index & ~(8 | 1))) << index;
            for (int unused : {1, 8, 9}) {
                EXPECT_EQ(fill, TriRasterizer::Variant((index & ~(8 | 1)) | unused)) << index;
            }
        } else {
            EXPECT_EQ(name, NameByRule(index));
        }
    }
    EXPECT_EQ(distinct.size(), 70u);
    EXPECT_EQ(std::string(TriRasterizer::VariantName(90)), "DrawTri_RGB565_TBM");
    EXPECT_EQ(std::string(TriRasterizer::VariantName(71)), "DrawTri_RGB565_VM");
    EXPECT_EQ(std::string(TriRasterizer::VariantName(-1)), "DrawTri_Null");
    EXPECT_EQ(std::string(TriRasterizer::VariantName(128)), "DrawTri_Null");
}

// The table is complete before anything fills it: this test never calls InitTable, and
// calling it changes nothing.
TEST(SwTriTable, ReadyWithoutInitTable) {
    const std::vector<uint32_t> texels = {0xFF00FF00};
    const TriTexture texture = TriTest::MakeTexture(texels, 1);
    const TriScanVertex v[3] = {TriTest::ScanVertex(0, 0), TriTest::ScanVertex(4, 0),
                                TriTest::ScanVertex(0, 4)};
    TriTest::Canvas canvas(4, 4);
    TriRasterizer::DrawTriangle(true, false, false, false, v, canvas.Bits(), canvas.Pitch(),
                                texture, TriColor{}, 0x8888, false, canvas.Bounds());
    EXPECT_EQ(canvas.At(0, 0), 0xFF00FF00u);
    TriRasterizer::InitTable();
    EXPECT_EQ(std::string(TriRasterizer::VariantName(16)), "DrawTri_ARGB8888_T");
}

// Untextured triangles without vertex colours draw nothing, whatever the other flags.
TEST(SwTriTable, UntexturedWithoutVertexColoursDrawsNothing) {
    const TriScanVertex v[3] = {TriTest::ScanVertex(0, 0), TriTest::ScanVertex(4, 0),
                                TriTest::ScanVertex(0, 4)};
    for (int format : {0x8888, 0x888, 0x565, 0x555}) {
        for (int flags = 0; flags < 8; ++flags) {
            TriTest::Canvas canvas(4, 4, format == 0x565 || format == 0x555 ? 2 : 4);
            canvas.Fill(0x1234);
            TriRasterizer::DrawTriangle(false, flags & 4, false, flags & 2, v, canvas.Bits(),
                                        canvas.Pitch(), TriTexture{}, TriColor{}, format, flags & 1,
                                        canvas.Bounds());
            EXPECT_EQ(canvas.At(1, 1), 0x1234u);
        }
    }
}

}  // namespace
}  // namespace Zest
