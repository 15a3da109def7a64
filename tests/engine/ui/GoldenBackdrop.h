// The backdrop golden renders of the kit are drawn on: a target of the size in one dark blue,
// so that transparent parts and blending show.
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"

namespace EngineTest {

// The widget drawn at the target's origin over the backdrop.
inline void RenderOnBackdrop(Zest::MemoryImage& target, int width, int height,
                             Zest::Widget& widget) {
    target.Create(width, height);
    Zest::Graphics background(&target);
    background.SetColor(Zest::Color(30, 60, 90));
    background.FillRect(0, 0, width, height);
    Zest::Graphics graphics(&target);
    widget.Draw(graphics);
}

}  // namespace EngineTest
