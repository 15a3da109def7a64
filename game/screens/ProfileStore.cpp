#include "game/screens/ProfileStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/core/EngineUtil.h"
#include "engine/core/LocTable.h"
#include "framework/app/Strings.h"
#include "platform/Paths.h"
#include "platform/System.h"

KCProfileStore gProfileStore;

namespace {

constexpr const char* kCompanyFolder = "Korvel Games";
constexpr const char* kProductFolder = "Pralin2";
constexpr const char* kPrefFileName = "pref.dat";
constexpr int32_t kDefaultMusicVolume = 30;
constexpr int32_t kDefaultSoundVolume = 60;
const wchar_t kUnknownName[] = L"unknown";

// The decimal integer at the start of a text, as the C runtime's atoi reads it (leading white
// space, an optional sign, digits), held within the 32-bit range; 0 when there is none.
int32_t LeadingInteger(const std::wstring& text) {
    size_t at = 0;
    while (at < text.size() &&
           std::wstring_view(L" \t\n\v\f\r").find(text[at]) != std::wstring_view::npos) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == L'-';
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
        ++at;
    }
    int64_t value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        value = std::min<int64_t>(value * 10 + (text[at] - L'0'), int64_t{INT32_MAX} + 1);
    }
    return static_cast<int32_t>(
        std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

void LogProblems(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) {
        LogWrite("WARNING: pref.dat: %s", problem.c_str());
    }
}

// Every complete slot of a file's bytes, in file order.
void AppendSlots(const std::vector<uint8_t>& bytes, std::vector<KCPlayerProfile>& profiles) {
    const size_t slots = PrefSlotCount(bytes.size());
    for (size_t slot = 0; slot < slots; ++slot) {
        profiles.push_back(DecodeProfile(bytes.data() + PrefSlotOffset(slot)));
    }
}

// The table at the offset of the file's bytes; a row cut off by the end of the file is an empty
// row.
void DecodeTable(const std::vector<uint8_t>& bytes, size_t offset, KCHiScoreTable& table,
                 std::vector<std::string>* problems) {
    for (size_t row = 0; row < table.size(); ++row) {
        const size_t at = offset + row * kHiScoreRecordSize;
        table[row] = at + kHiScoreRecordSize <= bytes.size()
                         ? DecodeHiScoreRecord(bytes.data() + at, problems)
                         : KCHiScoreRecord{};
    }
}

// Adds what taking each complete slot would mend, so that a slot taken later in the run is in
// the kept copy as it was.
void CheckSlots(const std::vector<uint8_t>& bytes, std::vector<std::string>& problems) {
    const size_t slots = PrefSlotCount(bytes.size());
    for (size_t slot = 0; slot < slots; ++slot) {
        std::vector<std::string> found;
        DecodeProfile(bytes.data() + PrefSlotOffset(slot), &found);
        for (const std::string& problem : found) {
            problems.push_back(Zest::FormatString("slot %zu: %s", slot, problem.c_str()));
        }
    }
}

// What a header records of a kept file not yet told (KCPrefHeader::untoldKept): the record whose
// name (PrefUntoldKeptName) is the kept one; -1 when it is none.
static_assert(2 * kPrefKeptNames - 1 <= kPrefUntoldKeptMax);
int32_t UntoldRecord(const std::string& path, const std::string& kept) {
    for (int32_t record = 0; record < 2 * kPrefKeptNames; ++record) {
        if (PrefUntoldKeptName(path, record) == kept) {
            return record;
        }
    }
    return -1;
}

// What a file found in place of the one a run knows is, once kept: one that can be played; one
// cut short whose whole players can be (a start on it reads what it can); or one without a whole
// player, cut short or not of the game's.
KCPrefKept FoundKind(const std::vector<uint8_t>& bytes) {
    return IsWholePrefFile(bytes)                                    ? KCPrefKept::kFoundKept
           : HasPrefHeader(bytes) && PrefSlotCount(bytes.size()) > 0 ? KCPrefKept::kFoundPart
                                                                     : KCPrefKept::kFoundUnplayable;
}

// The file's bytes, which have the game's header, with the header's record of the file itself as
// not yet told (kPrefUntoldSelf) first, or without it.
std::vector<uint8_t> WithSelfUntold(std::vector<uint8_t> bytes, bool untold) {
    KCPrefHeader header = DecodePrefHeader(bytes.data());
    std::vector<int32_t>& records = header.untoldKept;
    records.erase(std::remove(records.begin(), records.end(), kPrefUntoldSelf), records.end());
    if (untold) {
        records.insert(records.begin(), kPrefUntoldSelf);
    }
    // Those beyond the header's records are told as lying in the folder, as in any file.
    if (records.size() > kPrefUntoldRecords) {
        records.resize(kPrefUntoldRecords - 1);
        records.push_back(kPrefUntoldMore);
    }
    std::vector<uint8_t> encoded;
    EncodePrefHeader(header, encoded);
    std::copy(encoded.begin(), encoded.end(), bytes.begin());
    return bytes;
}

// The names of the players in the file's bytes, when it has the game's header.
void AppendNames(const std::vector<uint8_t>& bytes, std::vector<std::wstring>& names) {
    std::vector<KCPlayerProfile> profiles;
    if (HasPrefHeader(bytes)) {
        AppendSlots(bytes, profiles);
    }
    for (const KCPlayerProfile& profile : profiles) {
        names.push_back(profile.name);
    }
}

}  // namespace

KCSaveFailureCause SaveFailureCauseOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return KCSaveFailureCause::kFolderReadOnly;
        case ENOSPC:
        case EDQUOT:
            return KCSaveFailureCause::kDiskFull;
        default:
            return KCSaveFailureCause::kOther;
    }
}

KCProfileStore::KCProfileStore() {
    Reset();
}

void KCProfileStore::Reset() {
    mHeader = KCPrefHeader{};
    mProfile = KCPlayerProfile{};
    mProfileLoaded = false;
    mSaveFailed = false;
    mSaveFailureEpisodes = 0;
    mHeldInPlace = false;
    mUntold.clear();
    mSaveFailureCause = KCSaveFailureCause::kOther;
    mSurvival = KCHiScoreTable{};
    mCareer = KCHiScoreTable{};
    mPath.clear();
    mFolderLock = Plat::FolderLock();
    mFolder = KCPrefFolder::kNoOwnLock;
    mFolderError = KCPrefError{"no data folder"};
    mFolderReplaced = false;
    mFoundLoads = 0;
    mSavedAside.clear();
    mAsidePath.clear();
    mAsideBytes.clear();
    mFoundEmpty = false;
    mFoundEmptyAt = 0;
    mPlayersOnNoDisk = false;
    mKnownFile.clear();
    mEnding = false;
    mLocTable = nullptr;
    mSettingsTarget = nullptr;
}

const std::string& KCProfileStore::EnsurePath() {
    if (mPath.empty() && mFolder != KCPrefFolder::kHeldElsewhere &&
        !GetPrefFilePath(mPath, &mFolderError)) {
        mPath.clear();
    }
    if (!mPath.empty() && !HoldFolder()) {
        mPath.clear();
    }
    return mPath;
}

bool KCProfileStore::HoldFolder() {
    // The game's guard holds the folder's lock from the start and hands it to the store; a
    // folder made during the run (it could not be made at the start) is locked here before the
    // first write into it. Another copy that holds it keeps it for the rest of this run: its file
    // is newer than anything this store has read. When the folder cannot be locked in any way,
    // the store writes as it can, and says so once.
    const std::string folder = mPath.substr(0, mPath.rfind('/'));
    if (mFolder == KCPrefFolder::kUnlockable || mFolderLock.Covers(folder)) {
        return true;
    }
    // A lock held until now on a folder that is no longer at the path: the folder was moved
    // or replaced while the game ran.
    const bool replaced = mFolderLock.Held();
    mFolderLock = Plat::FolderLock::Take(folder);
    if (mFolderLock.Busy()) {
        LogWrite(replaced ? "WARNING: %s was replaced while the game ran by a folder held by "
                            "another copy of the game, or copied while it ran; nothing is saved"
                          : "WARNING: %s is held by another copy of the game; nothing is saved",
                 folder.c_str());
        mFolder = KCPrefFolder::kHeldElsewhere;
        mFolderReplaced = replaced;
        return false;
    }
    if (!mFolderLock.Held()) {
        LogWrite("WARNING: %s cannot be locked; saving without the lock", folder.c_str());
    }
    mFolder = mFolderLock.Held() ? KCPrefFolder::kLocked : KCPrefFolder::kUnlockable;
    return true;
}

std::string KCProfileStore::GetIntendedPath() const {
    if (!mPath.empty()) {
        return mPath;
    }
    const std::string folder = PrefFolderPath();
    return folder.empty() ? folder : folder + '/' + kPrefFileName;
}

bool KCProfileStore::ReadFile(std::vector<uint8_t>& bytes) const {
    bytes.clear();
    if (!mPath.empty() && ReadPrefFile(mPath, bytes) == KCPrefRead::kUnreadable) {
        return false;
    }
    // Whatever stands there now (a file put in place, a missing one, one emptied by a copy into
    // it), the next save writes the players of the file this run knows, and they are the ones
    // offered.
    bytes = mKnownFile;
    // Slots come only from a file with the game's own header, whatever has been told of it: a
    // damaged file (left in place, or kept and not yet replaced by a save) offers none.
    return HasPrefHeader(bytes);
}

bool KCProfileStore::Load() {
    mProfileLoaded = false;
    mHeldInPlace = false;
    KCKeptFile keptNow;
    std::vector<uint8_t> bytes;
    const KCPrefRead read =
        EnsurePath().empty() ? KCPrefRead::kMissing : ReadPrefFile(mPath, bytes);
    mKnownFile.clear();
    bool good = false;
    if (read == KCPrefRead::kRead) {
        mKnownFile = bytes;
        good = HasPrefHeader(bytes);
        if (!good && !bytes.empty()) {
            // The file is not ours or not of this version: the store starts again from defaults.
            keptNow = KeepFile(bytes, KCPrefKept::kDamagedKept);
        }
    } else if (read == KCPrefRead::kUnreadable) {
        LogWrite("WARNING: cannot read %s", mPath.c_str());
    }
    if (good) {
        // The profile is taken without saving: the one save comes at the end, once everything
        // has been read and what had to be mended is kept as it was.
        std::vector<std::string> problems;
        mHeader = DecodePrefHeader(bytes.data(), &problems);
        TakeTables(bytes, problems);
        CheckSlots(bytes, problems);
        std::vector<std::string> slotProblems;  // those of the current slot are in already
        if (!TakeSlot(bytes, mHeader.currentProfile, slotProblems)) {
            if (mHeader.currentProfile != -1) {
                problems.push_back(
                    Zest::FormatString("current profile %d names no slot", mHeader.currentProfile));
            }
            mHeader.currentProfile = -1;
        }
        LogProblems(problems);
        if (!problems.empty()) {
            keptNow = KeepFile(bytes, KCPrefKept::kMendedCopied);
        }
    } else {
        SetDefaults();
    }
    if (!mProfileLoaded) {
        InitProfile(kUnknownName);
    }
    NoteUntoldKeptFiles(keptNow);
    ApplySoundSettings();
    Save();
    return true;
}

void KCProfileStore::NoteUntoldKeptFiles(const KCKeptFile& keptNow) {
    // After what this run was yet to tell come the kept files that the file read records, then
    // the one this load kept: the one kept first is told first.
    const std::vector<int32_t> records = std::move(mHeader.untoldKept);
    mHeader.untoldKept.clear();
    for (const int32_t record : records) {
        if (record == kPrefUntoldMore && !mPath.empty()) {
            AddUntold({KCPrefKept::kMoreKept, mPath.substr(0, mPath.rfind('/') + 1)});
            continue;
        }
        const std::string name = mPath.empty() ? mPath : PrefUntoldKeptName(mPath, record);
        std::vector<uint8_t> bytes;
        // A kept file that is gone (the player removed it) leaves nothing to tell.
        if (name.empty() || ReadPrefFile(name, bytes) != KCPrefRead::kRead) {
            continue;
        }
        // A damaged file is kept as it was, a mended one as it was read, a file found as it was
        // found: what it holds says which, and whether a file found can be played.
        AddUntold({record >= kPrefKeptNames ? FoundKind(bytes)
                   : HasPrefHeader(bytes)   ? KCPrefKept::kMendedCopied
                                            : KCPrefKept::kDamagedKept,
                   name});
    }
    // The files saved aside beside a copy that replaced the header of "pref.dat" record
    // themselves; the run's own is told by the run.
    if (!mPath.empty()) {
        for (const std::string& saved : PrefUntoldSavedFiles(mPath)) {
            if (saved != mAsidePath) {
                AddUntold({KCPrefKept::kSavedLeft, saved});
            }
        }
    }
    if (keptNow.kind != KCPrefKept::kNothing) {
        AddUntold(keptNow);
    }
}

void KCProfileStore::AddUntold(const KCKeptFile& kept) {
    for (const KCKeptFile& untold : mUntold) {
        if (untold.path == kept.path) {
            return;
        }
    }
    mUntold.push_back(kept);
}

KCPrefKept KCProfileStore::GetKept() const {
    return !mUntold.empty() ? mUntold.front().kind
           : mHeldInPlace   ? KCPrefKept::kHeldInPlace
                            : KCPrefKept::kNothing;
}

const std::string& KCProfileStore::GetKeptPath() const {
    static const std::string kNone;
    return mUntold.empty() ? kNone : mUntold.front().path;
}

void KCProfileStore::KeptFileTold() {
    if (!mUntold.empty()) {
        if (mUntold.front().kind == KCPrefKept::kSavedLeft) {
            MarkSavedFileTold(mUntold.front().path);
        }
        mUntold.erase(mUntold.begin());
    }
    Save();
}

KCPrefHeader KCProfileStore::FileHeader(int32_t index) const {
    KCPrefHeader header = mHeader;
    // A file the store writes is always one of the game's, even before any load set the header:
    // only such a file offers its slots again.
    header.signature = kPrefSignature;
    header.version = kPrefVersion;
    header.currentProfile = index;
    header.untoldKept.clear();
    for (const KCKeptFile& untold : mUntold) {
        const int32_t record = untold.kind == KCPrefKept::kMoreKept
                                   ? kPrefUntoldMore
                                   : UntoldRecord(mPath, untold.path);
        if (record >= 0) {
            header.untoldKept.push_back(record);
        }
    }
    // Those beyond the header's records are told as lying in the folder, so that none goes
    // untold.
    if (header.untoldKept.size() > kPrefUntoldRecords) {
        header.untoldKept.resize(kPrefUntoldRecords - 1);
        header.untoldKept.push_back(kPrefUntoldMore);
    }
    return header;
}

KCProfileStore::KCKeptFile KCProfileStore::KeepFile(const std::vector<uint8_t>& bytes,
                                                    KCPrefKept kind) {
    KCPrefError error;
    const std::string kept = KeepPrefFile(mPath, bytes, KCPrefKeptFamily::kDamaged, error);
    if (!kept.empty()) {
        LogWrite("WARNING: %s is damaged; %s kept as %s", mPath.c_str(),
                 kind == KCPrefKept::kDamagedKept ? "it is" : "the file as it was read is",
                 kept.c_str());
        return {kind, kept};
    }
    // Without a copy the file itself is the only one left: no save of this run may replace it.
    mHeldInPlace = true;
    mSaveFailureCause = SaveFailureCauseOf(error.number);
    LogWrite(
        "WARNING: %s is damaged; it could not be kept (%s) and is left in place, so nothing is "
        "saved",
        mPath.c_str(), error.text.c_str());
    return {};
}

bool KCProfileStore::KeepFileFound(const std::vector<uint8_t>& found) {
    KCPrefError error;
    const std::string kept = KeepPrefFile(mPath, found, KCPrefKeptFamily::kFound, error);
    if (kept.empty()) {
        // Never written over: this run's changes since its last save are what is not kept.
        LogWrite(
            "WARNING: pref.dat not saved: %s was replaced while the game ran and could not "
            "be kept (%s)",
            mPath.c_str(), error.text.c_str());
        NoteSaveFailed(SaveFailureCauseOf(error.number));
        return false;
    }
    LogWrite("WARNING: %s was replaced while the game ran; the file found is kept as %s",
             mPath.c_str(), kept.c_str());
    // The file written next records it, so that the player is told, in this run or, should it
    // end first, at the next start.
    AddUntold({FoundKind(found), kept});
    return true;
}

bool KCProfileStore::SaveOverFileFound(const std::vector<uint8_t>& found, bool& saved) {
    if (!found.empty()) {
        mFoundEmpty = false;
    }
    if (found == mKnownFile) {
        return false;
    }
    saved = false;
    if (found.empty()) {
        // The run knew content here: a copy into the file has begun (cp empties it first).
        // Taking the name now would send the rest of the copy into a file without one. A file
        // left empty for long is no copy: it holds nothing, and the save writes it.
        if (!CopyMayHaveBegun()) {
            return false;
        }
        saved = SaveAside();
        return true;
    }
    if (HoldsAllOfTheRun(found)) {
        // Nothing of the run is lost by playing it; at the run's end it simply stays.
        saved = mEnding ? LeaveFileFound(found) : ReadFileFound();
        return true;
    }
    // Kept under a name of its own; the run's profiles are written in its place.
    return !KeepFileFound(found);
}

bool KCProfileStore::ReadFileFound() {
    LogWrite("WARNING: %s was replaced while the game ran; it holds all of this run and is read",
             mPath.c_str());
    ++mFoundLoads;
    const bool played = mProfileLoaded;
    const KCPlayerProfile current = mProfile;
    Load();
    std::vector<uint8_t> bytes;
    if (!played || !ReadFile(bytes)) {
        return !mSaveFailed;
    }
    // The run's current player goes on, from the row in which the file holds it.
    std::vector<KCPlayerProfile> profiles;
    AppendSlots(bytes, profiles);
    const auto row = std::find(profiles.begin(), profiles.end(), current);
    std::vector<std::string> problems;
    if (row != profiles.end() && row - profiles.begin() != mHeader.currentProfile &&
        TakeSlot(bytes, static_cast<int>(row - profiles.begin()), problems)) {
        Save();
    }
    return !mSaveFailed;
}

bool KCProfileStore::CopyMayHaveBegun() {
    const uint32_t now = Plat::TickCount();
    if (!mFoundEmpty) {
        mFoundEmpty = true;
        mFoundEmptyAt = now;
    }
    return static_cast<int32_t>(now - mFoundEmptyAt) < static_cast<int32_t>(kCopyStartMs);
}

bool KCProfileStore::SaveAside() {
    int32_t index = -1;
    KCPrefError error;
    // It records itself as not yet told: should the run end before it writes "pref.dat", a later
    // start finds it by that record.
    const std::vector<uint8_t> bytes = WithSelfUntold(BuildFile(mKnownFile, index), true);
    std::string aside;
    KCPrefReplace replaced = KCPrefReplace::kChanged;
    if (!mAsidePath.empty()) {
        // Something else put at its name is left as it is, and a name of the family taken.
        replaced = ReplacePrefFile(mAsidePath, bytes, mAsideBytes, error);
        aside = replaced == KCPrefReplace::kReplaced ? mAsidePath : "";
    }
    if (replaced == KCPrefReplace::kChanged) {
        aside = KeepPrefFile(mPath, bytes, KCPrefKeptFamily::kSaved, error);
    }
    if (aside.empty()) {
        LogWrite(
            "WARNING: pref.dat not saved: a copy into %s is under way, and the profiles could "
            "not be saved beside it (%s)",
            mPath.c_str(), error.text.c_str());
        mSavedAside.clear();
        NoteSaveFailed(SaveFailureCauseOf(error.number));
        return false;
    }
    LogWrite("WARNING: a copy into %s is under way; the profiles are saved as %s", mPath.c_str(),
             aside.c_str());
    // Each file the run's profiles went to is told once while the copy is under way.
    if (aside != mSavedAside) {
        AddUntold({KCPrefKept::kSavedAside, aside});
    }
    mSavedAside = aside;
    mAsidePath = aside;
    mAsideBytes = bytes;
    mSaveFailed = false;
    mPlayersOnNoDisk = false;
    return true;
}

void KCProfileStore::SettleSavedAside() {
    mFoundEmpty = false;
    if (mSavedAside.empty()) {
        return;
    }
    const std::string aside = std::exchange(mSavedAside, std::string());
    // Its box, if still due, would speak of a copy under way that the save has dealt with.
    mUntold.erase(std::remove_if(mUntold.begin(), mUntold.end(),
                                 [&](const KCKeptFile& kept) {
                                     return kept.kind == KCPrefKept::kSavedAside &&
                                            kept.path == aside;
                                 }),
                  mUntold.end());
    MarkSavedFileTold(aside);
}

void KCProfileStore::MarkSavedFileTold(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (ReadPrefFile(path, bytes) != KCPrefRead::kRead || !HasPrefHeader(bytes)) {
        return;
    }
    const std::vector<uint8_t> told = WithSelfUntold(bytes, false);
    if (told == bytes) {
        return;
    }
    KCPrefError error;
    // Should this fail, the file is told again at the next start: nothing is lost by that.
    if (ReplacePrefFile(path, told, bytes, error) != KCPrefReplace::kReplaced) {
        LogWrite("WARNING: %s could not be marked as told (%s)", path.c_str(), error.text.c_str());
        return;
    }
    if (path == mAsidePath) {
        mAsideBytes = told;
    }
}

bool KCProfileStore::HoldsPlayersOnNoDisk() const {
    std::vector<KCPlayerProfile> held;
    ListHeldProfiles(held);
    std::vector<std::wstring> onDisk;
    for (const std::string& file : {mPath, mAsidePath}) {
        std::vector<uint8_t> bytes;
        if (!file.empty() && ReadPrefFile(file, bytes) == KCPrefRead::kRead) {
            AppendNames(bytes, onDisk);
        }
    }
    return std::any_of(held.begin(), held.end(), [&](const KCPlayerProfile& profile) {
        return std::find(onDisk.begin(), onDisk.end(), profile.name) == onDisk.end();
    });
}

KCHiScoreRecord KCProfileStore::DefaultRecord(bool survival, int row) const {
    const auto text = [this](const std::string& id) {
        return mLocTable != nullptr ? mLocTable->GetText(id) : L"$" + Zest::ToWideString(id);
    };
    const char* family = survival ? "survival" : "career";
    return {ToPrefName(text(Zest::FormatString("record_%s_name_%02d", family, row + 1))),
            LeadingInteger(text(Zest::FormatString("record_%s_value_%02d", family, row + 1)))};
}

bool KCProfileStore::HoldsAllOfTheRun(const std::vector<uint8_t>& found) const {
    // The players and the scores count; the settings do not: the found file's are the player's
    // too.
    if (!HasPrefHeader(found)) {
        return false;
    }
    int32_t index = -1;
    const std::vector<uint8_t> ours = BuildFile(mKnownFile, index);
    std::vector<KCPlayerProfile> mine;
    std::vector<KCPlayerProfile> theirs;
    AppendSlots(ours, mine);
    AppendSlots(found, theirs);
    for (const KCPlayerProfile& profile : mine) {
        if (std::find(theirs.begin(), theirs.end(), profile) == theirs.end()) {
            return false;
        }
    }
    for (const bool survival : {true, false}) {
        // The found file's table as far as it goes (it may be cut inside it), and the defaults.
        KCHiScoreTable theirsTable;
        DecodeTable(found, survival ? kSurvivalTableOffset : kCareerTableOffset, theirsTable,
                    nullptr);
        KCHiScoreTable defaults;
        for (int row = 0; row < kHiScoreRows; ++row) {
            defaults[static_cast<size_t>(row)] = DefaultRecord(survival, row);
        }
        for (const KCHiScoreRecord& record : survival ? mSurvival : mCareer) {
            const auto matches = [&](const KCHiScoreRecord& other) {
                return other.name == record.name && other.score == record.score;
            };
            if (record.score > 0 && std::none_of(theirsTable.begin(), theirsTable.end(), matches) &&
                std::none_of(defaults.begin(), defaults.end(), matches)) {
                return false;
            }
        }
    }
    return true;
}

bool KCProfileStore::LeaveFileFound(const std::vector<uint8_t>& found) {
    LogWrite(
        "WARNING: %s was replaced while the game ran; it holds everything of this run and stays "
        "in place",
        mPath.c_str());
    // Untold kept files of this run are recorded in it, after its own.
    KCPrefHeader header = DecodePrefHeader(found.data());
    const KCPrefHeader ours = FileHeader(-1);
    std::vector<int32_t> records = header.untoldKept;
    for (const int32_t record : ours.untoldKept) {
        if (std::find(records.begin(), records.end(), record) == records.end()) {
            records.push_back(record);
        }
    }
    if (records == header.untoldKept) {
        mKnownFile = found;
        mSaveFailed = false;
        SettleSavedAside();
        return true;
    }
    header.untoldKept = records;
    std::vector<uint8_t> bytes;
    EncodePrefHeader(header, bytes);
    bytes.insert(bytes.end(), found.begin() + kPrefHeaderSize, found.end());
    return WriteFile(bytes, found) == KCPrefReplace::kReplaced;
}

void KCProfileStore::TakeTables(const std::vector<uint8_t>& bytes,
                                std::vector<std::string>& problems) {
    DecodeTable(bytes, kSurvivalTableOffset, mSurvival, &problems);
    DecodeTable(bytes, kCareerTableOffset, mCareer, &problems);
    if (bytes.size() < kFirstSlotOffset) {
        problems.push_back(Zest::FormatString("cut at %zu bytes, inside the tables", bytes.size()));
    } else if (const size_t tail = (bytes.size() - kFirstSlotOffset) % kProfileSlotSize) {
        problems.push_back(Zest::FormatString("%zu bytes of a cut slot dropped", tail));
    }
}

bool KCProfileStore::TakeSlot(const std::vector<uint8_t>& bytes, int slot,
                              std::vector<std::string>& problems) {
    if (slot < 0 || static_cast<size_t>(slot) >= PrefSlotCount(bytes.size())) {
        return false;
    }
    mProfile = DecodeProfile(bytes.data() + PrefSlotOffset(static_cast<uint64_t>(slot)), &problems);
    mHeader.currentProfile = slot;
    mProfileLoaded = true;
    OnProfileLoaded();
    return true;
}

std::vector<uint8_t> KCProfileStore::BuildFile(const std::vector<uint8_t>& old,
                                               int32_t& index) const {
    // Slots are only taken from a file of ours; whole slots only, so a cut tail is dropped.
    const size_t slots = HasPrefHeader(old) ? PrefSlotCount(old.size()) : 0;
    index = mHeader.currentProfile;
    if (mProfileLoaded && (index < 0 || static_cast<size_t>(index) >= slots)) {
        index = static_cast<int32_t>(slots);
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(PrefSlotOffset(slots + 1));
    EncodePrefHeader(FileHeader(index), bytes);
    EncodeHiScoreTable(mSurvival, bytes);
    EncodeHiScoreTable(mCareer, bytes);
    for (size_t slot = 0; slot < slots || (mProfileLoaded && slot == static_cast<size_t>(index));
         ++slot) {
        if (mProfileLoaded && slot == static_cast<size_t>(index)) {
            EncodeProfile(mProfile, bytes);
            continue;
        }
        // Every slot is written as it was read, mended: a mend in any slot reaches the file, so
        // the next start finds it sound and keeps no copy again.
        EncodeProfile(DecodeProfile(old.data() + PrefSlotOffset(slot)), bytes);
    }
    return bytes;
}

KCPrefReplace KCProfileStore::WriteFile(const std::vector<uint8_t>& bytes,
                                        const std::vector<uint8_t>& expected) {
    KCPrefError error = mFolder == KCPrefFolder::kHeldElsewhere
                            ? KCPrefError{"another copy of the game holds its folder"}
                            : mFolderError;
    if (mHeldInPlace) {
        // The cause is the one that kept the file from being moved or copied.
        LogWrite(
            "WARNING: pref.dat not saved: the damaged file in its place is kept for the "
            "player");
        NoteSaveFailed(mSaveFailureCause);
        return KCPrefReplace::kFailed;
    }
    const KCPrefReplace replaced =
        mPath.empty() ? KCPrefReplace::kFailed : ReplacePrefFile(mPath, bytes, expected, error);
    if (mFolder == KCPrefFolder::kHeldElsewhere && mFolderReplaced) {
        LogWrite("WARNING: pref.dat not saved: %s", error.text.c_str());
        NoteSaveFailed(KCSaveFailureCause::kFolderReplaced);
    } else if (replaced == KCPrefReplace::kReplaced) {
        // Everything the store holds is in the file now, whatever an earlier save missed.
        mSaveFailed = false;
        mPlayersOnNoDisk = false;
        mKnownFile = bytes;
        SettleSavedAside();
    } else if (replaced == KCPrefReplace::kFailed) {
        LogWrite("WARNING: pref.dat not saved: %s", error.text.c_str());
        NoteSaveFailed(SaveFailureCauseOf(error.number));
    }
    return replaced;
}

void KCProfileStore::NoteSaveFailed(KCSaveFailureCause cause) {
    // A failure after a save that wrote begins an episode, and so does a failure of another cause
    // than the last one: the player is told what stops the saves now. On a full disk, so does a
    // failure that leaves a player on no disk: leaving then loses that player, which the player
    // is told.
    const bool onNoDisk = HoldsPlayersOnNoDisk();
    if (!mSaveFailed || cause != mSaveFailureCause ||
        (cause == KCSaveFailureCause::kDiskFull && onNoDisk && !mPlayersOnNoDisk)) {
        ++mSaveFailureEpisodes;
    }
    mSaveFailureCause = cause;
    mSaveFailed = true;
    mPlayersOnNoDisk = onNoDisk;
}

bool KCProfileStore::Save() {
    // A folder reached after the load is read here for the first time: a file there is a file
    // found like any other.
    EnsurePath();
    // A file changed while the new one was written is looked at again.
    for (;;) {
        std::vector<uint8_t> old;
        const KCPrefRead read = mPath.empty() ? KCPrefRead::kMissing : ReadPrefFile(mPath, old);
        if (read == KCPrefRead::kUnreadable) {
            // Without the old slots the new file would lose them.
            LogWrite("WARNING: pref.dat not saved: cannot read %s", mPath.c_str());
            NoteSaveFailed(KCSaveFailureCause::kOther);
            return false;
        }
        // A missing file has nothing to lose: every player of the run is written at once.
        bool saved = false;
        if (read == KCPrefRead::kRead && SaveOverFileFound(old, saved)) {
            return saved;
        }
        // Built on the file this run knows: a file found is kept by now.
        int32_t index = -1;
        switch (WriteFile(BuildFile(mKnownFile, index), old)) {
            case KCPrefReplace::kReplaced:
                mHeader.currentProfile = index;
                return true;
            case KCPrefReplace::kFailed:
                return false;
            case KCPrefReplace::kChanged:
                break;
        }
    }
}

bool KCProfileStore::SaveAtEnd() {
    mEnding = true;
    const bool saved = Save();
    mEnding = false;
    return saved;
}

bool KCProfileStore::SaveProfile() {
    return mProfileLoaded && Save();
}

bool KCProfileStore::LoadProfile(int slot) {
    std::vector<uint8_t> bytes;
    EnsurePath();
    std::vector<std::string> problems;
    // The rows are the run's, whatever stands in the file's place now: the save that follows
    // deals with that.
    if (slot < 0 || !ReadFile(bytes) || !TakeSlot(bytes, slot, problems)) {
        return false;
    }
    LogProblems(problems);
    Save();
    return true;
}

void KCProfileStore::ListProfiles(std::vector<KCPlayerProfile>& profiles) const {
    std::vector<uint8_t> bytes;
    if (mPath.empty() || ReadPrefFile(mPath, bytes) != KCPrefRead::kRead || !HasPrefHeader(bytes)) {
        return;
    }
    AppendSlots(bytes, profiles);
}

int KCProfileStore::ListHeldProfiles(std::vector<KCPlayerProfile>& profiles) const {
    std::vector<uint8_t> old;
    if (!ReadFile(old)) {
        old.clear();
    }
    int32_t current = -1;
    AppendSlots(BuildFile(old, current), profiles);
    return mProfileLoaded ? current : -1;
}

void KCProfileStore::NewProfile(const std::wstring& name) {
    Save();
    InitProfile(name);
    mHeader.currentProfile = -1;
    mProfileLoaded = true;
    Save();
}

bool KCProfileStore::DeleteProfile(int slot) {
    std::vector<uint8_t> old;
    EnsurePath();
    // A file found in place is dealt with by a save first; while a copy into the file is under
    // way, or the save fails, nothing is deleted, nor when the save read a file found: the rows it
    // holds may stand in another order than those the slot was chosen from, which the store does
    // not know.
    const int loads = mFoundLoads;
    if (slot < 0 || !Save() || !mSavedAside.empty() || mFoundLoads != loads || !ReadFile(old)) {
        return false;
    }
    // The current profile goes into its slot first, so that moving the slots keeps its unsaved
    // changes.
    int32_t current = -1;
    std::vector<uint8_t> bytes = BuildFile(old, current);
    if (static_cast<size_t>(slot) >= PrefSlotCount(bytes.size())) {
        return false;
    }
    const auto removed = bytes.begin() + static_cast<ptrdiff_t>(PrefSlotOffset(slot));
    bytes.erase(removed, removed + kProfileSlotSize);
    const size_t slots = PrefSlotCount(bytes.size());

    int32_t index = current;
    if (current >= slot) {
        index = current == slot ? 0 : current - 1;
        if (static_cast<size_t>(index) >= slots) {
            index = -1;
        }
    }
    std::vector<uint8_t> headerBytes;
    EncodePrefHeader(FileHeader(index), headerBytes);
    std::copy(headerBytes.begin(), headerBytes.end(), bytes.begin());
    // A file put in place meanwhile stays for the next save; the slot stays too.
    if (WriteFile(bytes, old) != KCPrefReplace::kReplaced) {
        return false;
    }
    mHeader.currentProfile = index;
    std::vector<std::string> problems;
    if (current >= slot && !TakeSlot(bytes, index, problems)) {
        UseUnknownProfile();
    }
    LogProblems(problems);
    return true;
}

void KCProfileStore::UseUnknownProfile() {
    InitProfile(kUnknownName);
    mProfileLoaded = false;
    mHeader.currentProfile = -1;
}

void KCProfileStore::InitProfile(const std::wstring& name) {
    ResetProgress();
    mProfile.reserved = 0;
    mProfile.name = ToPrefName(name);
    if (mProfile.name.empty()) {
        mProfile.name = kUnknownName;
    }
}

void KCProfileStore::ResetProgress() {
    mProfile.highestLevel = 1;
    mProfile.bestScores.fill(0);
    mProfile.reserved2.fill(0);
    mProfile.upgrades.fill(0);
    mProfile.expert.fill(0);
    for (auto& day : mProfile.awards) {
        day.fill(0);
    }
    mProfile.bonusHints.fill(0);
}

void KCProfileStore::SetDefaults() {
    mHeader = KCPrefHeader{};
    mHeader.signature = kPrefSignature;
    mHeader.version = kPrefVersion;
    mHeader.musicVolume = kDefaultMusicVolume;
    mHeader.soundVolume = kDefaultSoundVolume;
    mHeader.windowed = false;
    mHeader.muted = false;
    mHeader.currentProfile = -1;
    LoadDefaultRecords();
}

void KCProfileStore::LoadDefaultRecords() {
    for (int row = 0; row < kHiScoreRows; ++row) {
        for (const bool survival : {true, false}) {
            GetRecordTable(survival ? 1 : 0)[static_cast<size_t>(row)] =
                DefaultRecord(survival, row);
        }
    }
}

void KCProfileStore::ApplySoundSettings() {
    if (mSettingsTarget == nullptr) {
        return;
    }
    mSettingsTarget->SetSoundVolume(mHeader.muted ? 0 : mHeader.soundVolume);
    mSettingsTarget->SetMusicVolume(mHeader.muted ? 0 : mHeader.musicVolume);
    mSettingsTarget->ToggleScreenMode(mHeader.windowed);
}

KCHiScoreTable& KCProfileStore::GetRecordTable(int survival) {
    return survival != 0 ? mSurvival : mCareer;
}

int KCProfileStore::InsertRecord(int survival, const std::wstring& name, int score) {
    if (score <= 0) {
        return kNotEntered;
    }
    KCHiScoreTable& table = GetRecordTable(survival);
    int place = kHiScoreRows;
    while (place > 0 && table[static_cast<size_t>(place - 1)].score <= score) {
        --place;
    }
    if (place == kHiScoreRows) {
        return kNotEntered;
    }
    const std::wstring stored = ToPrefName(name);
    int same = kHiScoreRows - 1;
    while (same >= 0 && table[static_cast<size_t>(same)].name != stored) {
        --same;
    }
    if (same >= 0 && same < place) {
        // The player's earlier result stands higher; it stays the player's one row.
        return kNotEntered;
    }
    // The rows from the place down to the row that goes (the same name's, else the last) move
    // down by one.
    const int dropped = same >= 0 ? same : kHiScoreRows - 1;
    const auto first = table.begin() + place;
    std::move_backward(first, table.begin() + dropped, table.begin() + dropped + 1);
    table[static_cast<size_t>(place)] = KCHiScoreRecord{stored, score};
    return place;
}

std::string PrefFolderPath() {
    const std::string folder = Plat::UserDataFolder();
    return folder.empty()
               ? folder
               : Zest::FormatString("%s/%s/%s", folder.c_str(), kCompanyFolder, kProductFolder);
}

bool GetPrefFilePath(std::string& path, KCPrefError* error) {
    const std::string folder = PrefFolderPath();
    errno = 0;
    path = folder.empty() ? folder : Plat::MakeFolder(folder);
    if (path.empty()) {
        if (error != nullptr) {
            *error =
                folder.empty()
                    ? KCPrefError{"no data folder"}
                    : KCPrefError{"cannot make " + folder + ": " + std::strerror(errno), errno};
        }
        return false;
    }
    path += '/';
    path += kPrefFileName;
    return true;
}
