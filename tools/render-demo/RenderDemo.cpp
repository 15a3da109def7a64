// Draws a test card through the drawing context into a memory image - fills, lines, alpha and
// additive blits, stretched and matrix-transformed images, a nine-part box - and writes it as
// a PNG, so that what the software blitters draw can be looked at.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "framework/app/Matrix3.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PngWriter.h"
#include "framework/swtri/TriRasterizer.h"

namespace {

using Zest::Color;
using Zest::Graphics;
using Zest::MemoryImage;
using Zest::Rect;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A round sprite with a soft edge: opaque centre, translucent rim, transparent corners.
void MakeBall(MemoryImage& image, int size, uint32_t rgb) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            const double a = std::clamp((1.0 - d) * 4.0, 0.0, 1.0);
            pixels[static_cast<size_t>(y) * size + x] = static_cast<uint32_t>(a * 255) << 24 | rgb;
        }
    }
    image.SetBits(pixels.data(), size, size, true);
}

// A checker picture with a frame, for stretches and the nine-part box.
void MakeChecker(MemoryImage& image, int size) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            const bool dark = ((x / 4) + (y / 4)) % 2 != 0;
            pixels[static_cast<size_t>(y) * size + x] =
                edge ? 0xFFFFD040 : (dark ? 0xFF304080 : 0xFFA0B0E0);
        }
    }
    image.SetBits(pixels.data(), size, size, true);
}

void DrawCard(Graphics& g, MemoryImage& ball, MemoryImage& glow, MemoryImage& checker) {
    // Background bands and a grid of lines.
    for (int i = 0; i < 8; ++i) {
        g.SetColor(Color(20 + i * 10, 24 + i * 8, 40 + i * 12));
        g.FillRect(0, i * kHeight / 8, kWidth, kHeight / 8);
    }
    g.SetColor(Color(255, 255, 255, 60));
    for (int x = 0; x < kWidth; x += 32) {
        g.DrawLine(x, 0, x, kHeight);
    }
    g.SetColor(Color(255, 200, 0));
    for (int i = 0; i < 12; ++i) {
        const double a = i * Zest::kPi / 6;
        g.DrawLine(100, 100, 100 + static_cast<int>(80 * std::cos(a)),
                   100 + static_cast<int>(80 * std::sin(a)));
    }
    g.SetColor(Color::White);
    g.DrawRect(10, 10, 180, 180);

    // Translucent fills and alpha blits.
    g.SetColor(Color(255, 0, 0, 128));
    g.FillRect(220, 20, 120, 80);
    g.SetColor(Color(0, 255, 0, 128));
    g.FillRect(260, 60, 120, 80);
    for (int i = 0; i < 5; ++i) {
        g.DrawImage(&ball, 400 + i * 40, 30);
    }
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 128, 128, 160));
    g.DrawImage(&ball, 400, 90);
    g.SetColorizeImages(false);

    // Additive glows.
    g.SetDrawMode(Zest::kDrawModeAdditive);
    for (int i = 0; i < 4; ++i) {
        g.DrawImage(&glow, 420 + i * 30, 160 + (i % 2) * 20);
    }
    g.SetDrawMode(Zest::kDrawModeNormal);

    // Stretches: smooth and nearest-pixel.
    g.DrawImage(&checker, 20, 220, 200, 120);
    g.SetFastStretch(true);
    g.DrawImage(&checker, 240, 220, 200, 120);
    g.SetFastStretch(false);

    // A nine-part box and a clipped, translated group.
    g.DrawImageBox(Rect(460, 220, 160, 100), &checker);
    g.PushState();
    g.Translate(20, 360);
    g.ClipRect(0, 0, 150, 100);
    g.DrawImage(&checker, Rect(-20, -20, 200, 200), Rect(0, 0, 32, 32));
    g.PopState();

    // Matrix-transformed images go to the triangle rasterizer.
    Zest::Matrix3 matrix;
    matrix.Translate(-16, -16);
    matrix.RotateDegrees(30);
    matrix.Scale(2, 2);
    g.SetLinearBlend(true);
    g.DrawImageMatrix(&checker, matrix, Rect(0, 0, 32, 32), 300, 410);
    matrix.Scale(0.75f, 0.75f);
    g.DrawImageMatrix(&ball, matrix, Rect(0, 0, 48, 48), 450, 410);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-demo OUT.png\n");
        return 2;
    }
    Zest::TriRasterizer::InitTable();
    MemoryImage canvas;
    std::vector<uint32_t> opaque(static_cast<size_t>(kWidth) * kHeight, 0xFF000000);
    canvas.SetBits(opaque.data(), kWidth, kHeight, true);
    MemoryImage ball;
    MakeBall(ball, 48, 0x40A0FF);
    MemoryImage glow;
    MakeBall(glow, 64, 0xFF6020);
    MemoryImage checker;
    MakeChecker(checker, 32);

    Graphics g(&canvas);
    DrawCard(g, ball, glow, checker);
    if (!WritePngFile(argv[1], canvas)) {
        std::fprintf(stderr, "render-demo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
