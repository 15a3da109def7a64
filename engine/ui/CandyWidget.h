// The base of every widget of the engine's kit and of every screen, board and dialog of the
// game: a framework widget with a 2D transform (position, effect offset, scale and rotation about
// a scale point, composed with the parent's), an opacity multiplied along the parent chain, named
// children, animated textures drawn through the transform, an optional effect that animates it
// through KCIEffect, show and hide through the effect messages "onshow" and "onhide", and image
// locking that keeps a widget's textures loaded exactly while it and its whole parent chain are
// visible.
//
// Widget trees may be built on a loading thread while they are not attached to the widget
// manager; updates and drawing run on the main thread. Every update ends by marking the widget
// dirty, so the kit redraws each frame.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Xml.h"
#include "engine/fx/KCIEffect.h"
#include "framework/app/Matrix3.h"
#include "framework/widgets/Widget.h"

class KCDialog;
class KCEffect;
class KCTexture;
class KCText;

// What a screen runs when the mouse enters or leaves a widget.
class KCTask {
public:
    virtual ~KCTask() = default;
    virtual void Run() = 0;
};

class KCCandyWidget;

// One record of the child list that effects reach through parameter 7.
struct KCWidgetChild {
    Zest::Point2I* mOffset;
    Zest::Point2I* mScalePoint;
    KCCandyWidget* mWidget;
};

class KCCandyWidget : public Zest::Widget, public KCIEffect {
public:
    // The screen the kit lays out on; bounds never leave it.
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    // Seconds per update: the widget manager updates every 10 ms.
    static constexpr float kUpdateSeconds = 0.01f;

    explicit KCCandyWidget(KCCandyWidget* parent);
    // Deletes the effect, the textures, then every child.
    ~KCCandyWidget() override;

    virtual void OnShow() {}
    virtual void OnHide() {}
    // Locks (unlocks) the images of every texture.
    virtual void Activate();
    virtual void Deactivate();
    // Takes ownership of the child. The first child added under a name keeps the name.
    virtual void AddChild(const std::string& name, KCCandyWidget* child);
    virtual KCCandyWidget* FindChild(const std::string& name);
    virtual KCDialog* AsDialog() { return nullptr; }
    virtual KCText* AsText() { return nullptr; }

    void Update() override;
    void Draw(Zest::Graphics& graphics) override;
    void SetVisible(bool visible) override;
    void Resize(int x, int y, int width, int height) override;
    void Move(int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

    // KCIEffect: the setters store the value; the next update applies it, or the next draw when
    // they were made by an effect that Show, Hide or TriggerEffect ran.
    void SetAlpha(float alpha) override { mAlpha = alpha; }
    void SetScale(float scale) override { mScale = scale; }
    void SetScalePointX(int x) override { mScalePoint.x = x; }
    void SetScalePointY(int y) override { mScalePoint.y = y; }
    void SetOffsetX(int x) override { mEffectOffset.x = x; }
    void SetOffsetY(int y) override { mEffectOffset.y = y; }
    std::string GetName() override { return mName; }

    // The attributes every widget element carries.
    void LoadFromXml(XmlNode node);
    // Takes the effect, binds its parameters to this widget and makes the widget its owner.
    void SetEffect(std::unique_ptr<KCEffect> effect);
    KCEffect* GetEffect() const { return mEffect.get(); }

    void Show();
    void Hide();
    void ShowChildren();
    void HideChildren();
    // False without an effect or when the effect has no message of that name. A triggered effect
    // marks the transform dirty, so that the next draw places the textures where it put them.
    bool TriggerEffect(const char* message);
    bool IsVisibleInTree() const;
    bool IsShowing() const { return mShowing; }
    bool IsHiding() const { return mHiding; }

    // The world transform; cached until MarkDirty.
    const Zest::Matrix3& ComputeTransform();
    // The screen rectangle covered by the widget, cut to the parent's bounds; cached.
    Zest::Rect GetBounds();
    // The same for a given world matrix (the shifted one, as drawn), not cached, cut to where
    // the parent is seen.
    Zest::Rect GetBoundsOf(const Zest::Matrix3& matrix);
    // Where the widget is seen, which its textures and texts are cut to: its bounds when it has
    // no screen shift or a shift of its own (one its parent does not share), so that the shift
    // slides its content within the place it holds (the book's turning pages); with its parent's
    // shift, its bounds through the shifted transform, cut to where the parent is seen.
    Zest::Rect GetDrawnBounds();
    // The rectangle (or the bounds) cut to the screen.
    Zest::Rect GetClippedBounds(const std::optional<Zest::Rect>& rect = std::nullopt);
    // Marks the transform and bounds of this widget and every named child for recomputing.
    void MarkTransformDirty();
    // Screen-only translation, handed down to every named child; a child widget given it is
    // still seen only within the place it holds in its parent (GetDrawnBounds).
    void SetScreenShift(int dx, int dy);
    // The product of the alpha of this widget and every widget up its parent chain.
    float GetTreeAlpha() const;
    // White with the tree alpha: the colour images of the kit are drawn with.
    Zest::Color GetTreeColor() const;

    // A null texture is ignored.
    void AddTexture(int key, std::unique_ptr<KCTexture> texture);
    KCTexture* GetTextureAt(int key, int n) const;
    KCTexture* GetTexture() const { return GetTextureAt(0, 0); }
    void ClearTextures();
    void RewindTextures();
    void RestartTextures();
    bool IsTexturePlaying() const;
    // A texture element read with the widget's size as default size; null without a texture
    // registry.
    std::unique_ptr<KCTexture> LoadTexture(XmlNode element) const;
    // The first `texture` child with that id, loaded and stored under the key; nothing without.
    void LoadTextureById(XmlNode node, const char* id, int key);

    KCCandyWidget* GetParentWidget() const { return mParentWidget; }
    const std::vector<KCWidgetChild>& GetChildList() const { return mChildList; }
    float GetAlpha() const { return mAlpha; }
    float GetScale() const { return mScale; }
    float mRotation = 0.0f;

    KCTask* mEnterTask = nullptr;
    KCTask* mLeaveTask = nullptr;

    // The world matrix with the screen shift added to its translation.
    Zest::Matrix3 GetShiftedTransform();

protected:
    void SetTextureVisible(int key, bool visible);
    bool HasScreenShift() const { return mScreenShift.x != 0 || mScreenShift.y != 0; }

    std::multimap<int, std::unique_ptr<KCTexture>> mTextures;

private:
    void ActivateTree();
    void DeactivateTree();
    // Hands the world matrix and the screen-cut bounds to every texture when the transform or the
    // bounds are dirty.
    void PlaceTextures();
    Zest::Rect BoundsOf(const Zest::Matrix3& matrix, bool cutByDrawnParent);

    Zest::Point2I mEffectOffset;
    float mScale = 1.0f;
    Zest::Point2I mScalePoint;
    Zest::Point2I mScreenShift;
    Zest::Point2I mPosition;
    Zest::Point2I mSize;
    float mAlpha = 1.0f;
    std::unique_ptr<KCEffect> mEffect;
    KCCandyWidget* mParentWidget;
    std::vector<KCWidgetChild> mChildList;
    std::map<std::string, KCCandyWidget*> mChildrenByName;
    bool mHiding = false;
    bool mShowing = false;
    std::string mName = "undefined";
    Zest::Matrix3 mTransform;
    bool mTransformDirty = true;
    Zest::Rect mBounds;
    bool mBoundsDirty = true;
};
