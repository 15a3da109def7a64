// Writes what the manifest describes: for every part "anm/<part>.anm" through the sequence file
// writer and its sheet "anm/<part>.png", each distinct picture drawn once. The output depends on
// the manifest alone, so two runs give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AnimManifest.h"

namespace AnimGen {

// The pixels of one picture, 0xAARRGGBB, row by row.
std::vector<uint32_t> DrawPicture(const Picture& picture);

// Writes every file below the folder's "anm" folder; false with a message when one cannot be
// written.
bool WriteAnimFiles(const std::vector<FileSpec>& files, const std::string& folder,
                    std::string& error);

}  // namespace AnimGen
