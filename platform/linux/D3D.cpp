// The software 3D device: state keeping, the trace, and the way from a primitive to the pixels of
// the render target (clipping, coverage, the texture stages, blending).
#include "platform/D3D.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/System.h"
#include "platform/linux/DDrawInternal.h"

namespace Plat {

namespace {

// Sub-pixel precision of the coverage test: positions are snapped to 1/256 pixel.
constexpr int kSubBits = 8;
// Coordinates are multiplied by this value and rounded: 10.3 becomes llround(2636.8) = 2637.
constexpr double kSubScale = 1 << kSubBits;

// ---------------------------------------------------------------------------------------------
// Pixel formats

// One channel of a format: where it sits and how wide it is.
struct Channel {
    int shift = 0;
    int bits = 0;
};

// The mask's set bits are read as one run starting at the lowest set bit: 0x07E0 gives shift 5 and
// 6 bits. A zero mask gives 0 bits, which Extract reads as 255 and Insert writes as 0.
Channel ChannelOf(std::uint32_t mask) {
    if (mask == 0) {
        return {};
    }
    return {std::countr_zero(mask), std::popcount(mask)};
}

// Widens a value of `bits` bits to eight by repeating its bits (31 of 5 bits becomes 255).
std::uint32_t Widen(std::uint32_t value, int bits) {
    // Channels wider than 8 bits keep their top eight: a 10-bit 1023 becomes 1023 >> 2 = 255.
    if (bits >= 8) {
        return value >> (bits - 8);
    }
    std::uint32_t out = value << (8 - bits);
    // Each pass copies the pattern into the bits below it. With 3 bits, 5 (101) becomes 10100000,
    // then 10110100, then 10110110 = 182.
    for (int filled = bits; filled < 8; filled += bits) {
        out |= out >> bits;
    }
    return out & 0xFF;
}

std::uint32_t Extract(std::uint32_t pixel, Channel channel) {
    if (channel.bits == 0) {
        // A format without this channel reads it as full, so a format without alpha reads as
        // opaque.
        return 0xFF;
    }
    return Widen((pixel >> channel.shift) & ((1u << channel.bits) - 1), channel.bits);
}

std::uint32_t Insert(std::uint32_t value8, Channel channel) {
    if (channel.bits == 0) {
        return 0;
    }
    // Narrowing keeps the top bits: 255 into a 5-bit channel is 31, and 128 is 16.
    const std::uint32_t narrowed =
        channel.bits >= 8 ? value8 << (channel.bits - 8) : value8 >> (8 - channel.bits);
    return narrowed << channel.shift;
}

// A format's channels, and conversions between its pixels and ARGB. The formats met every
// frame take a short way; the results are the same as the general one's.
struct Layout {
    // Argb8888, Xrgb8888 and Rgb565 take the written-out conversions; Other goes through the mask
    // arithmetic.
    enum class Kind { Argb8888, Xrgb8888, Rgb565, Other };
    Channel a, r, g, b;
    int bytes = 4;
    Kind kind = Kind::Other;

    explicit Layout(const DDPixelFormat& format)
        : a(ChannelOf(format.alphaMask)),
          r(ChannelOf(format.redMask)),
          g(ChannelOf(format.greenMask)),
          b(ChannelOf(format.blueMask)),
          bytes(int(format.bitCount + 7) / 8) {
        // Only an exact match with one of the three fixed formats picks a short path.
        if (format == kDDFormatA8R8G8B8) {
            kind = Kind::Argb8888;
        } else if (format == kDDFormat888) {
            kind = Kind::Xrgb8888;
        } else if (format == kDDFormat565) {
            kind = Kind::Rgb565;
        }
    }

    std::uint32_t ToArgb(std::uint32_t pixel) const {
        switch (kind) {
            case Kind::Argb8888:
                return pixel;
            case Kind::Xrgb8888:
                return pixel | 0xFF000000u;
            case Kind::Rgb565: {
                // Each field is widened by repeating its top bits, as Widen does: green 0x3F gives
                // 0xFC | 0x3 = 0xFF.
                const std::uint32_t red = pixel >> 11 & 0x1F;
                const std::uint32_t green = pixel >> 5 & 0x3F;
                const std::uint32_t blue = pixel & 0x1F;
                return 0xFF000000u | (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 |
                       (blue << 3 | blue >> 2);
            }
            case Kind::Other:
                break;
        }
        return Extract(pixel, a) << 24 | Extract(pixel, r) << 16 | Extract(pixel, g) << 8 |
               Extract(pixel, b);
    }
    std::uint32_t FromArgb(std::uint32_t argb) const {
        switch (kind) {
            case Kind::Argb8888:
                return argb;
            case Kind::Xrgb8888:
                // The alpha byte is dropped, and the top byte is written as zero.
                return argb & 0x00FFFFFFu;
            case Kind::Rgb565:
                // This keeps the top 5, 6 and 5 bits: 0xFFFF8040 gives red 31, green 32 and blue
                // 8, which is 0xFC08.
                return (argb >> 8 & 0xF800) | (argb >> 5 & 0x07E0) | (argb >> 3 & 0x001F);
            case Kind::Other:
                break;
        }
        return Insert(argb >> 24, a) | Insert(argb >> 16 & 0xFF, r) | Insert(argb >> 8 & 0xFF, g) |
               Insert(argb & 0xFF, b);
    }
    // Pixels of other sizes are put together least significant byte first: bytes 0x11, 0x22, 0x33
    // read as 0x332211.
    std::uint32_t Read(const std::uint8_t* at) const {
        if (bytes == 4) {
            std::uint32_t value;
            std::memcpy(&value, at, 4);
            return value;
        }
        if (bytes == 2) {
            std::uint16_t value;
            std::memcpy(&value, at, 2);
            return value;
        }
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            value = value << 8 | at[i];
        }
        return value;
    }
    // Only the low `bytes` bytes of value are stored, least significant first.
    void Write(std::uint8_t* at, std::uint32_t value) const {
        if (bytes == 4) {
            std::memcpy(at, &value, 4);
            return;
        }
        if (bytes == 2) {
            const auto narrow = std::uint16_t(value);
            std::memcpy(at, &narrow, 2);
            return;
        }
        for (int i = 0; i < bytes; ++i) {
            at[i] = std::uint8_t(value >> (8 * i));
        }
    }
};

// Only 16, 24 or 32-bit direct-colour formats with all three colour masks can be drawn into,
// because the renderer needs a Layout for both reading and writing.
bool IsRenderFormat(const DDPixelFormat& format) {
    return (format.bitCount == 16 || format.bitCount == 24 || format.bitCount == 32) &&
           !format.paletteIndexed && format.redMask && format.greenMask && format.blueMask;
}

// ---------------------------------------------------------------------------------------------
// Colour arithmetic on ARGB values, channel by channel

std::uint32_t Byte(std::uint32_t argb, int shift) {
    return argb >> shift & 0xFF;
}

// x * y / 255, rounded to nearest (the same as (x * y + 127) / 255): 255 leaves the other
// factor as it is.
std::uint32_t MulByte(std::uint32_t x, std::uint32_t y) {
    // Adding t >> 8 stands in for the division by 255: 128 * 128 + 128 = 16512, and (16512 + 64)
    // >> 8 = 64.
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Alpha is multiplied as well, so a half-transparent vertex colour halves the texel's alpha.
std::uint32_t Modulate(std::uint32_t x, std::uint32_t y) {
    return MulByte(Byte(x, 24), Byte(y, 24)) << 24 | MulByte(Byte(x, 16), Byte(y, 16)) << 16 |
           MulByte(Byte(x, 8), Byte(y, 8)) << 8 | MulByte(Byte(x, 0), Byte(y, 0));
}

// ---------------------------------------------------------------------------------------------
// Vertices

struct Vertex {
    double x = 0;
    double y = 0;
    std::uint32_t diffuse = 0xFFFFFFFF;
    // This struct holds only what the renderer uses: screen position, diffuse colour (opaque white
    // when the layout has none) and up to two coordinate pairs.
    float uv[2][2] = {};  // pairs 0 and 1; a pair the layout lacks repeats pair 0
};

// The pair count sits in bits 8 to 11, and the position takes 16 bytes. A layout with diffuse and
// one pair is 16 + 4 + 8 = 28 bytes.
int VertexStride(std::uint32_t format) {
    const int pairs = int(format >> 8 & 0xF);
    return 16 + ((format & kD3DFvfDiffuse) ? 4 : 0) + ((format & kD3DFvfSpecular) ? 4 : 0) +
           8 * pairs;
}

Vertex ReadVertex(const std::uint8_t* at, std::uint32_t format) {
    Vertex vertex;
    float position[2];
    // Only x and y of the 16 position bytes are read; the rest of the position is skipped.
    std::memcpy(position, at, sizeof position);
    vertex.x = position[0];
    vertex.y = position[1];
    int offset = 16;
    if (format & kD3DFvfDiffuse) {
        std::memcpy(&vertex.diffuse, at + offset, 4);
        offset += 4;
    }
    if (format & kD3DFvfSpecular) {
        // The specular colour is stepped over but never read.
        offset += 4;
    }
    const int pairs = int(format >> 8 & 0xF);
    for (int pair = 0; pair < 2; ++pair) {
        if (pair < pairs) {
            std::memcpy(vertex.uv[pair], at + offset + 8 * pair, 8);
        } else if (pairs > 0) {
            std::memcpy(vertex.uv[pair], vertex.uv[0], 8);
        }
    }
    return vertex;
}

bool IsFinite(const Vertex& vertex) {
    return std::isfinite(vertex.x) && std::isfinite(vertex.y);
}

// ---------------------------------------------------------------------------------------------
// Textures

// A texture as the stages sample it.
struct Sampler {
    const std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    std::uint32_t addressU = kD3DTaddressWrap;
    std::uint32_t addressV = kD3DTaddressWrap;
    std::uint32_t border = 0;
    bool linear = false;
    bool palettized = false;
    std::array<std::uint32_t, 256> palette{};
    // Until SetUpStage assigns the texture's format, this holds a layout built from an empty
    // format.
    Layout layout{DDPixelFormat{}};

    // The texel's index along one axis after addressing, or -1 for the border colour.
    static int Address(long long index, int size, std::uint32_t mode) {
        // For example, in wrap mode index -1 of size 4 becomes 3; in clamp mode index 7 becomes 3;
        // in border mode both give -1.
        if (index >= 0 && index < size) {
            return int(index);
        }
        switch (mode) {
            case kD3DTaddressClamp:
                return index < 0 ? 0 : size - 1;
            case kD3DTaddressBorder:
                return -1;
            default: {
                // In C++ the % of a negative index is negative or zero, so adding size brings it
                // into 0..size-1.
                const long long wrapped = index % size;
                return int(wrapped < 0 ? wrapped + size : wrapped);
            }
        }
    }

    std::uint32_t Fetch(int x, int y) const {
        // The coordinates must already be inside the texture. A palettized texel is a one-byte
        // index into the stage's palette.
        const std::uint8_t* at = pixels + std::size_t(y) * pitch + std::size_t(x) * layout.bytes;
        if (palettized) {
            return palette[*at];
        }
        return layout.ToArgb(layout.Read(at));
    }

    std::uint32_t Texel(long long tx, long long ty) const {
        const int x = Address(tx, width, addressU);
        const int y = Address(ty, height, addressV);
        // If either axis falls on the border, the whole texel is the border colour.
        if (x < 0 || y < 0) {
            return border;
        }
        return Fetch(x, y);
    }

    // Coordinates far outside any texture are pinned so that the texel arithmetic stays in
    // range; addressing treats them as any other outside coordinate.
    static double Pin(double value) {
        // Pinning keeps floor and llround of the scaled coordinate within long long, and turns NaN
        // into 0.
        constexpr double kLimit = 1e15;
        return std::isnan(value) ? 0.0 : std::clamp(value, -kLimit, kLimit);
    }

    std::uint32_t Sample(double u, double v) const {
        if (!linear) {
            const double inU = u * width;
            const double inV = v * height;
            // For a point sample inside the texture the texel is read directly, with no
            // addressing.
            if (inU >= 0 && inU < width && inV >= 0 && inV < height) {
                return Fetch(int(inU), int(inV));
            }
        }
        const double su = Pin(u * width);
        const double sv = Pin(v * height);
        if (!linear) {
            return Texel(static_cast<long long>(std::floor(su)),
                         static_cast<long long>(std::floor(sv)));
        }
        // Weights in 1/256 steps, rounded, so that a sample at a texel centre is that texel.
        const long long fx = std::llround((su - 0.5) * 256.0);
        const long long fy = std::llround((sv - 0.5) * 256.0);
        // The arithmetic shift and mask floor negative values too: su = 0.25 gives fx = -64, so x0
        // = -1 and wx = 192, and addressing then resolves texel -1.
        const long long x0 = fx >> 8;
        const long long y0 = fy >> 8;
        const std::uint32_t wx = std::uint32_t(fx & 0xFF);
        const std::uint32_t wy = std::uint32_t(fy & 0xFF);
        const std::uint32_t t00 = Texel(x0, y0);
        // With both weights zero, the sample is exactly t00 and the other three fetches are
        // skipped.
        if (wx == 0 && wy == 0) {
            return t00;
        }
        const std::uint32_t t10 = Texel(x0 + 1, y0);
        const std::uint32_t t01 = Texel(x0, y0 + 1);
        const std::uint32_t t11 = Texel(x0 + 1, y0 + 1);
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t top = Byte(t00, shift) * (256 - wx) + Byte(t10, shift) * wx;
            const std::uint32_t bottom = Byte(t01, shift) * (256 - wx) + Byte(t11, shift) * wx;
            // The weights multiply to 65536 in total, so adding 32768 and shifting by 16 rounds to
            // nearest and never exceeds 255.
            out |= ((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
        }
        return out;
    }
};

// ---------------------------------------------------------------------------------------------
// Attributes over a triangle: each one a plane in screen space

enum Attribute { kAlpha, kRed, kGreen, kBlue, kU0, kV0, kU1, kV1, kAttributeCount };

// Colour attributes are 0..255. Coordinate attributes map to uv[pair][axis], so kU1 (6) reads
// uv[1][0].
double AttributeOf(const Vertex& vertex, int attribute) {
    switch (attribute) {
        case kAlpha:
            return Byte(vertex.diffuse, 24);
        case kRed:
            return Byte(vertex.diffuse, 16);
        case kGreen:
            return Byte(vertex.diffuse, 8);
        case kBlue:
            return Byte(vertex.diffuse, 0);
        default:
            return vertex.uv[(attribute - kU0) / 2][(attribute - kU0) % 2];
    }
}

// Each attribute is value at (originX, originY) plus dx per pixel step right and dy per pixel step
// down.
struct Planes {
    double originX = 0;
    double originY = 0;
    double value[kAttributeCount] = {};
    double dx[kAttributeCount] = {};
    double dy[kAttributeCount] = {};

    // The planes through three vertices; false when they do not span an area.
    bool Set(const Vertex& v0, const Vertex& v1, const Vertex& v2) {
        const double x1 = v1.x - v0.x;
        const double y1 = v1.y - v0.y;
        const double x2 = v2.x - v0.x;
        const double y2 = v2.y - v0.y;
        // The area is twice the signed area of the triangle; it is zero for collinear vertices.
        const double area = x1 * y2 - x2 * y1;
        if (area == 0 || !std::isfinite(area)) {
            return false;
        }
        originX = v0.x;
        originY = v0.y;
        for (int i = 0; i < kAttributeCount; ++i) {
            const double a0 = AttributeOf(v0, i);
            const double a1 = AttributeOf(v1, i) - a0;
            const double a2 = AttributeOf(v2, i) - a0;
            value[i] = a0;
            // The gradient follows from solving the two edge equations. For vertices (0,0) = 0,
            // (10,0) = 10 and (0,10) = 0, the area is 100, dx = (10 * 10 - 0) / 100 = 1 and dy =
            // 0.
            dx[i] = (a1 * y2 - a2 * y1) / area;
            dy[i] = (a2 * x1 - a1 * x2) / area;
        }
        return true;
    }
    // Along a line: the attributes change with the parameter t of the segment only.
    void SetLine(const Vertex& a, const Vertex& b) {
        // Here dx is the change over the whole segment, so Line evaluates value + dx * t for t in
        // 0..1.
        for (int i = 0; i < kAttributeCount; ++i) {
            value[i] = AttributeOf(a, i);
            dx[i] = AttributeOf(b, i) - value[i];
            dy[i] = 0;
        }
    }
};

// The test is written as !(value > 0) so that NaN maps to 0 along with negatives. Values are
// rounded: 254.5 gives 255.
std::uint32_t ColourByte(double value) {
    if (!(value > 0)) {
        return 0;
    }
    return value >= 255 ? 255 : std::uint32_t(value + 0.5);
}

// ---------------------------------------------------------------------------------------------
// Integer helpers of the coverage test

long long FloorDiv(long long a, long long b) {
    // C++ division truncates toward zero, so this adjusts it: -7 / 2 gives -3 with remainder -1,
    // and the result is moved down to -4.
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
long long CeilDiv(long long a, long long b) {
    return -FloorDiv(-a, b);
}

struct Point {
    double x;
    double y;
};

struct FixedPoint {
    long long x;
    long long y;
};

// One Sutherland-Hodgman pass against x >= bound (axis 0) or y >= bound (axis 1), or <= with
// `keepBelow`. The crossing of an edge is computed from its endpoints in a fixed order, so that
// two triangles sharing the edge get the very same point.
std::vector<Point> ClipPass(const std::vector<Point>& polygon, int axis, double bound,
                            bool keepBelow) {
    std::vector<Point> out;
    // A polygon already clipped down to fewer than two points stays empty through the later
    // passes.
    if (polygon.size() < 2) {
        return out;
    }
    auto coord = [axis](const Point& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const Point& p) { return keepBelow ? coord(p) <= bound : coord(p) >= bound; };
    auto crossing = [&](Point a, Point b) {
        // The endpoints are ordered by (x, y) so the crossing does not depend on which way round
        // the edge is walked.
        if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y)) {
            std::swap(a, b);
        }
        const double t = (bound - coord(a)) / (coord(b) - coord(a));
        Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        (axis == 0 ? p.x : p.y) = bound;
        return p;
    };
    // Starting from the last vertex lets the closing edge be clipped like the others.
    Point previous = polygon.back();
    for (const Point& current : polygon) {
        const bool previousIn = inside(previous);
        const bool currentIn = inside(current);
        if (previousIn != currentIn) {
            // The crossing is emitted before the current vertex, which keeps the polygon's winding
            // order.
            out.push_back(crossing(previous, current));
        }
        if (currentIn) {
            out.push_back(current);
        }
        previous = current;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The renderer: the device's state resolved for one DrawPrimitive or Clear

struct StageSetup {
    // The renderer skips inactive stages; only SetUpStage sets this flag.
    bool active = false;
    std::uint32_t colorOp = kD3DTopDisable;
    std::uint32_t colorArg1 = kD3DTaTexture;
    std::uint32_t colorArg2 = kD3DTaCurrent;
    std::uint32_t alphaOp = kD3DTopDisable;
    std::uint32_t alphaArg1 = kD3DTaTexture;
    std::uint32_t alphaArg2 = kD3DTaCurrent;
    int pair = 0;
    bool minLinear = false;
    bool magLinear = false;
    Sampler sampler;
};

// A stage's setup from its states and its texture's pixels (`pairs`: the coordinate pairs the
// vertices hold).
void SetUpStage(StageSetup& setup, const std::uint32_t* states, int pairs, const DDSurface& texture,
                const std::uint8_t* pixels, int pitch, const DDPalette* palette) {
    auto state = [states](D3DStageState which) { return states[int(which)]; };
    setup.active = true;
    setup.colorOp = state(D3DStageState::ColorOp);
    setup.colorArg1 = state(D3DStageState::ColorArg1);
    setup.colorArg2 = state(D3DStageState::ColorArg2);
    setup.alphaOp = state(D3DStageState::AlphaOp);
    setup.alphaArg1 = state(D3DStageState::AlphaArg1);
    setup.alphaArg2 = state(D3DStageState::AlphaArg2);
    const std::uint32_t index = state(D3DStageState::TexCoordIndex);
    // A coordinate index the vertices do not carry falls back to pair 0: index 1 with only one
    // pair reads pair 0.
    setup.pair = index < 2 && int(index) < pairs ? int(index) : 0;
    setup.minLinear = state(D3DStageState::MinFilter) == kD3DFilterLinear;
    setup.magLinear = state(D3DStageState::MagFilter) == kD3DFilterLinear;
    Sampler& sampler = setup.sampler;
    sampler.pixels = pixels;
    sampler.pitch = pitch;
    sampler.width = texture.Width();
    sampler.height = texture.Height();
    sampler.addressU = state(D3DStageState::AddressU);
    sampler.addressV = state(D3DStageState::AddressV);
    sampler.border = state(D3DStageState::BorderColor);
    sampler.layout = Layout(texture.Format());
    sampler.palettized = texture.Format().paletteIndexed;
    if (!sampler.palettized) {
        return;
    }
    // Without a palette every index is opaque black; a plain palette's colours are opaque.
    sampler.palette.fill(0xFF000000u);
    if (palette) {
        palette->GetEntries(sampler.palette.data());
        // Entries from a palette without alpha are forced opaque.
        if (!palette->HasAlpha()) {
            for (std::uint32_t& entry : sampler.palette) {
                entry |= 0xFF000000u;
            }
        }
    }
}

// Any argument other than texture or diffuse reads the colour carried from the previous stage.
std::uint32_t Argument(std::uint32_t arg, std::uint32_t texel, std::uint32_t diffuse,
                       std::uint32_t current) {
    switch (arg) {
        case kD3DTaTexture:
            return texel;
        case kD3DTaDiffuse:
            return diffuse;
        default:
            return current;
    }
}

// The operation on two colours; the caller picks the channels it wants from the result.
std::uint32_t Operate(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
    // Unknown operations pass arg1 through, as SelectArg1 does.
    switch (op) {
        case kD3DTopSelectArg1:
            return arg1;
        case kD3DTopSelectArg2:
            return arg2;
        case kD3DTopModulate:
            // White is the common vertex colour: multiplying by it changes nothing.
            if (arg2 == 0xFFFFFFFFu) {
                return arg1;
            }
            // Both short-cuts give the same result as Modulate, because MulByte by 255 returns the
            // other factor unchanged.
            return arg1 == 0xFFFFFFFFu ? arg2 : Modulate(arg1, arg2);
        default:
            return arg1;
    }
}

// The blend factor of one channel (at `shift`) for the given source and destination.
std::uint32_t Factor(std::uint32_t blend, std::uint32_t src, std::uint32_t dst, int shift) {
    // The alpha-based factors use the alpha byte for every channel. The colour-based factors use
    // the channel at shift. Unknown values give 0.
    switch (blend) {
        case kD3DBlendZero:
            return 0;
        case kD3DBlendOne:
            return 255;
        case kD3DBlendSrcColor:
            return Byte(src, shift);
        case kD3DBlendInvSrcColor:
            return 255 - Byte(src, shift);
        case kD3DBlendSrcAlpha:
            return Byte(src, 24);
        case kD3DBlendInvSrcAlpha:
            return 255 - Byte(src, 24);
        case kD3DBlendDestAlpha:
            return Byte(dst, 24);
        case kD3DBlendInvDestAlpha:
            return 255 - Byte(dst, 24);
        case kD3DBlendDestColor:
            return Byte(dst, shift);
        case kD3DBlendInvDestColor:
            return 255 - Byte(dst, shift);
        default:
            return 0;
    }
}

// A Renderer is built for one Clear or DrawPrimitive. The caller fills stages and the blend and
// cull fields, then calls Prepare before any Triangle or Line.
class Renderer {
public:
    Renderer(DDSurface& target, std::uint8_t* pixels, int pitch, DDRect clip)
        : mPixels(pixels), mPitch(pitch), mLayout(target.Format()), mClip(clip) {}

    StageSetup stages[kD3DStageCount];
    bool blend = false;
    std::uint32_t srcBlend = kD3DBlendOne;
    std::uint32_t destBlend = kD3DBlendZero;
    std::uint32_t cull = kD3DCullCounterClockwise;
    // Picks the blending formula once per draw.
    void Prepare() {
        // With blending off, every pixel overwrites the target.
        mBlendKind = BlendKind::Replace;
        if (!blend) {
            return;
        }
        mBlendKind = BlendKind::Other;
        // These three pairs get dedicated formulas in Blend; any other pair goes through Factor
        // channel by channel.
        if (srcBlend == kD3DBlendSrcAlpha && destBlend == kD3DBlendInvSrcAlpha) {
            mBlendKind = BlendKind::Alpha;
        } else if (srcBlend == kD3DBlendSrcAlpha && destBlend == kD3DBlendOne) {
            mBlendKind = BlendKind::AlphaAdd;
        } else if (srcBlend == kD3DBlendOne && destBlend == kD3DBlendOne) {
            mBlendKind = BlendKind::Add;
        }
    }

    // The colour is converted to the target format once. The rect must lie inside the target;
    // Clear passes it already intersected with the viewport.
    void Fill(const DDRect& rect, std::uint32_t argb) {
        const std::uint32_t value = mLayout.FromArgb(argb);
        for (int y = rect.top; y < rect.bottom; ++y) {
            std::uint8_t* at = Row(y) + std::size_t(rect.left) * mLayout.bytes;
            for (int x = rect.left; x < rect.right; ++x, at += mLayout.bytes) {
                mLayout.Write(at, value);
            }
        }
    }

    // `reversed` marks the odd triangles of a strip, whose winding counts the other way round.
    void Triangle(const Vertex& v0, const Vertex& v1, const Vertex& v2, bool reversed) {
        // A vertex with a non-finite position drops the whole triangle.
        if (!IsFinite(v0) || !IsFinite(v1) || !IsFinite(v2)) {
            return;
        }
        const double area = (v1.x - v0.x) * (v2.y - v0.y) - (v2.x - v0.x) * (v1.y - v0.y);
        // Odd strip triangles flip the sign, so that a strip whose triangles all face the same way
        // is culled consistently.
        const double facing = reversed ? -area : area;
        if ((cull == kD3DCullCounterClockwise && facing < 0) ||
            (cull == kD3DCullClockwise && facing > 0)) {
            return;
        }
        Planes planes;
        // Degenerate or overflowing triangles are dropped here, before any clipping work.
        if (!planes.Set(v0, v1, v2)) {
            return;
        }
        SetFilters(planes);
        // When all three colours match, colour interpolation is skipped and that colour is used as
        // it is.
        SetAttributes(v0.diffuse == v1.diffuse && v1.diffuse == v2.diffuse, v0.diffuse);

        // Clip to the target area widened by one pixel: every pixel centre that can be covered
        // stays inside, and the snapped coordinates stay small.
        std::vector<Point> polygon{{v0.x, v0.y}, {v1.x, v1.y}, {v2.x, v2.y}};
        // The order is left, right, top, bottom. Each pass may add a vertex, so a triangle can
        // grow into a polygon of up to seven points.
        polygon = ClipPass(polygon, 0, mClip.left - 1.0, false);
        polygon = ClipPass(polygon, 0, double(mClip.right), true);
        polygon = ClipPass(polygon, 1, mClip.top - 1.0, false);
        polygon = ClipPass(polygon, 1, double(mClip.bottom), true);
        // A triangle that lies wholly outside clips down to nothing.
        if (polygon.size() < 3) {
            return;
        }
        std::vector<FixedPoint> fixed;
        for (const Point& p : polygon) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                return;
            }
            // The clamp guards against rounding putting a point just past the bounds. Together
            // with the clip, it keeps the sub-pixel products in Cover far within long long.
            const double x = std::clamp(p.x, mClip.left - 1.0, double(mClip.right));
            const double y = std::clamp(p.y, mClip.top - 1.0, double(mClip.bottom));
            fixed.push_back({std::llround(x * kSubScale), std::llround(y * kSubScale)});
        }
        // The clipped convex polygon is split as a fan around its first point.
        for (std::size_t i = 1; i + 1 < fixed.size(); ++i) {
            Cover(fixed[0], fixed[i], fixed[i + 1], planes);
        }
    }

    void Line(const Vertex& a, const Vertex& b) {
        if (!IsFinite(a) || !IsFinite(b)) {
            return;
        }
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        if (dx == 0 && dy == 0) {
            return;
        }
        Planes planes;
        planes.SetLine(a, b);
        // The pixel count along the major axis turns the per-segment change into a per-pixel
        // change for choosing the filter.
        SetFilters(planes, 1.0 / std::max(std::fabs(dx), std::fabs(dy)));
        SetAttributes(a.diffuse == b.diffuse, a.diffuse);
        // Ties go to x: a 45-degree line steps one pixel at a time in x.
        const bool xMajor = std::fabs(dx) >= std::fabs(dy);
        const double from = xMajor ? a.x : a.y;
        const double to = xMajor ? b.x : b.y;
        const double minorFrom = xMajor ? a.y : a.x;
        const double minorTo = xMajor ? b.y : b.x;
        const int clipLow = xMajor ? mClip.left : mClip.top;
        // The high bounds are inclusive pixel indices, hence the minus one.
        const int clipHigh = (xMajor ? mClip.right : mClip.bottom) - 1;
        const int minorLow = xMajor ? mClip.top : mClip.left;
        const int minorHigh = (xMajor ? mClip.bottom : mClip.right) - 1;
        // A pixel is drawn where the line leaves it: past its centre by half a pixel in the
        // direction of travel. So a strip's shared vertex is drawn once, by the later segment.
        double first = 0;
        double last = 0;
        if (to > from) {
            // For example, from 2.0 to 5.0: first = floor(1.5) + 1 = 2 and last = floor(4.5) = 4,
            // so pixels 2 to 4 are drawn; a next segment from 5.0 starts at pixel 5.
            first = std::floor(from - 0.5) + 1;
            last = std::floor(to - 0.5);
        } else {
            // Walking backward from 5.0 to 2.0: first = ceil(2.5) = 3 and last = ceil(5.5) - 1 =
            // 5.
            first = std::ceil(to + 0.5);
            last = std::ceil(from + 0.5) - 1;
        }
        first = std::max(first, double(clipLow));
        last = std::min(last, double(clipHigh));
        if (first > last) {
            return;
        }
        for (long long m = static_cast<long long>(first); m <= static_cast<long long>(last); ++m) {
            // The clamp keeps the attributes within the segment's endpoint values at the end
            // pixels.
            const double t = std::clamp((double(m) - from) / (to - from), 0.0, 1.0);
            // The minor coordinate is rounded to the nearest pixel: 3.5 goes to 4.
            const double minor = std::floor(minorFrom + (minorTo - minorFrom) * t + 0.5);
            // A pixel off the clip on the minor axis is skipped, but the loop goes on, since the
            // line may come back inside.
            if (!(minor >= minorLow && minor <= minorHigh)) {
                continue;
            }
            const int x = xMajor ? int(m) : int(minor);
            const int y = xMajor ? int(minor) : int(m);
            double values[kAttributeCount];
            for (int i = 0; i < kAttributeCount; ++i) {
                values[i] = planes.value[i] + planes.dx[i] * t;
            }
            Plot(x, y, values);
        }
    }

private:
    std::uint8_t* Row(int y) { return mPixels + std::size_t(y) * mPitch; }

    // Minification or magnification, by how many texels one pixel step crosses; `perPixel`
    // scales the planes' steps to one pixel.
    void SetFilters(const Planes& planes, double perPixel = 1.0) {
        // Only active stages are set; the sampler's linear flag is then read by every Sample in
        // this draw.
        for (StageSetup& stage : stages) {
            if (!stage.active) {
                continue;
            }
            const int u = kU0 + 2 * stage.pair;
            const double w = stage.sampler.width;
            const double h = stage.sampler.height;
            // This counts the texels one pixel step crosses: a u step of 0.01 per pixel on a
            // 256-wide texture crosses 2.56 texels, so the sample is minified.
            const double across = std::hypot(planes.dx[u] * w, planes.dx[u + 1] * h);
            const double down = std::hypot(planes.dy[u] * w, planes.dy[u + 1] * h);
            const bool minified = std::max(across, down) * perPixel > 1.0;
            stage.sampler.linear = minified ? stage.minLinear : stage.magLinear;
        }
    }

    // Covers the pixel centres inside a snapped triangle, with the top-left rule.
    void Cover(FixedPoint a, FixedPoint b, FixedPoint c, const Planes& planes) {
        // Snapping can collapse a thin triangle to zero area, in which case it covers nothing.
        long long area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (area == 0) {
            return;
        }
        if (area < 0) {
            // Swapping makes every triangle positively wound, so one set of edge tests serves both
            // windings.
            std::swap(b, c);
        }
        const FixedPoint corners[3] = {a, b, c};
        const long long minY = std::min({a.y, b.y, c.y});
        const long long maxY = std::max({a.y, b.y, c.y});
        // Rows are whole pixels at or inside the vertical extent: a top of 2637 (10.3 pixels)
        // starts at row 11.
        const long long firstRow = std::max<long long>(CeilDiv(minY, 1 << kSubBits), mClip.top);
        const long long lastRow =
            std::min<long long>(FloorDiv(maxY, 1 << kSubBits), mClip.bottom - 1);
        for (long long row = firstRow; row <= lastRow; ++row) {
            const long long y = row << kSubBits;
            long long left = mClip.left;
            long long right = mClip.right - 1;
            // The loop stops early once the span is empty.
            for (int e = 0; e < 3 && left <= right; ++e) {
                const FixedPoint& from = corners[e];
                const FixedPoint& to = corners[(e + 1) % 3];
                const long long dx = to.x - from.x;
                const long long dy = to.y - from.y;
                // Top and left edges are those with dy < 0, or horizontal with dx > 0, in this
                // winding.
                const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
                // The -1 on other edges makes a pixel lying exactly on them count as outside, so a
                // pixel on an edge shared by two triangles is drawn by only one of them.
                const long long c = dx * (y - from.y) + dy * from.x + (topLeft ? 0 : -1);
                // Inside: c - dy * x >= 0, x in sub-pixel units (pixel << kSubBits).
                if (dy == 0) {
                    // On a horizontal edge, the test does not depend on x, so it either keeps the
                    // whole row or empties it.
                    if (c < 0) {
                        right = left - 1;
                    }
                } else if (dy > 0) {
                    // With dy > 0 the test bounds x from above: x <= c / (dy * 256) in whole
                    // pixels.
                    right = std::min(right, FloorDiv(c, dy << kSubBits));
                } else {
                    // With dy < 0 dividing flips the inequality, so the test bounds x from below.
                    left = std::max(left, CeilDiv(c, dy << kSubBits));
                }
            }
            if (left <= right) {
                Span(int(row), int(left), int(right), planes);
            }
        }
    }

    // Only the attributes that the pixels use are interpolated: the colour unless it is the
    // same at every vertex, and the coordinate pairs of the active stages.
    void SetAttributes(bool flat, std::uint32_t diffuse) {
        // mUsed lists at most 4 colour and 4 coordinate indices, which fits kAttributeCount.
        mFlat = flat;
        mFlatDiffuse = diffuse;
        mUsedCount = 0;
        if (!flat) {
            for (int i = kAlpha; i <= kBlue; ++i) {
                mUsed[mUsedCount++] = i;
            }
        }
        for (int pair = 0; pair < 2; ++pair) {
            const bool used = std::any_of(
                std::begin(stages), std::end(stages),
                [pair](const StageSetup& stage) { return stage.active && stage.pair == pair; });
            if (used) {
                mUsed[mUsedCount++] = kU0 + 2 * pair;
                mUsed[mUsedCount++] = kV0 + 2 * pair;
            }
        }
    }

    void Span(int y, int left, int right, const Planes& planes) {
        // Attributes not in mUsed stay zero; Shade reads only those it needs.
        double values[kAttributeCount] = {};
        for (int k = 0; k < mUsedCount; ++k) {
            const int i = mUsed[k];
            // The attributes are evaluated once at the span's left pixel; after that each pixel
            // only adds dx.
            values[i] = planes.value[i] + planes.dx[i] * (left - planes.originX) +
                        planes.dy[i] * (y - planes.originY);
        }
        for (int x = left; x <= right; ++x) {
            Plot(x, y, values);
            for (int k = 0; k < mUsedCount; ++k) {
                values[mUsed[k]] += planes.dx[mUsed[k]];
            }
        }
    }

    std::uint32_t Shade(const double* values) const {
        const std::uint32_t diffuse =
            mFlat ? mFlatDiffuse
                  : ColourByte(values[kAlpha]) << 24 | ColourByte(values[kRed]) << 16 |
                        ColourByte(values[kGreen]) << 8 | ColourByte(values[kBlue]);
        std::uint32_t current = diffuse;
        for (const StageSetup& stage : stages) {
            if (!stage.active) {
                // The stages form a chain that ends at the first inactive one, matching how
                // DrawPrimitive sets them up.
                break;
            }
            const double u = values[kU0 + 2 * stage.pair];
            const double v = values[kV0 + 2 * stage.pair];
            const std::uint32_t texel = stage.sampler.Sample(u, v);
            const std::uint32_t colour =
                Operate(stage.colorOp, Argument(stage.colorArg1, texel, diffuse, current),
                        Argument(stage.colorArg2, texel, diffuse, current));
            // With the alpha operation disabled, alpha is carried over from the previous stage, or
            // from the diffuse colour at stage 0.
            std::uint32_t alpha = current;
            if (stage.alphaOp != kD3DTopDisable) {
                alpha = Operate(stage.alphaOp, Argument(stage.alphaArg1, texel, diffuse, current),
                                Argument(stage.alphaArg2, texel, diffuse, current));
            }
            current = (alpha & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
        return current;
    }

    void Plot(int x, int y, const double* values) {
        const std::uint32_t src = Shade(values);
        std::uint8_t* at = Row(y) + std::size_t(x) * mLayout.bytes;
        // With source-alpha blending a transparent pixel leaves the target as it is.
        const std::uint32_t alpha = src >> 24;
        // Both alpha formulas would leave the target unchanged here, so the read and the write are
        // skipped.
        if (alpha == 0 && (mBlendKind == BlendKind::Alpha || mBlendKind == BlendKind::AlphaAdd)) {
            return;
        }
        // At alpha 255 the Alpha formula yields src, so it is written directly without reading the
        // target.
        if (mBlendKind == BlendKind::Replace || (alpha == 255 && mBlendKind == BlendKind::Alpha)) {
            mLayout.Write(at, mLayout.FromArgb(src));
            return;
        }
        // The target pixel is read back as ARGB, blended, and converted to the target format
        // again.
        const std::uint32_t dst = mLayout.ToArgb(mLayout.Read(at));
        mLayout.Write(at, mLayout.FromArgb(Blend(src, dst)));
    }

    // src x source factor + dst x destination factor, channel by channel, at most 255; the
    // common factor pairs are the same formula written out.
    std::uint32_t Blend(std::uint32_t src, std::uint32_t dst) const {
        const std::uint32_t alpha = src >> 24;
        switch (mBlendKind) {
            case BlendKind::Alpha:
                return EachChannel(src, dst, [alpha](std::uint32_t s, std::uint32_t d) {
                    // For example, s = 200, d = 100 and alpha = 128 give (25600 + 12700 + 127) /
                    // 255 = 150.
                    return (s * alpha + d * (255 - alpha) + 127) / 255;
                });
            case BlendKind::AlphaAdd:
                return EachChannel(src, dst, [alpha](std::uint32_t s, std::uint32_t d) {
                    // The additive result is capped at 255 per channel, so a sum that overflows
                    // stays at full intensity.
                    return std::min<std::uint32_t>(255, d + MulByte(s, alpha));
                });
            case BlendKind::Add:
                return EachChannel(src, dst, [](std::uint32_t s, std::uint32_t d) {
                    return std::min<std::uint32_t>(255, s + d);
                });
            default:
                break;
        }
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Each product is at most 255 * 255, so the sum fits easily; dividing by 255 rounds
            // it, and the result is capped at 255.
            const std::uint32_t sum = Byte(src, shift) * Factor(srcBlend, src, dst, shift) +
                                      Byte(dst, shift) * Factor(destBlend, src, dst, shift);
            out |= std::min<std::uint32_t>(255, (sum + 127) / 255) << shift;
        }
        return out;
    }

    template <typename Formula>
    static std::uint32_t EachChannel(std::uint32_t src, std::uint32_t dst, Formula formula) {
        return formula(Byte(src, 24), Byte(dst, 24)) << 24 |
               formula(Byte(src, 16), Byte(dst, 16)) << 16 |
               formula(Byte(src, 8), Byte(dst, 8)) << 8 | formula(Byte(src, 0), Byte(dst, 0));
    }

    enum class BlendKind { Replace, Alpha, AlphaAdd, Add, Other };
    BlendKind mBlendKind = BlendKind::Replace;
    bool mFlat = false;
    std::uint32_t mFlatDiffuse = 0;
    // Holds the attribute indices that Span steps, in the order SetAttributes listed them.
    int mUsed[kAttributeCount] = {};
    int mUsedCount = 0;
    std::uint8_t* mPixels;
    int mPitch;
    Layout mLayout;
    DDRect mClip;
};

// The result can be empty or inverted when the rects do not overlap; callers check its width and
// height.
DDRect Intersect(const DDRect& a, const DDRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and what the machine reports

DDResult QueryDirect3D(const std::shared_ptr<DDraw>& ddraw, std::shared_ptr<D3D>* out) {
    if (!out) {
        return kDDErrInvalidParams;
    }
    // The output is cleared first, so every failure leaves it null.
    out->reset();
    // A nonzero result from DDInjectedResult for this call's name is returned as the call's
    // result; the later entry points check the same way.
    if (const DDResult failed = DDInjectedResult("QueryDirect3D")) {
        return failed;
    }
    if (!ddraw) {
        return kDDErrInvalidObject;
    }
    out->reset(new D3D());
    return kDDOk;
}

DDResult GetAdapterIdentity(DDDeviceIdentity* identity) {
    if (!identity) {
        return kDDErrInvalidParams;
    }
    if (const DDResult failed = DDInjectedResult("GetAdapterIdentity")) {
        return failed;
    }
    const DDConfig config = GetDDConfig();
    // A config without an adapter identity makes this call report unsupported.
    if (!config.adapterIdentity) {
        return kDDErrUnsupported;
    }
    *identity = *config.adapterIdentity;
    return kDDOk;
}

DDDisplayMode DesktopMode() {
    return GetDDConfig().desktop;
}

std::string SystemFolder() {
    return GetDDConfig().systemFolder;
}

void EnableSoftware3D() {
    // CreateDevice fails with kDDErrNo3D until this flag is set in the config.
    DDConfig config = GetDDConfig();
    config.device3D = true;
    const std::string program = ExecutablePath();
    // An empty executable path leaves the configured driver name as it was.
    if (!program.empty()) {
        config.identity.driver = program;
    }
    SetDDConfig(config);
}

DDResult D3D::CreateDevice(std::shared_ptr<DDSurface> target, std::shared_ptr<D3DDevice>* out) {
    if (!out) {
        return kDDErrInvalidParams;
    }
    out->reset();
    if (const DDResult failed = DDInjectedResult("CreateDevice")) {
        return failed;
    }
    if (!GetDDConfig().device3D) {
        return kDDErrNo3D;
    }
    // The target must be flagged as a 3D device and have a format the Layout can both read and
    // write.
    if (!target || !(target->Caps() & kDDCaps3DDevice) || !IsRenderFormat(target->Format())) {
        return kDDErrInvalidParams;
    }
    out->reset(new D3DDevice(std::move(target)));
    return kDDOk;
}

// ---------------------------------------------------------------------------------------------
// The device's state

D3DDevice::D3DDevice(std::shared_ptr<DDSurface> target) : mTarget(std::move(target)) {
    // The viewport covers the whole target until SetViewport narrows it.
    mViewport = {0, 0, mTarget->Width(), mTarget->Height(), 0.0f, 1.0f};
    auto render = [this](D3DRenderState state, std::uint32_t value) {
        mRenderStates[int(state)] = value;
    };
    render(D3DRenderState::AlphaBlendEnable, 0);
    render(D3DRenderState::SrcBlend, kD3DBlendOne);
    render(D3DRenderState::DestBlend, kD3DBlendZero);
    render(D3DRenderState::CullMode, kD3DCullCounterClockwise);
    render(D3DRenderState::Lighting, 1);
    render(D3DRenderState::DitherEnable, 0);
    render(D3DRenderState::SpecularEnable, 0);
    render(D3DRenderState::ZEnable, 0);
    render(D3DRenderState::ZWriteEnable, 1);
    // Only stage 0 starts enabled (texture times current, alpha from the texture); each stage
    // reads the coordinate pair that has its own index.
    for (int stage = 0; stage < kD3DStageCount; ++stage) {
        std::uint32_t* states = mStages[stage].states;
        auto set = [states](D3DStageState state, std::uint32_t value) {
            states[int(state)] = value;
        };
        set(D3DStageState::ColorOp, stage == 0 ? kD3DTopModulate : kD3DTopDisable);
        set(D3DStageState::ColorArg1, kD3DTaTexture);
        set(D3DStageState::ColorArg2, kD3DTaCurrent);
        set(D3DStageState::AlphaOp, stage == 0 ? kD3DTopSelectArg1 : kD3DTopDisable);
        set(D3DStageState::AlphaArg1, kD3DTaTexture);
        set(D3DStageState::AlphaArg2, kD3DTaCurrent);
        set(D3DStageState::TexCoordIndex, std::uint32_t(stage));
        set(D3DStageState::AddressU, kD3DTaddressWrap);
        set(D3DStageState::AddressV, kD3DTaddressWrap);
        set(D3DStageState::BorderColor, 0);
        set(D3DStageState::MagFilter, kD3DFilterPoint);
        set(D3DStageState::MinFilter, kD3DFilterPoint);
        set(D3DStageState::MipFilter, kD3DFilterPoint);
    }
}

D3DDevice::~D3DDevice() = default;

void D3DDevice::EnableTrace(bool on) {
    // The trace is emptied whether tracing is turned on or off.
    mTracing = on;
    mTrace.clear();
}

void D3DDevice::Record(D3DTraceEntry::Kind kind, int stage, int state, std::uint32_t value,
                       const DDSurface* texture) {
    if (!mTracing) {
        return;
    }
    D3DTraceEntry entry;
    entry.kind = kind;
    entry.stage = stage;
    entry.state = state;
    entry.value = value;
    entry.texture = texture;
    mTrace.push_back(std::move(entry));
}

DDResult D3DDevice::GetCaps(D3DDeviceCaps* caps) const {
    if (!caps) {
        return kDDErrInvalidParams;
    }
    if (const DDResult failed = DDInjectedResult("GetCaps")) {
        return failed;
    }
    *caps = GetDDConfig().caps3D;
    return kDDOk;
}

DDResult D3DDevice::EnumTextureFormats(std::vector<DDPixelFormat>* formats) const {
    if (!formats) {
        return kDDErrInvalidParams;
    }
    if (const DDResult failed = DDInjectedResult("EnumTextureFormats")) {
        return failed;
    }
    *formats = GetDDConfig().caps3D.textureFormats;
    return kDDOk;
}

DDResult D3DDevice::SetViewport(const D3DViewport& viewport) {
    if (const DDResult failed = DDInjectedResult("SetViewport")) {
        return failed;
    }
    // The sums are done in 64 bits so that a large x plus width cannot overflow past the check.
    const bool inside = viewport.x >= 0 && viewport.y >= 0 && viewport.width > 0 &&
                        viewport.height > 0 &&
                        std::int64_t{viewport.x} + viewport.width <= mTarget->Width() &&
                        std::int64_t{viewport.y} + viewport.height <= mTarget->Height();
    if (!inside) {
        return kDDErrInvalidParams;
    }
    mViewport = viewport;
    return kDDOk;
}

DDResult D3DDevice::GetViewport(D3DViewport* viewport) const {
    if (!viewport) {
        return kDDErrInvalidParams;
    }
    *viewport = mViewport;
    return kDDOk;
}

DDResult D3DDevice::SetRenderTarget(std::shared_ptr<DDSurface> target) {
    if (const DDResult failed = DDInjectedResult("SetRenderTarget")) {
        return failed;
    }
    if (!target || !(target->Caps() & kDDCaps3DDevice) || !IsRenderFormat(target->Format())) {
        return kDDErrInvalidParams;
    }
    mTarget = std::move(target);
    // A new target resets the viewport to its full size, since the old viewport may not fit it.
    mViewport = {0, 0, mTarget->Width(), mTarget->Height(), 0.0f, 1.0f};
    return kDDOk;
}

DDResult D3DDevice::BeginScene() {
    if (const DDResult failed = DDInjectedResult("BeginScene")) {
        return failed;
    }
    // Scenes do not nest: a second BeginScene fails, and so does an EndScene outside a scene.
    if (mInScene) {
        return kD3DErrSceneInScene;
    }
    mInScene = true;
    Record(D3DTraceEntry::Kind::BeginScene);
    return kDDOk;
}

DDResult D3DDevice::EndScene() {
    if (const DDResult failed = DDInjectedResult("EndScene")) {
        return failed;
    }
    if (!mInScene) {
        return kD3DErrSceneNotInScene;
    }
    mInScene = false;
    Record(D3DTraceEntry::Kind::EndScene);
    return kDDOk;
}

DDResult D3DDevice::SetRenderState(D3DRenderState state, std::uint32_t value) {
    if (const DDResult failed = DDInjectedResult("SetRenderState")) {
        return failed;
    }
    // State values are stored unchecked; only the index is validated.
    if (int(state) < 0 || state >= D3DRenderState::Count) {
        return kDDErrInvalidParams;
    }
    mRenderStates[int(state)] = value;
    Record(D3DTraceEntry::Kind::RenderState, 0, int(state), value);
    return kDDOk;
}

DDResult D3DDevice::GetRenderState(D3DRenderState state, std::uint32_t* value) const {
    if (!value || int(state) < 0 || state >= D3DRenderState::Count) {
        return kDDErrInvalidParams;
    }
    *value = mRenderStates[int(state)];
    return kDDOk;
}

DDResult D3DDevice::SetTextureStageState(int stage, D3DStageState state, std::uint32_t value) {
    if (const DDResult failed = DDInjectedResult("SetTextureStageState")) {
        return failed;
    }
    if (stage < 0 || stage >= kD3DStageCount || int(state) < 0 || state >= D3DStageState::Count) {
        return kDDErrInvalidParams;
    }
    mStages[stage].states[int(state)] = value;
    Record(D3DTraceEntry::Kind::StageState, stage, int(state), value);
    return kDDOk;
}

DDResult D3DDevice::GetTextureStageState(int stage, D3DStageState state,
                                         std::uint32_t* value) const {
    if (!value || stage < 0 || stage >= kD3DStageCount || int(state) < 0 ||
        state >= D3DStageState::Count) {
        return kDDErrInvalidParams;
    }
    *value = mStages[stage].states[int(state)];
    return kDDOk;
}

DDResult D3DDevice::SetTexture(int stage, std::shared_ptr<DDSurface> texture) {
    if (const DDResult failed = DDInjectedResult("SetTexture")) {
        return failed;
    }
    // A null texture is accepted and clears the stage, which then ends the stage chain at draw
    // time.
    if (stage < 0 || stage >= kD3DStageCount || (texture && !(texture->Caps() & kDDCapsTexture))) {
        return kDDErrInvalidParams;
    }
    mStages[stage].texture = std::move(texture);
    // The trace keeps a raw pointer to the texture and takes no ownership of it.
    Record(D3DTraceEntry::Kind::Texture, stage, 0, 0, mStages[stage].texture.get());
    return kDDOk;
}

std::shared_ptr<DDSurface> D3DDevice::GetTexture(int stage) const {
    return stage >= 0 && stage < kD3DStageCount ? mStages[stage].texture : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing

DDResult D3DDevice::Clear(const std::vector<DDRect>& rects, std::uint32_t flags,
                          std::uint32_t color, float /*z*/, std::uint32_t /*stencil*/) {
    if (const DDResult failed = DDInjectedResult("Clear")) {
        return failed;
    }
    // A locked target fails the call before anything is traced.
    if (mTarget->IsLocked()) {
        return kDDErrSurfaceBusy;
    }
    // The call is traced even when it clears no colour.
    Record(D3DTraceEntry::Kind::Clear, 0, int(flags), color);
    if (!(flags & kD3DClearTarget)) {
        return kDDOk;
    }
    const DDRect viewport{mViewport.x, mViewport.y, mViewport.x + mViewport.width,
                          mViewport.y + mViewport.height};
    Renderer renderer(*mTarget, mTarget->Pixels(), mTarget->mPitch, viewport);
    const std::vector<DDRect> whole{viewport};
    // An empty list clears the whole viewport. Depth and stencil are not kept, so only the target
    // flag has any effect.
    for (const DDRect& rect : rects.empty() ? whole : rects) {
        const DDRect area = Intersect(rect, viewport);
        if (area.Width() > 0 && area.Height() > 0) {
            renderer.Fill(area, color);
        }
    }
    return kDDOk;
}

DDResult D3DDevice::DrawPrimitive(D3DPrimitive primitive, std::uint32_t vertexFormat,
                                  const void* vertices, int count, std::uint32_t /*flags*/) {
    if (const DDResult failed = DDInjectedResult("DrawPrimitive")) {
        return failed;
    }
    if (!mInScene) {
        return kD3DErrSceneNotInScene;
    }
    // Only pre-transformed vertices are accepted, with at most 8 coordinate pairs.
    if (!(vertexFormat & kD3DFvfXyzRhw) || (vertexFormat >> 8 & 0xF) > 8) {
        return kD3DErrInvalidVertexType;
    }
    if (int(primitive) < 0 || primitive > D3DPrimitive::LineStrip) {
        return kD3DErrInvalidPrimitiveType;
    }
    // A count of zero needs no vertex pointer and draws nothing.
    if (count < 0 || (count > 0 && !vertices)) {
        return kDDErrInvalidParams;
    }
    if (mTarget->IsLocked()) {
        return kDDErrSurfaceBusy;
    }
    // Every bound texture is checked for a lock, including those beyond the first disabled stage.
    for (const Stage& stage : mStages) {
        if (stage.texture && stage.texture->IsLocked()) {
            return kDDErrSurfaceBusy;
        }
    }
    const int stride = VertexStride(vertexFormat);
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    if (mTracing) {
        D3DTraceEntry entry;
        entry.kind = D3DTraceEntry::Kind::Draw;
        entry.primitive = primitive;
        entry.vertexFormat = vertexFormat;
        entry.vertexCount = count;
        // The trace copies count times stride bytes, so it stays valid after the caller's buffer
        // changes.
        entry.vertices.assign(bytes, bytes + std::size_t(count) * stride);
        mTrace.push_back(std::move(entry));
    }

    const DDRect viewport{mViewport.x, mViewport.y, mViewport.x + mViewport.width,
                          mViewport.y + mViewport.height};
    Renderer renderer(*mTarget, mTarget->Pixels(), mTarget->mPitch, viewport);
    // The render states are read once, so the whole draw uses one blend and cull setting.
    renderer.blend = mRenderStates[int(D3DRenderState::AlphaBlendEnable)] != 0;
    renderer.srcBlend = mRenderStates[int(D3DRenderState::SrcBlend)];
    renderer.destBlend = mRenderStates[int(D3DRenderState::DestBlend)];
    renderer.cull = mRenderStates[int(D3DRenderState::CullMode)];
    renderer.Prepare();
    // The chain of stages ends at the first one that is off or has no texture.
    for (int index = 0; index < kD3DStageCount; ++index) {
        const Stage& stage = mStages[index];
        if (stage.states[int(D3DStageState::ColorOp)] == kD3DTopDisable || !stage.texture) {
            break;
        }
        // Stages are filled in order from 0, so the renderer's active stages always form an
        // unbroken prefix.
        SetUpStage(renderer.stages[index], stage.states, int(vertexFormat >> 8 & 0xF),
                   *stage.texture, stage.texture->mPixels.data(), stage.texture->mPitch,
                   stage.texture->mPalette.get());
    }

    auto vertex = [&](int index) {
        return ReadVertex(bytes + std::size_t(index) * stride, vertexFormat);
    };
    switch (primitive) {
        case D3DPrimitive::TriangleList:
            // Trailing vertices that do not make a full triangle are ignored.
            for (int i = 0; i + 2 < count; i += 3) {
                renderer.Triangle(vertex(i), vertex(i + 1), vertex(i + 2), false);
            }
            break;
        case D3DPrimitive::TriangleStrip:
            for (int i = 0; i + 2 < count; ++i) {
                // Strip triangles share two vertices with the one before and alternate winding, so
                // odd ones are marked as reversed.
                renderer.Triangle(vertex(i), vertex(i + 1), vertex(i + 2), i % 2 == 1);
            }
            break;
        case D3DPrimitive::TriangleFan: {
            // Every triangle of a fan shares vertex 0; the centre is read once.
            const Vertex centre = count > 0 ? vertex(0) : Vertex();
            for (int i = 1; i + 1 < count; ++i) {
                renderer.Triangle(centre, vertex(i), vertex(i + 1), false);
            }
            break;
        }
        case D3DPrimitive::LineStrip:
            // Each segment draws its own pixels; by Line's rule a shared vertex is drawn by the
            // later segment.
            for (int i = 0; i + 1 < count; ++i) {
                renderer.Line(vertex(i), vertex(i + 1));
            }
            break;
    }
    return kDDOk;
}

}  // namespace Plat
