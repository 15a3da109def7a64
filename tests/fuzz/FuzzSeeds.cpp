// Writes the seed corpus of the fuzz targets: one folder per target below the given folder,
// holding small valid files of every variant the decoders know.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/fx/AnmFile.h"
#include "framework/files/PakWriter.h"
#include "framework/graphics/ImageFixtures.h"
#include "game/screens/ProfileStore.h"
#include "platform/J2kAnswer.h"
#include "support/SoundFileWriter.h"

namespace fs = std::filesystem;
using namespace Zest::Fixtures;

namespace {

// Writes bytes as the file name inside folder, making folder and its parents first. It returns
// false when the file cannot be opened or the write fails, because the stream's state is read
// after the write. fs::create_directories throws on failure rather than returning false.
bool Write(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes. A missing or unreadable file gives an empty vector, which
    // main counts as a failure for the sample level and scene files.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Text(const std::string& text) {
    // Copies the characters byte for byte with no terminator, so Text("abc") is three bytes.
    return {text.begin(), text.end()};
}

// Font descriptions are stored as UTF-16LE.
std::vector<uint8_t> WideText(const std::string& text) {
    // Each character becomes its byte followed by a zero byte, with no byte-order mark: "ab" gives
    // 61 00 62 00.
    std::vector<uint8_t> bytes;
    for (char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

// The numbers at the ends of the ranges data files are read into, and some near them: sums with
// them overflow 32 bits.
const char* const kExtremes[] = {"-2147483648", "2147483647", "2000000000", "-2000000000"};
// Must equal the number of entries of kExtremes, since both fill functions wrap their index modulo
// this count.
constexpr int kExtremeCount = 4;

// Each "@" of the text replaced by the next extreme number, the first being kExtremes[first].
std::string FillExtremes(const std::string& text, int first) {
    std::string out;
    // next wraps modulo kExtremeCount, so with first 3 the text "@,@" becomes
    // "-2000000000,-2147483648".
    int next = first;
    for (char c : text) {
        if (c == '@') {
            out += kExtremes[next++ % kExtremeCount];
        } else {
            out += c;
        }
    }
    return out;
}

// The value of each attribute of the set replaced by the next extreme number.
std::string ReplaceValues(const std::string& text, const std::set<std::string>& names, int first) {
    // Group 1 is the leading space, the name and the opening quote; group 2 is the name alone. The
    // value may hold any character but a double quote. An attribute with no space before it, or in
    // single quotes, does not match and is copied unchanged.
    static const std::regex kAttribute(R"(( ([A-Za-z_0-9]+)=")[^"]*")");
    std::string out;
    int next = first;
    // tail marks the end of the previous match, so the text between matches, and after the last
    // one, is copied unchanged.
    auto tail = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), kAttribute), end; it != end; ++it) {
        const std::smatch& match = *it;
        out.append(tail, match[0].first);
        if (names.contains(match[2].str())) {
            // Only the value is swapped and the quotes are kept: with names {"x"} and first 1, `
            // x="5" y="7"` becomes ` x="2147483647" y="7"`. The counter advances only on replaced
            // values.
            out += match[1].str() + kExtremes[next++ % kExtremeCount] + '"';
        } else {
            out += match[0].str();
        }
        tail = match[0].second;
    }
    out.append(tail, text.cend());
    return out;
}

// Every widget type with its sizes, offsets, scale points and rates at the extremes ("@").
const char* const kExtremeDialog = R"(<ui>
  <element type="kcdialog" name="edge" x="@" y="@" width="@" height="@" scalepointx="@"
           scalepointy="@" visible="1">
    <texture id="normal" texture="pic" u="@" v="@" width="@" height="@"/>
    <element type="kcbutton" name="b" x="@" y="@" width="@" height="@" label="ok" hoffset="@"
             woffset="@" valign="0" justify="@" line_spacing="@" visible="1">
      <texture id="normal" texture="frame" fps="@" count="@"/><textattr id="normal" font="f"/>
    </element>
    <element type="kctext" name="top" x="@" y="@" width="@" height="@" label="%money% %money%"
             hoffset="@" woffset="@" valign="1" justify="@" line_spacing="@" visible="1">
      <textattr id="normal" font="f"/><textattr id="shadow" font="f"/>
    </element>
    <element type="kctext" name="mid" x="@" y="@" width="@" height="@" label="a b c d e f"
             hoffset="@" woffset="@" valign="2" scalepointx="@" scalepointy="@" line_spacing="@" visible="1">
      <textattr id="normal" font="f"/>
    </element>
    <element type="kclist" name="list" x="@" y="@" width="@" height="@" line_spacing="@"
             left="@" visible="1">
      <texture id="normal" texture="pic"/><textattr id="normal" font="f"/>
      <element name="scroll" width="@" visible="1">
        <element name="up" width="@" height="@" visible="1"><texture id="normal" texture="pic"/></element>
        <element name="down" width="20" height="@" visible="1"><texture id="normal" texture="pic"/></element>
        <element name="slider" width="@" height="20" visible="1"><texture id="normal" texture="pic"/></element>
      </element>
    </element>
    <element type="kcscroll" name="scroll" x="@" y="@" width="@" height="@" distx1="@"
             distx2="@" disty1="@" disty2="@" visible="1">
      <element name="up" width="@" height="@" visible="1"><texture id="normal" texture="pic"/></element>
      <element name="down" width="@" height="@" visible="1"><texture id="normal" texture="pic"/></element>
      <element name="slider" width="@" height="@" visible="1"><texture id="normal" texture="pic"/></element>
    </element>
    <element type="kcslider" name="slider" x="@" y="@" width="@" height="@" mz_x="@" mz_y="@"
             mz_width="@" mz_height="@" mz_dz1="@" mz_dz2="@" visible="1">
      <element name="back" x="@" y="@" width="@" height="@" visible="1"><texture id="normal" texture="pic"/></element>
      <element name="bar" x="@" y="@" width="@" height="@" seg_width="@" visible="1">
        <texture id="fill" texture="pic" u="@"/><texture id="empty" texture="pic" v="@"/>
      </element>
      <element name="thumb" x="@" y="@" width="@" height="@" visible="1"><texture id="normal" texture="pic"/></element>
    </element>
    <element type="kcbar" name="bar" x="@" y="@" width="@" height="@" seg_width="@" visible="1">
      <texture id="fill" texture="pic"/><texture id="empty" texture="pic"/>
    </element>
    <element type="kcedit" name="edit" x="@" y="@" width="@" height="@" visible="1">
      <textattr id="normal" font="f"/>
    </element>
    <element type="kcanim" name="anim" x="@" y="@" width="@" height="@" fps="@" visible="1">
      <texture id="normal" texture="pic"/><texture id="normal" texture="frame00"/>
    </element>
    <element type="kccheckbox" name="check" x="@" y="@" width="@" height="@" visible="1">
      <texture id="check_normal" texture="pic"/><texture id="normal" texture="pic"/>
    </element>
  </element>
</ui>
)";

// Groups of level and scene attributes set to the extremes together: places and offsets, the
// front edges of the parts, the walking graph, scale points, and the level's times and numbers.
const std::set<std::string> kLevelNumberGroups[] = {
    {"pos_x", "pos_y", "offs_x", "offs_y"},
    {"order0_x", "order0_y", "order1_x", "order1_y", "order2_x", "order2_y"},
    {"x", "y"},
    {"scale_point_x", "scale_point_y"},
    {"time",
     "time_min",
     "time_max",
     "speed",
     "normal",
     "expert",
     "points",
     "prob",
     "num",
     "work_time",
     "tidiness_down",
     "worker_start_stamina",
     "client_start_stamina",
     "client_patience_speed",
     "client_money01_g",
     "override_boss_speed",
     "coin",
     "happy",
     "clean",
     "ice",
     "bonus_coin",
     "bonus_speed"},
};

// Where the main-header marker `code` of a codestream starts, found a segment at a time from the
// SIZ marker on, or else where the main header ends (its first SOT marker).
std::size_t FindMainMarker(const std::vector<uint8_t>& codestream, unsigned code) {
    // Starts after the codestream's first two bytes, the SOC marker. Each step reads a 16-bit
    // marker code and its length. The length counts its own field but not the code, hence the
    // added 2.
    std::size_t at = 2;
    // Four bytes are needed to read both the code and the length. If no wanted marker is met
    // before the end, the codestream's size is returned.
    while (at + 4 <= codestream.size()) {
        const unsigned marker = codestream[at] << 8 | codestream[at + 1];
        // Stopping at the first SOT keeps the search inside the main header. It also makes
        // FindMainMarker(x, 0xFF90) return the main header's end.
        if (marker == code || marker == 0xFF90) {
            return at;
        }
        at += 2 + (codestream[at + 2] << 8 | codestream[at + 3]);
    }
    return codestream.size();
}

std::vector<uint8_t> Inserted(std::vector<uint8_t> bytes, std::size_t at,
                              const std::vector<uint8_t>& inserted) {
    // Takes bytes by value and returns the changed copy, so the caller's vector stays as it was.
    // at may equal the size, which appends.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
    return bytes;
}

// A marker with the contents given, after its length.
std::vector<uint8_t> Segment(unsigned code, std::vector<uint8_t> contents) {
    // The length field counts itself and the contents but not the marker code. Seven bytes of
    // contents give length 9 and a segment of 11 bytes.
    const auto length = contents.size() + 2;
    contents.insert(contents.begin(),
                    {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code),
                     static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    return contents;
}

// A COD marker of three levels, code-blocks of 2^(block + 2) samples a side, and the options,
// layers and precincts given.
std::vector<uint8_t> Cod(int layers, uint8_t block, uint8_t blockOptions,
                         const std::vector<uint8_t>& precincts) {
    // The first byte is 1 when precinct sizes follow and 0 otherwise. layers is stored as two
    // big-endian bytes, so 65535 gives FF FF.
    std::vector<uint8_t> contents = {precincts.empty() ? uint8_t{0} : uint8_t{1},
                                     0,
                                     static_cast<uint8_t>(layers >> 8),
                                     static_cast<uint8_t>(layers),
                                     0,
                                     3,
                                     block,
                                     block,
                                     blockOptions,
                                     1};
    // Precinct bytes, when given, follow the ten fixed bytes, one per resolution: four for three
    // levels.
    contents.insert(contents.end(), precincts.begin(), precincts.end());
    return Segment(0xFF52, contents);
}

// The codestream with its COD marker replaced.
std::vector<uint8_t> WithCod(std::vector<uint8_t> codestream, const std::vector<uint8_t>& cod) {
    // Cuts out the whole old COD segment, code and length included, and puts cod at the same
    // offset, so the markers around it keep their order.
    const std::size_t at = FindMainMarker(codestream, 0xFF52);
    const std::size_t length = 2 + (codestream[at + 2] << 8 | codestream[at + 3]);
    codestream.erase(codestream.begin() + static_cast<std::ptrdiff_t>(at),
                     codestream.begin() + static_cast<std::ptrdiff_t>(at + length));
    return Inserted(codestream, at, cod);
}

// JPEG 2000 codestreams whose headers claim more of the decoder's work than their picture needs,
// or that the decoder may read otherwise than they are written: a COD marker after a COC marker
// (or inside a marker the decoder does not know), layers of tiny precincts and progression
// changes walking them, and high-throughput code-blocks. Each is a real picture of three levels
// with its main header changed.
bool WriteJpeg2000Claims(const fs::path& folder) {
    // Every variant is built from this one picture, so each file differs from a decodable
    // codestream only in its main header.
    const std::vector<uint8_t> picture = EncodeJpeg2000(Gradient(64, 64), false, {3, 0, 3, 16});
    // cod and end are offsets into picture only. A WithCod changes the header's length, so
    // walked's end is searched for again below.
    const std::size_t cod = FindMainMarker(picture, 0xFF52);
    const std::size_t end = FindMainMarker(picture, 0xFF90);
    // Precincts of one sample at the lowest resolution, of 2 x 2 above it.
    const std::vector<uint8_t> smallest = {0x00, 0x11, 0x11, 0x11};
    // 31 entries whose last byte cycles through five values. The bytes 0x07, 0xD0 read as a
    // big-endian 16-bit value equal 2000, the layer count given to walked.
    std::vector<uint8_t> progressions;
    for (uint8_t i = 0; i < 31; ++i) {
        progressions.insert(progressions.end(), {0, 0, 0x07, 0xD0, 33, 3, uint8_t(i % 5)});
    }
    bool ok = true;
    // The COC segment goes in at the COD's offset, so it comes before the unchanged COD.
    ok &= Write(folder, "coc-first.j2k",
                Inserted(picture, cod, Segment(0xFF53, {0, 0, 3, 2, 2, 0, 1})));
    // A whole COD segment, with one layer and the smallest code-blocks, becomes the contents of an
    // unknown marker placed just before the first SOT.
    ok &= Write(folder, "cod-in-unknown.j2k",
                Inserted(picture, end, Segment(0xFF6F, Cod(1, 0, 0, {}))));
    // 65535 layers, the most two bytes hold, over precincts of one sample or 2 x 2.
    ok &= Write(folder, "layers.j2k", WithCod(picture, Cod(65535, 2, 0, smallest)));
    const std::vector<uint8_t> walked = WithCod(picture, Cod(2000, 2, 0, smallest));
    // The progression segment goes at the end of walked's main header. That end is found in walked
    // itself, since its COD differs in length from the picture's.
    ok &= Write(folder, "progressions.j2k",
                Inserted(walked, FindMainMarker(walked, 0xFF90), Segment(0xFF5F, progressions)));
    // Block options 0x40 give the high-throughput code-blocks, with one layer and no precincts.
    ok &= Write(folder, "ht.j2k", WithCod(picture, Cod(1, 2, 0x40, {})));
    return ok;
}

// The decoder program's answers for a picture of 3 x 2, after the byte and the two sides that
// give the fuzz target that size: decoded, cut short, and a failure.
bool WriteJpeg2000Answers(const fs::path& folder) {
    namespace Answer = Plat::J2kAnswer;
    // Each answer is a zero byte, then the sides 3 and 2 as big-endian 16-bit values, then the
    // header PutHeader fills, then four bytes of 0x5A per pixel. The header's sides and the pixel
    // count are set independently.
    auto answer = [](std::uint32_t width, std::uint32_t height, Answer::Status status,
                     std::size_t pixels) {
        std::vector<uint8_t> bytes = {0, 0, 3, 0, 2};
        uint8_t header[Answer::kHeaderSize];
        Answer::PutHeader(header, width, height, status);
        bytes.insert(bytes.end(), header, header + sizeof header);
        bytes.insert(bytes.end(), pixels * 4, 0x5A);
        return bytes;
    };
    bool ok = Write(folder, "answer.bin", answer(3, 2, Answer::kDecoded, 6));
    // Five pixels for a 3 x 2 picture: 20 bytes of pixels where 24 are needed.
    ok &= Write(folder, "answer-short.bin", answer(3, 2, Answer::kDecoded, 5));
    // A failure with zero sides and nothing after the header.
    ok &= Write(folder, "answer-unreadable.bin", answer(0, 0, Answer::kUnreadable, 0));
    return ok;
}

// Pictures as the decoding library hands them to the decoder program's pixel conversion, in the
// fuzz target's layout: grey 8-bit, and YCbCr with both chroma components subsampled 2 x 2.
bool WriteJpeg2000Pixels(const fs::path& folder) {
    // For each component, the step between its samples and the side of its plane in samples.
    struct Component {
        uint8_t mStep;
        uint8_t mSide;
    };
    auto picture = [](uint8_t colourSpace, uint8_t side, std::vector<Component> components) {
        // The first byte is the component count less one. Each component then takes eight bytes,
        // holding its step twice and its side twice.
        std::vector<uint8_t> bytes = {
            static_cast<uint8_t>(components.size() - 1), colourSpace, 0, 0, 0, 0, 0, side, 0, side};
        for (const Component& c : components) {
            bytes.insert(bytes.end(), {c.mStep, c.mStep, c.mSide, c.mSide, 0, 0, 8, 0});
        }
        // Each sample takes four bytes, the last being i * 37 modulo 256, so neighbouring samples
        // differ. side * side samples are written per component.
        for (int i = 0; i < side * side * static_cast<int>(components.size()); ++i) {
            bytes.insert(bytes.end(), {0, 0, 0, static_cast<uint8_t>(i * 37)});
        }
        return bytes;
    };
    bool ok = Write(folder, "grey.bin", picture(3, 8, {{1, 8}}));
    // Chroma components have step 2 and side 4, half the luma side of 8 in each direction.
    ok &= Write(folder, "ycc420.bin", picture(4, 8, {{1, 8}, {2, 4}, {2, 4}}));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The exit code is 2 for wrong usage, 1 for any failed write and 0 for success.
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds OUTPUT_FOLDER\n";
        return 2;
    }
    const fs::path root = argv[1];
    // A 7 x 5 picture, odd in both sides, feeds the TGA, JPEG and PNG seeds.
    const Picture picture = Gradient(7, 5);
    bool ok = true;

    // The archive holds backslashed paths, CRLF line ends, an empty entry and an upper-case name.
    Zest::PakWriter pak;
    pak.AddFile("cfg\\ui.xml", Text("<ui>\r\n</ui>\n"));
    pak.AddFile("odd.bin", Text("abc"));
    pak.AddFile("empty", {});
    pak.AddFile("Images\\A.PNG", EncodePng(Gradient(2, 2)));
    ok &= Write(root / "pak", "seed.pak", pak.Build());

    ok &= Write(root / "tga", "seed.tga", MakeTga(picture));
    ok &= Write(root / "jpeg", "colour.jpg", EncodeJpeg(picture, false));
    ok &= Write(root / "jpeg", "grey.jpg", EncodeJpeg(picture, true));
    ok &= Write(root / "png", "rgba8.png", EncodePng(picture));
    ok &= Write(root / "png", "rgba16i.png", EncodePng(picture, {6, 16, true}));
    ok &= Write(root / "png", "grey.png", EncodePng(picture, {0, 8, false}));
    ok &= Write(root / "png", "palette.png",
                EncodePalettePng(2, 2, {0, 1, 1, 0}, {0xFFFF0000, 0xFF00FF00}, {0x80}));

    std::vector<uint8_t> indices;
    // 35 indices, one per pixel of 7 x 5, cycling through all six palette entries.
    for (int i = 0; i < 35; ++i) {
        indices.push_back(static_cast<uint8_t>(i % 6));
    }
    const std::vector<uint32_t> palette = {0xFF000000, 0xFFFF0000, 0xFF00FF00,
                                           0xFF0000FF, 0xFFFFFFFF, 0xFF808080};
    ok &= Write(root / "gif", "plain.gif", EncodeGif(7, 5, indices, palette));
    // Puts interlacing, a local table, a transparent index and a minimum code size of 3 together
    // in one file.
    GifOptions interlaced;
    interlaced.mInterlaced = true;
    interlaced.mLocalTable = true;
    interlaced.mTransparentIndex = 2;
    interlaced.mMinimumCodeSize = 3;
    ok &= Write(root / "gif", "interlaced.gif", EncodeGif(7, 5, indices, palette, interlaced));
    GifOptions compressed;
    compressed.mCompressed = true;
    compressed.mDeferredClear = true;
    std::vector<uint8_t> runs;
    // 400 indices for 20 x 20, in runs of seven equal values cycling 0, 1, 2, so the LZW data has
    // repeats to code.
    for (int i = 0; i < 400; ++i) {
        runs.push_back(static_cast<uint8_t>(i / 7 % 3));
    }
    ok &= Write(root / "gif", "lzw.gif", EncodeGif(20, 20, runs, palette, compressed));

    ok &= Write(root / "jpeg2000", "seed.j2k", EncodeJpeg2000(Gradient(8, 8), false));
    ok &= Write(root / "jpeg2000", "seed.jp2", EncodeJpeg2000(Gradient(8, 8), true));
    ok &= Write(root / "jpeg2000", "ycc420.jp2", EncodeJpeg2000Ycc(Gradient(9, 7), true, 2, 2));
    // Grey, and colour with alpha in tiles of their own coding: several tile-part headers.
    ok &=
        Write(root / "jpeg2000", "grey.j2k", EncodeJpeg2000(Gradient(12, 10), false, {1, 0, 3, 4}));
    ok &= Write(root / "jpeg2000", "tiles.j2k",
                EncodeJpeg2000(Gradient(20, 18), false, {4, 8, 3, 16}));
    // Header variants and decoder-program answers share the jpeg2000 folder; the pixel-conversion
    // inputs get j2kpixels of their own.
    ok &= WriteJpeg2000Claims(root / "jpeg2000");
    ok &= WriteJpeg2000Answers(root / "jpeg2000");
    ok &= WriteJpeg2000Pixels(root / "j2kpixels");
    // The font description is written without a byte-order mark.
    ok &= Write(root / "fontdesc", "seed.txt",
                WideText("SetDefaultPointSize 16;\n"
                         "Define Chars ('a' 'b' 'c');\n"
                         "Define Widths (5 6 7);\n"
                         "CreateHorzSpanRectList Rects (0 0 0 12) Widths;\n"
                         "CreateLayer Main;\n"
                         "LayerSetImage Main 'glyphs.png';\n"
                         "LayerSetImageMap Main Chars Rects;\n"
                         "LayerSetCharWidths Main Chars Widths;\n"
                         "LayerSetAscent Main 10;\n"
                         "CreateLayerFrom Shadow Main;\n"
                         "LayerSetOffset Shadow (2 2);\n"));
    // The same document is written three times: as plain UTF-8, after the UTF-8 byte-order mark EF
    // BB BF, and as WideText units after the UTF-16LE mark FF FE.
    const std::string document =
        "<?xml version=\"1.0\"?>\n"
        "<root><element name=\"main\" type=\"kcdialog\" x=\"-1.5\" on=\"true\"\n"
        "  color=\"255;128;0\" pos=\"1.5;-2\" label=\"caf\xC3\xA9\"><loc id=\"a\" text=\"b\"/>\n"
        "</element><!-- c --><![CDATA[d]]></root>\n";
    ok &= Write(root / "xml", "utf8.xml", Text(document));
    std::vector<uint8_t> marked = {0xEF, 0xBB, 0xBF};
    marked.insert(marked.end(), document.begin(), document.end());
    ok &= Write(root / "xml", "utf8-mark.xml", marked);
    std::vector<uint8_t> utf16 = {0xFF, 0xFE};
    const std::vector<uint8_t> units = WideText(document);
    utf16.insert(utf16.end(), units.begin(), units.end());
    ok &= Write(root / "xml", "utf16.xml", utf16);
    // WriteSoundFile takes a path string and bypasses Write, so the sound folder is made here.
    fs::create_directories(root / "sound");
    const std::vector<float> tone = TestSupport::Tone(440, 8000, 0.05, 0.5);
    ok &= TestSupport::WriteSoundFile((root / "sound" / "mono.wav").string(), TestSupport::kWav16,
                                      8000, 1, tone);
    ok &= TestSupport::WriteSoundFile((root / "sound" / "mono.ogg").string(),
                                      TestSupport::kOggVorbis, 8000, 1, tone);

    // Three sequences named walk, idle and walk01, with loop, once and backward play modes and 1,
    // 3 and 5 frames (i * 2 + 1).
    std::vector<KCAnmSequence> sequences(3);
    const int32_t modes[] = {kAnmLoop, kAnmOnce, kAnmBackward};
    for (size_t i = 0; i < sequences.size(); ++i) {
        KCAnmSequence& sequence = sequences[i];
        sequence.mName = i == 2 ? "walk01" : (i == 1 ? "idle" : "walk");
        sequence.mImageName = "images\\worker.png";
        sequence.mFrameBoxWidth = 32;
        sequence.mFrameData.mPlayMode = modes[i];
        sequence.mFrameData.mFrameRate = 10;
        for (int32_t f = 0; f < static_cast<int32_t>(i) * 2 + 1; ++f) {
            // Each frame lies 32 pixels right of the one before, matching mFrameBoxWidth.
            sequence.mFrameData.mFrames.push_back({f * 32, 0, 32, 48, -16, -44});
        }
    }
    ok &= Write(root / "anm", "seed.anm", WriteAnmFile(sequences));

    ok &= Write(root / "dialog", "menu.xml", Text(R"(<ui>
  <element type="kcdialog" name="menu" width="64" height="48" visible="1" modal="1">
    <texture id="normal" texture="pic"/>
    <element type="kcbutton" name="ok" x="4" y="4" width="30" height="12" visible="1"
             label="ok" snd_click="click" valign="1">
      <texture id="normal" texture="pic"/><texture id="over" texture="frame" fps="5" count="2"/>
      <textattr id="normal" color="FFFFFFFF" dcolor="80808080" font="f"/>
    </element>
    <element type="kctext" name="money" y="20" width="60" height="20" visible="1"
             label="%money% $" valign="0" justify="0">
      <textattr id="shadow" color="80000000" font="f"/><textattr id="normal" font="f"/>
    </element>
    <element type="kctutorial" name="hint" clickhide="1" visible="1">
      <element type="kcdialog" name="inner" width="9" height="9" visible="1"/>
    </element>
  </element>
</ui>
)"));

    // Each file starts at a different extreme. The k-th "@" of file first gets kExtremes[(first +
    // k) % 4], so over the four files every attribute takes each extreme once.
    for (int first = 0; first < kExtremeCount; ++first) {
        ok &= Write(root / "dialog", "extremes" + std::to_string(first) + ".xml",
                    Text(FillExtremes(kExtremeDialog, first)));
    }

    ok &= Write(root / "comix", "seed.xml",
                Text("<comixes><comix name='s' clearBack='1' default_top_offset='2'>"
                     "<objects>"
                     "<object type='pic' name='a' file='a.png' pos='10;5' mask='m.png' "
                     "scale='1.5' angle='20'/>"
                     "<object type='text' name='t' string_id='cx' font='f' rect_p1='2;2' "
                     "rect_p2='60;30'/>"
                     "<object type='sound' name='s' sound_id='bell'/>"
                     "<object type='music' name='m' sound_id='theme'/>"
                     "</objects>"
                     "<objectGroups><group name='g'><object name='a'/><object name='s'/>"
                     "</group></objectGroups>"
                     "<episodes><episode finish_delay='0.5'>"
                     "<actor action='change_alpha' group='g' val1='0' val2='1' t1='0' t2='1' "
                     "rule='crazy' loop='1' local='0'/>"
                     "<actor action='set_play' object='s' val='1' t='0'/>"
                     "</episode><episode>"
                     "<actor action='change_clipRectSize' object='t' val1='10;10' "
                     "val2='90;60' t1='0' t2='0.5'/>"
                     "</episode></episodes></comix></comixes>"));
    // A level seed is the level file, a zero byte and the scene document.
    const fs::path sampleCfg = ZEST_SAMPLE_CFG;
    // An empty read, including a missing file, clears ok, but the level seeds are still written
    // from what was read.
    const std::vector<uint8_t> scene = ReadFile(sampleCfg / "scene_cafe1.xml");
    ok &= !scene.empty();
    const auto writeLevel = [&](const std::string& name, const std::string& level,
                                const std::string& sceneText) {
        std::vector<uint8_t> seed = Text(level);
        seed.push_back(0);
        seed.insert(seed.end(), sceneText.begin(), sceneText.end());
        // The survival cafe is read from inputs of odd size.
        const bool survival = name[0] == 'e';
        // A 1001-byte seed gets a newline for l001.xml to make 1002, while e001.xml keeps 1001. A
        // 1000-byte seed is padded only for e001.xml.
        if ((seed.size() % 2 == 1) != survival) {
            seed.push_back('\n');
        }
        return Write(root / "level", name, seed);
    };
    const std::string sceneText(scene.begin(), scene.end());
    for (const char* level : {"l001.xml", "l002.xml", "l003.xml", "e001.xml"}) {
        const std::vector<uint8_t> levelBytes = ReadFile(sampleCfg / level);
        ok &= !levelBytes.empty();
        const std::string levelText(levelBytes.begin(), levelBytes.end());
        ok &= writeLevel(level, levelText, sceneText);
        // The same with each group of numbers at the extremes, in the level and its scene.
        int group = 0;
        for (const std::set<std::string>& names : kLevelNumberGroups) {
            // std::string(level, 4) keeps the first four characters, giving names from
            // l001-extremes0.xml to e001-extremes3.xml. The leading 'e' survives, so the survival
            // parity still holds. The group index is also the first extreme, so each group starts
            // at a different value.
            ok &= writeLevel(std::string(level, 4) + "-extremes" + std::to_string(group) + ".xml",
                             ReplaceValues(levelText, names, group),
                             ReplaceValues(sceneText, names, group));
            ++group;
        }
    }
    // A "pref.dat" as the game writes it: the default file, then with two players (one name
    // beyond the basic plane) and a hi-score.
    const fs::path home = root / "pref-home";
    std::string pref;
    // XML_DATA_HOME is not involved here: XDG_DATA_HOME is set to a folder below the output root
    // first, and GetPrefFilePath is called only if setenv succeeded. Any earlier failure leaves ok
    // false and skips both pref seeds.
    ok &= setenv("XDG_DATA_HOME", home.c_str(), 1) == 0 && GetPrefFilePath(pref);
    if (ok) {
        // default.dat is whatever lies at the path after Load, before any profile is added.
        // players.dat is read after two profiles, a record and Save.
        gProfileStore.Load();
        ok &= Write(root / "pref", "default.dat", ReadFile(pref));
        gProfileStore.NewProfile(L"Ann");
        gProfileStore.NewProfile(L"Zo\u00EB \U0001F370");
        gProfileStore.InsertRecord(1, L"Ann", 1200);
        ok &= gProfileStore.Save();
        ok &= Write(root / "pref", "players.dat", ReadFile(pref));
        // The temporary home is removed only on this path; the copies written under pref remain.
        fs::remove_all(home);
    }
    if (!ok) {
        // One message covers every failure; it does not say which seed failed.
        std::cerr << "fuzz_seeds: cannot write below " << root << "\n";
        return 1;
    }
    return 0;
}
