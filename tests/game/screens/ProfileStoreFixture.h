// A profile store pointed at a fresh data folder (XDG_DATA_HOME) with a fixture localisation
// table, and a small writer of "pref.dat" bytes at fixed offsets, kept apart from the store's own
// encoder so that the tests check the layout rather than restate it.
#pragma once

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/LocTable.h"
#include "engine/core/Xml.h"
#include "game/screens/PrefFile.h"
#include "game/screens/ProfileStore.h"
#include "tests/support/TempFolder.h"

namespace ProfileTest {

using Bytes = std::vector<uint8_t>;

inline void PutInt(Bytes& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

inline int32_t GetInt(const Bytes& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(bytes.at(at + i)) << (8 * i);
    }
    return static_cast<int32_t>(value);
}

// UTF-16LE units of the name, the rest of the 256-byte field left as it is.
inline void PutName(Bytes& bytes, size_t at, const std::u16string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        bytes.at(at + 2 * i) = static_cast<uint8_t>(name[i] & 0xFF);
        bytes.at(at + 2 * i + 1) = static_cast<uint8_t>(name[i] >> 8);
    }
}

inline const uint8_t kSignature[16] = {0x5B, 0x38, 0xB2, 0x2B, 0x03, 0xE6, 0xFF, 0x4C,
                                       0x95, 0x9A, 0x04, 0x5A, 0xF7, 0x29, 0x74, 0xB3};

// A file with the given header values and zeroed tables and slots.
inline Bytes HeaderFile(size_t slots, int32_t music, int32_t sound, uint8_t windowed, uint8_t muted,
                        int32_t current) {
    Bytes bytes(7320 + 920 * slots, 0);
    std::copy(std::begin(kSignature), std::end(kSignature), bytes.begin());
    PutInt(bytes, 16, 18);
    PutInt(bytes, 20, music);
    PutInt(bytes, 24, sound);
    bytes[28] = windowed;
    bytes[29] = muted;
    PutInt(bytes, 32, current);
    return bytes;
}

inline size_t RecordAt(bool survival, int row) {
    return (survival ? 40 : 3680) + 260 * static_cast<size_t>(row);
}

inline size_t SlotAt(size_t slot) {
    return 7320 + 920 * slot;
}

inline void PutRecord(Bytes& bytes, bool survival, int row, const std::u16string& name,
                      int32_t score) {
    PutName(bytes, RecordAt(survival, row), name);
    PutInt(bytes, RecordAt(survival, row) + 256, score);
}

// A profile slot named so, with progress up to the highest level: best score 100 x day for each
// day below it, the expert flag and the flash award on odd days, upgrade 3 and the ice hint.
inline void PutSlot(Bytes& bytes, size_t slot, const std::u16string& name, int32_t highest) {
    const size_t at = SlotAt(slot);
    PutName(bytes, at, name);
    bytes.at(at + 260 + 3) = 1;
    PutInt(bytes, at + 292, highest);
    for (int day = 1; day < highest && day < 60; ++day) {
        PutInt(bytes, at + 296 + 4 * static_cast<size_t>(day), 100 * day);
        bytes.at(at + 552 + static_cast<size_t>(day)) = day % 2;
        bytes.at(at + 612 + 5 * static_cast<size_t>(day)) = day % 2;
    }
    bytes.at(at + 912 + 4) = 1;
}

// Full tables (survival "S01" 1400 down to "S14" 100, career "C01" 14000 down to "C14" 1000) and
// the named slots, the current one given.
inline Bytes FullFile(const std::vector<std::u16string>& names, int32_t current) {
    Bytes bytes = HeaderFile(names.size(), 77, 44, 1, 0, current);
    for (int row = 0; row < 14; ++row) {
        const std::u16string number = {static_cast<char16_t>(u'0' + (row + 1) / 10),
                                       static_cast<char16_t>(u'0' + (row + 1) % 10)};
        PutRecord(bytes, true, row, u"S" + number, 100 * (14 - row));
        PutRecord(bytes, false, row, u"C" + number, 1000 * (14 - row));
    }
    for (size_t slot = 0; slot < names.size(); ++slot) {
        PutSlot(bytes, slot, names[slot], static_cast<int32_t>(5 + slot));
    }
    return bytes;
}

// The fixture's record texts: rows 1-5 named with scores, rows 6-13 empty with "0", row 14 of
// the career table missing (its key shows itself and scores 0).
inline const char kLocXml[] =
    "<root>"
    "<loc id='record_survival_name_01' text='Anna'/><loc id='record_survival_value_01' "
    "text='5000'/>"
    "<loc id='record_survival_name_02' text='Boris'/><loc id='record_survival_value_02' "
    "text=' 4000 points'/>"
    "<loc id='record_survival_name_03' text='Clara'/><loc id='record_survival_value_03' "
    "text='3000'/>"
    "<loc id='record_survival_name_04' text='Dmitri'/><loc id='record_survival_value_04' "
    "text='2000'/>"
    "<loc id='record_survival_name_05' text='Eva'/><loc id='record_survival_value_05' "
    "text='1000'/>"
    "<loc id='record_career_name_01' text='Fjodor'/><loc id='record_career_value_01' "
    "text='90000'/>"
    "<loc id='record_career_name_02' text='Greta'/><loc id='record_career_value_02' "
    "text='+80000'/>"
    "<loc id='record_career_name_03' text='Hanna'/><loc id='record_career_value_03' "
    "text='70000'/>"
    "<loc id='record_career_name_04' text='Igor'/><loc id='record_career_value_04' "
    "text='60000'/>"
    "<loc id='record_career_name_05' text='Jana'/><loc id='record_career_value_05' "
    "text='50000'/>"
    "</root>";

inline std::string EmptyRowsXml() {
    std::string xml;
    char line[160];
    for (int row = 6; row <= 14; ++row) {
        for (const char* family : {"survival", "career"}) {
            if (row == 14 && family[0] == 'c') {
                continue;
            }
            std::snprintf(line, sizeof(line),
                          "<loc id='record_%s_name_%02d' text=''/><loc id='record_%s_value_%02d' "
                          "text='0'/>",
                          family, row, family, row);
            xml += line;
        }
    }
    return xml;
}

inline void LoadFixtureTable(KCLocTable& table) {
    std::string xml = kLocXml;
    xml.insert(xml.size() - 7, EmptyRowsXml());
    const XmlDocumentPtr document = XmlCreateDocument();
    ASSERT_TRUE(XmlLoadBuffer(xml.data(), xml.size(), *document));
    table.LoadFromDocument(*document);
}

// Each kept name of the file, "<pref>.bad" first, then "<pref>.found" and the rest of its family.
inline void ForEachKeptName(const std::string& pref,
                            const std::function<void(const std::string&)>& visit) {
    for (const KCPrefKeptFamily family : {KCPrefKeptFamily::kDamaged, KCPrefKeptFamily::kFound}) {
        for (int n = 0; n < kPrefKeptNames; ++n) {
            visit(PrefKeptName(pref, n, family));
        }
    }
}

// Every kept name taken by a folder, so that nothing can be kept aside; and freed again.
inline void TakeEveryKeptName(const std::string& pref) {
    ForEachKeptName(pref,
                    [](const std::string& name) { std::filesystem::create_directories(name); });
}
inline void FreeEveryKeptName(const std::string& pref) {
    ForEachKeptName(pref, [](const std::string& name) { std::filesystem::remove_all(name); });
}

// A folder holding a file at the name: nothing can be made there, and a save cannot clear it as
// it clears an empty folder that an earlier save left. Freed with remove_all.
inline void BlockWithFolder(const std::string& name) {
    std::filesystem::create_directories(name);
    std::ofstream(name + "/in the way") << "x";
}

// Drops the right to write into folders regardless of their permissions, which an
// administrator's process would otherwise keep (for a child process that checks read-only
// folders).
inline bool DropFolderOverride() {
    if (geteuid() != 0) {
        return true;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[capability / 32].effective &= ~(1u << (capability % 32));
    }
    return syscall(SYS_capset, &header, data) == 0;
}

// Runs the body in a child process that cannot override folder permissions, the folder being
// read-only meanwhile. The body's result is the child's exit code: -1 when the child did not end
// by itself, 2 when it could not give up the override.
inline int InChildWithReadOnlyFolder(const std::string& folder, const std::function<int()>& body) {
    chmod(folder.c_str(), 0500);
    const pid_t child = fork();
    if (child == 0) {
        _exit(DropFolderOverride() ? body() : 2);
    }
    int status = 0;
    const bool ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status);
    chmod(folder.c_str(), 0700);
    return ended ? WEXITSTATUS(status) : -1;
}

// Runs the body in a child process whose system calls pass the filter (a seccomp program), once
// the check has seen the filter act. The body's result is the child's exit code: -1 when the
// child did not end by itself, 2 when the filter could not be installed or did not act.
inline int InChildWithSyscallFilter(std::vector<sock_filter> code,
                                    const std::function<bool()>& check,
                                    const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        const sock_fprog filter = {static_cast<unsigned short>(code.size()), code.data()};
        const bool installed = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                               syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
        _exit(installed && check() ? body() : 2);
    }
    int status = 0;
    const bool ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status);
    return ended ? WEXITSTATUS(status) : -1;
}

// Runs the body in a child process in which no file can be made, as on a full disk: opening one
// to create it fails with ENOSPC, while existing files read as before.
inline int InChildWithFullDisk(const std::function<int()>& body) {
    return InChildWithSyscallFilter(
        {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 2),
            // The flags' low 32 bits (a little-endian machine).
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSPC),
        },
        [] {
            const std::string probe = "/tmp/full-disk-probe-" + std::to_string(getpid());
            const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd >= 0) {
                close(fd);
                unlink(probe.c_str());
            }
            return fd == -1 && errno == ENOSPC;
        },
        body);
}

class ScopedDataHome {
public:
    explicit ScopedDataHome(const std::string& path) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            mOld = old;
            mHadOld = true;
        }
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~ScopedDataHome() {
        if (mHadOld) {
            setenv("XDG_DATA_HOME", mOld.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    std::string mOld;
    bool mHadOld = false;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mTemp.Path().empty());
        LoadFixtureTable(mLoc);
        mStore.SetLocTable(&mLoc);
    }

    std::string Folder() const { return mTemp.Path() + "/Korvel Games/Pralin2"; }
    std::string PrefPath() const { return Folder() + "/pref.dat"; }

    Bytes ReadBytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Bytes FileBytes() const { return ReadBytes(PrefPath()); }
    void WriteBytes(const Bytes& bytes) const {
        std::filesystem::create_directories(Folder());
        std::ofstream out(PrefPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // A store loaded afresh from the file, as at the next start.
    void Reload() {
        mStore.Reset();
        mStore.SetLocTable(&mLoc);
        mStore.Load();
    }

    TestSupport::TempFolder mTemp;
    ScopedDataHome mDataHome{mTemp.Path()};
    KCLocTable mLoc;
    KCProfileStore mStore;
};

}  // namespace ProfileTest
