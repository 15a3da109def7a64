// prefdump: shows what a "pref.dat" holds and what is wrong with a damaged one.
//   prefdump FILE                 the header, both hi-score tables and every profile slot, then
//                                 the problems found; exit 0 when sound, 1 when damaged
//   prefdump new FILE [LOC.XML]   writes the file a first start leaves, its hi-score rows from
//                                 the localisation file
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LocTable.h"
#include "engine/core/Xml.h"
#include "framework/app/Strings.h"
#include "game/screens/PrefFile.h"
#include "game/screens/PrefFormat.h"
#include "game/screens/ProfileStore.h"
#include "platform/Utf.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAwardNames[kAwardKinds] = {"flash", "clean", "expert", "match", "mega"};
constexpr const char* kBonusNames[kBonusKinds] = {"coin", "happy", "clean", "speed", "ice"};

int Usage() {
    std::fprintf(stderr,
                 "usage: prefdump FILE\n"
                 "       prefdump new FILE [LOC.XML]\n");
    return 2;
}

std::string Utf8(const std::wstring& name) {
    return Plat::WideToUtf8(name);
}

void Field(const char* name, const std::string& value) {
    std::printf("  %-15s%s\n", name, value.c_str());
}

void Field(const char* name, int value) {
    Field(name, std::to_string(value));
}

// The header's fields. Untold kept files are looked for in the folder, as a start of the game
// with this file as its "pref.dat" would look for them, and so are the files saved aside that
// such a start tells.
void PrintHeader(const std::vector<uint8_t>& bytes, const fs::path& file,
                 std::vector<std::string>& problems) {
    const fs::path folder = file.parent_path();
    if (bytes.size() < kPrefHeaderSize) {
        problems.push_back(Zest::FormatString("header cut at %zu bytes", bytes.size()));
        return;
    }
    const KCPrefHeader header = DecodePrefHeader(bytes.data(), &problems);
    const bool signature = CheckPrefSignature(bytes.data());
    if (!signature) {
        problems.push_back("foreign signature");
    }
    if (header.version != kPrefVersion) {
        problems.push_back(Zest::FormatString("version %d, not %d", header.version, kPrefVersion));
    }
    if (!HasPrefHeader(bytes)) {
        problems.push_back(
            "the game keeps a copy of this file (pref.dat.bad, or the first free pref.dat.bad.N) "
            "and starts from defaults");
    }
    const size_t slots = PrefSlotCount(bytes.size());
    if (header.currentProfile < -1 || header.currentProfile >= static_cast<int64_t>(slots)) {
        problems.push_back(
            Zest::FormatString("current slot %d names no slot", header.currentProfile));
    }
    std::printf("header\n");
    Field("signature", signature ? "ok" : "foreign");
    Field("version", header.version);
    Field("music volume", header.musicVolume);
    Field("sound volume", header.soundVolume);
    Field("windowed", header.windowed);
    Field("muted", header.muted);
    Field("current slot", header.currentProfile);
    // The kept files the game is yet to tell the player of, the one kept first first (only shown
    // when there is one); one that is gone from the folder is not told.
    for (const int32_t record : header.untoldKept) {
        const std::string name = PrefUntoldKeptName("pref.dat", record);
        std::error_code error;
        Field("untold kept", record == kPrefUntoldMore ? "more kept files in the folder"
                             : record == kPrefUntoldSelf
                                 ? "this file, saved beside a copy (told as such)"
                             : name.empty()                     ? "record " + std::to_string(record)
                             : fs::exists(folder / name, error) ? name
                                                                : name + " (gone, not told)");
    }
    // The files saved aside beside a copy into "pref.dat" record themselves; this one is not
    // told as such when it is "pref.dat".
    for (const std::string& saved : PrefUntoldSavedFiles((folder / "pref.dat").string())) {
        std::error_code error;
        if (!fs::equivalent(saved, file, error)) {
            Field("untold saved", fs::path(saved).filename().string());
        }
    }
}

void PrintTable(const char* name, const std::vector<uint8_t>& bytes, size_t offset,
                std::vector<std::string>& problems) {
    std::printf("%s table\n", name);
    for (int row = 0; row < kHiScoreRows; ++row) {
        const size_t at = offset + kHiScoreRecordSize * static_cast<size_t>(row);
        if (at + kHiScoreRecordSize > bytes.size()) {
            problems.push_back(Zest::FormatString("%s table cut at row %d", name, row + 1));
            return;
        }
        const KCHiScoreRecord record = DecodeHiScoreRecord(bytes.data() + at, &problems);
        std::printf("  %02d %10d  %s\n", row + 1, record.score,
                    record.name.empty() ? "(empty)" : Utf8(record.name).c_str());
    }
}

// Adds a word to a list of words separated by spaces.
void AppendWord(std::string& list, const std::string& word) {
    if (!list.empty()) {
        list += ' ';
    }
    list += word;
}

// The days whose entry passes the test, as "day" or "day:value" words.
template <typename Test, typename Word>
std::string Days(Test test, Word word) {
    std::string days;
    for (int day = 1; day < kCareerDays; ++day) {
        if (test(day)) {
            AppendWord(days, word(day));
        }
    }
    return days.empty() ? "-" : days;
}

void PrintSlot(size_t slot, const uint8_t* bytes, std::vector<std::string>& problems) {
    std::vector<std::string> slotProblems;
    const KCPlayerProfile profile = DecodeProfile(bytes, &slotProblems);
    for (const std::string& problem : slotProblems) {
        problems.push_back(Zest::FormatString("slot %zu: %s", slot, problem.c_str()));
    }
    std::printf("slot %zu\n", slot);
    Field("name", Utf8(profile.name));
    Field("highest level", profile.highestLevel);
    Field("best scores",
          Days([&](int day) { return profile.bestScores[day] != 0; },
               [&](int day) { return Zest::FormatString("%d:%d", day, profile.bestScores[day]); }));
    Field("expert days", Days([&](int day) { return profile.expert[day] != 0; },
                              [](int day) { return std::to_string(day); }));
    std::string awards;
    for (int day = 1; day < kCareerDays; ++day) {
        for (int kind = 0; kind < kAwardKinds; ++kind) {
            if (profile.awards[day][kind] != 0) {
                awards += Zest::FormatString("%s%d:%s", awards.empty() ? "" : " ", day,
                                             kAwardNames[kind]);
            }
        }
    }
    Field("awards", awards.empty() ? "-" : awards);
    std::string upgrades;
    for (int upgrade = 0; upgrade < kUpgradeCount; ++upgrade) {
        if (profile.upgrades[upgrade] != 0) {
            AppendWord(upgrades, std::to_string(upgrade));
        }
    }
    Field("upgrades", upgrades.empty() ? "-" : upgrades);
    std::string hints;
    for (int kind = 0; kind < kBonusKinds; ++kind) {
        if (profile.bonusHints[kind] != 0) {
            AppendWord(hints, kBonusNames[kind]);
        }
    }
    Field("bonus hints", hints.empty() ? "-" : hints);
}

int Dump(const std::string& file) {
    std::vector<uint8_t> bytes;
    if (ReadPrefFile(file, bytes) != KCPrefRead::kRead) {
        std::fprintf(stderr, "prefdump: cannot read %s\n", file.c_str());
        return 2;
    }
    const size_t slots = PrefSlotCount(bytes.size());
    std::printf("%s: %zu bytes, %zu profile slots\n", fs::path(file).filename().c_str(),
                bytes.size(), slots);
    std::vector<std::string> problems;
    PrintHeader(bytes, fs::path(file), problems);
    PrintTable("survival", bytes, kSurvivalTableOffset, problems);
    PrintTable("career", bytes, kCareerTableOffset, problems);
    for (size_t slot = 0; slot < slots; ++slot) {
        PrintSlot(slot, bytes.data() + PrefSlotOffset(slot), problems);
    }
    if (bytes.size() > kFirstSlotOffset && (bytes.size() - kFirstSlotOffset) % kProfileSlotSize) {
        problems.push_back(
            Zest::FormatString("%zu bytes of a cut slot at the end, dropped by the next save",
                               (bytes.size() - kFirstSlotOffset) % kProfileSlotSize));
    }
    if (problems.empty()) {
        return 0;
    }
    std::printf("problems\n");
    for (const std::string& problem : problems) {
        std::printf("  %s\n", problem.c_str());
    }
    return 1;
}

int WriteFirstStart(const std::string& file, const std::string& locFile) {
    KCLocTable loc;
    if (!locFile.empty()) {
        std::ifstream in(locFile, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        const XmlDocumentPtr document = XmlCreateDocument();
        if (!in || !XmlLoadBuffer(text.data(), text.size(), *document)) {
            std::fprintf(stderr, "prefdump: cannot read %s\n", locFile.c_str());
            return 2;
        }
        loc.LoadFromDocument(*document);
    }
    // The store writes to its place in the data folder; a temporary one stands in for it.
    std::string folder = (fs::temp_directory_path() / "prefdump-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr || setenv("XDG_DATA_HOME", folder.c_str(), 1) != 0) {
        std::fprintf(stderr, "prefdump: cannot make a temporary folder\n");
        return 2;
    }
    KCProfileStore store;
    store.SetLocTable(&loc);
    store.Load();
    std::error_code error;
    fs::copy_file(store.GetFilePath(), file, fs::copy_options::overwrite_existing, error);
    fs::remove_all(folder);
    if (error) {
        std::fprintf(stderr, "prefdump: cannot write %s\n", file.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] != "new") {
        return Dump(std::string(args[0]));
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == "new") {
        return WriteFirstStart(std::string(args[1]), args.size() == 3 ? std::string(args[2]) : "");
    }
    return Usage();
}
