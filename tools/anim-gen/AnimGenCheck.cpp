// The sample's animations as anim-gen wrote them into the build folder: every sequence the game
// can compose from the manifest is in its part's file, every frame lies inside its sheet, and
// a second run gives the same bytes.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AnimGen.h"
#include "AnimManifest.h"
#include "SceneArt.h"
#include "engine/fx/AnmFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<KCAnmSequence> ReadAnm(const std::string& part) {
    const std::vector<uint8_t> bytes = ReadBytes(fs::path(ANIM_OUT) / "anm" / (part + ".anm"));
    std::vector<KCAnmSequence> sequences;
    EXPECT_TRUE(ParseAnmFile(bytes.data(), bytes.size(), sequences)) << part;
    return sequences;
}

// The size a PNG file's header states.
bool PngSize(const fs::path& path, int& width, int& height) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    if (bytes.size() < 24 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') {
        return false;
    }
    auto be32 = [&bytes](size_t at) {
        return static_cast<int>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
                                bytes[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

// The names the game composes from the manifest: part, skin, orientation (not for the
// checkmark) and animation, for every part element.
std::map<std::string, std::set<std::string>> ComposedNames() {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(ANIM_MANIFEST));
    std::map<std::string, std::set<std::string>> names;
    for (pugi::xml_node part : document.child("anims").children("part")) {
        const std::string name = part.attribute("name").as_string();
        std::vector<std::string> skins = AnimGen::SplitList(part.attribute("skins").as_string());
        std::vector<std::string> orients =
            AnimGen::SplitList(part.attribute("orients").as_string());
        skins.resize(std::max<size_t>(skins.size(), 1));
        orients.resize(std::max<size_t>(orients.size(), 1));
        std::vector<std::string> anims;
        for (pugi::xml_node anim : part.children("anim")) {
            for (const std::string& a : AnimGen::SplitList(anim.attribute("names").as_string())) {
                anims.push_back(a);
            }
            if (anim.attribute("name")) {
                anims.push_back(anim.attribute("name").as_string());
            }
        }
        for (pugi::xml_node products : part.children("products")) {
            std::vector<std::string> suffixes =
                AnimGen::SplitList(products.attribute("suffixes").as_string());
            suffixes.resize(std::max<size_t>(suffixes.size(), 1));
            for (const std::string& code :
                 AnimGen::SplitList(products.attribute("codes").as_string())) {
                for (const std::string& suffix : suffixes) {
                    anims.push_back(code + suffix);
                }
            }
        }
        for (const std::string& skin : skins) {
            for (const std::string& orient : orients) {
                for (const std::string& anim : anims) {
                    names[name].insert(name + skin + (name == "checkmark" ? "" : orient) + anim);
                }
            }
        }
    }
    return names;
}

TEST(SampleContentAnims, EverySequenceOfTheManifestIsInItsFile) {
    const std::map<std::string, std::set<std::string>> composed = ComposedNames();
    ASSERT_EQ(composed.size(), 42u);
    for (const auto& [part, names] : composed) {
        std::set<std::string> written;
        for (const KCAnmSequence& sequence : ReadAnm(part)) {
            written.insert(sequence.mName);
        }
        for (const std::string& name : names) {
            EXPECT_TRUE(written.contains(name)) << part << ": " << name;
        }
        EXPECT_EQ(written.size(), names.size()) << part;
    }
    // Names the game composes from the scene and its code.
    const std::pair<const char*, const char*> samples[] = {
        {"held_items", "held_itemst0203boss_idle_full"},
        {"held_items", "held_itemstl0000boss_move_second"},
        {"checkmark", "checkmarkidle"},
        {"worker_up", "worker_upcookbidle_green"},
        {"client_sitting_up", "client_sitting_upemptybeating_process"},
        {"status_production", "status_production0504"},
        {"floor", "floorupidle"},
        {"coffeemachine", "coffeemachinetractivation"},
    };
    for (const auto& [part, name] : samples) {
        EXPECT_TRUE(composed.at(part).contains(name)) << name;
    }
}

TEST(SampleContentAnims, EveryFrameLiesInsideItsSheet) {
    for (const auto& [part, names] : ComposedNames()) {
        int width = 0;
        int height = 0;
        ASSERT_TRUE(PngSize(fs::path(ANIM_OUT) / "anm" / (part + ".png"), width, height)) << part;
        for (const KCAnmSequence& sequence : ReadAnm(part)) {
            EXPECT_EQ(sequence.mImageName, "anm\\" + part + ".png");
            const KCAnmFrameData& data = sequence.mFrameData;
            EXPECT_GE(data.mFrames.size(), 2u) << sequence.mName;
            EXPECT_GT(data.mFrameRate, 0) << sequence.mName;
            for (const KCAnmFrame& frame : data.mFrames) {
                EXPECT_TRUE(frame.mX >= 0 && frame.mY >= 0 && frame.mWidth > 0 &&
                            frame.mHeight > 0 && frame.mX + frame.mWidth <= width &&
                            frame.mY + frame.mHeight <= height)
                    << sequence.mName;
            }
        }
    }
}

TEST(SampleContentAnims, HeldProductsShareOneCellPerCode) {
    std::map<std::string, const KCAnmSequence*> byName;
    const std::vector<KCAnmSequence> sequences = ReadAnm("held_items");
    for (const KCAnmSequence& sequence : sequences) {
        byName[sequence.mName] = &sequence;
    }
    const KCAnmFrame& first = byName.at("held_itemst0102boss_idle_full")->mFrameData.mFrames[0];
    const KCAnmFrame& second = byName.at("held_itemsl0102boss_move_second")->mFrameData.mFrames[0];
    const KCAnmFrame& other = byName.at("held_itemst0103boss_idle_full")->mFrameData.mFrames[0];
    EXPECT_EQ(first.mX, second.mX);
    EXPECT_EQ(first.mY, second.mY);
    EXPECT_NE(first.mOffsetX, second.mOffsetX);
    EXPECT_FALSE(first.mX == other.mX && first.mY == other.mY);
}

TEST(SampleContentAnims, SecondRunGivesTheSameBytes) {
    TestSupport::TempFolder folder;
    std::vector<AnimGen::FileSpec> files;
    std::string error;
    ASSERT_TRUE(AnimGen::ReadManifest(ANIM_MANIFEST, files, error)) << error;
    ASSERT_TRUE(AnimGen::WriteAnimFiles(files, folder.Path(), error)) << error;
    size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(folder.Path()) / "anm")) {
        const fs::path built = fs::path(ANIM_OUT) / "anm" / entry.path().filename();
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(built)) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 2 * files.size());
}

AnimGen::Picture MakePicture(AnimGen::Shape shape, const char* part, const char* skin,
                             const char* anim, int width, int height) {
    AnimGen::Picture picture;
    picture.mShape = shape;
    picture.mPart = part;
    picture.mSkin = skin;
    picture.mAnim = anim;
    picture.mWidth = width;
    picture.mHeight = height;
    return picture;
}

size_t Opaque(const std::vector<uint32_t>& pixels) {
    return static_cast<size_t>(
        std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) > 0; }));
}

// Each cafe's skins before and after its improvements.
constexpr std::pair<const char*, const char*> kCafeSkins[] = {
    {"def", "up"}, {"cafe2", "cafe2up"}, {"cafe3", "cafe3up"}};

std::vector<uint32_t> Room(const char* skin, int width, int height) {
    return AnimGen::DrawPicture(
        MakePicture(AnimGen::Shape::Floor, "floor", skin, "idle", width, height));
}

// The mean over the pixels of the distance (the largest of the three channels) to the nearest
// colour of the set.
double MeanNearestDistance(const std::vector<uint32_t>& pixels, const std::set<uint32_t>& colours) {
    double sum = 0.0;
    for (uint32_t pixel : pixels) {
        int best = 256;
        for (uint32_t colour : colours) {
            int far = 0;
            for (int shift : {0, 8, 16}) {
                far = std::max(far, std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                             static_cast<int>((colour >> shift) & 0xFF)));
            }
            best = std::min(best, far);
        }
        sum += best;
    }
    return pixels.empty() ? 0.0 : sum / static_cast<double>(pixels.size());
}

TEST(SampleContentAnims, NamesAreWrittenOnlyWithTheDebugSwitch) {
    using AnimGen::Shape;
    // A work table looks the same whatever its animation is called, unless labels are asked for.
    const AnimGen::Picture idle = MakePicture(Shape::Box, "table", "", "idle", 130, 80);
    const AnimGen::Picture other = MakePicture(Shape::Box, "table", "", "zz", 130, 80);
    EXPECT_EQ(AnimGen::DrawPicture(idle), AnimGen::DrawPicture(other));
    EXPECT_NE(AnimGen::DrawPicture(idle, true), AnimGen::DrawPicture(other, true));
    EXPECT_NE(AnimGen::DrawPicture(idle, true), AnimGen::DrawPicture(idle));
    // The written files carry no label: a second run with labels differs from the sample.
    TestSupport::TempFolder folder;
    std::vector<AnimGen::FileSpec> files;
    std::string error;
    ASSERT_TRUE(AnimGen::ReadManifest(ANIM_MANIFEST, files, error)) << error;
    files.resize(1);
    ASSERT_TRUE(AnimGen::WriteAnimFiles(files, folder.Path(), error, true)) << error;
    const std::string sheet = "anm/" + files[0].mPart + ".png";
    EXPECT_NE(ReadBytes(fs::path(folder.Path()) / sheet), ReadBytes(fs::path(ANIM_OUT) / sheet));
}

TEST(SampleContentAnims, EachCafeHasItsLookAndUnknownNamesAFallback) {
    using AnimGen::Shape;
    auto room = [](const char* skin) {
        return AnimGen::DrawPicture(MakePicture(Shape::Floor, "floor", skin, "idle", 256, 200));
    };
    const char* skins[] = {"def", "up", "cafe2", "cafe2up", "cafe3", "cafe3up"};
    std::set<std::vector<uint32_t>> looks;
    for (const char* skin : skins) {
        const std::vector<uint32_t> pixels = room(skin);
        EXPECT_EQ(Opaque(pixels), pixels.size()) << skin << ": the room covers its frame";
        looks.insert(pixels);
    }
    EXPECT_EQ(looks.size(), std::size(skins));
    EXPECT_EQ(room("somewhere_else"), room("def"));
    // A part or a guest this generator does not know is still drawn, never left empty.
    EXPECT_GT(Opaque(AnimGen::DrawPicture(MakePicture(Shape::Box, "lamp", "", "idle", 40, 40))),
              0u);
    EXPECT_GT(Opaque(AnimGen::DrawPicture(
                  MakePicture(Shape::Figure, "client_stand_up", "pirate", "idle_green", 60, 150))),
              0u);
}

// Each cafe's two looks bought apart: the decor's upgrade brings the lamps (its "lamps" part,
// empty in the plain look), and the floor's upgrade lays a new floor under a wall left as it was,
// pixel for pixel.
TEST(SampleContentAnims, TheLampsComeWithTheDecorsUpgradeAndTheFloorsOnlyLaysAFloor) {
    using AnimGen::Shape;
    constexpr int kWidth = 1024, kHeight = 658;
    // The wall ends at row 128 on a skirting board; the tiles lie below it.
    constexpr int kWallRows = 124, kFloorFrom = 134;
    for (const auto& [plain, upgraded] : kCafeSkins) {
        SCOPED_TRACE(upgraded);
        auto lamps = [](const char* skin) {
            return Opaque(
                AnimGen::DrawPicture(MakePicture(Shape::Box, "lamps", skin, "idle", kWidth, 110)));
        };
        EXPECT_EQ(lamps(plain), 0u);
        EXPECT_GT(lamps(upgraded), 100u);
        const std::vector<uint32_t> before = Room(plain, kWidth, kHeight);
        const std::vector<uint32_t> after = Room(upgraded, kWidth, kHeight);
        int wallChanged = 0, floorChanged = 0;
        for (size_t at = 0; at < before.size(); ++at) {
            const int row = static_cast<int>(at / kWidth);
            wallChanged += row < kWallRows && before[at] != after[at];
            floorChanged += row >= kFloorFrom && before[at] != after[at];
        }
        EXPECT_EQ(wallChanged, 0);
        EXPECT_GT(floorChanged, (kHeight - kFloorFrom) * kWidth * 7 / 10);
    }
}

// The shop's badge of a floor upgrade shows the floor that upgrade lays: the colours of its tiles
// lie nearer that cafe's new floor, as the room's picture has it, than any other floor of the
// three cafes, old or new.
TEST(SampleContentAnims, EachFloorBadgeShowsTheNewFloorOfItsCafe) {
    constexpr int kBadge = 80;
    const char* const badges[] = {"floor_tiles", "garden_floor", "city_floor"};
    // The floor in the window's light, where it is drawn lightest, clear of the garden's trees.
    std::vector<std::set<uint32_t>> floors;
    for (const auto& cafe : kCafeSkins) {
        for (const char* skin : {cafe.first, cafe.second}) {
            const std::vector<uint32_t> room = Room(skin, 1024, 658);
            std::set<uint32_t>& colours = floors.emplace_back();
            for (int y = 180; y < 320; ++y) {
                for (int x = 380; x < 760; ++x) {
                    colours.insert(room[static_cast<size_t>(y) * 1024 + x] & 0xFFFFFFu);
                }
            }
        }
    }
    for (int cafe = 0; cafe < 3; ++cafe) {
        SCOPED_TRACE(badges[cafe]);
        ContentGen::Canvas badge(kBadge, kBadge);
        ASSERT_TRUE(ContentGen::Art::IconPicture(badge, badges[cafe], {0, 0, kBadge, kBadge}, 0));
        // The middle of the badge's tiles, below its gleam.
        std::vector<uint32_t> tiles;
        for (int y = 30; y < 56; ++y) {
            for (int x = 14; x < 56; ++x) {
                tiles.push_back(badge.At(x, y) & 0xFFFFFFu);
            }
        }
        std::vector<double> distance;
        for (const std::set<uint32_t>& floor : floors) {
            distance.push_back(MeanNearestDistance(tiles, floor));
        }
        const size_t nearest = static_cast<size_t>(
            std::min_element(distance.begin(), distance.end()) - distance.begin());
        EXPECT_EQ(nearest, static_cast<size_t>(2 * cafe + 1)) << ::testing::PrintToString(distance);
    }
}

TEST(SampleContentAnims, BadManifestsAreRefused) {
    TestSupport::TempFolder folder;
    const std::pair<const char*, const char*> cases[] = {
        {"<anims><part name=\"p\"><anim name=\"a\" frames=\"1\"/></part></anims>", "frames"},
        {"<anims><part name=\"p\" w=\"0\"/></anims>", "size"},
        {"<anims><part", "manifest"},
        {"<anims><part name=\"p\"><anim name=\"a\" frames=\"2\" mode=\"sideways\"/></part></anims>",
         "mode"},
    };
    for (const auto& [text, what] : cases) {
        folder.Write("m.xml", std::string(text));
        std::vector<AnimGen::FileSpec> files;
        std::string error;
        EXPECT_FALSE(AnimGen::ReadManifest(folder.Path() + "/m.xml", files, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

}  // namespace
