// Whole scenes through the driver, each compared with the hash of its known-good pixels: a
// textured quad placed as is, rotated, scaled and mirrored, on every target format, drawn
// plain, blended, tinted, vertex-coloured and filtered. On a mismatch the actual picture, the
// picture the plain reference draws and their difference are written as PNG files into
// "swtri-golden" under the working directory (the build folder under ctest).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PngWriter.h"
#include "framework/swtri/TriRasterizer.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/framework/swtri/TriReference.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

using TriTest::Canvas;

// The canvas is 40 by 40 pixels. QuadStrip centres the quad at 19.5, half a pixel before the
// midpoint.
constexpr int kCanvasSize = 40;
// The texture is 16 by 16 texels. At scale 1 the quad's half side is 8, so it spans 16 canvas
// units. With the translucent ramp x * 16 + 8, column 15 reaches alpha 248.
constexpr int kTextureSize = 16;

// One row of the golden table. format is the driver's format code (0x8888, 0x888, 0x565 or 0x555).
// scale multiplies the texture size, color is the tint (all channels 255 means untinted, as
// DrawStrip's tinted test shows) and hash is the FNV-1a of the drawn canvas bytes.
struct Scene {
    const char* name;
    int format;
    double degrees;
    double scale;
    bool mirrored;
    bool translucent;
    bool linear;
    Color color;
    bool vertexColors;
    uint64_t hash;
};

// A texture with stripes, a diagonal and, when translucent, alpha rising across it with a
// transparent corner.
TriReference::Texture MakeTexture(bool translucent) {
    // Texels are stored row by row at index y * 16 + x, the order ReadTexel and Bilinear index
    // them by.
    TriReference::Texture texture;
    texture.width = kTextureSize;
    texture.height = kTextureSize;
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            uint32_t alpha = 255;
            if (translucent) {
                // The ten texels with x + y < 4 get alpha 0. Every other texel gets x * 16 + 8,
                // for example 88 at column 5. Column 0 below that corner gets 8, which
                // ShadePixel's alpha <= 8 test skips when blending.
                alpha = x + y < 4 ? 0 : static_cast<uint32_t>(x * 16 + 8);
            }
            // Red switches every four columns: columns 0-3 and 8-11 get 30, and columns 4-7 and
            // 12-15 get 240.
            const uint32_t red = (x / 4) % 2 != 0 ? 240 : 30;
            const uint32_t green = static_cast<uint32_t>(y * 16);
            const uint32_t blue = x == y ? 255 : 90;
            texture.texels.push_back(alpha << 24 | red << 16 | green << 8 | blue);
        }
    }
    return texture;
}

// The texture's corners, turned about the canvas centre, scaled and optionally mirrored.
std::vector<TriVertex> QuadStrip(const Scene& scene) {
    // Degrees are turned into radians for std::cos and std::sin.
    const double angle = scene.degrees * M_PI / 180;
    // Half the quad's side in canvas pixels. For example, scale 1.5 gives 12, so the quad is 24
    // pixels wide before rotation.
    const double half = kTextureSize * scene.scale / 2;
    const double centre = kCanvasSize / 2.0 - 0.5;
    // The order (-1,-1), (1,-1), (-1,1), (1,1) makes a two-triangle strip. DrawStrip turns it into
    // (0,1,2) and (1,3,2).
    const double corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // ARGB colours per corner. They take part only when scene.vertexColors is set.
    const uint32_t colours[4] = {0xFFFFFFFF, 0xC0FF4020, 0x8020FF40, 0xF04080FF};
    std::vector<TriVertex> strip;
    for (int i = 0; i < 4; ++i) {
        // Mirroring negates x before rotation. Each corner keeps its u, so the texture appears
        // flipped left to right.
        const double x = corners[i][0] * half * (scene.mirrored ? -1 : 1);
        const double y = corners[i][1] * half;
        TriVertex vertex;
        vertex.x = static_cast<float>(centre + x * std::cos(angle) - y * std::sin(angle));
        vertex.y = static_cast<float>(centre + x * std::sin(angle) + y * std::cos(angle));
        // Corner coordinates -1 and 1 map to texture coordinates 0 and 1, so the quad shows the
        // whole texture once.
        vertex.u = static_cast<float>((corners[i][0] + 1) / 2);
        vertex.v = static_cast<float>((corners[i][1] + 1) / 2);
        vertex.color = colours[i];
        strip.push_back(vertex);
    }
    return strip;
}

// The two 16-bit formats take 2 bytes per pixel; 0x888 and 0x8888 both take 4.
int PixelBytes(int format) {
    return format == 0x565 || format == 0x555 ? 2 : 4;
}

// A grey checkerboard background, so that blending shows.
void FillBackground(Canvas& canvas, int format) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            // The squares are 5 pixels wide, giving an 8 by 8 board over the 40-pixel canvas.
            const bool dark = (x / 5 + y / 5) % 2 == 0;
            if (PixelBytes(format) == 2) {
                // 16-bit values are written raw in the target's own pixel layout.
                canvas.Set(x, y, dark ? 0x2104 : 0x6318);
            } else {
                // The light squares do not have full alpha, so the destination alpha takes part in
                // ARGB8888 blends.
                canvas.Set(x, y, dark ? 0xFF202020 : 0xC0606060);
            }
        }
    }
}

// 64-bit FNV-1a over every canvas byte in order. Moving a pixel changes the hash as well as
// changing its value.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001B3ull;
    }
    return hash;
}

// The canvas as opaque 0xAARRGGBB, 16-bit pixels widened.
Fixtures::Picture ToPicture(const Canvas& canvas, int format) {
    Fixtures::Picture picture;
    picture.mWidth = canvas.Width();
    picture.mHeight = canvas.Height();
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const uint32_t p = canvas.At(x, y);
            uint32_t argb = p;
            if (format == 0x565) {
                // Each field is shifted to the top of its byte, not replicated. For example, 565
                // white 0xFFFF becomes 0xF8FCF8 before the alpha is added.
                argb = ((p >> 11) & 31) << 19 | ((p >> 5) & 63) << 10 | (p & 31) << 3;
            } else if (format == 0x555) {
                argb = ((p >> 10) & 31) << 19 | ((p >> 5) & 31) << 11 | (p & 31) << 3;
            }
            // Alpha is forced to 255 so the PNG shows colour regardless of what ARGB8888 stored in
            // the alpha byte.
            picture.mPixels.push_back(argb | 0xFF000000);
        }
    }
    return picture;
}

void WritePng(const std::filesystem::path& path, const Fixtures::Picture& picture) {
    WritePngFile(path.string(), picture.mPixels.data(), picture.mWidth, picture.mHeight,
                 picture.mWidth, true);
}

void WriteFailurePictures(const Scene& scene, const Canvas& actual, const Canvas& expected) {
    // The folder is relative to the process's working directory and is created if it does not
    // exist.
    const std::filesystem::path folder = std::filesystem::current_path() / "swtri-golden";
    std::filesystem::create_directories(folder);
    const std::string stem = (folder / scene.name).string();
    // Only the size of this copy is kept. Each pixel is then set to black where the raw canvas
    // values agree and red where they differ, so differences hidden by widening still show.
    Fixtures::Picture difference = ToPicture(actual, scene.format);
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            difference.mPixels[y * actual.Width() + x] =
                actual.At(x, y) == expected.At(x, y) ? 0xFF000000 : 0xFFFF0000;
        }
    }
    WritePng(stem + "-actual.png", ToPicture(actual, scene.format));
    WritePng(stem + "-expected.png", ToPicture(expected, scene.format));
    WritePng(stem + "-difference.png", difference);
    ADD_FAILURE() << "pictures written to " << stem << "-*.png";
}

// Not every channel is 255, so DrawStrip treats scenes using this colour as tinted.
const Color kTint(255, 200, 120, 230);

// Each format appears with several flag combinations. Any rasterizer change that alters a single
// pixel of a scene requires that scene's hash to change.
const Scene kScenes[] = {
    {"identity-argb8888-plain", 0x8888, 0, 1, false, false, false, Color::White, false,
     0x692f3fe50453ba65},
    {"rotated-argb8888-blended", 0x8888, 30, 1.5, false, true, false, Color::White, false,
     0x8f8a957911ecfda7},
    {"scaled-argb8888-filtered", 0x8888, 0, 2.1, false, false, true, Color::White, false,
     0x3c112a477c683238},
    {"mirrored-argb8888-tinted", 0x8888, 10, 1.2, true, false, false, kTint, false,
     0xca5a2fff0ad0e874},
    {"identity-rgb888-blended-tinted", 0x888, 0, 1, false, true, false, kTint, false,
     0x2a4eb76c0ec6cbda},
    {"rotated-rgb888-filtered-vertex", 0x888, -45, 1.6, false, true, true, Color::White, true,
     0xeca0a33e563e99d1},
    {"scaled-rgb565-plain", 0x565, 0, 0.7, false, false, false, Color::White, false,
     0xd5a53d312e89ebad},
    {"rotated-rgb565-blended", 0x565, 60, 1.4, false, true, false, Color::White, false,
     0xd251cdc9f7daab29},
    {"mirrored-rgb565-filtered-tinted", 0x565, 0, 1.8, true, true, true, kTint, false,
     0x371650e5c6c5276a},
    {"identity-rgb555-tinted", 0x555, 0, 1, false, false, false, kTint, false, 0xf2fc4f6efa16c435},
    {"rotated-rgb555-blended-vertex-tinted", 0x555, 20, 1.5, false, true, false, kTint, true,
     0x4070ca3b97365785},
    {"scaled-rgb555-filtered", 0x555, 0, 2.3, false, true, true, Color::White, false,
     0xf185c86bcd8390df},
    {"rotated-argb8888-vertex-tinted", 0x8888, 75, 1.3, false, false, false, kTint, true,
     0xe621e45895c8722d},
};

TEST(SwTriGolden, ScenesMatchTheirHashes) {
    for (const Scene& scene : kScenes) {
        // Labels every failure below with the scene name.
        SCOPED_TRACE(scene.name);
        const TriReference::Texture texture = MakeTexture(scene.translucent);
        MemoryImage image;
        image.SetBits(texture.texels.data(), texture.width, texture.height, true);
        const std::vector<TriVertex> strip = QuadStrip(scene);

        Canvas actual(kCanvasSize, kCanvasSize, PixelBytes(scene.format));
        FillBackground(actual, scene.format);
        // The background copy is used to count changed pixels. expected starts from the same
        // background, so the reference draws over identical pixels.
        const Canvas background = actual;
        Canvas expected = actual;
        // The canvas bounds are passed as the clip, so only the canvas limits the drawing.
        TriRasterizer::DrawTriangleStrip(strip.data(), 4, &image, scene.color, 0, actual.Bounds(),
                                         actual.Bits(), actual.Pitch(), scene.format, scene.linear,
                                         scene.vertexColors);
        // A hash of a scene that draws nothing would prove little.
        int changed = 0;
        for (int y = 0; y < kCanvasSize; ++y) {
            for (int x = 0; x < kCanvasSize; ++x) {
                changed += actual.At(x, y) != background.At(x, y);
            }
        }
        // At least 101 of the 1600 pixels must change. The scale-0.7 scene covers about 11.2 by
        // 11.2, roughly 125 pixels, close to this limit.
        EXPECT_GT(changed, 100);
        const uint64_t hash = Fnv1a(actual.Bytes());
        // Passing depends only on the hash. The reference runs only on a mismatch, to produce the
        // expected picture for the files.
        if (hash != scene.hash) {
            // The texture flags are taken from the MemoryImage, so the reference chooses blending
            // the same way the image reports.
            TriReference::DrawStrip(strip, &texture, image.mHasAlpha, image.mHasTrans, scene.color,
                                    expected.Bounds(), expected, scene.format, scene.linear,
                                    scene.vertexColors);
            ADD_FAILURE() << std::hex << "hash 0x" << hash << " expected 0x" << scene.hash;
            WriteFailurePictures(scene, actual, expected);
        }
    }
}

}  // namespace
}  // namespace Zest
