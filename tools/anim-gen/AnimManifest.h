// The animation manifest (data/gen/anims.xml) read into what the generator writes: one file per
// part name, each with its sequences, and for every frame the picture it shows. Pictures that
// come out the same are drawn once and shared by their frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AnimGen {

enum class Shape { Figure, Box, Floor, Disc, Clear };

// What one frame shows; two frames with the same key share one cell of the sheet.
struct Picture {
    Shape mShape = Shape::Box;
    int mWidth = 0;
    int mHeight = 0;
    uint32_t mColor = 0;        // 0xAARRGGBB
    uint32_t mSecondColor = 0;  // discs of combined products: the right half
    std::string mLabel;
    std::string mOrientation;  // figures: the arrow
    int mStep = 0;             // the progress bar: step of steps (steps 0: none)
    int mSteps = 0;

    std::string Key() const;
};

struct FrameSpec {
    Picture mPicture;
    int mOffsetX = 0;
    int mOffsetY = 0;
};

struct SequenceSpec {
    std::string mName;
    int mPlayMode = 0;  // the sequence file's play modes: 0 loop, 1 once, 2 backward
    int mFrameRate = 0;
    int mBoxWidth = 0;
    std::vector<FrameSpec> mFrames;
};

struct FileSpec {
    std::string mPart;
    std::vector<SequenceSpec> mSequences;
};

// The files in the order their parts first appear; parts of the same name add to one file.
// False with a message naming the element when the manifest does not read.
bool ReadManifest(const std::string& path, std::vector<FileSpec>& files, std::string& error);

// Splits a space-separated list.
std::vector<std::string> SplitList(const std::string& text);

}  // namespace AnimGen
