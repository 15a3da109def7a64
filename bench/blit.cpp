// Blits of the memory image. First, 256x256 sprites drawn through the drawing context in
// interleaved rounds against pixman doing the same composite, against a memcpy of the same bytes
// and against the plain loops the SIMD kernels replace, printed as ratios with the key ones on
// the last line. Then Google Benchmark's runs of whole 1024x768 frames and smooth stretches.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "framework/display/DirectLoops.h"
#include "framework/graphics/BlitSpans.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"

namespace {

using Zest::Color;
using Zest::Graphics;
using Zest::MemoryImage;
using Zest::Rect;
namespace BlitSpans = Zest::BlitSpans;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

// A frame whose pixels follow the given rule of x and y.
template <typename Rule>
void MakeFrame(MemoryImage& image, int width, int height, Rule rule) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<size_t>(y) * width + x] = rule(x, y);
        }
    }
    // The pixels buffer is local and goes away when MakeFrame returns, so the image is handed
    // everything it needs in this single SetBits call.
    image.SetBits(pixels.data(), width, height, true);
}

// Alpha is forced to 0xFF, so every pixel is fully opaque; the low 24 bits vary with x and y, so
// the frame is not one repeated value.
uint32_t Opaque(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 2654435761u ^ y);
}

// Sprite-like: transparent background, opaque shapes, translucent edges.
uint32_t Sprite(int x, int y) {
    // 32x32 cells are numbered 0, 1, 2 in diagonal bands; e.g. x=40, y=70 gives (1 + 2) % 3 = 0, a
    // fully clear pixel that keeps only its colour bits.
    const int cell = (x / 32 + y / 32) % 3;
    const uint32_t rgb = static_cast<uint32_t>(x * 7 + y * 13) & 0xFFFFFF;
    if (cell == 0) {
        return rgb;
    }
    // Cells 1 and 2 are opaque except their first two columns and rows, which get alpha 0x80:
    // x=33, y=5 is cell 1 with x % 32 = 1 < 2, so alpha is 0x80.
    const bool edge = x % 32 < 2 || y % 32 < 2;
    return (edge ? 0x80000000u : 0xFF000000u) | rgb;
}

// Alpha is (x + y) & 0xFF with the low bit set, so it is odd and never zero; e.g. x=10, y=20 gives
// 30 | 1 = 31. x ^ y stays under 1024 on this frame, so it never reaches the alpha byte.
uint32_t Translucent(int x, int y) {
    return static_cast<uint32_t>(((x + y) & 0xFF) | 1) << 24 | static_cast<uint32_t>(x ^ y);
}

// Counts one full frame of 4-byte pixels per iteration (3,145,728 bytes), whatever the source
// size. The stretch runs therefore count the target frame, not the source.
void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kPixels * 4));
}

// The ceiling the blits are set against: a plain copy of one frame's bytes.
void BM_Memcpy(benchmark::State& state) {
    std::vector<uint32_t> src(kPixels, 0xFF123456), dest(kPixels);
    for (auto _ : state) {
        std::memcpy(dest.data(), src.data(), kPixels * 4);
        // DoNotOptimize and ClobberMemory keep the compiler from dropping a copy whose result is
        // never read.
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_Memcpy);

// Source rule, destination alpha (opaque or not), blit colour and mode.
template <uint32_t (*kSource)(int, int)>
void BlitFrame(benchmark::State& state, bool opaqueTarget, const Color& color, int mode) {
    // Both images are built once, outside the timed loop. Each iteration blits over the previous
    // result, so a translucent target is never reset between runs.
    MemoryImage source;
    MakeFrame(source, kWidth, kHeight, kSource);
    MemoryImage target;
    MakeFrame(target, kWidth, kHeight, opaqueTarget ? Opaque : Translucent);
    for (auto _ : state) {
        target.Blt(&source, 0, 0, Rect(0, 0, kWidth, kHeight), color, mode);
        // Reading mBits marks the blit's writes as used.
        benchmark::DoNotOptimize(target.mBits.get());
    }
    SetBytes(state);
}

// Each variant below changes one thing against this case. The changes are the source's alpha
// (Sprite, Translucent), the target's alpha, a non-white colour, or the additive mode.
void BM_BltOpaqueOntoOpaque(benchmark::State& state) {
    BlitFrame<Opaque>(state, true, Color::White, Zest::kDrawModeNormal);
}
void BM_BltSpriteOntoOpaque(benchmark::State& state) {
    BlitFrame<Sprite>(state, true, Color::White, Zest::kDrawModeNormal);
}
void BM_BltAlphaOntoOpaque(benchmark::State& state) {
    BlitFrame<Translucent>(state, true, Color::White, Zest::kDrawModeNormal);
}
void BM_BltAlphaOntoAlpha(benchmark::State& state) {
    BlitFrame<Translucent>(state, false, Color::White, Zest::kDrawModeNormal);
}
void BM_BltAlphaTinted(benchmark::State& state) {
    BlitFrame<Translucent>(state, true, Color(200, 150, 100, 180), Zest::kDrawModeNormal);
}
void BM_BltAlphaAdditive(benchmark::State& state) {
    BlitFrame<Translucent>(state, true, Color::White, Zest::kDrawModeAdditive);
}
BENCHMARK(BM_BltOpaqueOntoOpaque);
BENCHMARK(BM_BltSpriteOntoOpaque);
BENCHMARK(BM_BltAlphaOntoOpaque);
BENCHMARK(BM_BltAlphaOntoAlpha);
BENCHMARK(BM_BltAlphaTinted);
BENCHMARK(BM_BltAlphaAdditive);

// A smooth stretch to a full 1024x768 frame from a source of the given size.
void BM_StretchSmooth(benchmark::State& state) {
    // The source size comes from the Args below: 512x384 is stretched up 2x, 1024x768 is 1:1, and
    // 2048x1536 is halved.
    const int srcWidth = static_cast<int>(state.range(0));
    const int srcHeight = static_cast<int>(state.range(1));
    MemoryImage source;
    MakeFrame(source, srcWidth, srcHeight, Sprite);
    MemoryImage target;
    MakeFrame(target, kWidth, kHeight, Opaque);
    const Rect frame(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        // The final false is the one argument that differs from BM_StretchFast's call on the same
        // kind of frames.
        target.StretchBlt(&source, frame, Rect(0, 0, srcWidth, srcHeight), frame, Color::White,
                          Zest::kDrawModeNormal, false);
        benchmark::DoNotOptimize(target.mBits.get());
    }
    SetBytes(state);
}
BENCHMARK(BM_StretchSmooth)->Args({512, 384})->Args({1024, 768})->Args({2048, 1536});

// Same setup as the 512x384 smooth case, but with the last StretchBlt argument true, so the two
// can be compared directly.
void BM_StretchFast(benchmark::State& state) {
    MemoryImage source;
    MakeFrame(source, 512, 384, Sprite);
    MemoryImage target;
    MakeFrame(target, kWidth, kHeight, Opaque);
    const Rect frame(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        target.StretchBlt(&source, frame, Rect(0, 0, 512, 384), frame, Color::White,
                          Zest::kDrawModeNormal, true);
        benchmark::DoNotOptimize(target.mBits.get());
    }
    SetBytes(state);
}
BENCHMARK(BM_StretchFast);

// ---- Sprites side by side with pixman ---------------------------------------------------------

constexpr int kSprite = 256;
// At 100,100 the 256x256 sprite spans 100..355 on both axes, wholly inside the 1024x768 frame.
constexpr int kAt = 100;  // where the sprites go on the frame

// An opaque disc with a soft rim on a clear square.
uint32_t SoftDisc(int x, int y) {
    // d is how far inside a radius of 127 the pixel lies, in whole pixels. It is 127 at the
    // centre, 0 on the rim and negative outside.
    const int dx = x - kSprite / 2, dy = y - kSprite / 2;
    const int d =
        kSprite / 2 - 1 - static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    // Alpha ramps over the last 8 pixels: d < 0 is clear, d = 0..7 gives 0, 32, ... 224, and d >=
    // 8 is opaque; e.g. d = 3 gives 96.
    const uint32_t alpha = d < 0 ? 0 : d >= 8 ? 255 : static_cast<uint32_t>(d * 32);
    // x*5 + y*9 is at most 3570, so shifted left by 8 it stays below the alpha byte; the low byte
    // is always 0x40.
    return alpha << 24 | static_cast<uint32_t>(x * 5 + y * 9) << 8 | 0x40;
}

// One way of drawing a sprite: ours through the context, and pixman's operator and mask.
struct SpriteCase {
    const char* name;
    uint32_t (*sprite)(int, int);
    bool opaqueTarget;
    // Any colour other than white turns on colourising in DrawOurs and adds a solid mask on the
    // pixman side.
    Color color;
    int mode;
    // pixman's operator for the same mode: OVER for normal drawing, ADD for additive.
    pixman_op_t op;
};

// Made on first use: the colours are other units' statics.
const std::vector<SpriteCase>& SpriteCases() {
    // The list is a static local, so it is built on first call and its elements stay at the same
    // addresses. The lambdas in CompareSprites capture &c into it.
    static const std::vector<SpriteCase> cases = {
        {"soft disc over opaque", SoftDisc, true, Color::White, Zest::kDrawModeNormal,
         PIXMAN_OP_OVER},
        {"translucent over opaque", Translucent, true, Color::White, Zest::kDrawModeNormal,
         PIXMAN_OP_OVER},
        {"translucent over alpha", Translucent, false, Color::White, Zest::kDrawModeNormal,
         PIXMAN_OP_OVER},
        {"tinted over opaque", Translucent, true, Color(200, 150, 100, 180), Zest::kDrawModeNormal,
         PIXMAN_OP_OVER},
        {"additive", Translucent, true, Color::White, Zest::kDrawModeAdditive, PIXMAN_OP_ADD},
        {"additive tinted", Translucent, true, Color(200, 150, 100, 180), Zest::kDrawModeAdditive,
         PIXMAN_OP_ADD},
    };
    return cases;
}

// Everything one sprite case draws with, kept alive for the rounds.
struct SpriteBench {
    // sprite and target are what ours draws with; pristine holds the target's starting pixels for
    // Restore.
    MemoryImage sprite, target, pristine;
    // pixman draws into its own copies of the pixels, so the two contenders never share target
    // memory.
    pixman_image_t* pixSprite = nullptr;
    pixman_image_t* pixTarget = nullptr;
    pixman_image_t* pixMask = nullptr;
    // These vectors hold the pixels the pixman images are created over, so they must not be
    // resized while those images exist.
    std::vector<uint32_t> pixSpriteBits, pixTargetBits, pixPristineBits;

    explicit SpriteBench(const SpriteCase& c) {
        MakeFrame(sprite, kSprite, kSprite, c.sprite);
        MakeFrame(target, kWidth, kHeight, c.opaqueTarget ? Opaque : Translucent);
        MakeFrame(pristine, kWidth, kHeight, c.opaqueTarget ? Opaque : Translucent);
        // Copies our sprite's and target's ARGB words, so pixman starts from the same pixels as
        // ours.
        pixSpriteBits.assign(sprite.GetArgbBits(), sprite.GetArgbBits() + kSprite * kSprite);
        pixTargetBits.assign(target.GetArgbBits(), target.GetArgbBits() + kPixels);
        pixPristineBits = pixTargetBits;
        // Strides are in bytes: kSprite*4 = 1024 for the sprite, kWidth*4 = 4096 for the target.
        pixSprite = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite,
                                             pixSpriteBits.data(), kSprite * 4);
        // An opaque target is x8r8g8b8, so pixman ignores its alpha byte; a translucent one is
        // a8r8g8b8, so its alpha takes part in the blend.
        pixTarget = pixman_image_create_bits(c.opaqueTarget ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8,
                                             kWidth, kHeight, pixTargetBits.data(), kWidth * 4);
        // Only a tinted case gets a mask; with white, pixMask stays null and the composite runs
        // without one.
        if (c.color != Color::White) {
            // Widens an 8-bit channel to pixman's 16 bits: 255*257 = 65535, 128*257 = 32896.
            const auto wide = [](int v) { return static_cast<uint16_t>(v * 257); };
            const pixman_color_t tint{wide(c.color.mRed), wide(c.color.mGreen), wide(c.color.mBlue),
                                      wide(c.color.mAlpha)};
            pixMask = pixman_image_create_solid_fill(&tint);
            // With component alpha each channel of the mask scales the matching channel of the
            // sprite separately, which applies the tint per channel.
            pixman_image_set_component_alpha(pixMask, 1);
        }
    }
    // pixMask is the only image left null in some cases, so it alone is checked.
    ~SpriteBench() {
        pixman_image_unref(pixSprite);
        pixman_image_unref(pixTarget);
        if (pixMask != nullptr) {
            pixman_image_unref(pixMask);
        }
    }

    // A translucent target would turn opaque under repeated draws: each draw starts from the
    // same pixels (the copy is in every contender's time alike).
    void Restore(const SpriteCase& c, uint32_t* bits, const uint32_t* pristineBits) {
        // Opaque targets return at once and are drawn over their previous result.
        if (c.opaqueTarget) {
            return;
        }
        // Copies back only the 256 rows under the sprite; row y starts at word (100 + y)*1024 +
        // 100.
        for (int y = 0; y < kSprite; ++y) {
            std::memcpy(bits + (kAt + y) * kWidth + kAt, pristineBits + (kAt + y) * kWidth + kAt,
                        kSprite * 4);
        }
    }
    void DrawOurs(const SpriteCase& c) {
        // The restore runs inside the timed work, so its cost is in this case's time.
        // CompareSprites subtracts it using the separate restore case.
        Restore(c, target.GetArgbBits(), pristine.GetArgbBits());
        // The context is built on every draw and its colour, colourise flag and mode are set from
        // the case, so that setup is part of ours' time.
        Graphics g(&target);
        g.SetColor(c.color);
        g.SetColorizeImages(c.color != Color::White);
        g.SetDrawMode(c.mode);
        g.DrawImage(&sprite, kAt, kAt);
    }
    void DrawPixman(const SpriteCase& c) {
        Restore(c, pixTargetBits.data(), pixPristineBits.data());
        // Source and mask origins are 0,0, the destination is kAt,kAt and the size is 256x256,
        // matching DrawOurs' DrawImage at kAt,kAt.
        pixman_image_composite32(c.op, pixSprite, pixMask, pixTarget, 0, 0, 0, 0, kAt, kAt, kSprite,
                                 kSprite);
    }
};

// The display path: a translucent sprite's prepared words drawn straight into a 32-bit surface.
struct DisplayBench {
    MemoryImage sprite;
    // bits.pixels points into this vector, so it must keep its size while bits is used.
    std::vector<uint32_t> surface = std::vector<uint32_t>(kPixels);
    Zest::SaturationTables tables;
    Zest::SurfaceBits bits;
    // prepared and additive share one words pointer and differ in their runs.
    Zest::SourceBits prepared, additive;

    DisplayBench() {
        MakeFrame(sprite, kSprite, kSprite, Translucent);
        // x and y come from the linear index: i = 1030 is x = 6, y = 1.
        for (size_t i = 0; i < kPixels; ++i) {
            surface[i] = Opaque(static_cast<int>(i % kWidth), static_cast<int>(i / kWidth));
        }
        bits.pixels = reinterpret_cast<uint8_t*>(surface.data());
        // The pitch is 4 bytes per pixel times 1024, i.e. 4096 bytes per row.
        bits.pitch = kWidth * 4;
        bits.width = kWidth;
        bits.height = kHeight;
        bits.bitCount = 32;
        const uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
        // Tables are built for 8 bits per channel before their pointers and sizes are copied into
        // bits, and they live as long as this object.
        tables.Build(8, 8, 8);
        for (int c = 0; c < 3; ++c) {
            bits.mask[c] = masks[c];
            bits.bits[c] = 8;
            // Channel c's shift is 16 - 8c, giving 16, 8 and 0 to match the masks 0xFF0000, 0xFF00
            // and 0xFF.
            bits.shift[c] = 16 - 8 * c;
            bits.saturate[c] = tables.Table(c);
            bits.saturateSize[c] = tables.Size(c);
        }
        bits.rgbOrder = true;
        const Zest::NativeDisplay& display = Zest::ImageHost::DefaultDisplay();
        // The sprite's prepared data is made once here, so Over, Tinted and Add time only the
        // drawing.
        prepared.words = sprite.GetNativeAlphaData(display);
        prepared.runs = sprite.GetRLAlphaData();
        prepared.width = additive.width = kSprite;
        prepared.height = additive.height = kSprite;
        additive.words = prepared.words;
        additive.runs = sprite.GetRLAdditiveData(display);
    }
    void Over() {
        Zest::DirectLoops::Blt(bits, prepared, {false, true}, kAt, kAt,
                               Rect(0, 0, kSprite, kSprite), Color::White);
    }
    // Differs from Over only in the colour 200,150,100,180 instead of white.
    void Tinted() {
        Zest::DirectLoops::Blt(bits, prepared, {false, true}, kAt, kAt,
                               Rect(0, 0, kSprite, kSprite), Color(200, 150, 100, 180));
    }
    // Uses the additive runs with the same words as Over.
    void Add() {
        Zest::DirectLoops::BltAdditive(bits, additive, kAt, kAt, Rect(0, 0, kSprite, kSprite),
                                       Color::White);
    }
};

void CompareSprites() {
    BenchRounds::Rounds rounds;
    // The memcpy case copies a 256x256 opaque block to the sprite's place in a frame-sized buffer,
    // the floor each draw is set against.
    std::vector<uint32_t> copySource(kSprite * kSprite, 0xFF123456), copyTarget(kPixels);
    rounds.Add("memcpy", [&] {
        for (int y = 0; y < kSprite; ++y) {
            std::memcpy(copyTarget.data() + (kAt + y) * kWidth + kAt,
                        copySource.data() + y * kSprite, kSprite * 4);
        }
        benchmark::ClobberMemory();
    });
    // unique_ptr keeps each SpriteBench at a fixed address while the vector grows, since the
    // lambdas capture the raw pointer b.
    std::vector<std::unique_ptr<SpriteBench>> benches;
    // The best level is read before any Force, so it can be put back after the rounds.
    const BlitSpans::Level best = BlitSpans::Best();
    for (const SpriteCase& c : SpriteCases()) {
        benches.push_back(std::make_unique<SpriteBench>(c));
        SpriteBench* b = benches.back().get();
        const std::string name = c.name;
        // Each of ours' variants forces its level inside the timed work, because rounds interleave
        // cases and the previous case may have left another level set.
        rounds.Add(name, [b, &c, best] {
            BlitSpans::Force(best);
            b->DrawOurs(c);
        });
        rounds.Add(name + " sse2", [b, &c] {
            BlitSpans::Force(BlitSpans::Level::Sse2);
            b->DrawOurs(c);
        });
        rounds.Add(name + " plain", [b, &c] {
            BlitSpans::Force(BlitSpans::Level::Plain);
            b->DrawOurs(c);
        });
        rounds.Add(name + " pixman", [b, &c] { b->DrawPixman(c); });
        // A restore-only case is timed for translucent targets, so its cost can be taken out of
        // both contenders' times later.
        if (!c.opaqueTarget) {
            rounds.Add(name + " restore",
                       [b, &c] { b->Restore(c, b->target.GetArgbBits(), b->pristine.GetArgbBits()); });
        }
    }
    DisplayBench display;
    // Two passes: the best level under the bare names, and Plain under names ending in " plain".
    for (const auto& [name, level] : {std::pair<std::string, BlitSpans::Level>{"", best},
                                      {" plain", BlitSpans::Level::Plain}}) {
        // The level is copied into a local and captured by value, so each lambda keeps its own
        // level after the loop's list is gone.
        const BlitSpans::Level use = level;
        // display is captured by reference and lives until CompareSprites returns, past Run.
        rounds.Add("display over" + name, [&display, use] {
            BlitSpans::Force(use);
            display.Over();
        });
        rounds.Add("display tinted" + name, [&display, use] {
            BlitSpans::Force(use);
            display.Tinted();
        });
        rounds.Add("display additive" + name, [&display, use] {
            BlitSpans::Force(use);
            display.Add();
        });
    }
    // With 15 rounds, each case's figure is the median: the 8th of its 15 sorted samples.
    rounds.Run(15);
    // Puts the best level back for the Google Benchmark runs that main starts next.
    BlitSpans::Force(best);

    // Any level other than Avx2 is printed as SSE2.
    std::printf("256x256 sprites onto a 1024x768 frame through Graphics::DrawImage (%s)\n",
                best == BlitSpans::Level::Avx2 ? "AVX2" : "SSE2");
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    std::string key = "key ratios (time over pixman):";
    for (const SpriteCase& c : SpriteCases()) {
        const std::string name = c.name;
        // Each case gives four rows (best, sse2, plain and pixman), each set over pixman and over
        // memcpy.
        for (const char* suffix : {"", " sse2", " plain", " pixman"}) {
            rows.push_back({name + suffix, {name + " pixman", "memcpy"}});
        }
        char part[128];
        if (c.opaqueTarget) {
            std::snprintf(part, sizeof part, " %s %.2f (memcpy %.2f);", c.name,
                          rounds.Ratio(name, name + " pixman"), rounds.Ratio(name, "memcpy"));
        } else {
            // Both contenders copy the pristine pixels back before each draw: the ratios of the
            // drawing alone leave that copy out.
            const double restore = rounds.Seconds(name + " restore");
            // E.g. ours 0.30 ms, pixman 0.40 ms and restore 0.10 ms give 0.20 / 0.30 = 0.67
            // instead of 0.75.
            const double ours = rounds.Seconds(name) - restore;
            const double pixman = rounds.Seconds(name + " pixman") - restore;
            // The restore row's first base is empty, so its pixman column prints "-".
            rows.push_back({name + " restore", {"", "memcpy"}});
            std::snprintf(part, sizeof part, " %s %.2f (memcpy %.2f, both without the restore);",
                          c.name, pixman > 0 ? ours / pixman : 0,
                          ours / rounds.Seconds("memcpy"));
        }
        key += part;
    }
    // Each display case is set against the pixman case drawing the same blend onto an opaque
    // target.
    const std::pair<const char*, const char*> displayCases[] = {
        {"display over", "translucent over opaque pixman"},
        {"display tinted", "tinted over opaque pixman"},
        {"display additive", "additive pixman"}};
    for (const auto& [name, pixman] : displayCases) {
        rows.push_back({name, {pixman, "memcpy"}});
        rows.push_back({std::string(name) + " plain", {pixman, "memcpy"}});
        char part[96];
        std::snprintf(part, sizeof part, " %s %.2f (memcpy %.2f);", name,
                      rounds.Ratio(name, pixman), rounds.Ratio(name, "memcpy"));
        key += part;
    }
    // Both bases are empty, so the memcpy row prints "-" in both ratio columns.
    rows.push_back({"memcpy", {"", ""}});
    rounds.Print(rows, {"x pixman", "x memcpy"});
    std::printf("%s\n", key.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // CompareSprites runs before benchmark::Initialize reads the arguments, so benchmark filters
    // do not affect it.
    CompareSprites();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
