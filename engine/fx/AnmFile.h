// Animation sequence files ("anm\<name>.anm"): named strips of frames cut from one image each,
// with a frame rate and a play mode. The file stores a memory image whose pointers are addresses
// relative to a base saved in the header:
//
//   0   "ANM!"
//   4   saved base (the blob's address when it was written)
//   8   blob size
//   12  blob: sequence count, pointer to the sequence array;
//       sequences of 140 bytes: image file name (64 bytes, zero-terminated), image slot (4),
//       sequence name (64, zero-terminated), frame box width, pointer to its frame data;
//       frame data: two unused words, play mode, frame rate, frame count, pointer to the frames;
//       frames of 24 bytes: source x, y, width, height, offset x, y.
//
// All numbers are little-endian 32-bit. The reader parses the blob into owned records, checking
// every pointer, count and name against the blob; the writer lays records out the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/SharedImageHandle.h"

enum KCAnmPlayMode : int32_t {
    kAnmLoop = 0,      // loop forward
    kAnmOnce = 1,      // once forward
    kAnmBackward = 2,  // once backward
};

struct KCAnmFrame {
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
};

struct KCAnmFrameData {
    int32_t mUnused[2] = {0, 0};
    int32_t mPlayMode = kAnmLoop;
    // Frames per second; the reader sets it to 0 when there is at most one frame.
    int32_t mFrameRate = 0;
    // As stored; the frames hold this many records.
    int32_t mFrameCount = 0;
    std::vector<KCAnmFrame> mFrames;
};

struct KCAnmSequence {
    std::string mImageName;
    std::string mName;
    int32_t mFrameBoxWidth = 0;  // used to mirror frames
    KCAnmFrameData mFrameData;
    // Fetched on the sequence's first use; mImageFetched tells it was.
    Zest::SharedImageHandle mImage;
    bool mImageFetched = false;
};

// The longest name a sequence record holds, terminator included.
inline constexpr size_t kAnmNameSize = 64;
inline constexpr size_t kAnmHeaderSize = 12;
inline constexpr size_t kAnmSequenceSize = 140;
inline constexpr size_t kAnmFrameDataSize = 24;
inline constexpr size_t kAnmFrameSize = 24;
// A larger file is refused before it is read: a modded file cannot make the game allocate
// without bound (real ones hold a few hundred frames, some kilobytes).
inline constexpr int64_t kAnmMaxFileSize = 16 * 1024 * 1024;

// Parses a whole file. False, leaving the output alone, when the magic is wrong, the file is
// shorter than its header or stated blob size, or any pointer, count or name of the blob does not
// fit within it.
bool ParseAnmFile(const uint8_t* data, size_t size, std::vector<KCAnmSequence>& sequences);

// Lays the sequences out as a file: the sequence array first, then each sequence's frame data
// and frames. Names longer than 63 bytes are cut. The frame count written is the number of frames.
std::vector<uint8_t> WriteAnmFile(const std::vector<KCAnmSequence>& sequences,
                                  uint32_t savedBase = 0x00400000);
