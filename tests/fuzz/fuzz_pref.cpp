// Feeds arbitrary bytes to the profile store as "pref.dat", then does what the game does with
// it: loads it (falling back to defaults for what is damaged), lists the profiles, makes each of
// the first slots current, enters a hi-score and saves. Every input must load or fall back
// cleanly, never crash or read out of bounds, and every save must leave a file the store reads
// back.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/screens/ProfileStore.h"

namespace {

namespace fs = std::filesystem;

// Slots tried per input: enough to reach past the file's end on most inputs.
constexpr int kSlotsTried = 4;

char gFolder[] = "/tmp/fuzz_pref_XXXXXX";

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(gFolder, ignored);
}

// The data folder of the whole run, made once and pointed at by XDG_DATA_HOME before the
// store builds its path; removed when the run ends.
const std::string& PrefPath() {
    static const std::string path = [] {
        if (mkdtemp(gFolder) == nullptr || setenv("XDG_DATA_HOME", gFolder, 1) != 0) {
            std::perror("fuzz_pref: data folder");
            std::abort();
        }
        std::atexit(RemoveFolder);
        const char* folder = gFolder;
        std::string pref;
        if (!GetPrefFilePath(pref)) {
            std::fprintf(stderr, "fuzz_pref: no path for pref.dat below %s\n", folder);
            std::abort();
        }
        fs::create_directories(fs::path(pref).parent_path());
        return pref;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = PrefPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    gProfileStore.Reset();
    gProfileStore.Load();
    std::vector<KCPlayerProfile> profiles;
    gProfileStore.ListProfiles(profiles);
    for (int slot = 0; slot < kSlotsTried; ++slot) {
        if (gProfileStore.LoadProfile(slot)) {
            gProfileStore.InsertRecord(slot % 2, L"fuzz", 1000 + slot);
            gProfileStore.SaveProfile();
        }
    }
    // What was saved reads back with at least the profiles that were listed.
    gProfileStore.Reset();
    gProfileStore.Load();
    std::vector<KCPlayerProfile> again;
    gProfileStore.ListProfiles(again);
    if (again.size() < profiles.size()) {
        std::fprintf(stderr, "fuzz_pref: %zu profile(s) before the saves, %zu after\n",
                     profiles.size(), again.size());
        std::abort();
    }
    return 0;
}
