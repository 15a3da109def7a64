// A whole scene drawn in z-order into a 1024 x 768 memory image and compared with the hash of
// its known-good pixels: a floor edge, two tables with z-children, a mirrored sprite, a text part
// in an image font and one mover. The picture is written as "scene-golden/actual.png" under the
// working directory (the build folder under ctest); on a mismatch "difference.png" beside it
// marks every pixel that differs from a plain composition of the expected order.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PngWriter.h"
#include "tests/framework/fonts/FontTestSupport.h"
#include "tests/game/world/SceneFixture.h"

using SceneTest::Sequence;

namespace {

// One test picture. The part name gives both the sequence name "<part>idle" and the image file
// "anm\<part>.png"; width and height are the picture's and the frame's size, and color is the ARGB
// fill.
struct Sprite {
    const char* part;
    int width;
    int height;
    uint32_t color;
};

// One picture per part: a filled box with a darker rim and a white corner mark at its top left,
// so that a mirrored drawing shows.
constexpr Sprite kSprites[] = {
    {"floor", 1024, 657, 0xFF9AA8B8}, {"table", 120, 70, 0xFF8A5A30},
    {"cloth", 100, 30, 0xFFE0E0F0},   {"cup", 20, 24, 0xFFD04040},
    {"plant", 40, 90, 0xFF40A040},    {"walker", 50, 110, 0xFFE070B0},
};

// An image host that hands out painted pictures rather than empty records. It keeps one record per
// file name, created on first request. A name that matches no sprite gets a record on which
// nothing is painted.
class PictureImages : public KCAnimImageHost {
public:
    // Frees the images that Paint allocated for the records; the records themselves go with the
    // map.
    ~PictureImages() override {
        for (auto& [name, record] : mRecords) {
            delete record->mImage;
        }
    }
    Zest::SharedImageHandle GetSharedImage(const std::string& fileName,
                                           const std::string&) override {
        // Taking a reference creates the empty slot on the first request, so later requests for
        // the same name return the same record.
        std::unique_ptr<Zest::SharedImage>& record = mRecords[fileName];
        if (record == nullptr) {
            record = std::make_unique<Zest::SharedImage>();
            for (const Sprite& sprite : kSprites) {
                // Matches the exact image name that SetUp writes into each part's sequence.
                if (fileName == std::string("anm\\") + sprite.part + ".png") {
                    record->mImage = Paint(sprite);
                }
            }
        }
        return Zest::SharedImageHandle(record.get());
    }

    // Fills every pixel from Pixel, indexing the bits as tightly packed rows of sprite.width.
    static Zest::DDImage* Paint(const Sprite& sprite) {
        auto* image = new Zest::DDImage();
        image->Create(sprite.width, sprite.height);
        uint32_t* bits = image->GetArgbBits();
        for (int y = 0; y < sprite.height; ++y) {
            for (int x = 0; x < sprite.width; ++x) {
                bits[y * sprite.width + x] = Pixel(sprite, x, y);
            }
        }
        return image;
    }
    // The mark wins over the rim, and the rim wins over the fill. The rim is two pixels wide; the
    // mark is the triangle with x and y at least 3 and x + y below 14, for example (3,3) to
    // (3,10). The rim halves each RGB channel and stays opaque: the table's 0xFF8A5A30 gives
    // 0xFF452D18. The reference composition reuses this function, so both sides follow one rule.
    static uint32_t Pixel(const Sprite& sprite, int x, int y) {
        const bool edge = x < 2 || y < 2 || x >= sprite.width - 2 || y >= sprite.height - 2;
        const bool mark = x >= 3 && y >= 3 && x + y < 14;
        const uint32_t rim = 0xFF000000u | ((sprite.color >> 1) & 0x7F7F7Fu);
        return mark ? 0xFFFFFFFFu : edge ? rim : sprite.color;
    }

    std::map<std::string, std::unique_ptr<Zest::SharedImage>> mRecords;
};

// A memory canvas that also draws mirrored frames, which only the display's images do: the
// source rectangle is flipped into a scratch image and stretched as usual.
class MirroringCanvas : public Zest::MemoryImage {
public:
    // Only MemoryImage sources are drawn; any other image is skipped without drawing. Column x of
    // the scratch image takes source column src.mX + src.mWidth - 1 - x, so for a 40-wide source
    // at x 0, column 0 takes column 39. Source rows are addressed by the source's full width.
    void StretchBltMirror(Zest::Image* image, const Zest::Rect& dest, const Zest::Rect& src,
                          const Zest::Rect& clip, const Zest::Color& color, int drawMode,
                          bool fast) override {
        auto* source = dynamic_cast<Zest::MemoryImage*>(image);
        if (source == nullptr) {
            return;
        }
        Zest::MemoryImage flipped;
        flipped.Create(src.mWidth, src.mHeight);
        const uint32_t* from = source->GetArgbBits();
        uint32_t* to = flipped.GetArgbBits();
        for (int y = 0; y < src.mHeight; ++y) {
            for (int x = 0; x < src.mWidth; ++x) {
                to[y * src.mWidth + x] =
                    from[(src.mY + y) * source->GetWidth() + src.mX + src.mWidth - 1 - x];
            }
        }
        // The flipped copy goes through the ordinary stretch, so scaling, clipping and colour
        // modulation match the unmirrored path.
        MemoryImage::StretchBlt(&flipped, dest, Zest::Rect(0, 0, src.mWidth, src.mHeight), clip,
                                color, drawMode, fast);
    }
};

// Created for the class "mover", so the scene holds one item that reports itself as a mover.
class MoverItem : public KCItem {
public:
    bool IsMoveItem() const override { return true; }
};

// The font lookup is a lambda that captures nothing, so it can reach the test's font only through
// this global. SetUp sets it and TearDown clears it.
Zest::Font* gDigits = nullptr;

// A digit font: glyphs '1', '2' and '3', 16 x 24 bars of one, two and three strokes.
constexpr const wchar_t* kDigitsFont =
    LR"(
    SetDefaultPointSize 20;
    CreateLayer Main;
    LayerSetImage Main 'digits.png';
    LayerSetAscent Main 24;
    LayerSetImageMap Main ('1' '2' '3') ((0 0 16 24) (16 0 16 24) (32 0 16 24));
    LayerSetCharWidths Main ('1' '2' '3') (18 18 18);
)";

// Folds each whole 32-bit pixel in with an xor and a multiply. The result depends on every pixel
// and on their order, so any moved or recoloured pixel changes it.
uint64_t Hash(const uint32_t* pixels, size_t count) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ pixels[i]) * 1099511628211ull;
    }
    return hash;
}

class ZOrderGolden : public SceneTest::SceneTestBase {
protected:
    // Runs the base SetUp first, then replaces its counting host with the painted pictures and
    // installs this test's z-order. Each part gets a looping two-frame sequence that covers its
    // whole picture, offset by (-w/2, -h) so the item's point is the picture's bottom middle. For
    // example, table01 at (300,400) puts the 120 x 70 table's top left at (240,330). The floor is
    // offset (0,111) instead, so its 657 rows end exactly at row 767.
    void SetUp() override {
        SceneTestBase::SetUp();
        KCAnimImageHost::Set(&mPictures);
        gZOrder = &mZOrder;
        for (const Sprite& sprite : kSprites) {
            KCAnmSequence sequence = Sequence(std::string(sprite.part) + "idle", 2, 4, kAnmLoop,
                                              std::string("anm\\") + sprite.part + ".png");
            sequence.mFrameBoxWidth = sprite.width;
            for (KCAnmFrame& frame : sequence.mFrameData.mFrames) {
                frame = {0, 0, sprite.width, sprite.height, -sprite.width / 2, -sprite.height};
            }
            if (std::string(sprite.part) == "floor") {
                sequence.mFrameData.mFrames[0].mOffsetX = 0;
                sequence.mFrameData.mFrames[0].mOffsetY = 111;
                sequence.mFrameData.mFrames[1] = sequence.mFrameData.mFrames[0];
            }
            WriteAnm(sprite.part, {sequence});
        }
        mFontFiles.Add("fonts/digits.txt", kDigitsFont);
        // The 48 x 24 image holds the three 16-wide glyph cells named in the font description.
        PaintDigits(mFontHost.AddImage("fonts/digits.png", 48, 24));
        mFont = std::make_unique<Zest::ImageFont>(&mFontHost, "fonts/digits.txt");
        gDigits = mFont.get();
        // Only the name "digits" resolves; any other font name gives null.
        gFontLookup = [](const std::string& name) { return name == "digits" ? gDigits : nullptr; };
    }
    // Clears the global before the fixture and its font go away, so the lookup cannot reach a
    // destroyed font.
    void TearDown() override {
        gDigits = nullptr;
        SceneTestBase::TearDown();
    }

    // Digit index d gets d + 1 white bars, each 3 wide, on rows 2 to 21, starting at x = d * 16 +
    // 2 + stroke * 5. Glyph '3' thus has bars at x 34–36, 39–41 and 44–46 inside its 32–47 cell.
    // The row stride 48 is the width the image was added with.
    static void PaintDigits(Zest::DDImage* image) {
        uint32_t* bits = image->GetArgbBits();
        for (int digit = 0; digit < 3; ++digit) {
            for (int stroke = 0; stroke <= digit; ++stroke) {
                for (int y = 2; y < 22; ++y) {
                    for (int x = 0; x < 3; ++x) {
                        bits[y * 48 + digit * 16 + 2 + stroke * 5 + x] = 0xFFFFFFFFu;
                    }
                }
            }
        }
    }

    PictureImages mPictures;
    KCZOrder mZOrder;
    Zest::Testing::MemoryDescFiles mFontFiles;
    Zest::Testing::TestFontHost mFontHost;
    std::unique_ptr<Zest::Font> mFont;
};

// Builds the scene and gives every item a level state with anim "idle" and no stop attribute,
// which lets each item take part. Parts are then registered and the items activated, in that
// order, before the sign's text is set and the draw order is read.
TEST_F(ZOrderGolden, SceneInDrawOrder) {
    static constexpr ItemFactoryEntry kFactory[] = {
        {"item", &CreateItem}, {"mover", [] { return std::unique_ptr<KCItem>(new MoverItem()); }}};
    CreateItemsFromXml(Parse(R"(<root><objects>
        <object class="item" name="floor01">
          <part name="floor" order0_x="0" order0_y="111" order1_x="512" order1_y="111"
                order2_x="1023" order2_y="111"/>
        </object>
        <object class="item" name="table01" pos_x="300" pos_y="400">
          <part name="table" order0_x="240" order0_y="400" order1_x="300" order1_y="400"
                order2_x="360" order2_y="400"/>
          <part name="cloth" parent_z="table01:table" offs_y="-50"/>
          <part name="cup" parent_z="table01:cloth" offs_x="20" offs_y="-70"/>
        </object>
        <object class="item" name="table02" pos_x="700" pos_y="520">
          <part name="table" order0_x="640" order0_y="520" order1_x="700" order1_y="520"
                order2_x="760" order2_y="520"/>
          <part name="cloth" parent_z="table02:table" offs_y="-50"/>
        </object>
        <object class="item" name="plant" pos_x="150" pos_y="600">
          <part name="plant" mirror="1" order0_x="130" order0_y="600" order1_x="150"
                order1_y="600" order2_x="170" order2_y="600"/>
        </object>
        <object class="item" name="sign" pos_x="470" pos_y="180">
          <part name="label" font="digits" zover="1"/>
        </object>
        <object class="mover" name="walker" pos_x="320" pos_y="440">
          <part name="walker" order0_x="300" order0_y="440" order1_x="320" order1_y="440"
                order2_x="340" order2_y="440"/>
        </object>
      </objects></root>)"),
                       kFactory);
    std::string states;
    for (const char* name : {"floor01", "table01", "table02", "plant", "sign", "walker"}) {
        states += std::string("<object name=\"") + name + "\" anim=\"idle\"/>";
    }
    LoadItemStates(Parse("<level><objects>" + states + "</objects></level>"));
    RegisterItemParts();
    ActivateItems();
    // The text box is the 80 x 30 area at the sign's point (470,180), which the reference later
    // takes as drawn.
    FindItem("sign")->GetParts()[0]->SetText(L"123", 80, 30);

    // The expected list puts each z-child directly after its parent chain (table, cloth, cup) and
    // puts the zover label last.
    std::vector<std::string> order;
    for (const KCItemPart* part : mZOrder.GetDrawOrder(true)) {
        order.push_back(part->GetOwner()->Name() + ":" + part->Name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"floor01:floor", "plant:plant", "table01:table",
                                               "table01:cloth", "table01:cup", "walker:walker",
                                               "table02:table", "table02:cloth", "sign:label"}));

    // Colour (40,40,48) is the 0xFF282830 that the reference background starts from.
    MirroringCanvas canvas;
    canvas.Create(1024, 768);
    Zest::Graphics g(&canvas);
    g.SetColor(Zest::Color(40, 40, 48, 255));
    g.FillRect(0, 0, 1024, 768);
    // Only parts of visible owners are drawn.
    for (KCItemPart* part : mZOrder.GetDrawOrder(false)) {
        if (part->GetOwner()->IsVisible()) {
            part->Draw(g);
        }
    }
    const uint32_t* pixels = canvas.GetArgbBits();
    // A relative path, so the picture lands under the working directory.
    const std::filesystem::path folder = "scene-golden";
    std::filesystem::create_directories(folder);
    Zest::WritePngFile((folder / "actual.png").string(), canvas);

    // The hash of the known-good picture. Any intended change to sprites, offsets, order or glyphs
    // changes the expected value as well.
    constexpr uint64_t kGoldenHash = 14351605204705699573ull;
    const uint64_t hash = Hash(pixels, 1024 * 768);
    EXPECT_EQ(hash, kGoldenHash);
    // A match ends the test here, so the difference picture is written only on a mismatch.
    if (hash == kGoldenHash) {
        return;
    }
    // The plain composition: each opaque sprite of the expected order copied where it belongs
    // (mirrored frames by the frame-box rule); the text is taken as drawn.
    struct Placed {
        // An index into kSprites, the picture's top-left corner on the canvas, and whether it is
        // drawn mirrored.
        int sprite;
        int x;
        int y;
        bool mirrored;
    };
    // The eight sprite drawings in the expected draw order, with the label left out. Each position
    // follows the SetUp offsets; for example, the cup's point (320,330) less (10,24) gives
    // (310,306).
    const Placed placed[] = {{0, 0, 111, false},   {4, 170, 510, true},  {1, 240, 330, false},
                             {2, 250, 320, false}, {3, 310, 306, false}, {5, 295, 330, false},
                             {1, 640, 450, false}, {2, 650, 440, false}};
    // Later entries overwrite earlier ones without blending, so the list order stands for the
    // z-order and every sprite is taken as opaque.
    std::vector<uint32_t> reference(1024 * 768, 0xFF282830u);
    for (const Placed& p : placed) {
        const Sprite& sprite = kSprites[p.sprite];
        for (int y = 0; y < sprite.height; ++y) {
            for (int x = 0; x < sprite.width; ++x) {
                const int tx = p.x + x;
                const int ty = p.y + y;
                if (tx >= 0 && tx < 1024 && ty >= 0 && ty < 768) {
                    // A mirrored entry reads column width - 1 - x.
                    reference[static_cast<size_t>(ty) * 1024 + tx] =
                        PictureImages::Pixel(sprite, p.mirrored ? sprite.width - 1 - x : x, y);
                }
            }
        }
    }
    // The text area is copied from the actual picture, so the glyphs never count as a difference.
    for (int y = 180; y < 210; ++y) {
        for (int x = 470; x < 550; ++x) {
            reference[static_cast<size_t>(y) * 1024 + x] = pixels[y * 1024 + x];
        }
    }
    // Blits modulate by the drawing colour, which may move a channel by one.
    auto near = [](uint32_t a, uint32_t b) {
        // Checks all four channels, alpha included, and allows up to two steps each way.
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
            if (d < -2 || d > 2) {
                return false;
            }
        }
        return true;
    };
    std::vector<uint32_t> difference(1024 * 768, 0);
    for (size_t i = 0; i < reference.size(); ++i) {
        // Matching pixels are kept at a quarter of their brightness as context; differing ones are
        // painted opaque magenta.
        difference[i] = near(pixels[i], reference[i]) ? 0xFF000000u | (pixels[i] >> 2 & 0x3F3F3Fu)
                                                      : 0xFFFF00FFu;
    }
    // The raw buffer is 1024 x 768 with a row stride of 1024 pixels.
    Zest::WritePngFile((folder / "difference.png").string(), difference.data(), 1024, 768, 1024,
                       true);
}

}  // namespace
