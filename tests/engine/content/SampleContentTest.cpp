// The sample content as the build stages it: every file the XML names exists in the loose game
// folder, the effect description keeps the authoring rules, the generated image font loads, and
// the packed folder holds exactly the loose files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Xml.h"
#include "engine/fx/AnmFile.h"
#include "framework/files/PakDirectory.h"
#include "framework/files/PakInterface.h"
#include "framework/fonts/FontTestSupport.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/ImageLib.h"
#include "tests/support/TestPaths.h"
#include "tools/contentgen/CafeFloors.h"

namespace fs = std::filesystem;

namespace {

// A content path ("gfx\btn_big.png") below the folder.
fs::path ContentFile(const std::string& folder, const std::string& contentPath) {
    // Content paths use backslashes; turning them into forward slashes lets std::filesystem join
    // them on any system, e.g. folder "game" and "gfx\btn_big.png" give "game/gfx/btn_big.png". An
    // empty folder leaves just the converted relative path.
    std::string relative = contentPath;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return fs::path(folder) / relative;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    // A file that cannot be opened gives an empty vector, so callers check the size before reading
    // offsets.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file in the folder's subfolders, as a content path with backslashes.
std::set<std::string> ContentFiles(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Converted back to the game's own form, e.g. "cfg/loc.xml" becomes "cfg\loc.xml", so
            // the set compares directly with archive entry names.
            std::string name = entry.path().lexically_relative(folder).generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            // Content lies in subfolders; the top of the folder is the program's.
            if (name.find('\\') != std::string::npos) {
                names.insert(name);
            }
        }
    }
    return names;
}

// The level files of the staged folder (run from the game folder): the career days
// "cfg\\lNNN.xml" and the survival runs "cfg\\eNNN.xml", in name order.
std::vector<std::string> LevelFiles() {
    std::set<std::string> names;
    // Relative to the working directory, which SetUp makes the loose game folder.
    for (const auto& entry : fs::directory_iterator("cfg")) {
        const std::string name = entry.path().filename().string();
        // Matches exactly eight characters: "l" or "e", three digits, ".xml", e.g. "l007.xml" or
        // "e001.xml"; other files of cfg are left out. The set gives name order.
        if ((name[0] == 'l' || name[0] == 'e') && name.size() == 8 && name.ends_with(".xml") &&
            std::all_of(name.begin() + 1, name.begin() + 4,
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            names.insert("cfg\\" + name);
        }
    }
    return {names.begin(), names.end()};
}

// A picture name as the atlas lookup writes its cells: lower case with forward slashes.
std::string AtlasCellName(std::string name) {
    // E.g. "comix\Cafe1\Pic.png" becomes "comix/cafe1/pic.png".
    std::replace(name.begin(), name.end(), '\\', '/');
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The cell names of the pack's index (run from the game folder); none without a pack.
std::set<std::string> AtlasCells(const std::string& pack) {
    std::set<std::string> cells;
    XmlDocument index;
    // An empty pack name reads no index and returns no cells, so every picture of such a strip
    // must be a loose file.
    if (!pack.empty()) {
        // The index file is the pack value with "_atlaspack.xml" appended, read relative to the
        // working directory.
        EXPECT_TRUE(XmlLoadFile((pack + "_atlaspack.xml").c_str(), index)) << pack;
        for (const XmlNode& cell : index.document_element().children("image")) {
            cells.insert(cell.attribute("name").value());
        }
    }
    return cells;
}

class SampleContent : public testing::Test {
protected:
    void SetUp() override {
        mLoose = TestSupport::GameDir();
        mPacked = TestSupport::GamePackedDir();
        // These ASSERTs end the test before the working directory changes, leaving mOldDir empty
        // for TearDown.
        ASSERT_TRUE(fs::is_directory(mLoose)) << "no staged game folder: '" << mLoose << "'";
        ASSERT_TRUE(fs::is_directory(mPacked)) << "no packed game folder: '" << mPacked << "'";
        // The game runs from its folder: the file layer takes relative paths only.
        mOldDir = fs::current_path();
        // From here on all content paths are read relative to the loose folder, as the game reads
        // them.
        fs::current_path(mLoose);
    }

    void TearDown() override {
        // Empty only when SetUp stopped early, in which case the directory was never changed.
        if (!mOldDir.empty()) {
            fs::current_path(mOldDir);
        }
    }

    XmlNode Load(const char* contentPath, XmlDocument& document) {
        // A failed load is reported but does not stop the test; the caller goes on with the
        // returned element.
        EXPECT_TRUE(XmlLoadFile(contentPath, document)) << contentPath;
        return document.document_element();
    }

    void ExpectFile(const std::string& contentPath, const std::string& namedBy) {
        // Checks against mLoose explicitly, so it stays correct after a test changes the working
        // directory.
        EXPECT_TRUE(fs::is_regular_file(ContentFile(mLoose, contentPath)))
            << contentPath << " named by " << namedBy;
    }

    std::string mLoose;
    std::string mPacked;
    fs::path mOldDir;
};

TEST_F(SampleContent, RegistriesOfTheInterfaceNameExistingFiles) {
    XmlDocument ui;
    const XmlNode root = Load("cfg\\ui.xml", ui);
    std::set<std::string> textures;
    for (const XmlNode& texture : root.children("texture")) {
        const std::string id = texture.attribute("id").value();
        // insert reports false for an id already present, which flags the duplicate.
        EXPECT_TRUE(textures.insert(id).second) << "texture id twice: " << id;
        ExpectFile(texture.attribute("file").value(), "texture " + id);
    }
    for (const char* particle : {"fx_goal_star_small", "fx_goal_star_big", "fx_work_smoke"}) {
        // These textures must be registered for the particle effects that use them.
        EXPECT_TRUE(textures.count(particle)) << particle;
    }

    std::set<std::string> fonts;
    for (const XmlNode& font : root.children("font")) {
        const std::string name = font.attribute("name").value();
        const std::string type = font.attribute("type").value();
        EXPECT_TRUE(fonts.insert(name).second) << "font twice: " << name;
        if (type == "Image") {
            ExpectFile(font.attribute("face").value(), "font " + name);
            // An attribute in a boolean test checks only that it is present, not its value.
            EXPECT_TRUE(font.attribute("scale")) << name;
        } else {
            EXPECT_EQ(type, "System") << name;
            // The reader has no defaults for these.
            for (const char* attr : {"face", "size", "bold", "italic", "underline"}) {
                EXPECT_TRUE(font.attribute(attr)) << name << " without " << attr;
            }
        }
    }
    // The font names must be exactly these nine, no more and no fewer.
    EXPECT_EQ(fonts, (std::set<std::string>{"ui14", "ui18b", "ui28b", "hint16i", "hint14i", "ui9",
                                            "comix_font", "digits", "digits_small"}));

    std::set<std::string> modes;
    // Each cursor's image must be a registered texture id; the modes collapse in a set, so a
    // repeated mode passes as long as all three appear.
    for (const XmlNode& cursor : root.children("cursors")) {
        modes.insert(cursor.attribute("mode").value());
        EXPECT_TRUE(textures.count(cursor.attribute("image").value()))
            << "cursor image " << cursor.attribute("image").value();
    }
    EXPECT_EQ(modes, (std::set<std::string>{"normal", "active", "text"}));
}

TEST_F(SampleContent, SoundsAndMusicNameExistingFiles) {
    XmlDocument cfg;
    const XmlNode root = Load("cfg\\cfg.xml", cfg);
    std::map<std::string, int> tracks;
    for (const XmlNode& stream : root.child("music").children("stream")) {
        const std::string name = stream.attribute("name").value();
        for (const XmlNode& track : stream.children("track")) {
            // Counts tracks per stream name, so two streams of one name would add their tracks
            // together.
            ++tracks[name];
            ExpectFile(track.attribute("path").value(), "stream " + name);
        }
    }
    EXPECT_EQ(
        tracks,
        (std::map<std::string, int>{
            {"main_menu", 2}, {"level1", 3}, {"level2", 2}, {"level3", 2}, {"comix_theme", 1}}));

    std::set<std::string> names;
    std::set<std::string> groups;
    for (const XmlNode& sound : root.child("sounds").children("sound")) {
        const std::string name = sound.attribute("name").value();
        EXPECT_TRUE(names.insert(name).second) << "sound twice: " << name;
        groups.insert(sound.attribute("group").value());
        ExpectFile(sound.attribute("path").value(), "sound " + name);
    }
    // Exactly the two groups; a sound in any other group fails this.
    EXPECT_EQ(groups, (std::set<std::string>{"ui", "game"}));
    for (const char* name : {"ui_click", "ui_hover", "boss_steps", "work_cook", "click", "goal"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
}

// Every attribute a record of the game tables has; a missing one would silently read as 0, so a
// misspelt name ("restart" for the workers' "rastart") shows up here.
struct GameTable {
    // Name of the cfg.xml element that holds the table.
    const char* parent;
    // Name of each record element under the parent.
    const char* element;
    // Attributes the parent element itself must carry.
    std::vector<const char*> parentAttributes;
    // Attributes every record must carry; apart from "name" a record may carry no others.
    std::vector<const char*> attributes;
    // The exact set of record names the table must hold.
    std::set<std::string> names;
};

TEST_F(SampleContent, GameTablesHaveCompleteRecords) {
    XmlDocument cfg;
    const XmlNode root = Load("cfg\\cfg.xml", cfg);
    const GameTable tables[] = {
        {"workers",
         "worker",
         {"tidiness_g_level", "tidiness_y_level", "tidiness_r_level"},
         {"work_time", "tidiness_up", "tidiness_down", "idle_rastart_time_min",
          "idle_rastart_time_max", "idle_stop_frame", "direct_character_break_frame",
          "direct_character_break_time", "upgrade_tidiness_down", "upgrade_work_speed",
          "snd_worker_begin", "product", "product_type"},
         {"cook", "barista", "baker"}},
        {"clients",
         "client",
         {"patience_g_level", "patience_y_level", "patience_r_level", "patience_critical",
          "scandal_effect", "client_reminder_timeout", "client_alpha_blend_time",
          "client_scandal_bubble_present"},
         {"idle_restart_time_min", "idle_restart_time_max", "idle_stop_frame",
          "client_patience_speed", "client_decision_timeout", "client_eating_time",
          "client_money01_g", "client_money01_y", "client_money01_r", "client_losses_money",
          "client_scandal_level", "client_scandal_timeout", "client_bonus_timeout",
          "client_bonus_time_effect"},
         {"girl", "boy", "granny", "vip"}},
        {"period_items", "period_item", {}, {"timeout_min", "timeout_max"}, {"material01"}},
    };
    for (const GameTable& table : tables) {
        const XmlNode parent = root.child(table.parent);
        // ASSERT ends the whole test at the first missing table, since none of its checks could
        // run.
        ASSERT_TRUE(parent) << table.parent;
        for (const char* attribute : table.parentAttributes) {
            EXPECT_TRUE(parent.attribute(attribute)) << table.parent << " " << attribute;
        }
        std::set<std::string> names;
        for (const XmlNode& record : parent.children(table.element)) {
            const std::string name = record.attribute("name").value();
            EXPECT_TRUE(names.insert(name).second) << table.element << " twice: " << name;
            for (const char* attribute : table.attributes) {
                EXPECT_TRUE(record.attribute(attribute)) << name << " " << attribute;
            }
            // The reverse check: any attribute not in the list, other than "name", is reported as
            // unknown.
            for (const XmlAttr& attribute : record.attributes()) {
                const std::string given = attribute.name();
                EXPECT_TRUE(given == "name" ||
                            std::find(table.attributes.begin(), table.attributes.end(), given) !=
                                table.attributes.end())
                    << name << " has unknown attribute " << given;
            }
        }
        EXPECT_EQ(names, table.names) << table.parent;
    }
}

TEST_F(SampleContent, WorkersMakeSingleProductsWithDeclaredSounds) {
    XmlDocument cfg;
    const XmlNode root = Load("cfg\\cfg.xml", cfg);
    std::set<std::string> sounds;
    for (const XmlNode& sound : root.child("sounds").children("sound")) {
        sounds.insert(sound.attribute("name").value());
    }
    std::set<std::string> products;
    for (const XmlNode& worker : root.child("workers").children("worker")) {
        const std::string name = worker.attribute("name").value();
        const std::string product = worker.attribute("product").value();
        // The product is four characters, two digits then "00": "1200" passes, "12ab" and "120"
        // fail.
        EXPECT_TRUE(product.size() == 4 && product.substr(2) == "00" &&
                    std::isdigit(static_cast<unsigned char>(product[0])) &&
                    std::isdigit(static_cast<unsigned char>(product[1])))
            << name << " makes " << product;
        // No two workers may make the same product.
        EXPECT_TRUE(products.insert(product).second) << "two workers make " << product;
        EXPECT_EQ(worker.attribute("product_type").value(), product) << name;
        // The worker's start sound must be one of the names declared under sounds.
        EXPECT_TRUE(sounds.count(worker.attribute("snd_worker_begin").value())) << name;
    }
    // child takes only the first period_item; its minimum timeout may not exceed its maximum.
    const XmlNode periodItem = root.child("period_items").child("period_item");
    EXPECT_LE(periodItem.attribute("timeout_min").as_float(),
              periodItem.attribute("timeout_max").as_float());
}

// Every control is active, every message names a timer of its effect (or, for "call", one of the
// callbacks written for that form), and onshow/onhide start with a show and end with a hide.
TEST_F(SampleContent, EffectsKeepTheAuthoringRules) {
    XmlDocument effects;
    const XmlNode root = Load("cfg\\effect.xml", effects);
    // The callbacks a "call" message may name in place of a timer.
    const std::set<std::string> callForm{"RenderPSFunc", "StopPSFunc",
                                         "FuncOnWorkerWorkingPSEffect", "WidgetsLock",
                                         "WidgetsUnlock"};
    // Functions that count as showing (for onshow) or hiding (for onhide) the element.
    const std::set<std::string> showing{"DlgShow", "EffectItemShow"};
    const std::set<std::string> hiding{"DlgHide", "EffectItemHide"};
    int count = 0;
    for (const XmlNode& effect : root.children("effect")) {
        ++count;
        const std::string name = effect.attribute("name").value();
        std::map<std::string, XmlNode> timers;
        for (const XmlNode& timer : effect.child("timers").children("timer")) {
            // Timers are looked up by name; a later timer of the same name replaces the earlier in
            // this map.
            timers[timer.attribute("name").value()] = timer;
            EXPECT_STREQ(timer.attribute("direction").value(), "forward") << name;
            EXPECT_TRUE(timer.attribute("type")) << name;
            for (const XmlNode& control : timer.children("control")) {
                EXPECT_STREQ(control.attribute("active").value(), "1") << name;
                EXPECT_TRUE(control.attribute("function")) << name;
            }
        }
        for (const XmlNode& message : effect.child("messages").children("message")) {
            const std::string command = message.attribute("command").value();
            const std::string target = message.attribute("timer_id").value();
            const std::string messageName = message.attribute("name").value();
            // A call names a callback rather than a timer, so the timer checks below do not apply.
            if (command == "call") {
                EXPECT_TRUE(callForm.count(target)) << name << ": call " << target;
                continue;
            }
            // ASSERT stops the test here, which also keeps timers[target] below from adding an
            // empty timer for an unknown name.
            ASSERT_TRUE(timers.count(target)) << name << ": no timer " << target;
            // Only start messages named onshow or onhide have the show or hide rule.
            if (command != "start" || (messageName != "onshow" && messageName != "onhide")) {
                continue;
            }
            const auto& wanted = messageName == "onshow" ? showing : hiding;
            // Trace: for onhide with ftime 1.0, a hide control counts when it starts at 0.8 or
            // later; for onshow a show control must start at exactly 0.
            const float ftime = timers[target].attribute("ftime").as_float();
            bool found = false;
            for (const XmlNode& control : timers[target].children("control")) {
                const float at = control.attribute("starttime").as_float();
                found = found || (wanted.count(control.attribute("function").value()) &&
                                  (messageName == "onshow" ? at == 0.0f : at >= ftime - 0.2f));
            }
            // substr(2) drops "on", so the message reads "does not show" or "does not hide".
            EXPECT_TRUE(found) << name << ": " << messageName << " does not "
                               << messageName.substr(2);
        }
    }
    // Guards against an effect file with no effect elements, which would pass every check above.
    EXPECT_GT(count, 0);
}

TEST_F(SampleContent, LocalisedIdsAreUnique) {
    XmlDocument loc;
    const XmlNode root = Load("cfg\\loc.xml", loc);
    std::set<std::string> ids;
    for (const XmlNode& text : root.children("loc")) {
        EXPECT_TRUE(ids.insert(text.attribute("id").value()).second)
            << text.attribute("id").value();
        // Every text must be under 2048 bytes as stored in the file.
        EXPECT_LT(std::string(text.attribute("text").value()).size(), 2048u);
    }
    for (const char* id :
         {"app_title", "record_career_name_14", "db01_text1_quit", "mn04_goal", "24"}) {
        EXPECT_TRUE(ids.count(id)) << id;
    }
}

// The boxes close only through their buttons, and every key's texts and icon exist.
TEST_F(SampleContent, ConfirmationBoxesHaveTheirButtonsAndKeys) {
    XmlDocument ui;
    const XmlNode root = Load("cfg\\ui.xml", ui);
    // Finds a dialog's child element whose name attribute equals the given name.
    const auto child = [](XmlNode dialog, const char* name) {
        return dialog.find_child_by_attribute("element", "name", name);
    };
    const XmlNode yesNo = root.find_child_by_attribute("element", "name", "dialogbox_2button");
    const XmlNode oneButton = root.find_child_by_attribute("element", "name", "dialogbox_1button");
    ASSERT_TRUE(yesNo);
    ASSERT_TRUE(oneButton);
    for (const auto& [dialog, name] : {std::pair{yesNo, "btn_yes"}, std::pair{yesNo, "btn_no"},
                                       std::pair{oneButton, "btn_yes"}}) {
        // Each listed button exists in its dialog and has the type "kcbutton"; a missing child
        // gives an empty type and fails.
        EXPECT_STREQ(child(dialog, name).attribute("type").value(), "kcbutton") << name;
    }
    // The one-button box must have no "no" button.
    EXPECT_FALSE(child(oneButton, "btn_no"));

    std::set<std::string> textures;
    for (const XmlNode& texture : root.children("texture")) {
        textures.insert(texture.attribute("id").value());
    }
    XmlDocument loc;
    std::set<std::string> ids;
    for (const XmlNode& text : Load("cfg\\loc.xml", loc).children("loc")) {
        ids.insert(text.attribute("id").value());
    }
    // The questions, then the notices of the one-button box.
    const std::set<std::string> notices = {
        "upgrade",        "nosave",        "nosavero",       "nosavefull",     "nosavefulllost",
        "nosavebad",      "quitnosave",    "quitnosavero",   "quitnosavefull", "quitnosavebad",
        "prefbad",        "prefmended",    "prefreplaced",   "preffoundpart",  "preffoundcut",
        "prefsavedaside", "prefsavedleft", "quitsavedaside", "prefkeptmore",   "noday",
        "noendless",      "nosavemoved",   "quitnosavemoved"};
    // The first six keys are the questions of the two-button box; the notices follow.
    std::vector<std::string> keys = {"quit",      "quitunsaved", "delprof",
                                     "delcareer", "restlvl",     "exitmenu"};
    keys.insert(keys.end(), notices.begin(), notices.end());
    for (const std::string& key : keys) {
        // Every key needs its icon texture, e.g. "db01_icon_quit".
        EXPECT_TRUE(textures.count("db01_icon_" + key)) << key;
        for (const char* part : {"text1", "text2", "btnyes"}) {
            EXPECT_TRUE(ids.count("db01_" + std::string(part) + "_" + key)) << part << " " << key;
        }
        // Questions need exactly one "no" text, notices none: "quit" needs "db01_btnno_quit",
        // while "noday" must not have "db01_btnno_noday".
        EXPECT_EQ(ids.count("db01_btnno_" + key), notices.count(key) != 0 ? 0u : 1u) << key;
    }
}

// Reads size bytes at at as a little-endian number, building from the highest byte down: bytes 44
// AC 00 00 with size 4 give 0xAC44 = 44100. No bounds check; the caller keeps at + size within the
// vector.
uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    }
    return value;
}

// Big-endian 32-bit read, used for the PNG header's width and height at offsets 16 and 20.
uint32_t Be32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// Fields stay 0 when their chunk is absent, so a damaged file fails the format expectations
// instead of reading out of range.
struct WavFormat {
    uint32_t mFormat = 0, mChannels = 0, mRate = 0, mBits = 0, mDataBytes = 0;
};

// The "fmt " and "data" chunks of a RIFF WAVE file.
WavFormat ReadWavFormat(const std::vector<uint8_t>& bytes) {
    WavFormat wav;
    // Without the RIFF header and WAVE tag every field stays 0.
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
        return wav;
    }
    // Each chunk is an 8-byte header (four-character id, little-endian size) and a body padded to
    // even length; a body of 17 bytes moves the next chunk 8 + 17 + 1 = 26 bytes on.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<long>(at),
                             bytes.begin() + static_cast<long>(at) + 4);
        const uint32_t size = Le(bytes, at + 4, 4);
        // A fmt chunk is read only when it declares at least 16 bytes and those reach no further
        // than the file; format tag, channels and rate come first, and bits per sample sits at
        // body offset 14, after the byte rate and block alignment.
        if (id == "fmt " && size >= 16 && at + 24 <= bytes.size()) {
            wav.mFormat = Le(bytes, at + 8, 2);
            wav.mChannels = Le(bytes, at + 10, 2);
            wav.mRate = Le(bytes, at + 12, 4);
            wav.mBits = Le(bytes, at + 22, 2);
        } else if (id == "data") {
            // The size declared in the data header, not the bytes actually present.
            wav.mDataBytes = size;
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

TEST_F(SampleContent, GeneratedFilesHaveTheShippedFormats) {
    int pictures = 0;
    int sounds = 0;
    for (const std::string& name : ContentFiles(mLoose)) {
        const std::vector<uint8_t> bytes = ReadBytes(ContentFile(mLoose, name));
        // Converted through ContentFile first so the extension is taken from a path with forward
        // slashes.
        const std::string extension = fs::path(ContentFile("", name)).extension().string();
        if (extension == ".png") {
            ++pictures;
            // 29 bytes reach the interlace byte: 8 of signature, 4 of chunk length, "IHDR" at 12,
            // width and height at 16 and 20, then bit depth at 24, colour type at 25, compression
            // and filter at 26 and 27, and interlace at 28.
            ASSERT_GE(bytes.size(), 29u) << name;
            // IHDR: 8 bits per channel, colour type 6 (RGBA), not interlaced.
            EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR") << name;
            EXPECT_EQ(bytes[24], 8) << name;
            EXPECT_EQ(bytes[25], 6) << name;
            EXPECT_EQ(bytes[28], 0) << name;
        } else if (extension == ".wav") {
            ++sounds;
            const WavFormat wav = ReadWavFormat(bytes);
            EXPECT_EQ(wav.mFormat, 1u) << name;
            EXPECT_EQ(wav.mChannels, 1u) << name;
            EXPECT_EQ(wav.mRate, 22050u) << name;
            EXPECT_EQ(wav.mBits, 16u) << name;
            EXPECT_GT(wav.mDataBytes, 0u) << name;
            if (name.starts_with("mus\\")) {
                // Mono 16-bit means 2 bytes per sample, so 441000 data bytes / 2 / 22050 Hz = 10
                // seconds.
                const double seconds = wav.mDataBytes / 2.0 / 22050.0;
                EXPECT_GE(seconds, 8.0) << name;
                EXPECT_LE(seconds, 12.0) << name;
            }
        } else if (extension == ".txt") {
            // 16-bit little-endian text without a byte-order mark.
            ASSERT_GE(bytes.size(), 2u) << name;
            // A '#' as the first character: its low byte first, then a zero high byte.
            EXPECT_EQ(bytes[0], '#') << name;
            EXPECT_EQ(bytes[1], 0) << name;
        }
    }
    // Guards against an empty or misplaced folder passing with nothing checked.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(sounds, 0);
}

// The clean bonus's wash over the tables reads as a splash, not a box: it fades out before the
// picture's edge, and its corners stay clear.
TEST_F(SampleContent, TheCleanBonusWashHasNoEdgesAndNoCorners) {
    const std::unique_ptr<Zest::ImageLib::Image> wash =
        Zest::ImageLib::GetPNGImage("gfx\\globalclean.png");
    ASSERT_NE(wash, nullptr);
    const int w = wash->mWidth;
    const int h = wash->mHeight;
    ASSERT_GE(w, 200);
    ASSERT_GE(h, 200);
    constexpr int kBorder = 6;
    constexpr int kCorner = 40;
    int border = 0, corners = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Alpha is the top byte of each 32-bit pixel; fully transparent pixels are skipped.
            if ((wash->mBits[y * w + x] >> 24) == 0) {
                continue;
            }
            // Distance to the nearer side and the nearer top or bottom: with w = 200, x = 195
            // gives 4, inside the 6-pixel border.
            const int fromSide = std::min(x, w - 1 - x);
            const int fromTop = std::min(y, h - 1 - y);
            border += std::min(fromSide, fromTop) < kBorder;
            // A corner is the 40 by 40 square at each of the four corners; any visible pixel there
            // counts.
            corners += fromSide < kCorner && fromTop < kCorner;
        }
    }
    EXPECT_EQ(border, 0) << "pixels seen within " << kBorder << " of the edge";
    EXPECT_EQ(corners, 0) << "pixels seen in the corners";
}

// An award badge's disc stands whole in its picture, outline included: a clear margin runs
// around it, so that neither the picture's edge nor its scaling on screen cuts the round flat.
TEST_F(SampleContent, AwardBadgesLeaveAClearMarginAroundTheirDisc) {
    constexpr int kMargin = 2;
    int badges = 0;
    for (const auto& entry : fs::directory_iterator("gfx")) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("ach_") || !name.ends_with(".png")) {
            continue;
        }
        SCOPED_TRACE(name);
        ++badges;
        const std::unique_ptr<Zest::ImageLib::Image> badge =
            Zest::ImageLib::GetPNGImage("gfx\\" + name);
        ASSERT_NE(badge, nullptr);
        const int w = badge->mWidth;
        const int h = badge->mHeight;
        int inMargin = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Distance to the nearest edge of any side; a visible pixel in the outer two rows
                // or columns counts against the badge.
                const int fromEdge = std::min({x, y, w - 1 - x, h - 1 - y});
                inMargin += fromEdge < kMargin && (badge->mBits[y * w + x] >> 24) != 0;
            }
        }
        EXPECT_EQ(inMargin, 0) << "pixels seen within " << kMargin << " of the edge";
        // The disc still fills the picture up to its margin.
        EXPECT_EQ(badge->mBits[(h / 2) * w + kMargin + 2] >> 24, 0xFFu);
    }
    // Counts every "ach_*.png" in gfx, so the set must hold exactly ten badges.
    EXPECT_EQ(badges, 10);
}

// A day's briefing picture shows the floor of the cafe the day is played in: around the guests,
// the floor band holds both colours of that room's tiles (the garden cafe's white and blue, not
// another floor's).
TEST_F(SampleContent, TheBriefingPicturesShowTheFloorOfTheirCafe) {
    // Two colours are near when each of the three low bytes differs by at most 24; the alpha byte
    // is ignored.
    const auto near = [](uint32_t pixel, uint32_t colour) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF);
            const int b = static_cast<int>((colour >> shift) & 0xFF);
            if (std::abs(a - b) > 24) {
                return false;
            }
        }
        return true;
    };
    // Each picture with the cafe number whose floor tile colours it must show.
    constexpr struct {
        const char* file;
        int cafe;
    } kDays[] = {
        {"gfx\\briefing_01.png", 1}, {"gfx\\briefing_16.png", 2}, {"gfx\\briefing_36.png", 3}};
    for (const auto& day : kDays) {
        SCOPED_TRACE(day.file);
        const std::unique_ptr<Zest::ImageLib::Image> picture =
            Zest::ImageLib::GetPNGImage(day.file);
        ASSERT_NE(picture, nullptr);
        const int w = picture->mWidth;
        const int h = picture->mHeight;
        const ContentGen::FloorTiles tiles = ContentGen::CafeFloorTiles(day.cafe);
        // The floor lies below 55% of the photo's height; its lowest rows meet the border.
        int band = 0, tileA = 0, tileB = 0;
        // Scans rows from 62% to 92% of the height: for h = 600 that is rows 372 to 551.
        for (int y = h * 62 / 100; y < h * 92 / 100; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t pixel = picture->mBits[y * w + x];
                ++band;
                tileA += near(pixel, tiles.a);
                tileB += near(pixel, tiles.b);
            }
        }
        // Each tile colour must cover more than a twentieth of the band: tileA * 20 > band.
        EXPECT_GT(tileA * 20, band) << tileA << " of " << band << " pixels of the first tile";
        EXPECT_GT(tileB * 20, band) << tileB << " of " << band << " pixels of the second tile";
    }
}

// Cells are named as the lookup normalises names and lie inside a page of the pack; the trimmed
// picture lies inside the untrimmed one. Every cafe and the finale have a pack of eight pictures.
TEST_F(SampleContent, AtlasCellsLieOnTheirPages) {
    for (const std::string pack : {"cafe1", "cafe2", "cafe3", "finale"}) {
        SCOPED_TRACE(pack);
        XmlDocument index;
        const std::string indexFile = "comix\\" + pack + "_atlaspack.xml";
        const XmlNode root = Load(indexFile.c_str(), index);
        EXPECT_STREQ(root.name(), "atlas_content");
        // Every pack is laid out on exactly two pages.
        const int pages = root.attribute("atlas_count").as_int();
        ASSERT_EQ(pages, 2);
        std::vector<std::pair<uint32_t, uint32_t>> sizes;
        for (int page = 0; page < pages; ++page) {
            // Page files are named "_00", "_01" and so on; the single "0" prefix suits page
            // numbers below ten.
            const std::string file = "comix/" + pack + "_0" + std::to_string(page) + ".png";
            const std::vector<uint8_t> png = ReadBytes(ContentFile(mLoose, file));
            ASSERT_GE(png.size(), 24u) << file;
            // Page width and height from the PNG header, used below to bound each cell.
            sizes.emplace_back(Be32(png, 16), Be32(png, 20));
        }
        int cells = 0;
        for (const XmlNode& cell : root.children("image")) {
            ++cells;
            const std::string name = cell.attribute("name").value();
            // No backslash and no upper-case letter, matching what AtlasCellName produces for a
            // lookup.
            EXPECT_EQ(name.find_first_of("\\ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
                << name;
            // rfind at position 0 tests for a prefix: each cell lies under "comix/<pack>/".
            EXPECT_EQ(name.rfind("comix/" + pack + "/", 0), 0u) << name;
            // A missing atlas attribute gives -1, which fails the range check.
            const int atlas = cell.attribute("atlas").as_int(-1);
            ASSERT_TRUE(atlas >= 0 && atlas < pages) << name;
            const int x = cell.attribute("atlasX").as_int(), y = cell.attribute("atlasY").as_int();
            const int w = cell.attribute("W").as_int(), h = cell.attribute("H").as_int();
            // The cell's rectangle must lie wholly inside its page.
            EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 &&
                        x + w <= static_cast<int>(sizes[static_cast<size_t>(atlas)].first) &&
                        y + h <= static_cast<int>(sizes[static_cast<size_t>(atlas)].second))
                << name;
            // Offset plus trimmed size may not exceed the original size, horizontally and
            // vertically.
            EXPECT_LE(cell.attribute("offsetX").as_int() + w, cell.attribute("origW").as_int())
                << name;
            EXPECT_LE(cell.attribute("offsetY").as_int() + h, cell.attribute("origH").as_int())
                << name;
        }
        EXPECT_EQ(cells, 8);
    }
}

// The strips name what the other descriptions declare: pictures of their atlas pack or loose
// files, texts of loc.xml, fonts of ui.xml, sounds and one-track music of cfg.xml; the levels name
// strips that exist, and every strip is played by some level.
TEST_F(SampleContent, ComicStripsNameDeclaredTextsFontsAndSounds) {
    XmlDocument comix, loc, ui, cfg;
    const XmlNode strips = Load("cfg\\comix.xml", comix);
    std::set<std::string> texts, fonts, sounds, music;
    for (const XmlNode& text : Load("cfg\\loc.xml", loc).children("loc")) {
        texts.insert(text.attribute("id").value());
    }
    for (const XmlNode& font : Load("cfg\\ui.xml", ui).children("font")) {
        fonts.insert(font.attribute("name").value());
    }
    const XmlNode cfgRoot = Load("cfg\\cfg.xml", cfg);
    for (const XmlNode& sound : cfgRoot.child("sounds").children("sound")) {
        sounds.insert(sound.attribute("name").value());
    }
    for (const XmlNode& stream : cfgRoot.child("music").children("stream")) {
        // Only streams with exactly one track count as music a strip may name.
        if (std::distance(stream.children("track").begin(), stream.children("track").end()) == 1) {
            music.insert(stream.attribute("name").value());
        }
    }
    std::set<std::string> names;
    for (const XmlNode& strip : strips.children("comix")) {
        const std::string name = strip.attribute("name").value();
        EXPECT_TRUE(names.insert(name).second) << "strip twice: " << name;
        // The strip's own pack; every picture it names is looked up among these cells first.
        const std::set<std::string> cells = AtlasCells(strip.attribute("atlaspack").value());
        const auto expectPicture = [&](const char* file, const std::string& what) {
            // An empty file or mask attribute names no picture and is skipped.
            if (*file != '\0') {
                // A picture passes as a cell of the strip's pack under the normalised name or as a
                // loose file.
                EXPECT_TRUE(cells.count(AtlasCellName(file)) ||
                            fs::is_regular_file(ContentFile(mLoose, file)))
                    << what << ": " << file;
            }
        };
        for (const XmlNode& object : strip.child("objects").children("object")) {
            const std::string type = object.attribute("type").value();
            const std::string what = name + "/" + object.attribute("name").value();
            expectPicture(object.attribute("file").value(), what);
            expectPicture(object.attribute("mask").value(), what);
            // Each object type draws its names from its own list: texts and fonts for text, sounds
            // for sound, single-track streams for music.
            if (type == "text") {
                EXPECT_TRUE(texts.count(object.attribute("string_id").value())) << what;
                EXPECT_TRUE(fonts.count(object.attribute("font").value())) << what;
            } else if (type == "sound") {
                EXPECT_TRUE(sounds.count(object.attribute("sound_id").value())) << what;
            } else if (type == "music") {
                EXPECT_TRUE(music.count(object.attribute("sound_id").value())) << what;
            }
        }
    }
    std::set<std::string> played;
    for (const std::string& level : LevelFiles()) {
        XmlDocument document;
        const XmlNode root = Load(level.c_str(), document);
        for (const char* attribute : {"onstart_comix", "onfinish_comix"}) {
            // Only levels that name a strip at start or finish are checked; the name must be a
            // strip of comix.xml.
            if (const auto named = root.attribute(attribute)) {
                EXPECT_TRUE(names.count(named.value())) << level << " " << attribute;
                played.insert(named.value());
            }
        }
    }
    // names already holds every played strip, so equality also means every strip is played by some
    // level.
    EXPECT_EQ(played, names);
    EXPECT_EQ(names, (std::set<std::string>{"intro_day1", "outro_day2", "intro_cafe2",
                                            "intro_cafe3", "outro_career"}));
}

// The career grows harder day by day: within a cafe (the days that play in one scene) neither the
// goal nor the expert goal ever drops from one day to the next. The first VIP of the career comes
// gently: not among the first guests of her day, with a single product to wish, and no less
// patient than the VIP's own record.
TEST_F(SampleContent, CareerGoalsNeverDropWithinACafe) {
    XmlDocument cfg;
    float vipSpeed = 0.0f;
    // The VIP's patience speed from the client table, the bound for any override below.
    for (const XmlNode& client : Load("cfg\\cfg.xml", cfg).child("clients").children("client")) {
        if (std::string(client.attribute("name").value()) == "vip") {
            vipSpeed = client.attribute("client_patience_speed").as_float();
        }
    }
    // Stays 0 when no "vip" record exists, which stops the test.
    ASSERT_GT(vipSpeed, 0.0f);
    std::string scene;
    int goal = 0;
    int expert = 0;
    int cafes = 0;
    bool vipSeen = false;
    for (int day = 1; day <= 59; ++day) {
        char path[32];
        // Day 7 gives "cfg\l007.xml".
        std::snprintf(path, sizeof path, "cfg\\l%03d.xml", day);
        XmlDocument document;
        const XmlNode level = Load(path, document);
        ASSERT_TRUE(level) << path;
        const XmlNode params = level.child("params");
        const int dayGoal = params.attribute("normal").as_int();
        const int dayExpert = params.attribute("expert").as_int();
        // Each day's expert goal must be above its normal goal.
        EXPECT_GT(dayExpert, dayGoal) << path;
        // A change of the doc attribute from the previous day starts a new cafe, where goals may
        // drop again: 100, 120 in one cafe then 90 in the next passes.
        if (level.attribute("doc").value() != scene) {
            scene = level.attribute("doc").value();
            ++cafes;
        } else {
            EXPECT_GE(dayGoal, goal) << path;
            EXPECT_GE(dayExpert, expert) << path;
        }
        goal = dayGoal;
        expert = dayExpert;
        // 1-based position of each time point in the day's queue.
        int arrival = 0;
        for (const XmlNode& point : level.child("events_queue").children("time_point")) {
            ++arrival;
            // vipSeen carries across days, so only the very first VIP time point of the career is
            // checked.
            if (vipSeen || point.attribute("isVip").as_int() == 0) {
                continue;
            }
            vipSeen = true;
            // A position above 2 means at least two guests arrive before her.
            EXPECT_GT(arrival, 2) << path << ": the first VIP comes among the first guests";
            // Exactly one param child: one product to wish.
            EXPECT_EQ(std::distance(point.children("param").begin(), point.children("param").end()),
                      1)
                << path;
            EXPECT_EQ(std::string(point.child("param").attribute("name").value()).substr(2), "00")
                << path << ": the first VIP wishes a combination";
            // Any override of the VIP in that day must not set a speed above the record's.
            for (const XmlNode& client : level.child("override_clients").children("client")) {
                if (std::string(client.attribute("name").value()) == "vip" &&
                    client.attribute("client_patience_speed")) {
                    EXPECT_LE(client.attribute("client_patience_speed").as_float(), vipSpeed)
                        << path;
                }
            }
        }
    }
    // Days 1 to 59 must fall into exactly three scenes.
    EXPECT_EQ(cafes, 3);
    EXPECT_TRUE(vipSeen);
}

// Each career day has its briefing text and its name, each survival cafe its briefing text, and
// each upgrade of the shop its description; a day's name fits the one line the debriefing gives it.
TEST_F(SampleContent, EveryDaySurvivalRunAndUpgradeHasItsTexts) {
    XmlDocument loc, cfg;
    std::map<std::string, std::string> texts;
    for (const XmlNode& text : Load("cfg\\loc.xml", loc).children("loc")) {
        texts.emplace(text.attribute("id").value(), text.attribute("text").value());
    }
    // A text passes only when its id exists and its text is not empty.
    const auto expectText = [&](const std::string& id) {
        const auto found = texts.find(id);
        EXPECT_TRUE(found != texts.end() && !found->second.empty()) << id;
    };
    char id[32];
    for (int level = 1; level <= 59; ++level) {
        // Briefing texts are zero-padded, "breif_text_l05", while day names are not, "breif_l5".
        std::snprintf(id, sizeof id, "breif_text_l%02d", level);
        expectText(id);
        std::snprintf(id, sizeof id, "breif_l%d", level);
        expectText(id);
        // Checked after expectText; a missing id reads as an empty text here and passes this
        // bound.
        EXPECT_LE(texts[id].size(), 40u) << id;
    }
    for (int cafe = 1; cafe <= 3; ++cafe) {
        // One survival briefing per cafe, "ebreif_text_l01" to "ebreif_text_l03".
        std::snprintf(id, sizeof id, "ebreif_text_l%02d", cafe);
        expectText(id);
    }
    int upgrades = 0;
    // Every child of upgrade counts, whatever its element name; its text id is
    // "mn09_desc_<object>_<name>".
    for (const XmlNode& upgrade : Load("cfg\\cfg.xml", cfg).child("upgrade").children()) {
        ++upgrades;
        expectText(std::string("mn09_desc_") + upgrade.attribute("object").value() + "_" +
                   upgrade.attribute("name").value());
    }
    EXPECT_GT(upgrades, 0);
}

// Serves any existing image file as an image of the size its PNG header gives.
class DiskSizeFontHost : public Zest::Testing::TestFontHost {
public:
    Zest::SharedImageHandle GetSharedImage(const std::string& fileName, const std::string& variant,
                                           bool* created) override {
        // The file name is read relative to the working directory; a file shorter than 24 bytes, a
        // missing one included, registers no image and leaves the base host's answer as it is.
        const std::vector<uint8_t> png = ReadBytes(ContentFile("", fileName));
        // An image already registered under this name is not added twice.
        if (png.size() >= 24 && mImages.count(fileName) == 0) {
            const auto be32 = [&](size_t at) {
                return int(png[at]) << 24 | int(png[at + 1]) << 16 | int(png[at + 2]) << 8 |
                       png[at + 3];
            };
            // Registers the image with the width and height from the PNG header before the base
            // host looks it up.
            AddImage(fileName, be32(16), be32(20));
        }
        return TestFontHost::GetSharedImage(fileName, variant, created);
    }
};

TEST_F(SampleContent, GeneratedImageFontLoads) {
    DiskSizeFontHost host;
    Zest::ImageFont font(&host, "fonts\\digits.txt");
    for (const std::wstring& error : host.mErrors) {
        // Each wide character of an error is narrowed to a char for the failure message.
        ADD_FAILURE() << std::string(error.begin(), error.end());
    }
    // The font must use exactly one image.
    ASSERT_EQ(host.mImages.size(), 1u);
    const int one = font.CharWidth(L'1');
    EXPECT_GT(one, 0);
    EXPECT_GT(font.GetHeight(), 0);
    // The kerning pair pulls two ones together.
    EXPECT_EQ(font.StringWidth(L"11"), 2 * one - 2);
    // Every character the font must draw, the space included, has a positive width.
    for (wchar_t c : std::wstring(L"0123456789$+-:/ ")) {
        EXPECT_GT(font.CharWidth(c), 0) << static_cast<char>(c);
    }
}

TEST_F(SampleContent, PackedFolderHoldsTheLooseFiles) {
    const std::set<std::string> loose = ContentFiles(mLoose);
    // Guards against an empty or wrong loose folder before the comparisons.
    ASSERT_TRUE(loose.count("cfg\\loc.xml"));
    std::map<std::string, std::set<std::string>> stored;
    std::set<uint64_t> times;
    for (const char* archive : {"loc.pak", "data.pak"}) {
        const std::vector<uint8_t> bytes = ReadBytes(fs::path(mPacked) / archive);
        Zest::PakDirectory directory;
        std::string error;
        // ASSERT stops the test when an archive's directory cannot be read, since nothing below
        // would be meaningful.
        ASSERT_EQ(Zest::ReadPakDirectory(bytes, directory, error), Zest::PakDirectoryResult::kOk)
            << archive << ": " << error;
        for (const Zest::PakRecord& record : directory.mRecords) {
            stored[archive].insert(record.mName);
            // Collects every entry's file time; all must be equal.
            times.insert(record.mFileTime);
        }
    }
    // loc.pak holds the localised texts and nothing else.
    EXPECT_EQ(stored["loc.pak"], std::set<std::string>{"cfg\\loc.xml"});
    std::set<std::string> all = stored["data.pak"];
    all.insert(stored["loc.pak"].begin(), stored["loc.pak"].end());
    // Together the two archives name exactly the loose content files.
    EXPECT_EQ(all, loose);
    EXPECT_EQ(times.size(), 1u) << "file times differ between entries";

    // From the packed folder, where no loose file can stand in for an entry.
    fs::current_path(mPacked);
    Zest::PakInterface pak;
    // Opened relative to the packed folder; TearDown returns to the old directory afterwards.
    ASSERT_TRUE(pak.OpenPakArchive("loc.pak"));
    ASSERT_TRUE(pak.OpenPakArchive("data.pak"));
    for (const std::string& name : loose) {
        Zest::PakHandle* handle = pak.FOpen(name.c_str(), "rb");
        ASSERT_NE(handle, nullptr) << name;
        std::vector<uint8_t> packed;
        uint8_t buffer[4096];
        // Reads in 4096-byte pieces until FRead returns 0.
        while (size_t n = pak.FRead(buffer, 1, sizeof buffer, handle)) {
            packed.insert(packed.end(), buffer, buffer + n);
        }
        pak.FClose(handle);
        // Each entry's contents must equal the loose file byte for byte.
        EXPECT_EQ(packed, ReadBytes(ContentFile(mLoose, name))) << name;
    }
}

}  // namespace

namespace {

// The three first career days and the first survival run, all played in the first cafe's scene.
const char* const kSampleLevels[] = {"cfg\\l001.xml", "cfg\\l002.xml", "cfg\\l003.xml",
                                     "cfg\\e001.xml"};

// The points and edges of a walking graph element.
void CollectGraph(XmlNode graph, std::set<std::string>& points,
                  std::vector<std::pair<std::string, std::string>>& edges) {
    // Adds to the caller's sets, so calling it twice merges two graphs.
    for (XmlNode point : graph.child("points").children("point")) {
        points.insert(point.attribute("name").as_string());
    }
    for (XmlNode edge : graph.child("edges").children("edge")) {
        edges.emplace_back(edge.attribute("p1").as_string(), edge.attribute("p2").as_string());
    }
}

}  // namespace

// Order points lie in the play area, left to right; every edge joins graph points or pick items
// with a pick point for the heroine; her start point is on the graph.
TEST_F(SampleContent, SceneGraphAndOrderPointsAreConsistent) {
    XmlDocument document;
    const XmlNode root = Load("cfg\\scene_cafe1.xml", document);
    ASSERT_TRUE(root);
    std::set<std::string> pickPoints;  // items with a pick point for "boss"
    std::set<std::string> items;
    int orderedParts = 0;
    for (XmlNode object : root.child("objects").children("object")) {
        const std::string name = object.attribute("name").as_string();
        // Item names must be unique within the scene.
        EXPECT_TRUE(items.insert(name).second) << "duplicate item " << name;
        for (XmlNode point : object.children("point")) {
            // An item with any point owned by "boss" is a pick item, which an edge may name as its
            // end.
            if (std::string(point.attribute("owner").as_string()) == "boss") {
                pickPoints.insert(name);
            }
        }
        for (XmlNode part : object.children("part")) {
            // Only parts with order points are checked; those need all three.
            if (!part.attribute("order0_x")) {
                continue;
            }
            ++orderedParts;
            int previousX = -1;
            for (int i = 0; i < 3; ++i) {
                const std::string at = "order" + std::to_string(i);
                // A missing coordinate gives -1 and fails the range check.
                const int x = part.attribute((at + "_x").c_str()).as_int(-1);
                const int y = part.attribute((at + "_y").c_str()).as_int(-1);
                EXPECT_TRUE(x >= 0 && x < 1024 && y >= 0 && y < 768)
                    << name << ":" << part.attribute("name").as_string() << " " << at;
                // x must rise strictly: 300, 400, 500 passes, 300, 300 fails.
                EXPECT_GT(x, previousX) << name << ":" << part.attribute("name").as_string();
                previousX = x;
            }
        }
    }
    // Floor, decor and its lamps, three workers, three tables, five stations, three bars, two
    // family tables.
    EXPECT_EQ(orderedParts, 19);

    std::set<std::string> points;
    std::vector<std::pair<std::string, std::string>> edges;
    // The boss graph of the scene and that of day 3 are merged, so edges of either may use points
    // of both.
    CollectGraph(XmlSelectNode(root, "graphs/graph[@name='boss']"), points, edges);
    XmlDocument day3;
    CollectGraph(XmlSelectNode(Load("cfg\\l003.xml", day3), "graphs/graph[@name='boss']"), points,
                 edges);
    // An empty graph would pass every edge check below.
    ASSERT_FALSE(edges.empty());
    std::set<std::string> onGraph;
    for (const auto& [p1, p2] : edges) {
        for (const std::string& end : {p1, p2}) {
            EXPECT_TRUE(points.contains(end) || pickPoints.contains(end))
                << "edge end '" << end << "' is neither a point nor a pick item";
            onGraph.insert(end);
        }
    }
    // onGraph holds only edge ends, so the start point must be joined by at least one edge.
    const std::string start =
        XmlSelectNode(root, "objects/object[@class='boss']").attribute("start_point").as_string();
    EXPECT_TRUE(onGraph.contains(start)) << "start point '" << start << "'";
    // The tutorial puts the heroine on this point.
    EXPECT_TRUE(onGraph.contains("client_place02"));
}

// Each level names only items of its scene, and every sequence a level composes for its items'
// parts (part, skin, orientation, animation) exists in the part's animation file, for the default
// and the upgraded skin alike.
TEST_F(SampleContent, LevelsNameSceneItemsAndExistingSequences) {
    XmlDocument sceneDocument;
    const XmlNode scene = Load("cfg\\scene_cafe1.xml", sceneDocument);
    ASSERT_TRUE(scene);
    // Sequences for the default skin must also exist for the upgrade skin.
    const std::string defaultSkin = scene.child("param").attribute("default_skin").as_string();
    const std::string upgradeSkin = scene.child("param").attribute("upgrade_skin").as_string();
    std::map<std::string, XmlNode> objects;
    for (XmlNode object : scene.child("objects").children("object")) {
        objects[object.attribute("name").as_string()] = object;
    }
    std::map<std::string, std::set<std::string>> sequencesOf;  // by part name
    // Parses each part's animation file once and keeps its sequence names; std::map keeps the
    // returned reference valid as more parts are added. A file that fails to parse leaves an empty
    // set, so every sequence of that part is reported.
    auto sequences = [&](const std::string& part) -> const std::set<std::string>& {
        auto found = sequencesOf.find(part);
        if (found == sequencesOf.end()) {
            std::set<std::string>& names = sequencesOf[part];
            const std::vector<uint8_t> bytes =
                ReadBytes(ContentFile(mLoose, "anm\\" + part + ".anm"));
            std::vector<KCAnmSequence> parsed;
            EXPECT_TRUE(ParseAnmFile(bytes.data(), bytes.size(), parsed)) << part;
            for (const KCAnmSequence& sequence : parsed) {
                names.insert(sequence.mName);
            }
            return names;
        }
        return found->second;
    };
    for (const char* levelPath : kSampleLevels) {
        XmlDocument levelDocument;
        const XmlNode level = Load(levelPath, levelDocument);
        ASSERT_TRUE(level) << levelPath;
        EXPECT_EQ(std::string(level.attribute("doc").as_string()), "cfg\\scene_cafe1.xml");
        EXPECT_TRUE(level.child("params")) << levelPath;
        int listed = 0;
        // "objects//object" takes objects at any depth below objects.
        for (XmlNode listedObject : XmlSelectNodes(level, "objects//object")) {
            ++listed;
            const std::string name = listedObject.attribute("name").as_string();
            auto found = objects.find(name);
            if (found == objects.end()) {
                ADD_FAILURE() << levelPath << " lists '" << name << "', not in the scene";
                continue;
            }
            const std::string anim = listedObject.attribute("anim").as_string();
            // An object without an animation composes no sequence to check.
            if (anim.empty()) {
                continue;
            }
            const std::string skin = listedObject.attribute("skin").as_string();
            // The listed skin, plus the upgrade skin when the listed one is the default; an empty
            // skin is checked alone.
            std::vector<std::string> skins{skin};
            if (!skin.empty() && skin == defaultSkin) {
                skins.push_back(upgradeSkin);
            }
            for (XmlNode part : found->second.children("part")) {
                const std::string partName = part.attribute("name").as_string();
                // A part's own orient wins over its object's; a leading "m" is dropped, so "m" and
                // its plain form compose the same name.
                std::string orient = part.attribute("orient").as_string(
                    found->second.attribute("orient").as_string());
                if (orient.starts_with("m")) {
                    orient.erase(0, 1);
                }
                // Checkmark sequences carry no orientation in their name.
                if (partName == "checkmark") {
                    orient.clear();
                }
                for (const std::string& partSkin : skins) {
                    // The four parts are joined with no separator: part, skin, orientation, then
                    // animation.
                    const std::string sequence = partName + partSkin + orient + anim;
                    EXPECT_TRUE(sequences(partName).contains(sequence))
                        << levelPath << ": " << name << " needs " << sequence;
                }
            }
        }
        // Each level must list more than twenty objects.
        EXPECT_GT(listed, 20) << levelPath;
        for (XmlNode stageObject : XmlSelectNodes(level, "stages/stage/object")) {
            // Objects of the level's stages must also be items of the scene.
            EXPECT_TRUE(objects.contains(stageObject.attribute("name").as_string())) << levelPath;
        }
    }
}

namespace {

// The records of a game table of cfg.xml by name.
std::set<std::string> RecordNames(XmlNode cfgRoot, const char* table, const char* record) {
    // A missing table gives an empty set, and every name checked against it then fails.
    std::set<std::string> names;
    for (XmlNode node : cfgRoot.child(table).children(record)) {
        names.insert(node.attribute("name").as_string());
    }
    return names;
}

// The status items that show a character: its bubble and its gauge.
struct StatusItems {
    // Name of the bubble item that shows the character's state.
    std::string bubble;
    // Name of the gauge item for the character.
    std::string gauge;
};

}  // namespace

// Every worker skin, period item and client skin a level uses (in its events and its survival
// templates) has its record in cfg.xml.
TEST_F(SampleContent, LevelsUseOnlyRecordedSkinsAndPeriodItems) {
    XmlDocument cfg;
    const XmlNode cfgRoot = Load("cfg\\cfg.xml", cfg);
    const std::set<std::string> workers = RecordNames(cfgRoot, "workers", "worker");
    const std::set<std::string> clients = RecordNames(cfgRoot, "clients", "client");
    const std::set<std::string> periodItems = RecordNames(cfgRoot, "period_items", "period_item");
    XmlDocument sceneDocument;
    const XmlNode scene = Load("cfg\\scene_cafe1.xml", sceneDocument);
    std::map<std::string, std::string> classOf;
    for (XmlNode object : scene.child("objects").children("object")) {
        classOf[object.attribute("name").as_string()] = object.attribute("class").as_string();
    }
    for (const char* levelPath : kSampleLevels) {
        XmlDocument levelDocument;
        const XmlNode level = Load(levelPath, levelDocument);
        int workersSkinned = 0;
        for (XmlNode object : XmlSelectNodes(level, "objects//object")) {
            const std::string name = object.attribute("name").as_string();
            // An object missing from the scene gets an empty class here and is neither checked nor
            // counted.
            if (classOf[name] == "worker") {
                ++workersSkinned;
                // A worker's skin must name a worker record.
                EXPECT_TRUE(workers.contains(object.attribute("skin").as_string()))
                    << levelPath << ": " << name << " has no worker record";
            } else if (classOf[name] == "period_item") {
                // A period item is checked by its own name against the period_item records.
                EXPECT_TRUE(periodItems.contains(name)) << levelPath << ": " << name;
            }
        }
        EXPECT_GT(workersSkinned, 0) << levelPath;
        int persons = 0;
        for (XmlNode event :
             XmlSelectNodes(level, "events_queue//*[starts-with(name(), 'time_point')]")) {
            for (const char* person : {"person1", "person2", "person3", "person4"}) {
                const std::string skin = event.attribute(person).as_string();
                // An absent person attribute is empty and skipped; each one given must be a client
                // record.
                if (!skin.empty()) {
                    ++persons;
                    EXPECT_TRUE(clients.contains(skin)) << levelPath << ": client skin " << skin;
                }
            }
        }
        // Each level must bring at least one guest.
        EXPECT_GT(persons, 0) << levelPath;
    }
}

// The money pop-ups: "bonus" has its "cash" parts in the image font "digits" with the effect
// "cash_popup", each of whose messages ends by hiding the part (which frees it), and every client
// has the "cash" anchor they rise from. The steam's particle texture is registered.
TEST_F(SampleContent, MoneyPopUpsHideThemselvesWhenDone) {
    XmlDocument sceneDocument;
    const XmlNode scene = Load("cfg\\scene_cafe1.xml", sceneDocument);
    int popUps = 0;
    int clients = 0;
    for (XmlNode object : scene.child("objects").children("object")) {
        const std::string type = object.attribute("class").as_string();
        const std::string name = object.attribute("name").as_string();
        int cashParts = 0;
        for (XmlNode part : object.children("part")) {
            if (std::string(part.attribute("name").as_string()) != "cash") {
                continue;
            }
            ++cashParts;
            // Only bonus's cash parts need the font and effect; clients' cash parts are just
            // counted.
            if (name == "bonus") {
                EXPECT_STREQ(part.attribute("font").as_string(), "digits");
                EXPECT_STREQ(part.attribute("effect").as_string(), "cash_popup");
            }
        }
        if (name == "bonus") {
            EXPECT_EQ(type, "item_bonus");
            // bonus's cash parts, which must number four.
            popUps = cashParts;
        } else if (type == "client" || type == "client_sit") {
            ++clients;
            // Every client, seated or not, has exactly one cash part to rise from.
            EXPECT_EQ(cashParts, 1) << name;
        }
    }
    EXPECT_EQ(popUps, 4);
    EXPECT_EQ(clients, 5);

    XmlDocument effects;
    const XmlNode effectRoot = Load("cfg\\effect.xml", effects);
    const XmlNode cashPopup = effectRoot.find_child_by_attribute("effect", "name", "cash_popup");
    ASSERT_TRUE(cashPopup);
    std::set<std::string> messages;
    for (XmlNode message : cashPopup.child("messages").children("message")) {
        // Only start messages run a timer to check.
        if (std::string(message.attribute("command").as_string()) != "start") {
            continue;
        }
        messages.insert(message.attribute("name").as_string());
        // The timer the message starts must exist in this effect.
        const XmlNode timer = cashPopup.child("timers").find_child_by_attribute(
            "timer", "name", message.attribute("timer_id").as_string());
        ASSERT_TRUE(timer);
        const float length = timer.attribute("ftime").as_float();
        float lastHide = -1.0f;
        float lastPoint = -1.0f;
        for (XmlNode control : timer.children("control")) {
            const float at = control.attribute("starttime").as_float();
            // A control without an end time ends at its start.
            const float until = control.attribute("endtime").as_float(at);
            lastPoint = std::max(lastPoint, until);
            if (std::string(control.attribute("function").as_string()) == "EffectItemHide") {
                lastHide = std::max(lastHide, at);
            }
        }
        // The last hide must start exactly when the timer ends.
        EXPECT_EQ(lastHide, length) << message.attribute("name").as_string();
        // No control may end after that hide: with ftime 1.5 and the hide at 1.5, every other
        // control must end by 1.5.
        EXPECT_LE(lastPoint, lastHide) << "something runs after the hide";
    }
    // The effect starts on exactly these two messages.
    EXPECT_EQ(messages, (std::set<std::string>{"on_cash", "on_penalty"}));

    XmlDocument ui;
    const XmlNode uiRoot = Load("cfg\\ui.xml", ui);
    // The steam's particle texture, the pop-up font and the steam effect must all be registered.
    EXPECT_TRUE(XmlSelectNode(uiRoot, "//texture[@id='fx_work_smoke']"));
    EXPECT_TRUE(XmlSelectNode(uiRoot, "//font[@name='digits']"));
    EXPECT_TRUE(effectRoot.find_child_by_attribute("effect", "name", "steam"));
}

// Every worker and client of the scene has its bubble and gauge, every status item has its
// owner, and a level that lists a status item lists its owner too.
TEST_F(SampleContent, StatusItemsBelongToTheirCharacters) {
    XmlDocument sceneDocument;
    const XmlNode scene = Load("cfg\\scene_cafe1.xml", sceneDocument);
    std::map<std::string, std::string> classOf;
    for (XmlNode object : scene.child("objects").children("object")) {
        classOf[object.attribute("name").as_string()] = object.attribute("class").as_string();
    }
    // The status items by the owner they name: bubbles add the owner's name to
    // "status_bubble_", gauges its number or "_sitNN" to their kind.
    std::map<std::string, std::string> ownerOf;
    int characters = 0;
    for (const auto& [name, type] : classOf) {
        std::optional<StatusItems> wanted;
        if (type == "worker") {
            // For "worker1" the items are "status_bubble_worker1" and "status_hp_worker1": the
            // gauge keeps whatever follows the "worker" prefix.
            wanted = StatusItems{"status_bubble_" + name,
                                 "status_hp_worker" + name.substr(std::string("worker").size())};
        } else if (type == "client" || type == "client_sit") {
            // For "client_sit02" the gauge is "status_hp_client_sit02".
            wanted = StatusItems{"status_bubble_" + name,
                                 "status_hp_client" + name.substr(std::string("client").size())};
        }
        if (!wanted) {
            continue;
        }
        ++characters;
        // Each expected item must exist in the scene with the matching class.
        EXPECT_EQ(classOf[wanted->bubble], "status_bubble") << name;
        EXPECT_EQ(classOf[wanted->gauge],
                  type == "worker" ? "status_hp_worker" : "status_hp_client")
            << name;
        // Records each status item's owner for the two checks below.
        ownerOf[wanted->bubble] = name;
        ownerOf[wanted->gauge] = name;
    }
    EXPECT_EQ(characters, 8);  // three workers, three at the bar, two families
    for (const auto& [name, type] : classOf) {
        // Every status item in the scene must belong to some character.
        if (type.starts_with("status_")) {
            EXPECT_TRUE(ownerOf.contains(name)) << name << " has no owner";
        }
    }
    for (const char* levelPath : kSampleLevels) {
        XmlDocument levelDocument;
        const XmlNode level = Load(levelPath, levelDocument);
        std::set<std::string> listed;
        for (XmlNode object : XmlSelectNodes(level, "objects//object")) {
            listed.insert(object.attribute("name").as_string());
        }
        for (const std::string& name : listed) {
            auto owner = ownerOf.find(name);
            if (owner != ownerOf.end()) {
                // A level listing a status item must also list the character it belongs to.
                EXPECT_TRUE(listed.contains(owner->second))
                    << levelPath << " lists " << name << " without " << owner->second;
            }
        }
    }
}
