// People as figures: a head with a face and hair, a body in the person's dress, arms and legs,
// drawn in units of a figure 120 units tall (the head at the top, the feet at 116) and scaled
// into the frame. Facings to the left are drawn as their right-hand twins and mirrored.
#include <algorithm>
#include <cmath>

#include "Drawing.h"

namespace AnimGen {

namespace {

using ContentGen::Canvas;
using ContentGen::Darker;
using ContentGen::Lighter;
using ContentGen::Path;
using ContentGen::Vec2;

using ContentGen::kPi;
// The colour of eyes, closed lids and brows.
constexpr uint32_t kInk = 0xFF2A1E1Au;

// Hair styles read by DrawHair and DrawHairBehind; Bald draws no hair cap at all, only a fringe
// arc when seen from behind or in profile.
enum class Hair { Ponytail, Short, Bun, Bald, Pigtails, Neat };
// Hat shapes drawn by DrawHat; Toque and TopHat also give the figure extra headroom when
// DrawPerson picks its scale.
enum class Hat { None, Toque, Beret, BakerCap, Cap, TopHat };
// How the figure is turned. FacingOf maps the left-hand orientations onto Side, FrontQuarter and
// BackQuarter with a mirror flag, so the drawing code only ever draws faces turned to the right.
enum class Facing { Front, Back, Side, FrontQuarter, BackQuarter };
// The expression. The pose functions choose it; DrawEyes, DrawMouth and the blush or flush in
// DrawHead each switch on it.
enum class Face { Smile, Happy, Neutral, Worried, Angry, Shout, Tired, Chew };

// The dress and build of one person as OutfitOf fills it; the defaults are the plain look that the
// branches below override field by field.
struct Outfit {
    uint32_t skin = 0xFFF2C8A8u;
    uint32_t hair = 0xFF5A3820u;
    uint32_t top = 0xFF6090C0u;
    uint32_t bottom = 0xFF404858u;
    uint32_t shoes = 0xFF302828u;
    // DrawBody tests this against 0, so an apron only appears when a colour is set.
    uint32_t apron = 0;  // 0: none
    // Which neck piece is drawn follows from the rest of the outfit: a bow tie with a jacket or a
    // beret, a triangular scarf otherwise.
    uint32_t neck = 0;   // neckerchief, tie or bow: 0 none
    Hair hairStyle = Hair::Short;
    Hat hat = Hat::None;
    uint32_t hatColor = 0xFFFFFFFFu;
    bool skirt = false;
    bool shorts = false;
    // Also switches the neck piece to a bow tie.
    bool jacket = false;  // a suit's open jacket over a white shirt
    bool glasses = false;
    bool moustache = false;
    bool shawl = false;
    bool cane = false;
    bool buttons = false;  // a double row of buttons (the cook's jacket)
    // Multiplies the scale DrawPerson computes for workers and clients; the feet stay anchored at
    // the bottom of the frame, so a smaller figure loses height from the top. The heroine's fixed
    // frame ignores it.
    float scale = 1.0f;    // the figure's height (a child is smaller)
    // Multiplies the shoulder half-width, and with it the torso, arms and apron, and also the
    // standing leg spread and the shadow's width.
    float girth = 1.0f;    // the body's width
};

// The part name "boss" is tested before any skin, so the heroine's look never depends on her skin.
// Every other person, worker or client, is dressed by skin alone, so a worker and a client sharing
// a skin dress alike. An unknown skin keeps the defaults with one changed top colour.
Outfit OutfitOf(const std::string& part, const std::string& skin) {
    Outfit o;
    if (part == "boss") {
        o.hair = 0xFFA0461Eu;
        o.hairStyle = Hair::Ponytail;
        o.top = 0xFF2FA39Au;
        o.bottom = 0xFF2E4A6Au;
        o.skirt = true;
        o.apron = 0xFFFFFFFFu;
        o.shoes = 0xFFB03030u;
    } else if (skin == "cook") {
        o.top = 0xFFF8F8F4u;
        o.bottom = 0xFF505860u;
        o.hat = Hat::Toque;
        o.neck = 0xFFD83030u;
        o.buttons = true;
        o.hair = 0xFF302018u;
    } else if (skin == "barista") {
        o.top = 0xFFF0EEE6u;
        o.bottom = 0xFF2C2C30u;
        o.apron = 0xFF2E7D4Au;
        o.hat = Hat::Beret;
        o.hatColor = 0xFF303036u;
        o.neck = 0xFF202020u;
        o.hair = 0xFF1E1410u;
        o.skin = 0xFFD9A47Cu;
    } else if (skin == "baker") {
        o.top = 0xFFE8943Cu;
        o.bottom = 0xFF6A4A30u;
        o.apron = 0xFFFAF6EEu;
        o.hat = Hat::BakerCap;
        o.hairStyle = Hair::Bald;
        o.moustache = true;
        o.hair = 0xFF7A5030u;
        o.girth = 1.25f;
    } else if (skin == "girl") {
        o.hair = 0xFFE0B040u;
        o.hairStyle = Hair::Pigtails;
        o.top = 0xFFE8609Au;
        o.bottom = 0xFFE8609Au;
        o.skirt = true;
        o.shoes = 0xFFD03070u;
        o.scale = 0.92f;
    } else if (skin == "boy") {
        o.hair = 0xFF6A3A18u;
        o.top = 0xFF3A78D8u;
        o.bottom = 0xFF4A5A30u;
        o.shorts = true;
        o.hat = Hat::Cap;
        o.hatColor = 0xFFE84030u;
        o.shoes = 0xFFF0F0F0u;
        o.scale = 0.84f;
    } else if (skin == "granny") {
        o.hair = 0xFFD8D8DCu;
        o.hairStyle = Hair::Bun;
        o.top = 0xFF9870B8u;
        o.bottom = 0xFF6A4A80u;
        o.skirt = true;
        o.shawl = true;
        o.glasses = true;
        o.cane = true;
        o.skin = 0xFFF0C8B0u;
        o.scale = 0.9f;
    } else if (skin == "vip") {
        o.hair = 0xFF202020u;
        o.hairStyle = Hair::Neat;
        o.top = 0xFF2C3A5Cu;
        o.bottom = 0xFF2C3A5Cu;
        o.jacket = true;
        o.neck = 0xFFC81E2Cu;
        o.hat = Hat::TopHat;
        o.hatColor = 0xFF18181Cu;
        o.shoes = 0xFF101010u;
        o.scale = 1.04f;
    } else {
        // A guest of a kind this generator does not know: plain clothes.
        o.top = 0xFF8A9A70u;
    }
    return o;
}

// Where an arm goes: the elbow and the hand, in figure units; an optional thing in the hand.
struct Arm {
    // Elbow and hand are given without the pose's bob; DrawArm, DrawTool and DrawCane add the bob
    // when they draw.
    Vec2 elbow;
    Vec2 hand;
    // DrawPerson draws such an arm before the legs, body and head, so the body covers it; DrawArm
    // also darkens its sleeve and hand.
    bool behind = false;  // drawn before the body
};

// Built in DrawPerson: facing and seated are set first, then BossPose, WorkerPose or ClientPose
// fills in the rest from the picture's animation and frame.
struct Pose {
    Facing facing = Facing::Front;
    Face face = Face::Smile;
    // Drawn by DrawArm with side -1, its shoulder on the screen's left, before any mirroring.
    Arm left;  // the arm on the screen's left
    Arm right;
    // Subtracted from that foot's height; the knee rises by 0.3 of it as well.
    float leftLift = 0;  // a raised foot (walking), units
    float rightLift = 0;
    // DrawLegs moves each foot 6 units by it, the far leg one way and the near leg the other.
    float stride = 0;  // side view: the legs' swing, -1..1
    // Added to the hip, the shoulders, the head, the arm points and the marks, but not to the
    // feet, so a bob squeezes or stretches the legs while the feet stay on the ground.
    float bob = 0;     // the whole body up (negative) or down
    // Moves the head and the marks sideways; the neck's lower end moves by only half of it, so the
    // neck tilts.
    float lean = 0;    // the head's sideways shift
    bool seated = false;
    bool blink = false;
    int anger = 0;  // anger marks above the head (0 none, 1 mild, 2 furious)
    bool sweat = false;
    int thought = 0;     // thought dots shown (0-3)
    // Also sets their height: every heart sits 14 + 5 × hearts units above the head's centre, so
    // two hearts rise to 24 units.
    int hearts = 0;      // rising hearts (0 none, 1-2 how far they rose)
    bool cloud = false;  // a dark cloud of bad mood
    // DrawTool draws nothing for any other name.
    std::string tool;    // a thing in the right hand: "spoon", "cup", "pin", "fork"
};

// Maps figure units into the canvas: x from the figure's centre line, y from the top.
struct Frame {
    float cx;
    float top;
    // Pixels per figure unit.
    float k;
    float X(float u) const { return cx + u * k; }
    float Y(float v) const { return top + v * k; }
    // Scales a length only, with no offset, for radii and stroke widths.
    float L(float d) const { return d * k; }
    Vec2 P(Vec2 p) const { return {X(p.x), Y(p.y)}; }
};

// Figure heights in units from the head's top: shoulders at 38, hips at 76, soles at 116, and the
// head's centre at 18, so with radius 14 the head spans 4 to 32.
constexpr float kShoulderV = 38.0f;
constexpr float kHipV = 76.0f;
constexpr float kFootV = 116.0f;
constexpr float kHeadV = 18.0f;
constexpr float kHeadR = 14.0f;

// Fills with the given amount of shading, then outlines in the colour darkened by half; the
// outline is never thinner than 0.8 pixels, so small figures keep their edges.
void Shaded(Canvas& c, const Frame& f, const Path& path, uint32_t color, float shade = 0.22f) {
    ContentGen::FillShaded(c, path, color, shade);
    ContentGen::Stroke(c, path, std::max(0.8f, f.L(0.9f)), Darker(color, 0.5f));
}

// A two-segment limb from a through b to d, stroked twice: first 1.2 pixels wider in a darker
// colour, then in its own colour, which leaves a thin rim of outline on both sides.
void Limb(Canvas& c, const Frame& f, Vec2 a, Vec2 b, Vec2 d, float width, uint32_t color) {
    Path path;
    path.MoveTo(f.X(a.x), f.Y(a.y)).LineTo(f.X(b.x), f.Y(b.y)).LineTo(f.X(d.x), f.Y(d.y));
    ContentGen::Stroke(c, path, f.L(width) + 1.2f, Darker(color, 0.5f), false);
    ContentGen::Stroke(c, path, f.L(width), color, false);
}

// A circle of radius r units, outlined and shaded, or when outline is false just filled flat.
void Dot(Canvas& c, const Frame& f, Vec2 p, float r, uint32_t color, bool outline = true) {
    Path path;
    path.Circle(f.X(p.x), f.Y(p.y), f.L(r));
    if (outline) {
        Shaded(c, f, path, color, 0.2f);
    } else {
        ContentGen::Fill(c, path, color);
    }
}

// Half the shoulder width: 12 units from front or back, 10 in the quarter views, 8 in profile,
// times the girth. A front-facing baker (girth 1.25) gets 15. It reads the pose's facing, so the
// facing has to be set before any pose function calls it.
float ShoulderHalf(const Outfit& o, const Pose& p) {
    return (p.facing == Facing::Side                                ? 8.0f
            : p.facing == Facing::Front || p.facing == Facing::Back ? 12.0f
                                                                    : 10.0f) *
           o.girth;
}

// Each leg is a limb from hip to knee to foot. The knee sits halfway between hip and foot, raised
// by 0.3 of the lift. A standing leg with no lift has its knee at (76 + 116) / 2 = 96; with a lift
// of 5 the foot is at 111 and the knee at 93.5 − 1.5 = 92.
void DrawLegs(Canvas& c, const Frame& f, const Outfit& o, const Pose& p) {
    const float hip = kHipV + p.bob;
    // Under a skirt or shorts the legs are bare, so the base limb takes the skin colour; trousers
    // are drawn over it afterwards.
    const uint32_t legColor = o.skirt || o.shorts ? o.skin : o.bottom;
    auto leg = [&](float u, float lift, float swing, bool far) {
        // Seated, the feet rest at 108 and the knee is fixed at 86, whatever the hip's height.
        const float footV = (p.seated ? 108.0f : kFootV) - lift;
        const Vec2 top{u, hip};
        const Vec2 knee{u + swing * 0.5f, p.seated ? 86.0f : (hip + footV) / 2.0f - lift * 0.3f};
        const Vec2 foot{u + swing, footV};
        const uint32_t color = far ? Darker(legColor, 0.15f) : legColor;
        Limb(c, f, top, knee, foot, 6.5f, color);
        // The trouser limb is slightly wider than the leg beneath it and stops 3 units above the
        // foot, so only a short stretch of leg shows above the shoe.
        if (!o.skirt && !o.shorts) {
            Limb(c, f, top, knee, {foot.x, foot.y - 3.0f}, 7.0f,
                 far ? Darker(o.bottom, 0.15f) : o.bottom);
        } else if (o.shorts) {
            // The hip point is passed twice, so the path is a single segment from the hip to 6
            // units above the knee.
            Limb(c, f, top, top, {knee.x, knee.y - 6.0f}, 8.0f, o.bottom);
        }
        Path shoe;
        // In profile the shoe is longer and pushed 3 units forward, towards the right where the
        // face looks.
        const float toe = p.facing == Facing::Side ? 3.0f : 0.0f;
        shoe.Ellipse(f.X(foot.x + toe), f.Y(foot.y + 1.0f),
                     f.L(p.facing == Facing::Side ? 6.0f : 4.5f), f.L(3.0f));
        Shaded(c, f, shoe, far ? Darker(o.shoes, 0.15f) : o.shoes, 0.3f);
    };
    // In profile the far leg (x −1) is drawn first and darker, and swings opposite to the near
    // one. For example, a stride of 0.5 puts the far foot at −4 and the near foot at +4.
    if (p.facing == Facing::Side) {
        leg(-1.0f, p.leftLift, -6.0f * p.stride, true);
        leg(1.0f, p.rightLift, 6.0f * p.stride, false);
    } else {
        // Seen from the front or back the legs stand apart by ±4.5 units times the girth, or a
        // fixed ±5 when seated; nothing swings sideways.
        const float spread = p.seated ? 5.0f : 4.5f * o.girth;
        leg(-spread, p.leftLift, 0.0f, false);
        leg(spread, p.rightLift, 0.0f, false);
    }
}

// The shoulder joint sits 2.5 units inside the shoulder's edge and 2 below the shoulder line. side
// is −1 for the screen-left arm and +1 for the right.
void DrawArm(Canvas& c, const Frame& f, const Outfit& o, const Pose& p, const Arm& arm,
             float side) {
    const Vec2 shoulder{side * (ShoulderHalf(o, p) - 2.5f), kShoulderV + 2.0f + p.bob};
    const uint32_t sleeve = arm.behind ? Darker(o.top, 0.18f) : o.top;
    Limb(c, f, shoulder, {arm.elbow.x, arm.elbow.y + p.bob}, {arm.hand.x, arm.hand.y + p.bob}, 5.5f,
         sleeve);
    Dot(c, f, {arm.hand.x, arm.hand.y + p.bob}, 3.2f, arm.behind ? Darker(o.skin, 0.15f) : o.skin);
}

// The tool always hangs from the right hand. DrawPerson calls this after the arms, so the tool
// lies over the hand. Spoon and fork share one drawing.
void DrawTool(Canvas& c, const Frame& f, const Pose& p) {
    const Vec2 hand{p.right.hand.x, p.right.hand.y + p.bob};
    if (p.tool == "spoon" || p.tool == "fork") {
        ContentGen::Line(c, f.X(hand.x), f.Y(hand.y), f.X(hand.x + 5.0f), f.Y(hand.y - 12.0f),
                         f.L(1.6f), 0xFFB8BCC4u);
        Dot(c, f, {hand.x + 5.5f, hand.y - 13.5f}, 2.2f, 0xFFC8CCD4u);
    } else if (p.tool == "pin") {
        ContentGen::Line(c, f.X(hand.x - 14.0f), f.Y(hand.y - 1.0f), f.X(hand.x + 6.0f),
                         f.Y(hand.y - 1.0f), f.L(4.0f), 0xFFC89050u);
    } else if (p.tool == "cup") {
        Path cup;
        cup.RoundRect(f.X(hand.x - 3.5f), f.Y(hand.y - 9.0f), f.L(7.0f), f.L(8.0f), f.L(1.5f));
        Shaded(c, f, cup, 0xFFFFFFFFu, 0.15f);
    }
}

// The torso runs from the shoulder line down to 2 units below the hip, with rounded upper corners,
// narrowing to 0.85 of the shoulder width. A front view with girth 1 is 24 units wide at the
// shoulders and 20.4 at the hips. The garment details come after it, each limited to the facings
// where it would show.
void DrawBody(Canvas& c, const Frame& f, const Outfit& o, const Pose& p) {
    const float sw = ShoulderHalf(o, p);
    const float hw = sw * 0.85f;
    const float top = kShoulderV + p.bob;
    const float hip = kHipV + p.bob + 2.0f;
    Path torso;
    torso.MoveTo(f.X(-sw), f.Y(top + 4.0f))
        .QuadTo(f.X(-sw), f.Y(top), f.X(-sw + 4.0f), f.Y(top))
        .LineTo(f.X(sw - 4.0f), f.Y(top))
        .QuadTo(f.X(sw), f.Y(top), f.X(sw), f.Y(top + 4.0f))
        .LineTo(f.X(hw), f.Y(hip))
        .LineTo(f.X(-hw), f.Y(hip))
        .Close();
    Shaded(c, f, torso, o.top);
    // front covers both the full front and the front quarter; the back and back-quarter views are
    // neither front nor side.
    const bool front = p.facing == Facing::Front || p.facing == Facing::FrontQuarter;
    const bool side = p.facing == Facing::Side;
    // Front details such as the shirt, buttons, apron and neck piece slide towards the turned
    // side: 3 units in the front quarter, 4 in profile, so they stay centred on the visible chest.
    const float shift = p.facing == Facing::FrontQuarter ? 3.0f : side ? 4.0f : 0.0f;
    // Standing, the skirt flares 6 units past the hips on each side down to 96; seated, it becomes
    // a rounded block over the lap.
    if (o.skirt && !p.seated) {
        Path skirt;
        skirt.Polygon({f.P({-hw, hip - 6.0f}), f.P({hw, hip - 6.0f}),
                       f.P({hw + 6.0f, 96.0f + p.bob}), f.P({-hw - 6.0f, 96.0f + p.bob})});
        Shaded(c, f, skirt, o.bottom);
    } else if (o.skirt) {
        Path lap;
        lap.RoundRect(f.X(-hw - 2.0f), f.Y(hip - 6.0f), f.L(2.0f * hw + 4.0f), f.L(14.0f),
                      f.L(4.0f));
        Shaded(c, f, lap, o.bottom);
    }
    // A white V of shirt, a line down the jacket's front and a gold button; none of it is drawn
    // from behind.
    if (o.jacket && (front || side)) {
        Path shirt;
        shirt.Polygon(
            {f.P({shift - 5.0f, top}), f.P({shift + 5.0f, top}), f.P({shift, top + 20.0f})});
        ContentGen::Fill(c, shirt, 0xFFF4F4F4u);
        ContentGen::Line(c, f.X(shift - 1.0f), f.Y(top + 22.0f), f.X(shift - 1.0f), f.Y(hip - 4.0f),
                         f.L(0.8f), Darker(o.top, 0.5f));
        Dot(c, f, {shift + 1.5f, top + 26.0f}, 1.2f, 0xFFD0B040u, false);
    }
    // Three pairs of buttons, 8, 16 and 24 units below the shoulders, 4 units either side of the
    // turned centre; shown only in the front facings.
    if (o.buttons && front) {
        for (float v : {top + 8.0f, top + 16.0f, top + 24.0f}) {
            Dot(c, f, {shift - 4.0f, v}, 1.3f, 0xFFB0B0B8u, false);
            Dot(c, f, {shift + 4.0f, v}, 1.3f, 0xFFB0B0B8u, false);
        }
    }
    // From the front the apron is a bib starting 6 units below the shoulders, narrowing at the
    // waist (12 above the hip), then a wider skirt down to 92, or just past the hip when seated.
    // In profile it is a narrow 5-unit strip.
    if (o.apron != 0) {
        if (front || side) {
            const float aw = side ? 5.0f : hw + 1.0f;
            Path apron;
            apron.MoveTo(f.X(shift - aw * 0.6f), f.Y(top + 6.0f))
                .LineTo(f.X(shift + aw * 0.6f), f.Y(top + 6.0f))
                .LineTo(f.X(shift + aw * 0.7f), f.Y(hip - 12.0f))
                .LineTo(f.X(shift + aw + 1.0f), f.Y(hip - 10.0f))
                .LineTo(f.X(shift + aw + 2.0f), f.Y(p.seated ? hip + 6.0f : 92.0f + p.bob))
                .LineTo(f.X(shift - aw - 2.0f), f.Y(p.seated ? hip + 6.0f : 92.0f + p.bob))
                .LineTo(f.X(shift - aw - 1.0f), f.Y(hip - 10.0f))
                .LineTo(f.X(shift - aw * 0.7f), f.Y(hip - 12.0f))
                .Close();
            Shaded(c, f, apron, o.apron, 0.15f);
            // The pocket is left off in profile, where the apron is seen edge-on.
            if (!side) {
                Path pocket;
                pocket.RoundRect(f.X(shift - 4.0f), f.Y(hip - 4.0f), f.L(8.0f), f.L(6.0f),
                                 f.L(1.5f));
                ContentGen::Stroke(c, pocket, f.L(0.8f), Darker(o.apron, 0.3f));
            }
        } else {
            // Seen from behind: the apron's strings tied in a bow with hanging ends.
            const float y = hip - 10.0f;
            ContentGen::Line(c, f.X(-hw), f.Y(y), f.X(hw), f.Y(y), f.L(1.6f), o.apron);
            ContentGen::Line(c, f.X(-1.0f), f.Y(y), f.X(-3.0f), f.Y(y + 9.0f), f.L(1.6f), o.apron);
            ContentGen::Line(c, f.X(1.0f), f.Y(y), f.X(3.5f), f.Y(y + 8.0f), f.L(1.6f), o.apron);
            Path bow;
            bow.Polygon({f.P({0.0f, y}), f.P({-6.0f, y - 3.5f}), f.P({-6.0f, y + 3.5f})});
            bow.Polygon({f.P({0.0f, y}), f.P({6.0f, y + 3.5f}), f.P({6.0f, y - 3.5f})});
            Shaded(c, f, bow, o.apron, 0.15f);
            Dot(c, f, {0.0f, y}, 1.6f, o.apron);
        }
    }
    // Drawn in every facing; its point hangs lower from the front (20 units) than from elsewhere
    // (16).
    if (o.shawl) {
        Path shawl;
        shawl.MoveTo(f.X(-sw - 1.0f), f.Y(top + 1.0f))
            .LineTo(f.X(sw + 1.0f), f.Y(top + 1.0f))
            .LineTo(f.X(sw - 1.0f), f.Y(top + 12.0f))
            .LineTo(f.X(0.0f), f.Y(top + (front ? 20.0f : 16.0f)))
            .LineTo(f.X(-sw + 1.0f), f.Y(top + 12.0f))
            .Close();
        Shaded(c, f, shawl, 0xFFC86A8Au);
    }
    // Among the outfits set in OutfitOf, this gives the barista (beret) and the guest in the suit
    // (jacket) a bow tie, and the cook a scarf; none is drawn from behind.
    if (o.neck != 0 && (front || side)) {
        if (o.jacket || o.hat == Hat::Beret) {
            // A bow tie.
            Path bow;
            bow.Polygon({f.P({shift - 4.0f, top - 1.0f}), f.P({shift, top + 1.5f}),
                         f.P({shift - 4.0f, top + 4.0f})});
            bow.Polygon({f.P({shift + 4.0f, top - 1.0f}), f.P({shift + 4.0f, top + 4.0f}),
                         f.P({shift, top + 1.5f})});
            ContentGen::Fill(c, bow, o.neck);
        } else {
            Path scarf;
            scarf.Polygon(
                {f.P({shift - 6.0f, top}), f.P({shift + 6.0f, top}), f.P({shift, top + 8.0f})});
            Shaded(c, f, scarf, o.neck);
        }
    }
}

// Called before the neck and head, so the head covers the tail's upper part. The tail hangs 11
// units to the left in profile and the front quarter, behind a face turned right, and 11 to the
// right in the full front. From behind, DrawHair draws the tail over the head instead.
void DrawHairBehind(Canvas& c, const Frame& f, const Outfit& o, const Pose& p, Vec2 h) {
    // The heroine's ponytail hanging behind her head (seen from behind it is drawn with the hair).
    if (o.hairStyle == Hair::Ponytail && p.facing != Facing::Back) {
        const float dir =
            p.facing == Facing::Side || p.facing == Facing::FrontQuarter ? -1.0f : 1.0f;
        Path tail;
        tail.Ellipse(f.X(h.x + dir * 11.0f), f.Y(h.y + 10.0f), f.L(5.0f), f.L(11.0f));
        Shaded(c, f, tail, o.hair);
    }
}

// Closed lids are arcs, used for a blink and for the Happy face. Otherwise an eye is a filled
// ellipse with a white glint, flattened from 2.6 to 1.4 units high when Tired. In profile (both
// false) only the right eye is drawn, 5% larger.
void DrawEyes(Canvas& c, const Frame& f, const Pose& p, Vec2 l, Vec2 r, bool both) {
    auto eye = [&](Vec2 e, float size) {
        if (p.blink || p.face == Face::Happy) {
            Path lid;
            lid.Arc(f.X(e.x), f.Y(e.y + 1.0f), f.L(2.2f * size), f.L(1.8f * size), kPi * 1.15f,
                    kPi * 1.85f);
            ContentGen::Stroke(c, lid, f.L(1.1f), kInk, false);
            return;
        }
        Path eyePath;
        const float h = p.face == Face::Tired ? 1.4f : 2.6f;
        eyePath.Ellipse(f.X(e.x), f.Y(e.y), f.L(1.8f * size), f.L(h * size));
        ContentGen::Fill(c, eyePath, kInk);
        Path glint;
        glint.Circle(f.X(e.x + 0.6f), f.Y(e.y - 0.9f), f.L(0.6f * size));
        ContentGen::Fill(c, glint, 0xFFFFFFFFu);
    };
    if (both) {
        eye(l, 1.0f);
    }
    eye(r, both ? 1.0f : 1.05f);
    // Brows: slanting down to the nose when angry, up when worried.
    const float slant = p.face == Face::Angry || p.face == Face::Shout     ? 2.2f
                        : p.face == Face::Worried || p.face == Face::Tired ? -1.6f
                                                                           : 0.0f;
    if (slant != 0.0f) {
        if (both) {
            ContentGen::Line(c, f.X(l.x - 3.0f), f.Y(l.y - 4.5f - slant * 0.5f), f.X(l.x + 2.5f),
                             f.Y(l.y - 4.5f + slant * 0.5f), f.L(1.3f), kInk);
        }
        ContentGen::Line(c, f.X(r.x - 2.5f), f.Y(r.y - 4.5f + slant * 0.5f), f.X(r.x + 3.0f),
                         f.Y(r.y - 4.5f - slant * 0.5f), f.L(1.3f), kInk);
    }
}

// m is the mouth's centre and width its half-width. Every face returns from its own case; Happy
// and Shout share one block that builds a closed path and fills it.
void DrawMouth(Canvas& c, const Frame& f, const Pose& p, Vec2 m, float width) {
    const float w = width;
    Path mouth;
    switch (p.face) {
        case Face::Smile:
            mouth.Arc(f.X(m.x), f.Y(m.y - 2.0f), f.L(w), f.L(2.5f), kPi * 0.2f, kPi * 0.8f);
            ContentGen::Stroke(c, mouth, f.L(1.1f), 0xFF8A2A2Au, false);
            return;
        case Face::Happy:
        case Face::Shout: {
            const bool happy = p.face == Face::Happy;
            // Happy is a D-shaped open mouth: one curve closed by a straight top. Shout is an oval
            // made of two curves above and below the centre line.
            mouth.MoveTo(f.X(m.x - w), f.Y(m.y - (happy ? 1.0f : 0.0f)));
            if (happy) {
                mouth.QuadTo(f.X(m.x), f.Y(m.y + 6.0f), f.X(m.x + w), f.Y(m.y - 1.0f));
            } else {
                mouth.QuadTo(f.X(m.x), f.Y(m.y - 4.0f), f.X(m.x + w), f.Y(m.y));
                mouth.QuadTo(f.X(m.x), f.Y(m.y + 5.0f), f.X(m.x - w), f.Y(m.y));
            }
            mouth.Close();
            ContentGen::Fill(c, mouth, 0xFF8A2020u);
            ContentGen::Stroke(c, mouth, f.L(0.8f), 0xFF5A1010u);
            return;
        }
        case Face::Angry:
        case Face::Worried:
        case Face::Tired:
            // Uses the opposite span of angles to the smile, with its centre below the mouth point
            // rather than above, so the curve turns the other way.
            mouth.Arc(f.X(m.x), f.Y(m.y + 2.5f), f.L(w * 0.8f), f.L(2.0f), kPi * 1.2f, kPi * 1.8f);
            ContentGen::Stroke(c, mouth, f.L(1.1f), 0xFF6A2020u, false);
            return;
        case Face::Chew:
            mouth.Ellipse(f.X(m.x), f.Y(m.y), f.L(w * 0.45f), f.L(1.8f));
            ContentGen::Fill(c, mouth, 0xFF8A2020u);
            return;
        case Face::Neutral:
            ContentGen::Line(c, f.X(m.x - w * 0.7f), f.Y(m.y), f.X(m.x + w * 0.7f), f.Y(m.y),
                             f.L(1.1f), 0xFF7A3030u);
            return;
    }
}

// back is true for both back facings. After the cap come the style's extras, each on top of it.
// The bald style draws only a fringe arc, and only from behind or in profile.
void DrawHair(Canvas& c, const Frame& f, const Outfit& o, const Pose& p, Vec2 h, bool back) {
    const float r = kHeadR;
    if (o.hairStyle == Hair::Bald) {
        if (back || p.facing == Facing::Side) {
            Path fringe;
            fringe.Arc(f.X(h.x), f.Y(h.y), f.L(r - 0.5f), f.L(r - 0.5f), kPi * 0.1f, kPi * 0.9f);
            ContentGen::Stroke(c, fringe, f.L(3.0f), o.hair, false);
        }
        return;
    }
    Path cap;
    if (back) {
        cap.Ellipse(f.X(h.x), f.Y(h.y - 0.5f), f.L(r + 1.0f), f.L(r + 0.5f));
    } else if (p.facing == Facing::Side) {
        // In profile: from the forehead over the crown down to the nape, the ear left free.
        cap.MoveTo(f.X(h.x + r - 2.0f), f.Y(h.y - 7.0f))
            .CubicTo(f.X(h.x + r - 4.0f), f.Y(h.y - r - 6.0f), f.X(h.x - r - 4.0f),
                     f.Y(h.y - r - 4.0f), f.X(h.x - r - 1.0f), f.Y(h.y + 2.0f))
            .QuadTo(f.X(h.x - r), f.Y(h.y + 10.0f), f.X(h.x - r + 4.0f), f.Y(h.y + 10.0f))
            .QuadTo(f.X(h.x - 5.0f), f.Y(h.y + 2.0f), f.X(h.x - 4.0f), f.Y(h.y - 4.0f))
            .QuadTo(f.X(h.x + 2.0f), f.Y(h.y - 9.0f), f.X(h.x + r - 2.0f), f.Y(h.y - 7.0f))
            .Close();
    } else {
        // In the front quarter the fringe's parting moves 2 units to the left.
        const float side = p.facing == Facing::FrontQuarter ? -2.0f : 0.0f;
        // A cap of hair over the top of the head, down to the ears, with a fringe.
        cap.MoveTo(f.X(h.x - r - 1.0f), f.Y(h.y + 3.0f))
            .CubicTo(f.X(h.x - r - 2.0f), f.Y(h.y - r - 6.0f), f.X(h.x + r + 2.0f),
                     f.Y(h.y - r - 6.0f), f.X(h.x + r + 1.0f), f.Y(h.y + 3.0f))
            .QuadTo(f.X(h.x + side + 6.0f), f.Y(h.y - 10.0f), f.X(h.x + side), f.Y(h.y - 7.0f))
            .QuadTo(f.X(h.x + side - 6.0f), f.Y(h.y - 9.0f), f.X(h.x - r - 1.0f), f.Y(h.y + 3.0f))
            .Close();
    }
    Shaded(c, f, cap, o.hair, 0.25f);
    // The bun sits on top of the head, pushed 10 units to the back of the head in profile.
    if (o.hairStyle == Hair::Bun) {
        Dot(c, f, {h.x + (p.facing == Facing::Side ? -10.0f : 0.0f), h.y - r - 2.0f}, 6.0f, o.hair);
    } else if (o.hairStyle == Hair::Pigtails) {
        for (float s : {-1.0f, 1.0f}) {
            // In profile only the left pigtail shows; the right one is behind the head.
            if (p.facing == Facing::Side && s > 0.0f) {
                continue;
            }
            Path tail;
            tail.Ellipse(f.X(h.x + s * (r + 3.0f)), f.Y(h.y + 8.0f), f.L(4.5f), f.L(9.0f));
            Shaded(c, f, tail, o.hair);
            Dot(c, f, {h.x + s * (r + 1.0f), h.y - 1.0f}, 2.6f, 0xFFE83070u);
        }
    } else if (o.hairStyle == Hair::Ponytail && back) {
        Path tail;
        tail.Ellipse(f.X(h.x), f.Y(h.y + 12.0f), f.L(5.0f), f.L(11.0f));
        Shaded(c, f, tail, o.hair);
        Dot(c, f, {h.x, h.y + 2.0f}, 2.4f, 0xFFE0405Au);
    }
}

// All of a hat's shapes go into one path and are shaded together in the hat colour; Hat::None
// returns before anything is drawn. The cook's toque keeps the outfit's default hat colour.
void DrawHat(Canvas& c, const Frame& f, const Outfit& o, Vec2 h) {
    const float r = kHeadR;
    Path hat;
    switch (o.hat) {
        case Hat::None:
            return;
        case Hat::Toque:
            hat.RoundRect(f.X(h.x - r + 2.0f), f.Y(h.y - r - 6.0f), f.L(2.0f * r - 4.0f), f.L(8.0f),
                          f.L(2.0f));
            hat.Circle(f.X(h.x - 6.0f), f.Y(h.y - r - 12.0f), f.L(8.0f));
            hat.Circle(f.X(h.x + 6.0f), f.Y(h.y - r - 12.0f), f.L(8.0f));
            hat.Circle(f.X(h.x), f.Y(h.y - r - 17.0f), f.L(8.5f));
            break;
        case Hat::Beret:
            hat.Ellipse(f.X(h.x + 2.0f), f.Y(h.y - r + 1.0f), f.L(r + 2.0f), f.L(5.5f));
            break;
        case Hat::BakerCap:
            hat.RoundRect(f.X(h.x - r - 1.0f), f.Y(h.y - r - 3.0f), f.L(2.0f * r + 2.0f), f.L(9.0f),
                          f.L(4.0f));
            break;
        case Hat::Cap:
            hat.Arc(f.X(h.x), f.Y(h.y - 3.0f), f.L(r + 0.5f), f.L(r), kPi, 2.0f * kPi);
            hat.Close();
            hat.Ellipse(f.X(h.x + 7.0f), f.Y(h.y - 3.0f), f.L(9.0f), f.L(2.5f));
            break;
        case Hat::TopHat:
            hat.RoundRect(f.X(h.x - r - 3.0f), f.Y(h.y - r + 1.0f), f.L(2.0f * r + 6.0f), f.L(3.5f),
                          f.L(1.5f));
            hat.Rect(f.X(h.x - r + 3.0f), f.Y(h.y - r - 15.0f), f.L(2.0f * r - 6.0f), f.L(17.0f));
            break;
    }
    Shaded(c, f, hat, o.hatColor, 0.2f);
    // The top hat's band is drawn over the shaded crown.
    if (o.hat == Hat::TopHat) {
        ContentGen::Line(c, f.X(h.x - r + 3.5f), f.Y(h.y - r - 2.0f), f.X(h.x + r - 3.5f),
                         f.Y(h.y - r - 2.0f), f.L(2.5f), 0xFFC02030u);
    }
}

// Drawing order: the hair behind, then the neck, head and ear, then the hair cap, the profile ear,
// the face and finally the hat. Each later layer covers the earlier ones.
void DrawHead(Canvas& c, const Frame& f, const Outfit& o, const Pose& p) {
    const Vec2 h{p.lean, kHeadV + p.bob};
    DrawHairBehind(c, f, o, p, h);
    // Neck, head, ears.
    ContentGen::Line(c, f.X(h.x), f.Y(h.y + 10.0f), f.X(h.x * 0.5f), f.Y(kShoulderV + p.bob + 1.0f),
                     f.L(6.0f), Darker(o.skin, 0.1f));
    Path head;
    head.Ellipse(f.X(h.x), f.Y(h.y), f.L(kHeadR), f.L(kHeadR * 0.98f));
    // A radial gradient lit from the upper left, lighter than the skin at the highlight and darker
    // towards the edge.
    ContentGen::Fill(
        c, head,
        ContentGen::Brush::Radial({f.X(h.x - 4.0f), f.Y(h.y - 5.0f)}, f.L(kHeadR * 1.5f),
                                  Lighter(o.skin, 0.25f), Darker(o.skin, 0.12f)));
    ContentGen::Stroke(c, head, std::max(0.8f, f.L(0.9f)), Darker(o.skin, 0.45f));
    const bool back = p.facing == Facing::Back || p.facing == Facing::BackQuarter;
    if (p.facing == Facing::BackQuarter) {
        // In the back quarter the ear shows on the right, drawn before the hair.
        Dot(c, f, {h.x + 9.0f, h.y + 2.0f}, 2.8f, o.skin);
    }
    DrawHair(c, f, o, p, h, back);
    // The profile ear is drawn after the hair cap, so it sits on top of the hair; the bald head is
    // skipped.
    if (p.facing == Facing::Side && o.hairStyle != Hair::Bald) {
        Dot(c, f, {h.x - 1.0f, h.y + 2.0f}, 2.6f, o.skin);
    }
    if (!back) {
        // The face, turned towards the right in the side and quarter views.
        const float turn = p.facing == Facing::Side           ? 6.0f
                           : p.facing == Facing::FrontQuarter ? 3.0f
                                                              : 0.0f;
        const bool both = p.facing != Facing::Side;
        const Vec2 le{h.x - 5.0f + turn, h.y + 1.0f};
        const Vec2 re{h.x + 5.0f + turn * (p.facing == Facing::Side ? 0.6f : 0.8f), h.y + 1.0f};
        DrawEyes(c, f, p, le, re, both);
        if (o.glasses) {
            Path lens;
            if (both) {
                lens.Circle(f.X(le.x), f.Y(le.y), f.L(3.6f));
            }
            lens.Circle(f.X(re.x), f.Y(re.y), f.L(3.6f));
            ContentGen::Stroke(c, lens, f.L(0.9f), 0xFF404048u);
        }
        if (p.face != Face::Angry && p.face != Face::Shout) {
            for (const Vec2& cheek :
                 {Vec2{le.x - 2.0f, h.y + 6.0f}, Vec2{re.x + 2.0f, h.y + 6.0f}}) {
                // In profile only the cheek right of the visible eye is kept; the left cheek, at
                // le.x − 2, fails the test.
                if (!both && cheek.x < re.x) {
                    continue;
                }
                Path blush;
                blush.Ellipse(f.X(cheek.x), f.Y(cheek.y), f.L(2.6f), f.L(1.6f));
                ContentGen::Fill(c, blush, 0x60F06070u);
            }
        } else {
            // Angry and shouting faces get one wide red flush in place of the two cheek spots.
            Path flush;
            flush.Ellipse(f.X(h.x + turn), f.Y(h.y + 5.0f), f.L(10.0f), f.L(4.0f));
            ContentGen::Fill(c, flush, 0x50E02020u);
        }
        // The nose bulges out from the head's right edge, and only in profile.
        if (p.facing == Facing::Side) {
            Path nose;
            nose.MoveTo(f.X(h.x + kHeadR - 1.0f), f.Y(h.y))
                .QuadTo(f.X(h.x + kHeadR + 3.0f), f.Y(h.y + 4.0f), f.X(h.x + kHeadR - 1.0f),
                        f.Y(h.y + 5.0f));
            ContentGen::Fill(c, nose, o.skin);
            ContentGen::Stroke(c, nose, f.L(0.8f), Darker(o.skin, 0.45f), false);
        }
        // The mouth follows the turn by 1.1 times and is narrower in profile (half-width 2.5
        // instead of 3.5).
        const Vec2 mouth{h.x + turn * 1.1f, h.y + 8.0f};
        if (o.moustache) {
            Path tache;
            tache.Ellipse(f.X(mouth.x - 3.0f), f.Y(mouth.y - 2.0f), f.L(3.8f), f.L(1.8f));
            tache.Ellipse(f.X(mouth.x + 3.0f), f.Y(mouth.y - 2.0f), f.L(3.8f), f.L(1.8f));
            ContentGen::Fill(c, tache, o.hair);
        }
        DrawMouth(c, f, p, mouth, both ? 3.5f : 2.5f);
    }
    // Drawn for every facing, last, so a hat covers the hair and the top of the head.
    DrawHat(c, f, o, h);
}

// The marks are placed from the head's centre, bob and lean included, and drawn after the whole
// figure.
void DrawMarks(Canvas& c, const Frame& f, const Pose& p) {
    const Vec2 h{p.lean, kHeadV + p.bob};
    if (p.anger > 0) {
        // The cross of a throbbing vein and puffs of steam.
        const Vec2 v{h.x + 11.0f, h.y - 12.0f};
        const float s = p.anger > 1 ? 4.5f : 3.5f;
        for (float a : {0.0f, kPi / 2.0f, kPi, 1.5f * kPi}) {
            Path arc;
            arc.Arc(f.X(v.x + s * std::cos(a + kPi / 4.0f) * 1.2f),
                    f.Y(v.y + s * std::sin(a + kPi / 4.0f) * 1.2f), f.L(s * 0.8f), f.L(s * 0.8f),
                    a + kPi * 0.75f, a + kPi * 1.75f);
            ContentGen::Stroke(c, arc, f.L(1.6f), 0xFFE02020u, false);
        }
        if (p.anger > 1) {
            for (float s2 : {-1.0f, 1.0f}) {
                Dot(c, f, {h.x + s2 * 14.0f, h.y - 14.0f}, 3.0f, 0xD0F0F0F0u);
                Dot(c, f, {h.x + s2 * 18.0f, h.y - 19.0f}, 2.2f, 0xB0F0F0F0u);
            }
        }
    }
    if (p.sweat) {
        Path drop;
        // The drop hangs at the head's upper left.
        const Vec2 d{h.x - 12.0f, h.y - 6.0f};
        drop.MoveTo(f.X(d.x), f.Y(d.y - 4.0f))
            .QuadTo(f.X(d.x + 3.0f), f.Y(d.y + 1.0f), f.X(d.x), f.Y(d.y + 2.0f))
            .QuadTo(f.X(d.x - 3.0f), f.Y(d.y + 1.0f), f.X(d.x), f.Y(d.y - 4.0f))
            .Close();
        ContentGen::Fill(c, drop, 0xE080C8F8u);
        ContentGen::Stroke(c, drop, f.L(0.8f), 0xFF3888C8u);
    }
    // Each further dot is 4.5 units further right, 3 units higher and 0.5 larger: dot 0 at (+8,
    // −16) with radius 1.4, dot 2 at (+17, −22) with radius 2.4.
    for (int i = 0; i < p.thought; ++i) {
        Dot(c, f,
            {h.x + 8.0f + 4.5f * static_cast<float>(i), h.y - 16.0f - 3.0f * static_cast<float>(i)},
            1.4f + 0.5f * static_cast<float>(i), 0xFFFFFFFFu);
    }
    for (int i = 0; i < p.hearts; ++i) {
        // The first heart goes to the right of the head; every later one goes to the same spot at
        // the left.
        const Vec2 at{h.x + (i == 0 ? 10.0f : -9.0f),
                      h.y - 14.0f - 5.0f * static_cast<float>(p.hearts)};
        Path heart;
        const float s = 3.2f;
        heart.MoveTo(f.X(at.x), f.Y(at.y + s * 1.6f))
            .CubicTo(f.X(at.x - s * 2.2f), f.Y(at.y + s * 0.2f), f.X(at.x - s * 1.2f),
                     f.Y(at.y - s * 1.4f), f.X(at.x), f.Y(at.y - s * 0.3f))
            .CubicTo(f.X(at.x + s * 1.2f), f.Y(at.y - s * 1.4f), f.X(at.x + s * 2.2f),
                     f.Y(at.y + s * 0.2f), f.X(at.x), f.Y(at.y + s * 1.6f))
            .Close();
        Shaded(c, f, heart, 0xFFF03A5Au, 0.3f);
    }
    if (p.cloud) {
        Path cloud;
        // The cloud sits 24 units above the head's centre, with a yellow streak hanging below it.
        const Vec2 at{h.x, h.y - 24.0f};
        cloud.Circle(f.X(at.x - 5.0f), f.Y(at.y + 1.0f), f.L(5.0f));
        cloud.Circle(f.X(at.x + 1.0f), f.Y(at.y - 2.0f), f.L(6.0f));
        cloud.Circle(f.X(at.x + 7.0f), f.Y(at.y + 1.5f), f.L(4.5f));
        Shaded(c, f, cloud, 0xFF50505Au, 0.2f);
        ContentGen::Line(c, f.X(at.x), f.Y(at.y + 6.0f), f.X(at.x - 2.0f), f.Y(at.y + 11.0f),
                         f.L(1.4f), 0xFFF0D030u);
    }
}

// Arms hanging at the sides, swinging a little by phase (-1..1).
Arm Rest(float side, float sw, float swing = 0.0f) {
    // The elbow hangs at 57 and the hand at 71, just outside the shoulders. A swing raises the
    // elbow by the swing and the hand by twice it. With sw 12 and side +1: elbow (13.5, 57) and
    // hand (14, 71); a swing of 2 gives (13.5, 55) and (14, 67).
    return {{side * (sw + 1.5f), 57.0f - swing}, {side * (sw + 2.0f), 71.0f - swing * 2.0f}};
}

// A hand reaching to a point of the figure's front.
Arm Reach(float side, float sw, Vec2 hand) {
    // The elbow sits 60% of the way to the shoulder's side and 40% of the way to the hand, and
    // vertically 6 units below the midpoint of shoulder line and hand. With sw 12, side −1 and the
    // hand at (−9, 66): ex is −13, so the elbow is at (−11.4, 58).
    const float ex = side * (sw + 1.0f);
    return {{ex * 0.6f + hand.x * 0.4f, (kShoulderV + hand.y) / 2.0f + 6.0f}, hand};
}

Arm Raised(float side, float sw, float high) {
    // The elbow sits at 34, beside the head, and the hand goes above it to 24 − high.
    return {{side * (sw + 5.0f), 34.0f}, {side * (sw + 7.0f), 24.0f - high}};
}

bool Has(const std::string& text, const char* part) {
    // A substring test, so "move" also matches any longer name that contains it.
    return text.find(part) != std::string::npos;
}

Facing FacingOf(const std::string& orient, bool& mirror) {
    // The three left-hand orientations set mirror and share their facing with their right-hand
    // twins. "t" is the only back view, and any other string, including an empty one, gives an
    // unmirrored front view.
    mirror = orient == "l" || orient == "tl" || orient == "bl";
    if (orient == "t") {
        return Facing::Back;
    }
    if (orient == "r" || orient == "l") {
        return Facing::Side;
    }
    if (orient == "tr" || orient == "tl") {
        return Facing::BackQuarter;
    }
    if (orient == "br" || orient == "bl") {
        return Facing::FrontQuarter;
    }
    return Facing::Front;
}

// The heroine: idle or walking, one or both hands holding what the held-item parts show.
void BossPose(const Picture& pic, const Outfit& o, bool mirror, Pose& p) {
    // Uses the facing DrawPerson set, so the shoulder width and the behind flag below fit the
    // view.
    const float sw = ShoulderHalf(o, p);
    const bool moving = Has(pic.mAnim, "move");
    // One full sine cycle over the sequence's frames. Walking, the sine drives the stride, lifts
    // one foot while it is positive and the other while it is negative, and dips the body by up to
    // 1.5 units at both extremes.
    const float phase =
        2.0f * kPi * static_cast<float>(pic.mFrame) / static_cast<float>(pic.mFrames);
    const float s = std::sin(phase);
    if (moving) {
        p.stride = s;
        p.leftLift = std::max(0.0f, s) * 5.0f;
        p.rightLift = std::max(0.0f, -s) * 5.0f;
        p.bob = -std::fabs(s) * 1.5f;
    } else {
        // Standing, the body sinks 0.8 units on odd frames; she blinks only on frame 1 of an
        // animation whose name contains "empty1".
        p.bob = static_cast<float>(pic.mFrame % 2) * 0.8f;
        p.blink = pic.mFrame == 1 && Has(pic.mAnim, "empty1");
    }
    p.left = Rest(-1.0f, sw, moving ? s * 2.0f : 0.0f);
    p.right = Rest(1.0f, sw, moving ? -s * 2.0f : 0.0f);
    // In profile the arms swing forward and back with the stride instead, the left one behind the
    // body.
    if (p.facing == Facing::Side) {
        p.left = {{-2.0f - s * 6.0f, 57.0f}, {-2.0f - s * 10.0f, 70.0f}, true};
        p.right = {{2.0f + s * 6.0f, 57.0f}, {2.0f + s * 10.0f, 70.0f}};
    }
    if (Has(pic.mAnim, "idle_empty2")) {
        // Hands on her hips.
        p.left = {{-sw - 7.0f, 52.0f}, {-sw + 1.0f, 66.0f}};
        p.right = {{sw + 7.0f, 52.0f}, {sw - 1.0f, 66.0f}};
        p.face = Face::Happy;
    }
    // The held items are drawn by their own parts at fixed hand points; the hands go there.
    // Units equal pixels for her frame, so the points convert directly.
    const float shift = static_cast<float>(HandShift(pic.mOrientation));
    const float bobItem = static_cast<float>(pic.mFrame % 2);
    const bool first = Has(pic.mAnim, "full");
    const bool second = Has(pic.mAnim, "second");
    // The item's picture (28 pixels) ends 50 pixels above her feet; its tray lies 4 pixels above
    // that, at 74 pixels down her 128-pixel frame, 68 units below the frame's top of 6 pixels.
    const float handV = 68.0f;
    // target flips x for mirrored facings. The arm is drawn at −x, and MirrorX at the end moves it
    // back to x on the finished picture, so the hand meets the item's fixed point for both
    // facings. For example, the first item with shift s is drawn at 16 − s and ends at −16 + s.
    auto target = [&](float x) { return mirror ? -x : x; };
    // From behind, the held items' arms are drawn before the body, so her back covers them.
    const bool behindBody = p.facing == Facing::Back || p.facing == Facing::BackQuarter;
    if (first) {
        // The first item is held on the screen's left; when mirrored, the arm drawn on the right
        // is the one that ends up there.
        Arm& arm = mirror ? p.right : p.left;
        arm = Reach(mirror ? 1.0f : -1.0f, sw, {target(-16.0f + shift), handV + bobItem});
        arm.behind = behindBody;
    }
    if (second) {
        Arm& arm = mirror ? p.left : p.right;
        arm = Reach(mirror ? -1.0f : 1.0f, sw, {target(16.0f + shift), handV + bobItem});
        arm.behind = behindBody;
    }
}

// Starts from hanging arms; only the animations named below change the pose, any other keeps a
// still, smiling stance.
void WorkerPose(const Picture& pic, const Outfit& o, Pose& p) {
    const float sw = ShoulderHalf(o, p);
    const std::string& a = pic.mAnim;
    const int i = pic.mFrame;
    // t runs from 0 on the first frame to 1 on the last, so frame 2 of 5 gives 0.5; a single-frame
    // sequence stays at 0.
    const float t =
        pic.mFrames > 1 ? static_cast<float>(i) / static_cast<float>(pic.mFrames - 1) : 0.0f;
    p.left = Rest(-1.0f, sw);
    p.right = Rest(1.0f, sw);
    p.blink = a == "idle_green" && i == 1;
    // Where the hands rest on the work surface in front of the body.
    const Vec2 benchL{-9.0f, 66.0f};
    const Vec2 benchR{9.0f, 66.0f};
    if (a == "idle_red") {
        p.face = Face::Tired;
        p.sweat = true;
        // The worker sinks 2 units, plus one more with each frame.
        p.bob = 2.0f + static_cast<float>(i);
        p.lean = -1.0f;
    } else if (a == "idle_broken_workplace") {
        p.face = Face::Worried;
        // Both hands go up to the head at 16, moving down a unit per frame.
        p.left = {{-sw - 6.0f, 36.0f}, {-12.0f, 16.0f + static_cast<float>(i)}};
        p.right = {{sw + 6.0f, 36.0f}, {12.0f, 16.0f + static_cast<float>(i)}};
        p.sweat = true;
    } else if (a == "ready_green_action" || a == "direct_character") {
        p.face = Face::Happy;
        // The right arm waves: on even frames it is 4 units higher and its hand 3 units further
        // out.
        p.right = Raised(1.0f, sw, i % 2 == 0 ? 4.0f : 0.0f);
        p.right.hand.x += i % 2 == 0 ? 3.0f : -1.0f;
    } else if (a == "ready_green_begin" || a == "ready_green_end") {
        const float up = a == "ready_green_begin" ? t : 1.0f - t;
        const Arm rest = Rest(1.0f, sw);
        const Arm high = Raised(1.0f, sw, 2.0f);
        // The right arm slides from hanging to raised. At t 0.5 in "begin", the elbow lies halfway
        // between (sw + 1.5, 57) and (sw + 5, 34), at (sw + 3.25, 45.5).
        p.right = {{rest.elbow.x + (high.elbow.x - rest.elbow.x) * up,
                    rest.elbow.y + (high.elbow.y - rest.elbow.y) * up},
                   {rest.hand.x + (high.hand.x - rest.hand.x) * up,
                    rest.hand.y + (high.hand.y - rest.hand.y) * up}};
        p.face = Face::Happy;
    } else if (a == "switch_work" || a == "switch_idle") {
        const float work = a == "switch_work" ? t : 1.0f - t;
        // The hands move from beside the hips, (±(sw + 2), 71), to the bench. At work 1 the left
        // hand reaches (−9, 66), exactly benchL.
        p.left =
            Reach(-1.0f, sw, {-sw - 2.0f + (benchL.x + sw + 2.0f) * work, 71.0f - 5.0f * work});
        p.right = Reach(1.0f, sw, {sw + 2.0f + (benchR.x - sw - 2.0f) * work, 71.0f - 5.0f * work});
        p.face = Face::Neutral;
    } else if (a == "cooking_idle") {
        p.left = Reach(-1.0f, sw, benchL);
        p.right = Reach(1.0f, sw, benchR);
        p.face = Face::Smile;
    } else if (Has(a, "cooking_process")) {
        // Working: the hands go up and down in turn, the tool of the trade in the right one.
        const float phase = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(pic.mFrames);
        // The stroke's height comes from the name: 5 units for "cooking_process_01", 7 for "_02",
        // 9 for any other name containing "cooking_process".
        const float amp = a == "cooking_process_01"   ? 5.0f
                          : a == "cooking_process_02" ? 7.0f
                                                      : 9.0f;
        // The left hand lifts during the sine's positive half and the right during its negative
        // half, so they take turns; the right hand also sits 2 units higher and 1 unit further
        // out.
        p.left =
            Reach(-1.0f, sw, {benchL.x - 2.0f, benchL.y - amp * std::max(0.0f, std::sin(phase))});
        p.right = Reach(
            1.0f, sw, {benchR.x + 1.0f, benchR.y - amp * std::max(0.0f, -std::sin(phase)) - 2.0f});
        p.face = i % 2 == 0 ? Face::Smile : Face::Happy;
        // The cook stirs with a spoon, the barista holds a cup, and every other skin gets a
        // rolling pin.
        p.tool = pic.mSkin == "cook" ? "spoon" : pic.mSkin == "barista" ? "cup" : "pin";
        p.bob = static_cast<float>(i % 2) * 0.6f;
    }
}

// The base pose comes first: hands on the table when seated, the right hand on the cane for a
// standing guest with one. The animation branches then override arms and face as each needs.
void ClientPose(const Picture& pic, const Outfit& o, Pose& p) {
    const float sw = ShoulderHalf(o, p);
    const std::string& a = pic.mAnim;
    const int i = pic.mFrame;
    const bool front = p.facing == Facing::Front;
    p.left = Rest(-1.0f, sw);
    p.right = Rest(1.0f, sw);
    if (p.seated) {
        // Hands on the table in front of them.
        p.left = Reach(-1.0f, sw, {-7.0f, 70.0f});
        p.right = Reach(1.0f, sw, {7.0f, 70.0f});
    }
    if (o.cane && !p.seated) {
        p.right = {{sw + 3.0f, 56.0f}, {sw + 6.0f, 68.0f}};
    }
    if (a == "idle_green") {
        p.face = Face::Smile;
        // The body sinks 0.7 units per frame.
        p.bob = static_cast<float>(i) * 0.7f;
        p.blink = i == 1;
    } else if (a == "idle_yellow") {
        p.face = Face::Neutral;
        p.sweat = true;
        if (!p.seated) {
            // Standing, the right foot lifts on frame 1 and the left hand goes to the hip; seated,
            // the right hand lifts 2 units per frame.
            p.rightLift = i == 1 ? 2.5f : 0.0f;  // a tapping foot
            p.left = {{-sw - 6.0f, 52.0f}, {-sw + 1.0f, 66.0f}};
        } else {
            p.right.hand.y -= static_cast<float>(i) * 2.0f;
        }
    } else if (a == "discontent") {
        p.face = Face::Angry;
        p.anger = 1;
        p.lean = i == 0 ? -1.5f : 1.5f;
        // Arms are crossed only in the full front view; every other view gets hands on hips.
        if (front) {
            p.left = {{-sw - 4.0f, 56.0f}, {4.0f, 56.0f}};  // arms crossed
            p.right = {{sw + 4.0f, 56.0f}, {-4.0f, 54.0f}};
        } else {
            p.left = {{-sw - 7.0f, 52.0f}, {-sw + 1.0f, 66.0f}};
            p.right = {{sw + 7.0f, 52.0f}, {sw - 1.0f, 66.0f}};
        }
    } else if (a == "idle_thinking") {
        p.face = Face::Neutral;
        // Frame 0 shows one thought dot and frame 1 three.
        p.thought = 1 + i * 2;
        p.right = {{sw + 5.0f, 50.0f}, {5.0f, kHeadV + 11.0f}};
    } else if (a == "eating_process") {
        // Frame 0 holds the fork at the mouth, chewing; every later frame returns the hand to the
        // table with a happy face.
        p.face = i == 0 ? Face::Chew : Face::Happy;
        p.right = i == 0 ? Arm{{sw + 4.0f, 50.0f}, {4.0f, kHeadV + 12.0f}}
                         : Reach(1.0f, sw, {7.0f, 68.0f});
        p.tool = "fork";
    } else if (a == "direct_green" || a == "direct_yellow") {
        // Taking what the heroine brings: both hands forward and up.
        const float up = static_cast<float>(std::min(i, 2)) * 4.0f;
        p.left = Reach(-1.0f, sw, {-8.0f, 62.0f - up});
        p.right = Reach(1.0f, sw, {8.0f, 62.0f - up});
        p.face = a == "direct_green" ? Face::Happy : Face::Smile;
    } else if (a == "scandal") {
        p.face = Face::Shout;
        p.anger = 2;
        // The raised arms and the head shake against each other from frame to frame.
        const float shake = i % 2 == 0 ? 3.0f : -3.0f;
        p.left = Raised(-1.0f, sw, 3.0f + shake);
        p.right = Raised(1.0f, sw, 3.0f - shake);
        p.lean = shake * 0.4f;
    } else if (a == "go_happy" || a == "go_unhappy") {
        const bool happy = a == "go_happy";
        p.face = happy ? Face::Happy : Face::Angry;
        // Integer division: frames 0 and 1 show one heart, frames 2 and 3 two.
        p.hearts = happy ? 1 + i / 2 : 0;
        p.cloud = !happy;
        if (!p.seated) {
            // A standing guest walks off with the same leg and arm cycle the heroine uses when
            // moving.
            const float s =
                std::sin(2.0f * kPi * static_cast<float>(i) / static_cast<float>(pic.mFrames));
            p.leftLift = std::max(0.0f, s) * 5.0f;
            p.rightLift = std::max(0.0f, -s) * 5.0f;
            p.bob = -std::fabs(s) * 1.5f;
            p.left = Rest(-1.0f, sw, s * 2.0f);
            p.right = Rest(1.0f, sw, -s * 2.0f);
        } else {
            // A seated guest rises 2 units per frame.
            p.bob = -static_cast<float>(i) * 2.0f;  // getting up
        }
    }
}

void DrawCane(Canvas& c, const Frame& f, const Pose& p) {
    // The stick runs from the right hand down to just below the sole line, which does not move
    // with the bob; the crook curls over the hand.
    const Vec2 hand{p.right.hand.x, p.right.hand.y + p.bob};
    ContentGen::Line(c, f.X(hand.x + 1.0f), f.Y(hand.y - 3.0f), f.X(hand.x + 3.0f),
                     f.Y(kFootV + 1.0f), f.L(2.2f), 0xFF6A4420u);
    Path crook;
    crook.Arc(f.X(hand.x - 1.5f), f.Y(hand.y - 3.0f), f.L(2.6f), f.L(2.6f), 0.0f, -kPi);
    ContentGen::Stroke(c, crook, f.L(2.2f), 0xFF6A4420u, false);
}

}  // namespace

void DrawPerson(Canvas& canvas, const Picture& pic) {
    // Workers and clients are told apart by prefix; the heroine needs the exact part name "boss".
    const bool worker = pic.mPart.rfind("worker", 0) == 0;
    const bool client = pic.mPart.rfind("client", 0) == 0;
    const Outfit o = OutfitOf(pic.mPart, pic.mSkin);
    Pose p;
    bool mirror = false;
    p.facing = FacingOf(pic.mOrientation, mirror);
    // Only this exact part name is seated; it changes the legs, the skirt, the apron, the scale
    // and the shadow.
    p.seated = pic.mPart == "client_sitting_up";
    const float w = static_cast<float>(canvas.Width());
    const float h = static_cast<float>(canvas.Height());
    // The figure fills the frame's height; a seated one is shorter by its folded legs.
    // Units above the top of the head that a hat needs.
    const float hatRoom = o.hat == Hat::Toque ? 24.0f : o.hat == Hat::TopHat ? 14.0f : 4.0f;
    const float base = p.seated ? 112.0f : kFootV + 2.0f;
    // The scale fits the figure's height, from the hat's top to its base, into the frame's height
    // less 3 pixels, and its width of 46 units into the frame's width. It is then multiplied by
    // the outfit's scale. For a 64 × 96 frame with no tall hat: 93 / 118 ≈ 0.788 against 64 / 46 ≈
    // 1.39, so k ≈ 0.788.
    const float k = std::min((h - 3.0f) / (base - 4.0f + hatRoom), w / 46.0f) * o.scale;
    // The top is placed so the base always lands 2 pixels above the frame's bottom whatever k is.
    // With k 0.788 in a 96-pixel frame, the top is about 1 pixel.
    Frame f{w / 2.0f, h - 2.0f - base * k, k};
    if (pic.mPart == "boss") {
        // The heroine's frame is fixed at 1 pixel per unit with the head's top 6 pixels down, so
        // BossPose's hand points can be given in pixels; her outfit scale and hat room are not
        // used.
        f = {w / 2.0f, 6.0f, 1.0f};
        BossPose(pic, o, mirror, p);
    } else if (worker) {
        WorkerPose(pic, o, p);
    } else if (client) {
        ClientPose(pic, o, p);
    }
    // The shadow is drawn first, under the feet, 17 units wide times the girth.
    ContentGen::SoftShadow(canvas, w / 2.0f, f.Y(p.seated ? 112.0f : kFootV + 1.5f),
                           f.L(17.0f * o.girth), f.L(4.0f), 0.35f);
    // Arms marked behind are drawn before the legs and body. In profile the left arm is always
    // drawn here, so the body covers it even when its pose does not mark it behind.
    if (p.left.behind || p.facing == Facing::Side) {
        DrawArm(canvas, f, o, p, p.left, -1.0f);
    }
    if (p.right.behind) {
        DrawArm(canvas, f, o, p, p.right, 1.0f);
    }
    DrawLegs(canvas, f, o, p);
    DrawBody(canvas, f, o, p);
    DrawHead(canvas, f, o, p);
    if (!p.left.behind && p.facing != Facing::Side) {
        DrawArm(canvas, f, o, p, p.left, -1.0f);
    }
    if (!p.right.behind) {
        DrawArm(canvas, f, o, p, p.right, 1.0f);
    }
    if (!p.tool.empty()) {
        DrawTool(canvas, f, p);
    }
    // No cane in "scandal" or "direct" animations, where the right hand is raised or reaching
    // forward instead of resting on it.
    if (o.cane && !p.seated && !Has(pic.mAnim, "scandal") && !Has(pic.mAnim, "direct")) {
        DrawCane(canvas, f, p);
    }
    DrawMarks(canvas, f, p);
    // Mirroring flips everything on the canvas, shadow and marks included, turning a right-hand
    // facing into its left-hand twin.
    if (mirror) {
        ContentGen::MirrorX(canvas);
    }
}

}  // namespace AnimGen
