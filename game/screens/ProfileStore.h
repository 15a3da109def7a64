// The store of everything the game remembers between runs, kept in "pref.dat" in the player's
// data folder ($XDG_DATA_HOME/Korvel Games/Pralin2/): the settings (volumes, mute, windowed), the
// current profile's index, the survival and career hi-score tables and one slot per player
// profile. The file's layout is in PrefFormat.h.
//
// Exactly one store exists, gProfileStore. Its constructor touches no file: the path is built
// and its folders made when the store first loads or saves, so a test points the store at a
// temporary folder by setting XDG_DATA_HOME first (and calls Reset between runs). Main thread
// only. The store writes only into a folder whose lock (Plat::FolderLock) this process holds:
// the game's single-instance guard hands its lock over, or the store takes the lock itself
// before its first write into a folder made during the run. While another copy of the game holds
// the folder, every save of the run fails as one that cannot write; a file that another copy
// wrote there and left before this store first reached the folder is a file found there, as
// below.
//
// Every save writes the whole file anew (header, both tables, each complete slot of the file this
// run last read or wrote decoded and written again as mended, with the current profile's slot
// replaced or appended; so a file deleted or emptied meanwhile costs no player) and
// replaces the old one only when the new file is complete. A save that cannot write logs one line,
// leaves the old file and the store goes on in memory; the store remembers whether the last save
// failed, so that the game can tell the player, and the list of the profiles it holds then includes
// a current profile that could not be written. A later save that writes clears the failure: every
// save writes everything.
//
// Nothing the player stored is lost unseen. A damaged file (short header, foreign signature,
// other version) is copied under a kept name (see PrefFile.h), a file of its own that no write
// into "pref.dat" reaches, and the store starts from defaults; it stays "pref.dat" until the
// first save replaces it, so that a run ended between the two leaves it to be kept (once) and
// told again. Slots, list rows and a current player only ever come from bytes with the game's
// header: a damaged file offers none. A file that the load has to mend (cut short, a
// current profile that names no slot, values out of range, in any slot) is copied as it was read
// under a kept name before the first save replaces it; the store goes on with what was sound. A
// file that needed no mending makes no copy. When a damaged file cannot be kept, or a mended one
// cannot be copied, it stays in place, byte for byte, and every save of the run fails as one that
// cannot write. The store remembers which of these happened, so that the game can tell the player.
//
// A save replaces only the file that this run last read or wrote (or none); the run goes on with
// its own players whatever it finds there. A file put in its place meanwhile (a backup restored, a
// file copied in, the file of another copy of the game) is kept under a found name and the run's
// profiles are written, at every save alike, and the player is told where the file found is kept
// and whether it can be played; one that holds every player and score of the run is read as at a
// start instead (at the run's end it simply stays), keeping the run's current player. A file
// found cut short or damaged is kept as it is and costs no player. A file that this run last saw
// with content and now finds empty is a copy into it under way: its name is left to the copy, and
// the run's profiles are saved under a name of their own beside it ("<file>.saved"), told too.
// A run keeps one such file, brought up to date by each save that meets the copy. A copy writes
// within moments of emptying the file: one the run still finds empty kCopyStartMs after it first
// did is an empty file, which a save writes. The file saved aside records in its own header that
// it is not yet told (kPrefUntoldSelf), since the copy replaces the header of "pref.dat": a later
// start finds it there and tells it until its box is closed. Once a save of the run writes
// "pref.dat" (the copy kept as a file found, or the file found empty for long), the file saved
// aside holds nothing that "pref.dat" lacks and records itself as told.
// The file is looked at again just before the new one takes its place.
//
// What the player is yet to be told travels in the file: the file written after a keep records
// each kept name not yet told in its header (up to four, then one record for the rest, which the
// player is told lie in the folder; the one kept first first; a load adds
// those of the file it reads to those of the run) until the player has been told of it
// (KeptFileTold). So a start tells exactly what its "pref.dat" records, and then the files saved
// aside that record themselves, whatever happened to file times, to the folder (copied, restored)
// or to "pref.dat" itself (deleted: a fresh start has only those saved aside to tell).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/screens/PrefFile.h"
#include "game/screens/PrefFormat.h"
#include "platform/FolderLock.h"

class KCLocTable;

// A kept file that the player is yet to be told of, kept by this run or recorded as not yet told
// in the file it read (a run that ended before its notice); or a damaged file that could not be
// kept.
enum class KCPrefKept {
    kNothing,          // nothing to tell: the file was sound, empty or missing
    kDamagedKept,      // a damaged file was kept; the store started from defaults
    kMendedCopied,     // the file was mended and a copy of it as it was read kept
    kHeldInPlace,      // it could not be kept, and is left in place unchanged
    kFoundKept,        // a file found in place of the one a run wrote was kept; it can be played
    kFoundPart,        // likewise, cut short, but a part can be played: the players it holds whole
    kFoundUnplayable,  // likewise, but it holds no whole player: cut short or not the game's
    kSavedAside,       // a copy into the file is under way: the run's profiles are saved beside it
    // A run ended while a copy into the file was under way, its profiles saved beside it and not
    // written into the file since: the file saved aside holds them, found by a later start.
    kSavedLeft,
    kMoreKept,  // more kept files were untold than a header names: they lie in the folder
};

// Why saving fails, where the player can do something about it.
enum class KCSaveFailureCause {
    kOther,
    kFolderReadOnly,  // the folder (or the file system) cannot be written, or made
    kDiskFull,        // no room left on the disk, or the user's quota is used up
    // The folder this run held was moved or replaced while it ran, and the one now at its path
    // is held: by another copy of the game, or by the entry of this run copied into it with the
    // folder (a backup made while the game ran).
    kFolderReplaced,
};

// The cause of a failed write from the system's error number.
KCSaveFailureCause SaveFailureCauseOf(int error);

// Where the store stands with the folder that holds the file.
enum class KCPrefFolder {
    kNoOwnLock,      // the store took no lock: the guard's covers the folder, or none does yet
    kLocked,         // the store holds the folder's lock
    kUnlockable,     // no way of locking it works here: the store writes without the lock
    kHeldElsewhere,  // another copy of the game holds it: nothing is written in this run
};

// What the stored settings act on: the sound manager, the music and the application's screen
// mode. The game's application installs one; without it the settings are only kept.
class KCProfileSettingsTarget {
public:
    virtual ~KCProfileSettingsTarget() = default;
    virtual void SetSoundVolume(int volume) = 0;
    virtual void SetMusicVolume(int volume) = 0;
    // Zest::ZestAppBase::ToggleScreenMode with the framework's windowed flag set to it; the
    // application may record the mode it got back into the store's header.
    virtual void ToggleScreenMode(bool windowed) = 0;
};

class KCProfileStore {
public:
    // Not entered into a hi-score table.
    static constexpr int kNotEntered = kHiScoreRows;

    KCProfileStore();
    virtual ~KCProfileStore() = default;
    KCProfileStore(const KCProfileStore&) = delete;
    KCProfileStore& operator=(const KCProfileStore&) = delete;

    // The lock of the game folder that the game's single-instance guard holds, handed over before
    // the load: while it covers the folder, the store takes no lock of its own.
    void SetFolderLock(Plat::FolderLock lock) { mFolderLock = std::move(lock); }
    // The texts of the default hi-score rows; without a table every row shows its missing key.
    void SetLocTable(const KCLocTable* table) { mLocTable = table; }
    void SetSettingsTarget(KCProfileSettingsTarget* target) { mSettingsTarget = target; }
    KCProfileSettingsTarget* GetSettingsTarget() const { return mSettingsTarget; }

    // Reads the file (or falls back to defaults), applies the settings and saves once. Always
    // true.
    bool Load();
    // Writes the whole file; false (and one log line) when it could not be written.
    bool Save();
    // The last save of the run: a file found that holds all of the run stays as it is rather than
    // being read (see the opening note).
    bool SaveAtEnd();
    // Saves when the current profile belongs to a slot or is about to be appended; else false.
    bool SaveProfile();
    // Makes slot n the current profile and saves. False, changing nothing, when n is negative or
    // the file has no complete slot n.
    bool LoadProfile(int slot);
    // Every complete slot of the file in file order; nothing when there is no file.
    void ListProfiles(std::vector<KCPlayerProfile>& profiles) const;
    // The profiles the store holds, as the next save would write them: every complete slot of
    // the file this run last read or wrote, whatever stands in its place now (a file put there
    // meanwhile, none, an empty one), the current profile in its own slot or, when it could not
    // be written yet, after the others. Returns the current profile's row, or -1 when there is
    // none.
    int ListHeldProfiles(std::vector<KCPlayerProfile>& profiles) const;
    // Saves, then makes a new current profile of that name and saves again, which appends its
    // slot and records its index.
    void NewProfile(const std::wstring& name);
    // Removes slot n, moving the later slots up. The current profile is saved first; its index
    // follows its slot, and deleting it makes slot 0 current (or no profile when none is left).
    // Nothing is deleted when that save read a file found (its rows may stand in another order
    // than those n was chosen from: a caller that knows the rows shown checks them after a save
    // of its own, see KCBoard_MainMenu), while a copy into the file is under way, or when the
    // save fails.
    bool DeleteProfile(int slot);

    // A fresh profile of that name (cut to 127 characters); an empty name becomes "unknown".
    void InitProfile(const std::wstring& name);
    // Back to day 1 with nothing won; the name stays. Written by the next save.
    void ResetProgress();
    // The default header and the default hi-score rows.
    void SetDefaults();
    // The 14 rows of each table from the texts "record_survival_name_01" ... and
    // "record_survival_value_01" ... (career likewise).
    void LoadDefaultRecords();
    // Sends the volumes (0 when muted) and the screen mode to the settings target.
    void ApplySoundSettings();

    // The survival table for a nonzero flag, else the career table.
    KCHiScoreTable& GetRecordTable(int survival);
    // Puts the score into the table: row 0-13, or kNotEntered. One row per name: an older row of
    // the same name at or below the new place goes; a better older row keeps the table as it is.
    // The store is not written here.
    int InsertRecord(int survival, const std::wstring& name, int score);

    KCPrefHeader& GetHeader() { return mHeader; }
    KCPlayerProfile& GetProfile() { return mProfile; }
    // True when the current profile belongs to a slot of the file or is a new profile about to
    // be appended.
    bool IsProfileLoaded() const { return mProfileLoaded; }
    // The file's path; empty before the first load or save, when no data folder is usable or
    // when another copy of the game holds the folder.
    const std::string& GetFilePath() const { return mPath; }
    // Where the file is kept or, when its folders could not be made, where it should be; empty
    // when there is no data folder at all.
    std::string GetIntendedPath() const;
    // True when the last save (or deletion) could not be written: what changed since the last
    // one that was lives in memory only. A save that writes makes it false again.
    bool HasSaveFailed() const { return mSaveFailed; }
    // How many episodes of failing saves the run has had: each failed save after one that wrote
    // (or before any), or of another cause than the failure before it, begins one, so that a
    // failure that follows a save that wrote, or a new cause, can be told anew.
    int GetSaveFailureEpisodes() const { return mSaveFailureEpisodes; }
    // Why the last failed save (or keeping the file as it was read) failed.
    KCSaveFailureCause GetSaveFailureCause() const { return mSaveFailureCause; }
    // True when, at the last failed save, a player the store holds stood in no file on disk (not
    // in the file now in place of "pref.dat", nor in the file the run's profiles were saved
    // aside in): leaving before a save writes loses that player, not only the latest progress.
    // A failure of a full disk that newly leaves a player so begins an episode of its own.
    bool ArePlayersOnNoDisk() const { return mPlayersOnNoDisk; }
    // The first kept file the player is yet to be told of (the one kept first), and its path;
    // without one, kHeldInPlace when the damaged file could not be kept, else kNothing (and an
    // empty path).
    KCPrefKept GetKept() const;
    const std::string& GetKeptPath() const;
    // True when a damaged file could not be kept and stays in place: nothing is saved in the run.
    bool IsHeldInPlace() const { return mHeldInPlace; }
    // The player has been told of the first kept file (closed its box): the record of it leaves
    // the file with a save (a file saved aside by an earlier run records itself as told), so
    // that no later start tells of it again, and the next one, if any, is the one to tell.
    void KeptFileTold();
    // How many times in this run a file found in place of the one the run knows was read as at
    // a start, holding all of the run (see the opening note): its players may stand in other
    // rows, and its current player is played when the run had none.
    int GetFoundLoads() const { return mFoundLoads; }
    // The file under which the last save put the run's profiles beside a copy under way into
    // "pref.dat"; empty when the last save wrote "pref.dat" itself (or failed).
    const std::string& GetSavedAsidePath() const { return mSavedAside; }

    // How long a file found empty is taken for a copy into it that has only begun (see the
    // opening note), in milliseconds of the platform clock.
    static constexpr uint32_t kCopyStartMs = 30000;

    // Back to the state after construction, forgetting the path (for tests).
    void Reset();

protected:
    // Runs each time a slot becomes the current profile.
    virtual void OnProfileLoaded() {}

private:
    // The file's path, its folder made and locked; empty when nothing may be written (mFolderError
    // then says why).
    const std::string& EnsurePath();
    // Holds the lock of the folder of mPath; false when another copy of the game has it.
    bool HoldFolder();
    // The bytes the next save builds on, the file this run last read or wrote, whatever is there
    // now. False when the file cannot be read or the bytes have no header of the game's (a
    // damaged file offers no slots).
    bool ReadFile(std::vector<uint8_t>& bytes) const;
    // False when the file there, as read, holds what this run knows (or is empty while the run
    // knows no content): a save may write it. Otherwise the file found is kept (or read, or
    // left) and the run's profiles saved, or a copy under way into it is left to land and the
    // profiles saved beside it; true then, with the save's result in saved.
    bool SaveOverFileFound(const std::vector<uint8_t>& found, bool& saved);
    // Reads a file found that holds all of the run as at a start, keeping the run's current
    // player in whichever row it stands.
    bool ReadFileFound();
    // True when the file found empty may be a copy into it that has only begun: this run found
    // it empty less than kCopyStartMs ago for the first time.
    bool CopyMayHaveBegun();
    // Writes the run's profiles under a name of their own beside a copy under way into the file:
    // into the run's one file saved aside while it still holds what the run wrote there, else
    // under the first free name of the saved family.
    bool SaveAside();
    // The file the run's profiles were saved aside in holds nothing that "pref.dat" lacks now:
    // its box is not due, and it records itself as told.
    void SettleSavedAside();
    // Rewrites the header of a file saved aside without its record of itself as not yet told.
    void MarkSavedFileTold(const std::string& path);
    // True when a player the store holds stands in no file on disk.
    bool HoldsPlayersOnNoDisk() const;
    // A kept file and what it is.
    struct KCKeptFile {
        KCPrefKept kind = KCPrefKept::kNothing;
        std::string path;
    };
    // Keeps the file as it was read (a damaged file, or a mended one) under a kept name; when
    // that fails the file is held in place for the run, and nothing is returned.
    KCKeptFile KeepFile(const std::vector<uint8_t>& bytes, KCPrefKept kind);
    // Keeps the file found in place of the known one and records it to be told; false, the save
    // failing, when it could not be kept.
    bool KeepFileFound(const std::vector<uint8_t>& found);
    // True when the file found holds every player of this run as the next save would write it,
    // and every score of its tables that is not a default row: the run has nothing to lose.
    bool HoldsAllOfTheRun(const std::vector<uint8_t>& found) const;
    // Leaves the file found in place, as pref.dat, recording in it this run's untold kept files.
    bool LeaveFileFound(const std::vector<uint8_t>& found);
    // Adds the kept files that the header read records, then the one this load kept, to those
    // yet to be told.
    void NoteUntoldKeptFiles(const KCKeptFile& keptNow);
    void AddUntold(const KCKeptFile& kept);
    // The header as a file written now holds it: the game's signature and version, this current
    // index, the untold kept files.
    KCPrefHeader FileHeader(int32_t index) const;
    // Default row n of a table, from the localised texts.
    KCHiScoreRecord DefaultRecord(bool survival, int row) const;
    // Takes slot n of the file's bytes as the current profile, adding what it mended.
    bool TakeSlot(const std::vector<uint8_t>& bytes, int slot, std::vector<std::string>& problems);
    void TakeTables(const std::vector<uint8_t>& bytes, std::vector<std::string>& problems);
    // The whole file as the next save writes it, from the old file's bytes; the index is the
    // current profile's slot in it.
    std::vector<uint8_t> BuildFile(const std::vector<uint8_t>& old, int32_t& index) const;
    // Replaces the file, which must still hold the expected bytes (or nothing).
    KCPrefReplace WriteFile(const std::vector<uint8_t>& bytes,
                            const std::vector<uint8_t>& expected);
    void UseUnknownProfile();
    void NoteSaveFailed(KCSaveFailureCause cause);

    KCPrefHeader mHeader;
    KCPlayerProfile mProfile;
    bool mProfileLoaded = false;
    bool mSaveFailed = false;
    int mSaveFailureEpisodes = 0;
    // A damaged file could not be kept: nothing is written in this run.
    bool mHeldInPlace = false;
    // The kept files the player is yet to be told of, the one kept first first.
    std::vector<KCKeptFile> mUntold;
    KCSaveFailureCause mSaveFailureCause = KCSaveFailureCause::kOther;
    KCHiScoreTable mSurvival;
    KCHiScoreTable mCareer;
    std::string mPath;
    Plat::FolderLock mFolderLock;
    KCPrefFolder mFolder = KCPrefFolder::kNoOwnLock;
    // Why there is no path: no data folder, or the folder could not be made.
    KCPrefError mFolderError{"no data folder"};
    // The folder found held elsewhere had taken the place of the one this run held.
    bool mFolderReplaced = false;
    int mFoundLoads = 0;
    // Where the last save put the run's profiles beside a copy under way; empty when it did not.
    std::string mSavedAside;
    // The run's one file saved aside and its bytes as the run last wrote them; empty before the
    // first.
    std::string mAsidePath;
    std::vector<uint8_t> mAsideBytes;
    // When this run first found the file it knew with content empty; reset by a save that finds
    // or writes content.
    bool mFoundEmpty = false;
    uint32_t mFoundEmptyAt = 0;
    bool mPlayersOnNoDisk = false;
    // The file as this run last read or wrote it; empty for no file (or an empty one).
    std::vector<uint8_t> mKnownFile;
    bool mEnding = false;  // within SaveAtEnd
    const KCLocTable* mLocTable = nullptr;
    KCProfileSettingsTarget* mSettingsTarget = nullptr;
};

extern KCProfileStore gProfileStore;

// The game's own folder in the data folder, the one that holds "pref.dat"
// ($XDG_DATA_HOME/Korvel Games/Pralin2), as its path is spelled; empty when there is no data
// folder. Nothing is made.
std::string PrefFolderPath();
// "pref.dat" in that folder, made when missing (Plat::MakeFolder) and named by its resolved path.
// False when there is no data folder or the folder can be neither made nor found; the error, when
// given, then says which and why.
bool GetPrefFilePath(std::string& path, KCPrefError* error = nullptr);
