// anim-gen [--labels] MANIFEST OUTDIR: writes the sample's sequence files "OUTDIR/anm/<part>.anm"
// and their sheets "OUTDIR/anm/<part>.png" from the animation manifest (data/gen/anims.xml).
// --labels writes each picture's animation name or product code on it, for debugging.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AnimGen.h"
#include "AnimManifest.h"

int main(int argc, char** argv) {
    const bool labels = argc == 4 && std::strcmp(argv[1], "--labels") == 0;
    if (argc != 3 && !labels) {
        std::fprintf(stderr, "usage: anim-gen [--labels] MANIFEST OUTDIR\n");
        return 2;
    }
    const char* manifest = argv[argc - 2];
    const char* outDir = argv[argc - 1];
    std::vector<AnimGen::FileSpec> files;
    std::string error;
    if (!AnimGen::ReadManifest(manifest, files, error) ||
        !AnimGen::WriteAnimFiles(files, outDir, error, labels)) {
        std::fprintf(stderr, "anim-gen: %s\n", error.c_str());
        return 1;
    }
    size_t sequences = 0;
    for (const AnimGen::FileSpec& file : files) {
        sequences += file.mSequences.size();
    }
    std::printf("anim-gen: %zu files, %zu sequences\n", files.size(), sequences);
    return 0;
}
