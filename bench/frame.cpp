// A busy 800x600 frame: a background, 150 sprites of 64 to 200 pixels (most drawn normally, some
// tinted, some additive) and 20 lines of system-font text, drawn through the drawing context and,
// for comparison, composed by pixman (text as cached coverage masks) in interleaved rounds. The
// frame is also timed with the plain blit loops and without the glyph cache, as the code stood
// before either.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/BlitSpans.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Text.h"

namespace {

using Zest::Color;
using Zest::Graphics;
using Zest::MemoryImage;
namespace BlitSpans = Zest::BlitSpans;

// The memory-image target and the pixman target share this size, so both paths fill the same
// 480000 pixels.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprites = 150;
constexpr int kLines = 20;

// A disc with an opaque body and a soft rim on a clear square, or wholly translucent.
std::vector<uint32_t> SpritePixels(int size, bool translucent, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - size / 2.0, dy = y - size / 2.0;
            // d counts whole pixels inward from the rim: for size 64, a pixel 28 away from the
            // centre gives d = 31 - 28 = 3.
            const int d = size / 2 - 1 - static_cast<int>(std::sqrt(dx * dx + dy * dy));
            // Pixels outside the disc are clear, the outer 8 pixels ramp up by 32 per pixel (d = 3
            // gives 96), and deeper pixels are opaque.
            uint32_t alpha = d < 0 ? 0 : d >= 8 ? 255 : static_cast<uint32_t>(d * 32);
            if (translucent && alpha != 0) {
                // Translucent sprites keep clear pixels clear and squeeze the rest into 96 to 159,
                // so 255 becomes 96 + 63.
                alpha = 96 + (alpha >> 2);
            }
            // The colour bits follow a diagonal ramp offset by the seed, masked to 24 bits under
            // the alpha byte.
            pixels[static_cast<size_t>(y) * size + x] =
                alpha << 24 | ((static_cast<uint32_t>(x * 3 + y * 5) + seed) & 0xFFFFFF);
        }
    }
    return pixels;
}

// Each sprite is held in two forms, image for the drawing context and pix for pixman, both over
// the same pixels vector, which must not be resized once they exist; mask is set only for tinted
// sprites.
struct Sprite {
    int size, x, y;
    Color color;  // white for a plain draw
    int mode;
    MemoryImage image;
    std::vector<uint32_t> pixels;
    pixman_image_t* pix = nullptr;
    pixman_image_t* mask = nullptr;
};

// coverage wraps bits, whose rows are padded to a multiple of 4 bytes; fill holds the line's
// colour as a pixman solid.
struct Line {
    std::wstring text;
    int x, y;
    Color color;
    pixman_image_t* coverage = nullptr;  // a8
    pixman_image_t* fill = nullptr;
    std::vector<uint8_t> bits;
    int width = 0;
};

// Multiplying by 257 maps 8-bit channels exactly onto pixman's 16-bit range: 255 becomes 65535 and
// 128 becomes 32896.
pixman_color_t Wide(const Color& c) {
    const auto wide = [](int v) { return static_cast<uint16_t>(v * 257); };
    return {wide(c.mRed), wide(c.mGreen), wide(c.mBlue), wide(c.mAlpha)};
}

class Frame {
public:
    Frame() : mFont("DejaVu Sans", 11) {
        // A fixed seed means every run places the same sprites.
        std::mt19937 random(600);
        std::vector<uint32_t> background(kWidth * kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            background[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        }
        mBackground.SetBits(background.data(), kWidth, kHeight, true);
        // pixman gets its own copy of the background, and mPixBackground points into that copy's
        // data.
        mPixBackgroundBits = background;
        mPixBackground = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight,
                                                  mPixBackgroundBits.data(), kWidth * 4);
        mTarget.Create(kWidth, kHeight);
        mTarget.SetImageMode(false, false);
        mPixTargetBits.assign(kWidth * kHeight, 0);
        mPixTarget = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight,
                                              mPixTargetBits.data(), kWidth * 4);

        for (int i = 0; i < kSprites; ++i) {
            auto sprite = std::make_unique<Sprite>();
            // random() % 137 gives 0 to 136, so sizes run from 64 to 200.
            sprite->size = 64 + static_cast<int>(random() % 137);
            // Positions start 100 pixels before the left and top edges and reach the right and
            // bottom ones, so many sprites are clipped at the frame edges.
            sprite->x = static_cast<int>(random() % (kWidth + 100)) - 100;
            sprite->y = static_cast<int>(random() % (kHeight + 100)) - 100;
            // Of the ten kinds, kind 9 draws additively, 8 is tinted, 7 uses translucent pixels,
            // and the rest are plain.
            const int kind = static_cast<int>(random() % 10);
            sprite->mode = kind == 9 ? Zest::kDrawModeAdditive : Zest::kDrawModeNormal;
            sprite->color = kind == 8 ? Color(255, 200, 120, 200) : Color::White;
            sprite->pixels = SpritePixels(sprite->size, kind == 7, static_cast<uint32_t>(random()));
            sprite->image.SetBits(sprite->pixels.data(), sprite->size, sprite->size, true);
            sprite->pix = pixman_image_create_bits(PIXMAN_a8r8g8b8, sprite->size, sprite->size,
                                                   sprite->pixels.data(), sprite->size * 4);
            if (sprite->color != Color::White) {
                const pixman_color_t tint = Wide(sprite->color);
                // A solid mask with component alpha scales each sprite channel by the matching
                // tint channel, which is pixman's counterpart to colorizing.
                sprite->mask = pixman_image_create_solid_fill(&tint);
                pixman_image_set_component_alpha(sprite->mask, 1);
            }
            mSprites.push_back(std::move(sprite));
        }

        Zest::Graphics g(&mTarget);
        for (int i = 0; i < kLines; ++i) {
            auto line = std::make_unique<Line>();
            line->text = L"Line " + std::to_wstring(i) + L": the cafe opens at nine, coffee 3.50";
            // Lines step 28 pixels down from 25, so the last one sits at 25 + 19 * 28 = 557, and
            // they indent in a cycle of 20, 60 and 100.
            line->x = 20 + (i % 3) * 40;
            line->y = 25 + i * 28;
            line->color = Color(20 + i * 10, 40, 200 - i * 5, 255);
            line->width = mFont.StringWidth(line->text);
            const int height = mFont.GetHeight();
            // The width is rounded up to whole 4-byte words, as pixman rows need: a width of 301
            // gives a stride of 304.
            const int stride = (line->width + 3) & ~3;
            line->bits.assign(static_cast<size_t>(stride) * height, 0);
            mFont.mHFont->Render(line->text, line->bits.data(), line->width, height, stride, 0);
            // pixman takes the buffer as uint32_t*, so the bytes are reinterpreted; the a8 mask
            // reads one coverage byte per pixel.
            line->coverage =
                pixman_image_create_bits(PIXMAN_a8, line->width, height,
                                         reinterpret_cast<uint32_t*>(line->bits.data()), stride);
            const pixman_color_t fill = Wide(line->color);
            line->fill = pixman_image_create_solid_fill(&fill);
            mLines.push_back(std::move(line));
        }
    }
    // The destructor releases each pixman image made in the constructor; its body runs before the
    // members are destroyed, so the pixel vectors outlive the images.
    ~Frame() {
        for (auto& sprite : mSprites) {
            pixman_image_unref(sprite->pix);
            if (sprite->mask != nullptr) {
                pixman_image_unref(sprite->mask);
            }
        }
        for (auto& line : mLines) {
            pixman_image_unref(line->coverage);
            pixman_image_unref(line->fill);
        }
        pixman_image_unref(mPixBackground);
        pixman_image_unref(mPixTarget);
    }

    void DrawOurs() {
        Graphics g(&mTarget);
        // The opaque background covers the whole target, so each call starts from the same
        // picture.
        g.DrawImage(&mBackground, 0, 0);
        for (auto& sprite : mSprites) {
            g.SetColor(sprite->color);
            g.SetColorizeImages(sprite->color != Color::White);
            g.SetDrawMode(sprite->mode);
            g.DrawImage(&sprite->image, sprite->x, sprite->y);
        }
        // The last sprite's colorize and draw mode are reset here, so the text is drawn normally.
        g.SetColorizeImages(false);
        g.SetDrawMode(Zest::kDrawModeNormal);
        g.SetFont(&mFont);
        for (auto& line : mLines) {
            g.SetColor(line->color);
            g.DrawString(line->text, line->x, line->y);
        }
    }

    void DrawPixman() {
        // SRC replaces every target pixel with the background, matching the opaque background
        // draw.
        pixman_image_composite32(PIXMAN_OP_SRC, mPixBackground, nullptr, mPixTarget, 0, 0, 0, 0, 0,
                                 0, kWidth, kHeight);
        for (auto& sprite : mSprites) {
            // Additive sprites map to ADD and the rest to OVER; pixman clips each rectangle to the
            // target.
            const pixman_op_t op =
                sprite->mode == Zest::kDrawModeAdditive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
            pixman_image_composite32(op, sprite->pix, sprite->mask, mPixTarget, 0, 0, 0, 0,
                                     sprite->x, sprite->y, sprite->size, sprite->size);
        }
        for (auto& line : mLines) {
            // The mask's top goes an ascent above line->y, which treats line->y as the text
            // baseline.
            pixman_image_composite32(PIXMAN_OP_OVER, line->fill, line->coverage, mPixTarget, 0, 0,
                                     0, 0, line->x, line->y - mFont.GetAscent(), line->width,
                                     mFont.GetHeight());
        }
    }

private:
    Zest::SysFont mFont;
    MemoryImage mBackground, mTarget;
    std::vector<std::unique_ptr<Sprite>> mSprites;
    std::vector<std::unique_ptr<Line>> mLines;
    std::vector<uint32_t> mPixBackgroundBits, mPixTargetBits;
    pixman_image_t* mPixBackground = nullptr;
    pixman_image_t* mPixTarget = nullptr;
};

// The blit level and the glyph cache are set through free functions rather than per frame, so each
// interleaved round sets its own before drawing.
void CompareFrames() {
    Frame frame;
    const BlitSpans::Level best = BlitSpans::Best();
    BenchRounds::Rounds rounds;
    rounds.Add("frame", [&] {
        BlitSpans::Force(best);
        Plat::SetGlyphCacheEnabled(true);
        frame.DrawOurs();
    });
    rounds.Add("frame, plain loops, no glyph cache", [&] {
        BlitSpans::Force(BlitSpans::Level::Plain);
        Plat::SetGlyphCacheEnabled(false);
        frame.DrawOurs();
    });
    rounds.Add("frame pixman", [&] { frame.DrawPixman(); });
    rounds.Run(11, 0.02);
    // The fastest level and the cache are restored, so BM_Frame, which runs afterwards, measures
    // the default path.
    BlitSpans::Force(best);
    Plat::SetGlyphCacheEnabled(true);

    std::printf("busy 800x600 frame: background, %d sprites, %d lines of text\n", kSprites, kLines);
    // Each round is listed against the pixman round as its reference.
    rounds.Print({{"frame", {"frame pixman"}},
                  {"frame, plain loops, no glyph cache", {"frame pixman"}},
                  {"frame pixman", {"frame pixman"}}},
                 {"x pixman"});
    std::printf("key: frame %.2f ms, %.2fx pixman (before: %.2f ms)\n",
                rounds.Seconds("frame") * 1e3, rounds.Ratio("frame", "frame pixman"),
                rounds.Seconds("frame, plain loops, no glyph cache") * 1e3);
}

void BM_Frame(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) {
        frame.DrawOurs();
    }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace

// The comparison runs and prints before the benchmark library takes over, so its table comes
// first.
int main(int argc, char** argv) {
    CompareFrames();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
