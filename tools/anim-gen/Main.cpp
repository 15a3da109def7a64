// anim-gen MANIFEST OUTDIR: writes the sample's sequence files "OUTDIR/anm/<part>.anm" and their
// sheets "OUTDIR/anm/<part>.png" from the animation manifest (data/gen/anims.xml).
#include <cstdio>
#include <string>
#include <vector>

#include "AnimGen.h"
#include "AnimManifest.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: anim-gen MANIFEST OUTDIR\n");
        return 2;
    }
    std::vector<AnimGen::FileSpec> files;
    std::string error;
    if (!AnimGen::ReadManifest(argv[1], files, error) ||
        !AnimGen::WriteAnimFiles(files, argv[2], error)) {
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
