// One frame of a comic strip's busy episode: a full-screen street, a heroine scaled and turned
// about her centre while she moves, and a masked sparkle turning on the loop, updated by one
// 10 ms step and drawn into a 1024x768 memory image. The reference in the same run draws the
// same pictures with plain blits; the ratio of the times is the cost of the matrix blits and of
// playing the actors.
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/files/DataPath.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/screens/Comix.h"
#include "tests/game/screens/ComixHostDouble.h"
#include "tests/support/TempFolder.h"

namespace {

std::unique_ptr<Zest::Image> Picture(int width, int height, bool soft) {
    auto image = ComixTest::SolidImage(width, height, 0);
    uint32_t* bits = image->GetArgbBits();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha =
                soft ? static_cast<uint32_t>((x + y) * 255 / (width + height)) : 255u;
            bits[y * width + x] = alpha << 24 | static_cast<uint32_t>(x & 0xFF) << 16 |
                                  static_cast<uint32_t>(y & 0xFF) << 8 | 0x40;
        }
    }
    image->BitsChanged();
    return image;
}

constexpr const char* kStrip =
    "<comixes><comix name='street'>"
    "<objects>"
    "<object type='pic' name='street' file='street.png'/>"
    "<object type='pic' name='heroine' file='heroine.png' pos='350;200' scale='1.2' angle='8'/>"
    "<object type='pic' name='sparkle' file='sparkle.png' pos='600;150' mask='mask.png'/>"
    "</objects>"
    "<episodes><episode>"
    "<actor action='change_pos_x' object='heroine' val1='350' val2='450' t1='0' t2='1000'/>"
    "<actor action='change_angle' object='sparkle' val1='0' val2='360' t1='0' t2='2' loop='1'/>"
    "</episode></episodes>"
    "</comix></comixes>";

struct Scene {
    Scene() {
        Zest::SetDataFolder(folder.Path());
        folder.Write("cfg/comix.xml", kStrip);
        host.makers["street.png"] = [] { return Picture(1024, 768, false); };
        host.makers["heroine.png"] = [] { return Picture(300, 500, true); };
        host.makers["sparkle.png"] = [] { return Picture(64, 64, true); };
        host.makers["mask.png"] = [] { return Picture(64, 64, true); };
        comix.Load("street");
        comix.Show();
        street = Picture(1024, 768, false);
        heroine = Picture(300, 500, true);
        sparkle = Picture(64, 64, true);
        target.Create(1024, 768);
    }
    ~Scene() { Zest::ResetDataFolder(); }

    TestSupport::TempFolder folder;
    ComixTest::HostDouble host;
    KCComix comix{host};
    std::unique_ptr<Zest::Image> street;
    std::unique_ptr<Zest::Image> heroine;
    std::unique_ptr<Zest::Image> sparkle;
    Zest::MemoryImage target;
};

void BM_ComixFrame(benchmark::State& state) {
    Scene scene;
    Zest::Graphics g(&scene.target);
    for (auto _ : state) {
        scene.comix.Update();
        scene.comix.Draw(g);
        benchmark::DoNotOptimize(scene.target.GetArgbBits());
    }
}
BENCHMARK(BM_ComixFrame);

void BM_PlainBlitsReference(benchmark::State& state) {
    Scene scene;
    Zest::Graphics g(&scene.target);
    for (auto _ : state) {
        g.DrawImage(scene.street.get(), 0, 0);
        g.DrawImage(scene.heroine.get(), 350, 200);
        g.DrawImage(scene.sparkle.get(), 600, 150);
        benchmark::DoNotOptimize(scene.target.GetArgbBits());
    }
}
BENCHMARK(BM_PlainBlitsReference);

}  // namespace
