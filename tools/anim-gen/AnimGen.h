// Writes what the manifest describes: for every part "anm/<part>.anm" through the sequence file
// writer and its sheet "anm/<part>.png", each distinct picture drawn once (pictures with the same
// pixels share a cell). The output depends on the manifest alone, so two runs give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AnimManifest.h"

namespace AnimGen {

// The pixels of one picture, 0xAARRGGBB, row by row. Labels (for debugging) write the
// animation's name or the product code on the picture.
std::vector<uint32_t> DrawPicture(const Picture& picture, bool labels = false);

// Writes every file below the folder's "anm" folder; false with a message when one cannot be
// written.
bool WriteAnimFiles(const std::vector<FileSpec>& files, const std::string& folder,
                    std::string& error, bool labels = false);

}  // namespace AnimGen
