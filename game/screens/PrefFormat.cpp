/*
 * Turns the pref file's header, hi-score records and profile slots into bytes and back, one field
 * at a time, least significant byte first. ByteWriter appends to a caller's vector; ByteReader
 * walks a raw pointer without checking length, so each decoder needs at least its record's size of
 * bytes from the caller. The static_asserts below tie the field sizes to the record sizes. The
 * header's list of untold kept files is packed by EncodeUntold into the reserved field and the
 * padding bytes, and unpacked by DecodeUntold.
 */
#include "game/screens/PrefFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "framework/app/Strings.h"

// CheckPrefSignature compares a file's first 16 bytes with this array.
const KCPrefSignature kPrefSignature = {0x5B, 0x38, 0xB2, 0x2B, 0x03, 0xE6, 0xFF, 0x4C,
                                        0x95, 0x9A, 0x04, 0x5A, 0xF7, 0x29, 0x74, 0xB3};

namespace {

// Field sizes in file order. Each record's fields must add up to its size, so a field added,
// dropped or resized without the other fields following fails to compile.
namespace HeaderField {
// These add up to 16+4+4+4+1+1+2+4+4 = 40 bytes, the header size.
constexpr size_t kSignature = 16, kVersion = 4, kMusic = 4, kSound = 4, kWindowed = 1, kMuted = 1,
                 kPadding = 2, kCurrent = 4, kReserved = 4;
}
static_assert(HeaderField::kSignature + HeaderField::kVersion + HeaderField::kMusic +
                  HeaderField::kSound + HeaderField::kWindowed + HeaderField::kMuted +
                  HeaderField::kPadding + HeaderField::kCurrent + HeaderField::kReserved ==
              kPrefHeaderSize);

namespace RecordField {
constexpr size_t kName = kPrefNameBytes, kScore = 4;
}
static_assert(RecordField::kName + RecordField::kScore == kHiScoreRecordSize);

namespace SlotField {
// These add up to 256+4+29+3+4+240+16+60+300+5+3 = 920 bytes, one slot.
constexpr size_t kName = kPrefNameBytes, kReserved = 4, kUpgrades = kUpgradeCount, kPadding1 = 3,
                 kHighest = 4, kBest = 4 * kCareerDays, kReserved2 = 16, kExpert = kCareerDays,
                 kAwards = kAwardKinds * kCareerDays, kHints = kBonusKinds, kPadding2 = 3;
}
static_assert(SlotField::kName + SlotField::kReserved + SlotField::kUpgrades +
                  SlotField::kPadding1 + SlotField::kHighest + SlotField::kBest +
                  SlotField::kReserved2 + SlotField::kExpert + SlotField::kAwards +
                  SlotField::kHints + SlotField::kPadding2 ==
              kProfileSlotSize);
// 256 bytes hold 127 UTF-16 units plus a two-byte terminator.
static_assert(kPrefNameBytes == 2 * (kPrefNameUnits + 1));

constexpr int kVolumeMax = 100;

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& bytes) : mBytes(bytes) {}

    // Goes through uint32_t so that negative values keep their bits: -1 becomes FF FF FF FF, and
    // 0x12345678 becomes 78 56 34 12.
    void Int32(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            mBytes.push_back(static_cast<uint8_t>(bits >> shift));
        }
    }
    void Byte(uint8_t value) { mBytes.push_back(value); }
    template <size_t N>
    void Bytes(const std::array<uint8_t, N>& values) {
        mBytes.insert(mBytes.end(), values.begin(), values.end());
    }
    void Zeros(size_t count) { mBytes.insert(mBytes.end(), count, 0); }
    // The name in UTF-16LE, terminated and zero-filled to the field's size.
    void Name(const std::wstring& name) {
        const std::wstring units = ToPrefName(name);
        for (const wchar_t unit : units) {
            mBytes.push_back(static_cast<uint8_t>(unit & 0xFF));
            mBytes.push_back(static_cast<uint8_t>((unit >> 8) & 0xFF));
        }
        // ToPrefName keeps at most 127 units, so at least 2 zero bytes follow as the terminator;
        // "Ann" takes 6 bytes and then 250 zeros.
        Zeros(kPrefNameBytes - 2 * units.size());
    }

private:
    std::vector<uint8_t>& mBytes;
};

class ByteReader {
public:
    ByteReader(const uint8_t* bytes, std::vector<std::string>* problems)
        : mBytes(bytes), mProblems(problems) {}

    // Reverses ByteWriter::Int32, so a written value reads back with the same bits.
    int32_t Int32() {
        uint32_t bits = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            bits |= static_cast<uint32_t>(*mBytes++) << shift;
        }
        return static_cast<int32_t>(bits);
    }
    uint8_t Byte() { return *mBytes++; }
    template <size_t N>
    void Bytes(std::array<uint8_t, N>& values) {
        std::memcpy(values.data(), mBytes, N);
        mBytes += N;
    }
    void Skip(size_t count) { mBytes += count; }
    // A flag byte: anything but 0 counts as set.
    bool Flag(const char* what) {
        // A byte of 2 is reported and still reads as set.
        const uint8_t value = Byte();
        if (value > 1) {
            Report("%s flag %d read as 1", what, value);
        }
        return value != 0;
    }
    int32_t Clamped(const char* what, int32_t low, int32_t high) {
        // A music volume of 150 is reported as outside 0-100 and read as 100.
        const int32_t value = Int32();
        if (value < low || value > high) {
            Report("%s %d outside %d-%d", what, value, low, high);
        }
        return std::clamp(value, low, high);
    }
    // The units up to the terminator; a name without one within its first 128 units is cut
    // at 127.
    std::wstring Name(const char* what) {
        std::wstring name;
        bool terminated = false;
        // Looks at 128 units; the unit at index 127 is checked only as a terminator and is never
        // added to the name.
        for (size_t i = 0; i <= kPrefNameUnits; ++i) {
            const wchar_t unit = static_cast<wchar_t>(mBytes[2 * i] | (mBytes[2 * i + 1] << 8));
            if (unit == 0) {
                terminated = true;
                break;
            }
            if (i < kPrefNameUnits) {
                name.push_back(unit);
            }
        }
        if (!terminated) {
            Report("%s without terminator, cut at %zu characters", what, kPrefNameUnits);
        }
        // Always advances by the whole field, wherever the terminator stood.
        mBytes += kPrefNameBytes;
        return name;
    }

private:
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // With no list given, a mend happens without a report.
        if (mProblems == nullptr) {
            return;
        }
        va_list args;
        va_start(args, format);
        mProblems->push_back(Zest::VFormatString(format, args));
        va_end(args);
    }

    const uint8_t* mBytes;
    std::vector<std::string>* mProblems;
};

// The records of untold kept files that the reserved field holds; the padding holds the rest.
constexpr size_t kUntoldInReserved = 3;
// Three records go in the reserved field's low bytes and two in the padding, five in all.
static_assert(kPrefUntoldRecords == kUntoldInReserved + HeaderField::kPadding);

// The header's reserved field and padding from the records of untold kept files (see
// KCPrefHeader).
struct KCUntoldFields {
    int32_t reserved = 0;
    std::array<uint8_t, HeaderField::kPadding> padding{};
};

// Records outside 0 to kPrefUntoldKeptMax are skipped, and any after the fifth are dropped.
KCUntoldFields EncodeUntold(const std::vector<int32_t>& records) {
    KCUntoldFields fields;
    // Starts with every bit set, so the top byte stays FF and unused middle bytes stay FF, meaning
    // none.
    uint32_t bits = 0xFFFFFFFFu;
    size_t count = 0;
    for (const int32_t record : records) {
        if (record < 0 || record > kPrefUntoldKeptMax || count == kPrefUntoldRecords) {
            continue;
        }
        const auto value = static_cast<uint32_t>(record);
        if (count < kUntoldInReserved) {
            // The first record is 255 - R; later ones are 254 - R, so that no record in 0-254 ever
            // gives FF, which marks an empty byte. Record 3 alone gives 0xFFFFFFFC, which is -1 -
            // 3.
            const uint32_t byte = count == 0 ? 255u - value : 254u - value;
            // The mask keeps every other byte's bits and leaves this byte equal to the value,
            // since its bits were all ones.
            bits &= ~(0xFFu << (8 * count)) | (byte << (8 * count));
        } else {
            // R + 1 ranges from 1 to 255, leaving 0 to mean none.
            fields.padding.at(count - kUntoldInReserved) = static_cast<uint8_t>(value + 1);
        }
        ++count;
    }
    // No records write 0, as in files that never used the field; any record leaves the top byte
    // FF, so this value is never 0.
    fields.reserved = count == 0 ? 0 : static_cast<int32_t>(bits);
    return fields;
}

std::vector<int32_t> DecodeUntold(uint32_t bits,
                                  const std::array<uint8_t, HeaderField::kPadding>& padding) {
    std::vector<int32_t> records;
    // A top byte other than FF, or a first byte of 0 (which would decode to 255), means no
    // records: a stored 0 from older files reads as none.
    if ((bits >> 24) != 0xFFu ||
        255u - (bits & 0xFFu) > static_cast<uint32_t>(kPrefUntoldKeptMax)) {
        return records;
    }
    records.push_back(static_cast<int32_t>(255u - (bits & 0xFFu)));
    for (size_t count = 1; count < kUntoldInReserved; ++count) {
        const uint32_t byte = (bits >> (8 * count)) & 0xFFu;
        // The first FF ends the list, and then the padding is not looked at.
        if (byte == 0xFFu) {
            return records;
        }
        records.push_back(static_cast<int32_t>(254u - byte));
    }
    // Reached only when all three reserved records are present; the first zero byte ends the list.
    for (const uint8_t byte : padding) {
        if (byte == 0) {
            break;
        }
        records.push_back(byte - 1);
    }
    return records;
}

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

bool CheckPrefSignature(const uint8_t* bytes) {
    return std::equal(kPrefSignature.begin(), kPrefSignature.end(), bytes);
}

// The size is checked first, so DecodePrefHeader never reads past the vector.
bool HasPrefHeader(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= kPrefHeaderSize && CheckPrefSignature(bytes.data()) &&
           DecodePrefHeader(bytes.data()).version == kPrefVersion;
}

bool IsWholePrefFile(const std::vector<uint8_t>& bytes) {
    // Size 7320 is whole with no slots, 8240 holds one slot, and 8000 is not whole.
    return HasPrefHeader(bytes) && bytes.size() >= kFirstSlotOffset &&
           (bytes.size() - kFirstSlotOffset) % kProfileSlotSize == 0;
}

std::wstring ToPrefName(const std::wstring& name) {
    std::wstring units;
    for (const wchar_t c : name) {
        // A zero character would end the stored name; what stands before it is the name.
        if (c == L'\0' || units.size() > kPrefNameUnits) {
            break;
        }
        const auto code = static_cast<uint32_t>(c);
        if (code <= 0xFFFF) {
            units.push_back(c);
        } else if (code <= 0x10FFFF) {
            units.push_back(static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(L'\xFFFD');
        }
    }
    if (units.size() > kPrefNameUnits) {
        // With 126 plain characters followed by a character beyond U+FFFF, units 126 and 127 form
        // a pair, so the name is cut to 126 units rather than keeping half of it.
        const bool splitsPair =
            IsHighSurrogate(units[kPrefNameUnits - 1]) && IsLowSurrogate(units[kPrefNameUnits]);
        units.resize(splitsPair ? kPrefNameUnits - 1 : kPrefNameUnits);
    }
    return units;
}

void EncodePrefHeader(const KCPrefHeader& header, std::vector<uint8_t>& bytes) {
    ByteWriter out(bytes);
    out.Bytes(header.signature);
    out.Int32(header.version);
    out.Int32(header.musicVolume);
    out.Int32(header.soundVolume);
    out.Byte(header.windowed ? 1 : 0);
    out.Byte(header.muted ? 1 : 0);
    // The padding is written before currentProfile and the reserved field last, matching the
    // HeaderField order.
    const KCUntoldFields untold = EncodeUntold(header.untoldKept);
    out.Bytes(untold.padding);
    out.Int32(header.currentProfile);
    out.Int32(untold.reserved);
}

void EncodeHiScoreRecord(const KCHiScoreRecord& record, std::vector<uint8_t>& bytes) {
    ByteWriter out(bytes);
    out.Name(record.name);
    // 256 name bytes and 4 score bytes make the 260-byte record.
    out.Int32(record.score);
}

void EncodeHiScoreTable(const KCHiScoreTable& table, std::vector<uint8_t>& bytes) {
    for (const KCHiScoreRecord& record : table) {
        EncodeHiScoreRecord(record, bytes);
    }
}

void EncodeProfile(const KCPlayerProfile& profile, std::vector<uint8_t>& bytes) {
    ByteWriter out(bytes);
    out.Name(profile.name);
    out.Int32(profile.reserved);
    out.Bytes(profile.upgrades);
    // Padding is always written as zeros, whatever the file held before.
    out.Zeros(SlotField::kPadding1);
    out.Int32(profile.highestLevel);
    for (const int32_t score : profile.bestScores) {
        out.Int32(score);
    }
    out.Bytes(profile.reserved2);
    out.Bytes(profile.expert);
    for (const auto& day : profile.awards) {
        out.Bytes(day);
    }
    out.Bytes(profile.bonusHints);
    out.Zeros(SlotField::kPadding2);
}

KCPrefHeader DecodePrefHeader(const uint8_t* bytes, std::vector<std::string>* problems) {
    ByteReader in(bytes, problems);
    KCPrefHeader header;
    in.Bytes(header.signature);
    header.version = in.Int32();
    header.musicVolume = in.Clamped("music volume", 0, kVolumeMax);
    header.soundVolume = in.Clamped("sound volume", 0, kVolumeMax);
    header.windowed = in.Flag("windowed");
    header.muted = in.Flag("mute");
    // Only the records the padding holds survive; any other padding content is lost when the
    // header is written again.
    std::array<uint8_t, HeaderField::kPadding> padding{};
    in.Bytes(padding);
    header.currentProfile = in.Int32();
    // Read as unsigned so that the byte arithmetic in DecodeUntold needs no sign handling.
    header.untoldKept = DecodeUntold(static_cast<uint32_t>(in.Int32()), padding);
    return header;
}

KCHiScoreRecord DecodeHiScoreRecord(const uint8_t* bytes, std::vector<std::string>* problems) {
    ByteReader in(bytes, problems);
    KCHiScoreRecord record;
    record.name = in.Name("hi-score name");
    record.score = in.Int32();
    return record;
}

KCPlayerProfile DecodeProfile(const uint8_t* bytes, std::vector<std::string>* problems) {
    ByteReader in(bytes, problems);
    KCPlayerProfile profile;
    profile.name = in.Name("player name");
    profile.reserved = in.Int32();
    in.Bytes(profile.upgrades);
    in.Skip(SlotField::kPadding1);
    // A level of 0 reads as 1 and a level of 99 as 60, each with a report.
    profile.highestLevel = in.Clamped("highest level", 1, kHighestLevelMax);
    for (int32_t& score : profile.bestScores) {
        score = in.Int32();
    }
    in.Bytes(profile.reserved2);
    in.Bytes(profile.expert);
    for (auto& day : profile.awards) {
        in.Bytes(day);
    }
    // The trailing 3 padding bytes are not consumed; the reader is discarded here, so no skip is
    // needed.
    in.Bytes(profile.bonusHints);
    return profile;
}

size_t PrefSlotCount(size_t fileSize) {
    // A size of 9500 gives (9500 - 7320) / 920 = 2 slots, and the 340 leftover bytes are not
    // counted.
    return fileSize < kFirstSlotOffset ? 0 : (fileSize - kFirstSlotOffset) / kProfileSlotSize;
}
