// comix-render: plays a comic strip of a game folder headless and writes what it shows at the
// given strip times as PNG pictures, one per time, named NAME_T.png (T with two decimals).
//
//   comix-render [--game DIR] [--out DIR] NAME T...
//
// The strip runs on the player's own clock, one 10 ms update at a time, exactly as in the game
// while it has the focus; pictures, texts and fonts come from the game folder; sounds are
// silent. Times must not decrease. Exit status 0 on success, 1 when a picture cannot be written
// or the strip is missing, 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FontRegistry.h"
#include "engine/core/LocTable.h"
#include "framework/files/DataPath.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PngWriter.h"
#include "game/screens/Comix.h"
#include "game/screens/ComixGameHost.h"

namespace {

struct Options {
    std::string game = ".";
    std::string out = ".";
    std::string strip;
    std::vector<double> times;
};

int Usage() {
    std::fprintf(stderr, "usage: comix-render [--game DIR] [--out DIR] NAME T...\n");
    return 2;
}

bool ParseTime(const char* text, double& time) {
    char* end = nullptr;
    time = std::strtod(text, &end);
    return end != text && *end == '\0' && time >= 0.0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--game") {
            options.game = argv[i + 1];
        } else if (flag == "--out") {
            options.out = argv[i + 1];
        } else {
            return false;
        }
    }
    if (i >= argc) {
        return false;
    }
    options.strip = argv[i++];
    for (; i < argc; ++i) {
        double time = 0.0;
        if (!ParseTime(argv[i], time) || (!options.times.empty() && time < options.times.back())) {
            return false;
        }
        options.times.push_back(time);
    }
    return !options.times.empty();
}

bool WriteFrame(KCComix& player, KCComixStandaloneHost& host, const Options& options, double time) {
    Zest::MemoryImage canvas;
    canvas.Create(host.GetAppWidth(), host.GetAppHeight());
    Zest::Graphics graphics(&canvas);
    graphics.SetColor(Zest::Color(0, 0, 0));
    graphics.FillRect(0, 0, canvas.GetWidth(), canvas.GetHeight());
    player.Draw(graphics);
    char name[160];
    std::snprintf(name, sizeof(name), "%s_%.2f.png", options.strip.c_str(), time);
    const std::string path = (std::filesystem::path(options.out) / name).string();
    if (!Zest::WritePngFile(path, canvas)) {
        std::fprintf(stderr, "comix-render: cannot write '%s'\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

int Render(const Options& options) {
    KCLocTable texts;
    texts.Load();
    KCFont fonts(nullptr);
    XmlDocumentPtr ui = XmlOpenDocument("cfg\\ui.xml");
    if (ui != nullptr) {
        fonts.LoadFromXml(XmlSelectNode(ui->root(), "root"));
    }
    fonts.InstallLookup();

    KCComixStandaloneHost host(texts);
    KCComix player(host);
    if (!player.Load(options.strip)) {
        std::fprintf(stderr, "comix-render: cannot find the strip '%s'\n", options.strip.c_str());
        return 1;
    }
    player.Show();
    // Each picture is taken at the first update that reaches its time.
    long updates = 0;
    for (double time : options.times) {
        const long due = static_cast<long>(time * 1000.0 / host.GetUpdatePeriod() + 0.5);
        for (; updates < due; ++updates) {
            player.Update();
        }
        if (!WriteFrame(player, host, options, time)) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return Usage();
    }
    std::error_code error;
    std::filesystem::create_directories(options.out, error);
    Zest::SetDataFolder(options.game);
    const int result = Render(options);
    Zest::ResetDataFolder();
    return result;
}
