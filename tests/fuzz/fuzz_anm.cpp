// Feeds arbitrary bytes to the animation sequence reader, then plays every sequence it accepted
// in a controller for a few updates, jumping to a frame of each: every input must parse or fail
// cleanly, and nothing the controller does with what parsed may read out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/fx/AnimController.h"
#include "engine/fx/AnmFile.h"
#include "framework/app/GameStep.h"

namespace {

// Hands out no images.
class NoImages : public KCAnimImageHost {
public:
    Zest::SharedImageHandle GetSharedImage(const std::string&, const std::string&) override {
        return Zest::SharedImageHandle();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<KCAnmSequence> sequences;
    if (!ParseAnmFile(data, size, sequences)) {
        return 0;
    }
    static NoImages images;
    KCAnimImageHost::Set(&images);
    gGameStep = 0.07f;
    KCAnimController controller;
    std::vector<std::string> names;
    for (const KCAnmSequence& sequence : sequences) {
        names.push_back(sequence.mName);
    }
    controller.SetSequences(std::move(sequences));
    for (size_t i = 0; i < names.size() && i < 64; ++i) {
        controller.Play(names[i]);
        controller.SetFrame(static_cast<int32_t>(i % 7));
        for (int step = 0; step < 20; ++step) {
            controller.Update();
            controller.GetCurrentFrame();
        }
        controller.PlayVariant(names[i]);
        controller.GetDuration();
    }
    KCAnimImageHost::Set(nullptr);
    return 0;
}
