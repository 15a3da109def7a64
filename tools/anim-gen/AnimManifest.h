// The animation manifest (data/gen/anims.xml) read into what the generator writes: one file per
// part name, each with its sequences, and for every frame the picture it shows. Pictures that
// come out the same are drawn once and shared by their frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AnimGen {

enum class Shape { Figure, Box, Floor, Product, Clear };

// What one frame shows; two frames with the same key share one cell of the sheet.
struct Picture {
    Shape mShape = Shape::Box;
    int mWidth = 0;
    int mHeight = 0;
    std::string mPart;
    std::string mSkin;
    std::string mOrientation;
    std::string mAnim;  // the animation's name; a product code for products
    int mFrame = 0;     // the frame within its sequence (still pictures: 0 of 1)
    int mFrames = 1;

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

// How far the heroine's held items move sideways for the way she faces (pixels).
int HandShift(const std::string& orientation);

// Splits a space-separated list.
std::vector<std::string> SplitList(const std::string& text);

}  // namespace AnimGen
