// A picture cut from an image of the texture registry, as lists and bars describe their check
// marks and segments: a `texture` child of the widget element selected by its id, whose
// attribute `texture` names the image and whose `u`, `v`, `width` and `height` give the cut.
#pragma once

#include "engine/core/Xml.h"

class KCTexture;

// The cut read into the texture as its only frame: the image named by the `texture` child with
// that id, from (u, v) (0, 0) with the given default size. A default size of -1 stands for the
// rest of the image from u (v), which locks the image to measure it. False, leaving the texture
// alone, without the element or without a texture registry.
bool LoadImageCut(XmlNode node, const char* id, KCTexture& texture, int defaultWidth,
                  int defaultHeight);
