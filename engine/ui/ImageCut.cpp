/*
 * Reads a picture cut from a widget element: it finds the `texture` child with the given id,
 * points the texture at the named registry image from (u, v), measures that image when a default
 * size is negative, and sets the source rectangle, with any `width` and `height` on the element
 * taking the place of the defaults.
 */
#include "engine/ui/ImageCut.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/Texture.h"
#include "engine/ui/UiServices.h"
#include "framework/app/IntConversion.h"

namespace {

constexpr size_t kTextureIdSize = 128;

}  // namespace

bool LoadImageCut(XmlNode node, const char* id, KCTexture& texture, int defaultWidth,
                  int defaultHeight) {
    const XmlNode element = XmlSelectNode(node, "texture[@id=$id]", {{"id", id}});
    if (!element || gUiServices == nullptr || gUiServices->mTextures == nullptr) {
        return false;
    }
    char name[kTextureIdSize] = "";
    XmlGetAttrString(element, L"texture", name, sizeof(name));
    int u = 0;
    int v = 0;
    XmlGetAttrInt(element, L"u", u);
    XmlGetAttrInt(element, L"v", v);
    // The image is set first with an empty size so that a negative default can be measured from
    // its frame below.
    texture.SetImage(gUiServices->mTextures->GetHandle(name), Zest::Rect(u, v, 0, 0));
    if (defaultWidth < 0 || defaultHeight < 0) {
        texture.LockAll();
        const KCImageHandle& frame = texture.GetFrames().front();
        const Zest::Rect image = frame.IsEmpty() ? Zest::Rect() : frame.GetDesc()->GetRect();
        if (defaultWidth < 0) {
            // The rest of the image from u: an image 64 wide with u 16 gives 48; the subtraction
            // is done wide and clamped to fit an int.
            defaultWidth = Zest::ClampToInt(int64_t{image.mWidth} - u);
        }
        if (defaultHeight < 0) {
            defaultHeight = Zest::ClampToInt(int64_t{image.mHeight} - v);
        }
    }
    int width = defaultWidth;
    int height = defaultHeight;
    // A missing attribute leaves the default in place.
    XmlGetAttrInt(element, L"width", width);
    XmlGetAttrInt(element, L"height", height);
    texture.SetSourceRect(Zest::Rect(u, v, width, height));
    return true;
}
