// Writes the seed corpus of the fuzz targets: one folder per target below the given folder,
// holding small valid files of every variant the decoders know.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/fx/AnmFile.h"
#include "framework/files/PakWriter.h"
#include "framework/graphics/ImageFixtures.h"
#include "game/screens/ProfileStore.h"
#include "support/SoundFileWriter.h"

namespace fs = std::filesystem;
using namespace Zest::Fixtures;

namespace {

bool Write(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// Font descriptions are stored as UTF-16LE.
std::vector<uint8_t> WideText(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds OUTPUT_FOLDER\n";
        return 2;
    }
    const fs::path root = argv[1];
    const Picture picture = Gradient(7, 5);
    bool ok = true;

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
    for (int i = 0; i < 35; ++i) {
        indices.push_back(static_cast<uint8_t>(i % 6));
    }
    const std::vector<uint32_t> palette = {0xFF000000, 0xFFFF0000, 0xFF00FF00,
                                           0xFF0000FF, 0xFFFFFFFF, 0xFF808080};
    ok &= Write(root / "gif", "plain.gif", EncodeGif(7, 5, indices, palette));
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
    for (int i = 0; i < 400; ++i) {
        runs.push_back(static_cast<uint8_t>(i / 7 % 3));
    }
    ok &= Write(root / "gif", "lzw.gif", EncodeGif(20, 20, runs, palette, compressed));

    ok &= Write(root / "jpeg2000", "seed.j2k", EncodeJpeg2000(Gradient(8, 8), false));
    ok &= Write(root / "jpeg2000", "seed.jp2", EncodeJpeg2000(Gradient(8, 8), true));
    ok &= Write(root / "jpeg2000", "ycc420.jp2", EncodeJpeg2000Ycc(Gradient(9, 7), true, 2, 2));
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
    fs::create_directories(root / "sound");
    const std::vector<float> tone = TestSupport::Tone(440, 8000, 0.05, 0.5);
    ok &= TestSupport::WriteSoundFile((root / "sound" / "mono.wav").string(), TestSupport::kWav16,
                                      8000, 1, tone);
    ok &= TestSupport::WriteSoundFile((root / "sound" / "mono.ogg").string(),
                                      TestSupport::kOggVorbis, 8000, 1, tone);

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
    const std::vector<uint8_t> scene = ReadFile(sampleCfg / "scene_cafe1.xml");
    ok &= !scene.empty();
    for (const char* level : {"l001.xml", "l002.xml", "l003.xml", "e001.xml"}) {
        std::vector<uint8_t> seed = ReadFile(sampleCfg / level);
        ok &= !seed.empty();
        seed.push_back(0);
        seed.insert(seed.end(), scene.begin(), scene.end());
        // The survival cafe is read from inputs of odd size.
        const bool survival = level[0] == 'e';
        if ((seed.size() % 2 == 1) != survival) {
            seed.push_back('\n');
        }
        ok &= Write(root / "level", level, seed);
    }
    // A "pref.dat" as the game writes it: the default file, then with two players (one name
    // beyond the basic plane) and a hi-score.
    const fs::path home = root / "pref-home";
    std::string pref;
    ok &= setenv("XDG_DATA_HOME", home.c_str(), 1) == 0 && GetPrefFilePath(pref);
    if (ok) {
        gProfileStore.Load();
        ok &= Write(root / "pref", "default.dat", ReadFile(pref));
        gProfileStore.NewProfile(L"Ann");
        gProfileStore.NewProfile(L"Zo\u00EB \U0001F370");
        gProfileStore.InsertRecord(1, L"Ann", 1200);
        ok &= gProfileStore.Save();
        ok &= Write(root / "pref", "players.dat", ReadFile(pref));
        fs::remove_all(home);
    }
    if (!ok) {
        std::cerr << "fuzz_seeds: cannot write below " << root << "\n";
        return 1;
    }
    return 0;
}
