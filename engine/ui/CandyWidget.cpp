/*
 * Base widget of the kit: it holds named children, keyed textures and an optional effect, and
 * caches a transform composed down the parent chain. Moves, resizes, effect steps and screen
 * shifts mark the transform and bounds dirty for the widget and every named descendant.
 * PlaceTextures then pushes the new matrix and the screen-clipped bounds to every texture. Show
 * and Hide let an onshow or onhide effect take over when one answers, and otherwise switch
 * visibility at once. Changing visibility locks or unlocks textures through the visible subtree
 * via Activate and Deactivate.
 */
#include "engine/ui/CandyWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Texture.h"
#include "engine/fx/Effect.h"
#include "engine/fx/EffectFile.h"
#include "engine/fx/ParticleRegistry.h"
#include "engine/ui/UiServices.h"
#include "framework/app/IntConversion.h"
#include "framework/app/Transform2D.h"
#include "framework/graphics/Graphics.h"

namespace {

// Drawn bounds and texture clips are cut to this rectangle.
constexpr Zest::Rect kScreenRect(0, 0, KCCandyWidget::kScreenWidth, KCCandyWidget::kScreenHeight);
// Effect names longer than this are cut.
constexpr std::size_t kMaxEffectName = 127;

// Truncates toward zero like a float-to-int conversion, staying inside the int range.
int ToInt(float value) {
    // Clamping alone does not help here, because a NaN passes through std::clamp and converting it
    // to int is undefined. For example, 3e10 clamps to INT_MAX and -2.7 truncates to -2.
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp<double>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

}  // namespace

KCCandyWidget::KCCandyWidget(KCCandyWidget* parent) : mParentWidget(parent) {
    // Widgets start hidden until a visible attribute, SetVisible or Show turns them on.
    mVisible = false;
}

KCCandyWidget::~KCCandyWidget() {
    // The effect holds pointers into this widget and its children, so it is released before the
    // textures and children go.
    mEffect.reset();
    ClearTextures();
    // Children are owned by their parent: each one is taken out of the container, then deleted.
    while (!mChildren.empty()) {
        Zest::Widget* child = mChildren.front();
        RemoveWidget(child);
        delete child;
    }
}

void KCCandyWidget::Activate() {
    for (auto& [key, texture] : mTextures) {
        texture->LockAll();
    }
}

void KCCandyWidget::Deactivate() {
    for (auto& [key, texture] : mTextures) {
        texture->UnlockAll();
    }
}

void KCCandyWidget::AddChild(const std::string& name, KCCandyWidget* child) {
    if (child == nullptr) {
        return;
    }
    // The entry points into the child's own offset and scale point, which the effect reads and
    // writes.
    mChildList.push_back({&child->mEffectOffset, &child->mScalePoint, child});
    child->mName = name;
    AddWidget(child);
    mChildrenByName.emplace(name, child);
}

KCCandyWidget* KCCandyWidget::FindChild(const std::string& name) {
    const auto found = mChildrenByName.find(name);
    return found != mChildrenByName.end() ? found->second : nullptr;
}

void KCCandyWidget::Update() {
    // The effect steps first and dirties the transform, so PlaceTextures in this same update uses
    // the moved position.
    if (mEffect != nullptr) {
        mEffect->Update(kUpdateSeconds);
        MarkTransformDirty();
    }
    Zest::Widget::Update();
    PlaceTextures();
    for (auto& [key, texture] : mTextures) {
        texture->Step(kUpdateSeconds);
    }
    if (mEffect != nullptr && gUiServices != nullptr && gUiServices->mParticles != nullptr) {
        gUiServices->mParticles->UpdateOwner(mEffect.get(), kUpdateSeconds);
    }
    // Marking dirty on every update makes the widget redraw each frame.
    Zest::WidgetContainer::MarkDirty();
}

void KCCandyWidget::PlaceTextures() {
    // Nothing moved or resized since the last placement, so the textures keep their matrix and
    // clip.
    if (!mTransformDirty && !mBoundsDirty) {
        return;
    }
    const Zest::Matrix3 matrix = HasScreenShift() ? GetShiftedTransform() : ComputeTransform();
    const Zest::Rect bounds = GetDrawnBounds().Intersection(kScreenRect);
    for (auto& [key, texture] : mTextures) {
        texture->SetMatrix(matrix);
        texture->SetClipRect(bounds);
    }
}

void KCCandyWidget::Draw(Zest::Graphics& graphics) {
    // An effect triggered since this widget's update (a show made by a later widget's update or
    // by an input event) has moved it: its textures are drawn where it is now, as its text is,
    // never where the update before the trigger left it.
    PlaceTextures();
    for (auto& [key, texture] : mTextures) {
        texture->DrawTransformed(graphics);
    }
    if (mEffect == nullptr) {
        return;
    }
    // The context lives only for this draw: a "render_ps" sent later must find none, while
    // the parameter stays bound.
    mEffect->SetParam(kParamGraphics, &graphics);
    mEffect->Trigger("render_ps");
    mEffect->SetParam(kParamGraphics, nullptr);
}

void KCCandyWidget::SetVisible(bool visible) {
    if (visible == mVisible) {
        return;
    }
    // Clearing both flags lets the next Show or Hide run again after a pending effect-driven one.
    mShowing = false;
    mHiding = false;
    if (visible) {
        // Order matters: DeactivateTree and ActivateTree return early unless the whole chain is
        // visible. So the widget is made visible before activating, and deactivated before it is
        // hidden.
        Zest::Widget::SetVisible(true);
        ActivateTree();
    } else {
        DeactivateTree();
        Zest::Widget::SetVisible(false);
    }
}

void KCCandyWidget::ActivateTree() {
    // Under a hidden ancestor nothing is locked yet; that happens when the ancestor is shown and
    // its tree is activated.
    if (!IsVisibleInTree()) {
        return;
    }
    Activate();
    for (auto& [name, child] : mChildrenByName) {
        if (child->mVisible) {
            child->ActivateTree();
        }
    }
}

void KCCandyWidget::DeactivateTree() {
    if (!IsVisibleInTree()) {
        return;
    }
    Deactivate();
    for (auto& [name, child] : mChildrenByName) {
        if (child->mVisible) {
            child->DeactivateTree();
        }
    }
}

void KCCandyWidget::Resize(int x, int y, int width, int height) {
    // Dirtying also reaches every child, since their composed transforms depend on this one.
    MarkTransformDirty();
    mPosition = {x, y};
    mSize = {width, height};
    Zest::Widget::Resize(x, y, width, height);
}

void KCCandyWidget::Move(int x, int y) {
    MarkTransformDirty();
    mPosition = {x, y};
    // Move keeps the size last given to Resize.
    Zest::Widget::Resize(x, y, mSize.x, mSize.y);
}

void KCCandyWidget::MouseEnter() {
    Zest::Widget::MouseEnter();
    if (mEnterTask != nullptr) {
        mEnterTask->Run();
    }
}

void KCCandyWidget::MouseLeave() {
    Zest::Widget::MouseLeave();
    if (mLeaveTask != nullptr) {
        mLeaveTask->Run();
    }
}

void KCCandyWidget::LoadFromXml(XmlNode node) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    XmlGetAttrInt(node, L"x", x);
    XmlGetAttrInt(node, L"y", y);
    XmlGetAttrInt(node, L"width", width);
    XmlGetAttrInt(node, L"height", height);
    bool visible = false;
    // Visibility changes only when the attribute is present, and it is set before Resize.
    if (XmlGetAttrBool(node, L"visible", visible)) {
        SetVisible(visible);
    }
    // Subclasses load their textures after this call, sized to the width and height set here.
    Resize(x, y, width, height);

    bool hasAlpha = true;
    XmlGetAttrBool(node, L"has_alpha", hasAlpha);
    mHasAlpha = hasAlpha;
    bool mouseVisible = true;
    XmlGetAttrBool(node, L"mousevisible", mouseVisible);
    mMouseVisible = mouseVisible;

    std::string effect;
    if (XmlGetAttrStdString(node, "effect", effect) && !effect.empty()) {
        // Names are cut to kMaxEffectName characters before the effect is created.
        effect.resize(std::min(effect.size(), kMaxEffectName));
        SetEffect(CreateEffect(effect));
    }
    XmlGetAttrInt(node, L"scalepointx", mScalePoint.x);
    XmlGetAttrInt(node, L"scalepointy", mScalePoint.y);
    XmlGetAttrFloat(node, L"scale", mScale);
}

void KCCandyWidget::SetEffect(std::unique_ptr<KCEffect> effect) {
    mEffect = std::move(effect);
    if (mEffect == nullptr) {
        return;
    }
    // The effect gets the addresses of these members, so its steps change the offset and scale
    // point in place.
    mEffect->SetParam(kParamOffset, &mEffectOffset);
    mEffect->SetParam(kParamScalePoint, &mScalePoint);
    mEffect->SetParam(kParamWidget, this);
    mEffect->SetParam(kParamChildren, &mChildList);
    mEffect->SetOwner(this);
}

void KCCandyWidget::Show() {
    // A repeat Show while an onshow effect is still running is ignored.
    if (mShowing) {
        return;
    }
    OnShow();
    // When the effect handles onshow, making the widget visible is left to the effect; otherwise
    // it is shown at once.
    if (TriggerEffect("onshow")) {
        mShowing = true;
        mHiding = false;
        return;
    }
    SetVisible(true);
}

void KCCandyWidget::Hide() {
    if (mHiding) {
        return;
    }
    OnHide();
    if (TriggerEffect("onhide")) {
        mHiding = true;
        mShowing = false;
        return;
    }
    SetVisible(false);
}

void KCCandyWidget::ShowChildren() {
    for (auto& [name, child] : mChildrenByName) {
        child->Show();
    }
}

void KCCandyWidget::HideChildren() {
    for (auto& [name, child] : mChildrenByName) {
        child->Hide();
    }
}

bool KCCandyWidget::TriggerEffect(const char* message) {
    if (mEffect == nullptr || !mEffect->Trigger(message)) {
        return false;
    }
    // The trigger ran an effect step, which may have moved anything, as in an update.
    MarkTransformDirty();
    return true;
}

bool KCCandyWidget::IsVisibleInTree() const {
    // Any hidden widget on the chain up to the root makes the whole result false.
    for (const KCCandyWidget* widget = this; widget != nullptr; widget = widget->mParentWidget) {
        if (!widget->mVisible) {
            return false;
        }
    }
    return true;
}

const Zest::Matrix3& KCCandyWidget::ComputeTransform() {
    // The cached matrix is reused until something marks it dirty.
    if (!mTransformDirty) {
        return mTransform;
    }
    Zest::Transform2D transform;
    // Positions, effect offsets and scale points come from descriptions and effects: the sums
    // are taken wide before they become floats.
    transform.Translate(static_cast<float>(int64_t{mPosition.x} + mEffectOffset.x - mScalePoint.x),
                        static_cast<float>(int64_t{mPosition.y} + mEffectOffset.y - mScalePoint.y));
    transform.RotateDegrees(mRotation);
    transform.Scale(mScale, mScale);
    transform.Translate(static_cast<float>(mScalePoint.x), static_cast<float>(mScalePoint.y));
    if (mParentWidget != nullptr) {
        // The parent's composed matrix is computed first, recursively, so child coordinates end up
        // in screen space.
        mParentWidget->ComputeTransform().Multiply(transform.GetMatrix(), mTransform);
    } else {
        mTransform = transform.GetMatrix();
    }
    mTransformDirty = false;
    return mTransform;
}

Zest::Rect KCCandyWidget::BoundsOf(const Zest::Matrix3& matrix, bool cutByDrawnParent) {
    const float width = static_cast<float>(mSize.x);
    const float height = static_cast<float>(mSize.y);
    // The result is the axis-aligned box around the four transformed corners. For example, a 10x20
    // widget rotated 90 degrees gets a 20x10 box.
    const Zest::Point2F corners[4] = {matrix.TransformPoint(0, 0), matrix.TransformPoint(0, height),
                                      matrix.TransformPoint(width, 0),
                                      matrix.TransformPoint(width, height)};
    float left = corners[0].x;
    float top = corners[0].y;
    float right = left;
    float bottom = top;
    for (const Zest::Point2F& corner : corners) {
        left = std::min(left, corner.x);
        top = std::min(top, corner.y);
        right = std::max(right, corner.x);
        bottom = std::max(bottom, corner.y);
    }
    const int x = ToInt(left);
    const int y = ToInt(top);
    // Sizes from a description can span more than the int range: the difference is taken in
    // 64 bits and kept within it.
    Zest::Rect bounds(x, y, Zest::ClampToInt(int64_t{ToInt(right)} - x),
                      Zest::ClampToInt(int64_t{ToInt(bottom)} - y));
    if (mParentWidget != nullptr) {
        // The box is cut to the parent's box: its drawn bounds when asked, else its layout bounds.
        bounds = bounds.Intersection(cutByDrawnParent ? mParentWidget->GetDrawnBounds()
                                                      : mParentWidget->GetBounds());
    }
    return bounds;
}

Zest::Rect KCCandyWidget::GetBounds() {
    // The cache is refilled only after MarkTransformDirty.
    if (mBoundsDirty) {
        mBounds = BoundsOf(ComputeTransform(), false);
        mBoundsDirty = false;
    }
    return mBounds;
}

Zest::Rect KCCandyWidget::GetBoundsOf(const Zest::Matrix3& matrix) {
    return BoundsOf(matrix, true);
}

Zest::Rect KCCandyWidget::GetDrawnBounds() {
    // Without a screen shift, the drawn bounds are the layout bounds.
    if (!HasScreenShift()) {
        return GetBounds();
    }
    // A shift of its own slides the widget's content within the place it holds in its parent:
    // the book's turning page shows the part of its page that the turn brings into view there,
    // and nothing beside it. Children share the shift and are seen where their parent is.
    const bool ownShift =
        mParentWidget != nullptr && (mParentWidget->mScreenShift.x != mScreenShift.x ||
                                     mParentWidget->mScreenShift.y != mScreenShift.y);
    return ownShift ? GetBounds() : BoundsOf(GetShiftedTransform(), true);
}

Zest::Rect KCCandyWidget::GetClippedBounds(const std::optional<Zest::Rect>& rect) {
    // The given rectangle, or else the widget's own bounds, clipped to the screen.
    return (rect ? *rect : GetBounds()).Intersection(kScreenRect);
}

void KCCandyWidget::MarkTransformDirty() {
    // The flags spread recursively to every child registered by name.
    mTransformDirty = true;
    mBoundsDirty = true;
    for (auto& [name, child] : mChildrenByName) {
        child->MarkTransformDirty();
    }
}

void KCCandyWidget::SetScreenShift(int dx, int dy) {
    // The shift is copied to every descendant, and each one dirties its own subtree.
    mScreenShift = {dx, dy};
    for (auto& [name, child] : mChildrenByName) {
        child->SetScreenShift(dx, dy);
    }
    MarkTransformDirty();
}

Zest::Matrix3 KCCandyWidget::GetShiftedTransform() {
    Zest::Matrix3 matrix = ComputeTransform();
    // The shift is added to the translation entries of the composed matrix, after the parent chain
    // is applied.
    matrix.m[2] += static_cast<float>(mScreenShift.x);
    matrix.m[5] += static_cast<float>(mScreenShift.y);
    return matrix;
}

float KCCandyWidget::GetTreeAlpha() const {
    float alpha = 1.0f;
    // Alphas multiply down the chain; for example, 0.5 under a parent at 0.5 gives 0.25.
    for (const KCCandyWidget* widget = this; widget != nullptr; widget = widget->mParentWidget) {
        alpha *= widget->mAlpha;
    }
    return alpha;
}

Zest::Color KCCandyWidget::GetTreeColor() const {
    // The product is clamped to 0 through 1 before scaling, so 0.25 becomes 63 after truncation.
    const float alpha = std::clamp(GetTreeAlpha(), 0.0f, 1.0f);
    return Zest::Color(255, 255, 255, static_cast<int>(255.0f * alpha));
}

void KCCandyWidget::AddTexture(int key, std::unique_ptr<KCTexture> texture) {
    if (texture != nullptr) {
        // Null textures are skipped, and several textures may share a key.
        mTextures.emplace(key, std::move(texture));
    }
}

KCTexture* KCCandyWidget::GetTextureAt(int key, int n) const {
    auto [first, last] = mTextures.equal_range(key);
    // n counts down once per texture of the key; an n past the count, or a negative n, yields
    // nullptr.
    for (; first != last; ++first, --n) {
        if (n == 0) {
            return first->second.get();
        }
    }
    return nullptr;
}

void KCCandyWidget::ClearTextures() {
    mTextures.clear();
}

void KCCandyWidget::RewindTextures() {
    for (auto& [key, texture] : mTextures) {
        texture->Rewind();
    }
}

void KCCandyWidget::RestartTextures() {
    for (auto& [key, texture] : mTextures) {
        texture->Restart();
    }
}

bool KCCandyWidget::IsTexturePlaying() const {
    return std::any_of(mTextures.begin(), mTextures.end(),
                       [](const auto& entry) { return entry.second->IsPlaying(); });
}

std::unique_ptr<KCTexture> KCCandyWidget::LoadTexture(XmlNode element) const {
    // Without a texture registry no texture is made, and AddTexture ignores the null.
    if (gUiServices == nullptr || gUiServices->mTextures == nullptr) {
        return nullptr;
    }
    auto texture = std::make_unique<KCTexture>();
    texture->LoadFromXml(*gUiServices->mTextures, element, mSize.x, mSize.y);
    return texture;
}

void KCCandyWidget::LoadTextureById(XmlNode node, const char* id, int key) {
    // Takes a texture child whose id attribute matches; with no such child the key stays empty.
    const XmlNode element = XmlSelectNode(node, "texture[@id=$id]", {{"id", id}});
    if (element) {
        AddTexture(key, LoadTexture(element));
    }
}

void KCCandyWidget::SetTextureVisible(int key, bool visible) {
    // Changes every texture stored under the key, not only the first.
    auto [first, last] = mTextures.equal_range(key);
    for (; first != last; ++first) {
        first->second->SetVisible(visible);
    }
}
