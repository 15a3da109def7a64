// The records of "pref.dat" and their byte layout: the header with the settings, the hi-score
// record (two tables of 14) and the profile slot of one player. Every field is read and written
// on its own, little-endian, names as UTF-16LE code units; no struct is ever copied to or from
// the file whole. Decoding checks each field a damaged or edited file could make harmful and
// mends it, describing what it mended.
//
// File: header (40 bytes), survival table, career table (14 records of 260 bytes each), then
// one 920-byte slot per profile from offset 7320 to the end of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kPrefHeaderSize = 40;
constexpr size_t kHiScoreRecordSize = 260;
constexpr size_t kProfileSlotSize = 920;
constexpr int kHiScoreRows = 14;
constexpr size_t kHiScoreTableSize = kHiScoreRecordSize * kHiScoreRows;
constexpr size_t kSurvivalTableOffset = kPrefHeaderSize;
constexpr size_t kCareerTableOffset = kSurvivalTableOffset + kHiScoreTableSize;
constexpr size_t kFirstSlotOffset = kCareerTableOffset + kHiScoreTableSize;
static_assert(kFirstSlotOffset == 7320);

constexpr int kPrefVersion = 18;
// The records of kept files not yet told that a header holds, and the highest record (see
// KCPrefHeader::untoldKept).
constexpr size_t kPrefUntoldRecords = 5;
constexpr int kPrefUntoldKeptMax = 254;
// The record that stands, last, for the kept files not yet told beyond those the header names.
constexpr int kPrefUntoldMore = kPrefUntoldKeptMax;
// The record by which a file of a run's profiles saved beside a copy under way into "pref.dat"
// names itself as not yet told: the copy replaces the header of "pref.dat", so the notice travels
// in the file saved aside, and a start looks for it there (see PrefUntoldSavedFiles). In
// "pref.dat" itself (a file saved aside renamed to play it) it names nothing.
constexpr int kPrefUntoldSelf = kPrefUntoldKeptMax - 1;
// A stored name: at most 127 UTF-16 code units and a terminator.
constexpr size_t kPrefNameUnits = 127;
constexpr size_t kPrefNameBytes = 256;

constexpr int kCareerDays = 60;  // indexed by day number 1-59; entry 0 unused
constexpr int kHighestLevelMax = 60;
constexpr int kUpgradeCount = 29;
constexpr int kAwardKinds = 5;  // flash, clean, expert, match, mega
constexpr int kBonusKinds = 5;  // coin, happy, clean, speed, ice

using KCPrefSignature = std::array<uint8_t, 16>;
extern const KCPrefSignature kPrefSignature;

struct KCPrefHeader {
    KCPrefSignature signature{};
    int32_t version = 0;
    int32_t musicVolume = 0;  // 0-100
    int32_t soundVolume = 0;  // 0-100
    bool windowed = false;
    bool muted = false;
    int32_t currentProfile = -1;  // slot index, -1 when none
    // The kept files that the player has not yet been told of, the one kept first first: kept
    // name K (PrefKeptName) of a damaged or mended file as K, of a file found in place of the one
    // a run wrote as 100 + K (PrefUntoldKeptName). Stored in the header's reserved field, so that
    // the notice travels with the file itself: 0 for none, as in files that never used the field;
    // one record R as -1 - R (bytes 255 - R, FF, FF, FF); a second and a third in the second and
    // third byte as 254 - R each (FF for none). Any other value (earlier versions kept a time
    // there) reads as none. A fourth and a fifth record follow in the header's two padding bytes
    // as R + 1 each (0 for none), which earlier versions wrote as 0 and never read, so that they
    // still tell the first three. At most kPrefUntoldRecords records, each 0 to
    // kPrefUntoldKeptMax, are written; the encoder drops the rest. A file saved aside records
    // itself first, as kPrefUntoldSelf, which names no file for earlier versions either.
    std::vector<int32_t> untoldKept;
};

struct KCHiScoreRecord {
    std::wstring name;  // one UTF-16 code unit per character; empty = an empty row
    int32_t score = 0;
};
using KCHiScoreTable = std::array<KCHiScoreRecord, kHiScoreRows>;

struct KCPlayerProfile {
    std::wstring name;  // one UTF-16 code unit per character
    int32_t reserved = 0;
    std::array<uint8_t, kUpgradeCount> upgrades{};  // 1 = owned
    int32_t highestLevel = 1;                       // newest open career day, 1-60
    std::array<int32_t, kCareerDays> bestScores{};
    std::array<uint8_t, 16> reserved2{};
    std::array<uint8_t, kCareerDays> expert{};                           // 1 = expert goal reached
    std::array<std::array<uint8_t, kAwardKinds>, kCareerDays> awards{};  // 1 = earned
    std::array<uint8_t, kBonusKinds> bonusHints{};                       // 1 = hint shown

    bool operator==(const KCPlayerProfile&) const = default;
};

// True when the 16 bytes are the program's file signature.
bool CheckPrefSignature(const uint8_t* bytes);

// True when the bytes start with a whole header of this program and version.
bool HasPrefHeader(const std::vector<uint8_t>& bytes);
// True when the bytes are a whole file of this program and version: its header, both tables and
// whole slots only, nothing cut short.
bool IsWholePrefFile(const std::vector<uint8_t>& bytes);

// The name as it is stored: characters beyond U+FFFF become surrogate pairs, and the text is cut
// to 127 code units (never between the two halves of a pair).
std::wstring ToPrefName(const std::wstring& name);

// Each encoder appends exactly its record's size to the bytes.
void EncodePrefHeader(const KCPrefHeader& header, std::vector<uint8_t>& bytes);
void EncodeHiScoreRecord(const KCHiScoreRecord& record, std::vector<uint8_t>& bytes);
void EncodeHiScoreTable(const KCHiScoreTable& table, std::vector<uint8_t>& bytes);
void EncodeProfile(const KCPlayerProfile& profile, std::vector<uint8_t>& bytes);

// Each decoder reads exactly its record's size from the bytes. Fields that would do harm are
// mended (a name without terminator is cut at 127 units, volumes clamped to 0-100, flags read as
// 0 or 1, the highest level clamped to 1-60) and each mend adds a line to the problems, when
// given. The header's signature and version are taken as they stand; the caller judges them.
KCPrefHeader DecodePrefHeader(const uint8_t* bytes, std::vector<std::string>* problems = nullptr);
KCHiScoreRecord DecodeHiScoreRecord(const uint8_t* bytes,
                                    std::vector<std::string>* problems = nullptr);
KCPlayerProfile DecodeProfile(const uint8_t* bytes, std::vector<std::string>* problems = nullptr);

// The number of complete profile slots in a file of that size; a cut last slot does not count.
size_t PrefSlotCount(size_t fileSize);
// Offset of slot n, computed wide enough for any index.
constexpr uint64_t PrefSlotOffset(uint64_t n) {
    return kFirstSlotOffset + kProfileSlotSize * n;
}
