/*
 * Reads the XML manifest into one FileSpec per distinct part name, expanding every child element
 * of a part into sequences for each skin, orientation and animation name. Each frame carries a
 * Picture that says what to draw. Picture::Key is what the sheet builder uses to draw each picture
 * once. Checks run as the manifest is read: part sizes must lie in 1..1024, each child needs at
 * least two frames, a positive rate and a known mode, and every sequence name must stay under 64
 * characters.
 */
#include "AnimManifest.h"

#include <pugixml.hpp>

#include <map>
#include <sstream>

namespace AnimGen {

namespace {

// These numbers are stored as each sequence's play mode in the written file.
constexpr int kModeLoop = 0;
constexpr int kModeOnce = 1;
constexpr int kModeBackward = 2;

struct PartSpec {
    std::string mName;
    std::vector<std::string> mSkins;
    std::vector<std::string> mOrients;
    int mWidth = 64;
    int mHeight = 96;
    int mOffsetX = 0;
    int mOffsetY = 0;
    Shape mShape = Shape::Box;
    // A still part draws the same picture on every frame of an animation.
    bool mStill = false;
};

struct AnimSpec {
    std::vector<std::string> mNames;
    int mFrames = 2;
    int mMode = kModeLoop;
    int mRate = 0;
    std::string mLook;
};

bool ReadAnimAttributes(pugi::xml_node node, AnimSpec& anim, std::string& error) {
    // A missing frames attribute reads as 0, which the check below refuses, so every child element
    // must state its frame count.
    anim.mFrames = node.attribute("frames").as_int(0);
    const std::string mode = node.attribute("mode").as_string("loop");
    anim.mMode = mode == "once" ? kModeOnce : mode == "backward" ? kModeBackward : kModeLoop;
    // Without a rate, two frame animations play at 4 and longer ones at 8.
    anim.mRate = node.attribute("rate").as_int(anim.mFrames <= 2 ? 4 : 8);
    anim.mLook = node.attribute("look").as_string();
    // An unknown mode was mapped to loop above, but it is still refused here. The caller puts the
    // part and element name in front of this message.
    if (anim.mFrames < 2 || anim.mRate <= 0 ||
        (mode != "loop" && mode != "once" && mode != "backward")) {
        error = "bad frames, rate or mode";
        return false;
    }
    return true;
}

// For example, part "floor", skin "up", no orientation and animation "idle" give "floorupidle".
std::string SequenceName(const PartSpec& part, const std::string& skin, const std::string& orient,
                         const std::string& anim) {
    // A checkmark part leaves the orientation out of its names.
    return part.mName + skin + (part.mName == "checkmark" ? "" : orient) + anim;
}

SequenceSpec NewSequence(const PartSpec& part, const std::string& name, const AnimSpec& anim) {
    SequenceSpec sequence;
    sequence.mName = name;
    sequence.mPlayMode = anim.mMode;
    sequence.mFrameRate = anim.mRate;
    // The box width of every sequence is its part's width.
    sequence.mBoxWidth = part.mWidth;
    return sequence;
}

// "transparent" clears every frame, "vanish" only the last, so with 4 frames only frame 3 is
// empty.
bool IsClear(const AnimSpec& anim, int frame) {
    return anim.mLook == "transparent" || (anim.mLook == "vanish" && frame == anim.mFrames - 1);
}

// Runs for every child that is not a products element, whatever the part's shape; the loop order
// of skins, orientations and names sets the order of sequences in the file and so of cells on the
// sheet.
void AddFigureSequences(const PartSpec& part, const AnimSpec& anim, FileSpec& file) {
    for (const std::string& skin : part.mSkins) {
        for (const std::string& orient : part.mOrients) {
            for (const std::string& name : anim.mNames) {
                SequenceSpec sequence =
                    NewSequence(part, SequenceName(part, skin, orient, name), anim);
                for (int i = 0; i < anim.mFrames; ++i) {
                    FrameSpec frame;
                    frame.mOffsetX = part.mOffsetX;
                    frame.mOffsetY = part.mOffsetY;
                    Picture& picture = frame.mPicture;
                    picture.mWidth = part.mWidth;
                    picture.mHeight = part.mHeight;
                    // A clear picture keeps only its size, so all clear frames of one size share a
                    // single key and cell.
                    if (IsClear(anim, i)) {
                        picture.mShape = Shape::Clear;
                    } else {
                        picture.mShape = part.mShape;
                        picture.mPart = part.mName;
                        picture.mSkin = skin;
                        picture.mAnim = name;
                        picture.mOrientation = orient;
                        // Leaving frame and count unset for still parts gives every frame the same
                        // key, so the animation is drawn once.
                        if (!part.mStill) {
                            picture.mFrame = i;
                            picture.mFrames = anim.mFrames;
                        }
                    }
                    sequence.mFrames.push_back(frame);
                }
                file.mSequences.push_back(sequence);
            }
        }
    }
}

// A product's picture: the same for every sequence showing the code at that size.
Picture ProductPicture(const std::string& code, int size) {
    // Only shape, size and code are set, so every skin, orientation, suffix and frame showing one
    // code at one size maps to one key and one cell.
    Picture picture;
    picture.mShape = Shape::Product;
    picture.mWidth = size;
    picture.mHeight = size;
    picture.mAnim = code;
    return picture;
}

void AddProductSequences(const PartSpec& part, pugi::xml_node node, const AnimSpec& anim,
                         FileSpec& file) {
    // With no suffixes, one empty suffix still gives each code its sequence.
    std::vector<std::string> suffixes = SplitList(node.attribute("suffixes").as_string());
    if (suffixes.empty()) {
        suffixes.push_back("");
    }
    const std::string hand = node.attribute("hand").as_string();
    for (const std::string& skin : part.mSkins) {
        for (const std::string& orient : part.mOrients) {
            for (const std::string& code : SplitList(node.attribute("codes").as_string())) {
                for (const std::string& suffix : suffixes) {
                    SequenceSpec sequence =
                        NewSequence(part, SequenceName(part, skin, orient, code + suffix), anim);
                    for (int i = 0; i < anim.mFrames; ++i) {
                        FrameSpec frame;
                        frame.mPicture = ProductPicture(code, part.mWidth);
                        frame.mOffsetX = part.mOffsetX;
                        frame.mOffsetY = part.mOffsetY;
                        // Held products are placed by the hand instead of the part's offsets; hand
                        // "first" in orientation "l" gives x = -30 - 8 = -38. The y of -78 or -77
                        // alternates from frame to frame, so the product bobs by one pixel.
                        if (hand == "first" || hand == "second") {
                            frame.mOffsetX = (hand == "first" ? -30 : 2) + HandShift(orient);
                            frame.mOffsetY = -78 + (i % 2);
                        }
                        sequence.mFrames.push_back(frame);
                    }
                    file.mSequences.push_back(sequence);
                }
            }
        }
    }
}

}  // namespace

int HandShift(const std::string& orientation) {
    static const std::map<std::string, int> kShift = {{"t", 0}, {"tr", 4},  {"r", 8},  {"br", 4},
                                                      {"b", 0}, {"bl", -4}, {"l", -8}, {"tl", -4}};
    // An orientation not in the table, including the empty one, shifts by 0.
    auto it = kShift.find(orientation);
    return it != kShift.end() ? it->second : 0;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    std::string item;
    // Items are split on any whitespace; an empty or blank text gives an empty list.
    while (in >> item) {
        items.push_back(item);
    }
    return items;
}

std::string Picture::Key() const {
    std::ostringstream key;
    // The shape number and size are always in the key; the other fields only for pictures that are
    // not clear, so a clear 64 x 96 picture's key is just its shape, '|' and "64x96".
    key << static_cast<int>(mShape) << '|' << mWidth << 'x' << mHeight;
    if (mShape != Shape::Clear) {
        key << '|' << mPart << '|' << mSkin << '|' << mOrientation << '|' << mAnim << '|' << mFrame
            << '/' << mFrames;
    }
    return key.str();
}

bool ReadManifest(const std::string& path, std::vector<FileSpec>& files, std::string& error) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    // A file that cannot be read or parsed fails with the path and the parser's description.
    if (!parsed) {
        error = path + ": " + parsed.description();
        return false;
    }
    std::map<std::string, size_t> fileIndex;
    // A document with no anims root yields no parts and returns true with no files.
    for (pugi::xml_node node : document.child("anims").children("part")) {
        PartSpec part;
        part.mName = node.attribute("name").as_string();
        part.mSkins = SplitList(node.attribute("skins").as_string());
        part.mOrients = SplitList(node.attribute("orients").as_string());
        // An empty list is replaced by one empty string, so the expansion loops still run once.
        if (part.mSkins.empty()) {
            part.mSkins.push_back("");
        }
        if (part.mOrients.empty()) {
            part.mOrients.push_back("");
        }
        part.mWidth = node.attribute("w").as_int(64);
        part.mHeight = node.attribute("h").as_int(96);
        // The default anchor is the bottom centre: 64 x 96 gives offsets -32 and -96.
        part.mOffsetX = node.attribute("ox").as_int(-part.mWidth / 2);
        part.mOffsetY = node.attribute("oy").as_int(-part.mHeight);
        const std::string shape = node.attribute("shape").as_string("box");
        // Any other shape text, including none, draws as a box.
        part.mShape = shape == "figure"  ? Shape::Figure
                      : shape == "floor" ? Shape::Floor
                                         : Shape::Box;
        part.mStill = node.attribute("still").as_bool();
        // The 1024 limit matches the sheet's width, so any picture fits on a shelf of its own.
        if (part.mName.empty() || part.mWidth <= 0 || part.mHeight <= 0 || part.mWidth > 1024 ||
            part.mHeight > 1024) {
            error = "part '" + part.mName + "': bad name or size";
            return false;
        }
        // Parts with a repeated name append to the file of the first one.
        auto [it, added] = fileIndex.try_emplace(part.mName, files.size());
        if (added) {
            files.push_back({part.mName, {}});
        }
        FileSpec& file = files[it->second];
        // The attributes are checked for every child, products included, before it is expanded.
        for (pugi::xml_node child : node.children()) {
            AnimSpec anim;
            if (!ReadAnimAttributes(child, anim, error)) {
                error = "part '" + part.mName + "', " + child.name() + ": " + error;
                return false;
            }
            // A products element takes no name or names; its sequences come from its codes and
            // suffixes.
            if (std::string(child.name()) == "products") {
                AddProductSequences(part, child, anim, file);
                continue;
            }
            // Both names and name are taken, with name added after the list.
            anim.mNames = SplitList(child.attribute("names").as_string());
            if (child.attribute("name")) {
                anim.mNames.push_back(child.attribute("name").as_string());
            }
            AddFigureSequences(part, anim, file);
        }
    }
    // Names are checked only after every sequence is built, so on failure files is left partly
    // filled.
    for (const FileSpec& file : files) {
        for (const SequenceSpec& sequence : file.mSequences) {
            if (sequence.mName.size() >= 64) {
                error = "sequence name too long: " + sequence.mName;
                return false;
            }
        }
    }
    return true;
}

}  // namespace AnimGen
