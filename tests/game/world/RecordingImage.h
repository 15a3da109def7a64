// A drawing target that records the stretched blits the scene parts make.
#pragma once

#include <vector>

#include "framework/graphics/Image.h"

namespace SceneTest {

// Each stretched blit, plain or mirrored, is appended to blits in call order. Only dest, src,
// color and draw mode are kept; the source image, the third rectangle and the last flag are
// dropped.
class RecordingImage : public Zest::Image {
public:
    struct Blit {
        Zest::Rect dest;
        Zest::Rect src;
        Zest::Color color;
        int drawMode;
        bool mirrored;
    };

    // The size goes into the base image's fields, so size queries see the given width and height.
    RecordingImage(int width, int height) {
        mWidth = width;
        mHeight = height;
    }
    void StretchBlt(Zest::Image*, const Zest::Rect& dest, const Zest::Rect& src, const Zest::Rect&,
                    const Zest::Color& color, int drawMode, bool) override {
        blits.push_back({dest, src, color, drawMode, false});
    }
    void StretchBltMirror(Zest::Image*, const Zest::Rect& dest, const Zest::Rect& src,
                          const Zest::Rect&, const Zest::Color& color, int drawMode,
                          bool) override {
        blits.push_back({dest, src, color, drawMode, true});
    }

    std::vector<Blit> blits;
};

}  // namespace SceneTest
