// The 3D capability test on the software device: the render tests with both test-texture formats
// on 32- and 16-bit surfaces, the colour tolerance, the error texts, the card lists and vendor
// rule, the video-memory sum, and how the display takes the verdict.
#include "framework/display/D3DTester.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "framework/app/ZestAppBase.h"
#include "framework/display/DDInterface.h"
#include "framework/display/DirectXErrorName.h"
#include "platform/System.h"
#include "support/TempFolder.h"

namespace Zest {
namespace {

// A file's last write set to noon of 1 June of the year.
void SetYear(const std::string& path, int year) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = 5;
    when.tm_mday = 1;
    when.tm_hour = 12;
    const std::time_t stamp = ::timegm(&when);
    const struct utimbuf times { stamp, stamp };
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

class D3DTesterTest : public ::testing::Test {
protected:
    D3DTesterTest() {
        mConfig.device3D = true;
        mConfig.identity.driver = Plat::ExecutablePath();  // a present-day file
        mConfig.systemFolder = mFolder.Path();
    }
    ~D3DTesterTest() override { Plat::ResetDDConfig(); }

    // Runs a fresh tester on the configuration, the way the display does.
    D3DTester& Run() {
        Plat::SetDDConfig(mConfig);
        for (const auto& [operation, skip] : mFailures) {
            Plat::FailDDOperation(operation, Plat::kDDErrGeneric, skip, 1);
        }
        mTester = std::make_unique<D3DTester>();
        mTester->SetMemoryThresholds(6, 14);
        mTester->SetListFolder(mFolder.Path());
        mTester->TestDevice(0, nullptr);
        return *mTester;
    }

    TestSupport::TempFolder mFolder;
    Plat::DDConfig mConfig;
    std::vector<std::pair<std::string, int>> mFailures;
    std::unique_ptr<D3DTester> mTester;
};

TEST_F(D3DTesterTest, TheFiveTestsPassWithBothTextureFormatsOn32And16BitSurfaces) {
    for (const Plat::DDPixelFormat& desktop : {Plat::kDDFormat888, Plat::kDDFormat565}) {
        for (bool argb : {true, false}) {
            SCOPED_TRACE(::testing::Message() << desktop.bitCount << " bits, A8R8G8B8 " << argb);
            mConfig.desktop.format = desktop;
            mConfig.caps3D.textureFormats = {Plat::kDDFormatA4R4G4B4};
            if (argb) {
                mConfig.caps3D.textureFormats.push_back(Plat::kDDFormatA8R8G8B8);
            }
            const D3DTester& tester = Run();
            EXPECT_EQ(tester.GetFailureReason(), "");
            EXPECT_EQ(tester.GetWarning(), argb ? "" : "A8R8G8B8 texture format not supported.");
            EXPECT_EQ(gUse32BitTestTextures, argb);
            // The last test's picture: stripes from the third column on, clipped at the corner.
            EXPECT_EQ(tester.GetTestImage().CountStripeErrors(62, 62, 0, 0), 0);
            EXPECT_EQ(tester.GetTestImage().Pixel(0, 0), 0xFF000000u);
            EXPECT_LE(ColourDistanceSq(tester.GetTestImage().Pixel(1, 0), 0xFFFFFF), 768);
            EXPECT_EQ(Plat::DDOperationCount("EndScene"), 5);
        }
    }
    mConfig.caps3D.textureFormats = {Plat::kDDFormatR5G6B5};
    EXPECT_EQ(Run().GetFailureReason(), "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
}

TEST_F(D3DTesterTest, ColoursWithinDistance27OfTheExpectedPass) {
    EXPECT_EQ(ColourDistanceSq(0xFF102030, 0x00102030), 0);
    EXPECT_EQ(ColourDistanceSq(0xFF000000, 0xFF010203), 1 + 4 + 9);
    D3DTestImage image(10, 10);
    image.FillRect(0, 0, 10, 10, 0xFF7F007F);
    auto check = image.CheckColour(0x7F007F, 10, 10);
    EXPECT_EQ(check.errors, 0);
    EXPECT_TRUE(check.uniform);
    image.FillRect(9, 9, 1, 1, 0xFF7F1B7F);  // 27 off in green: 729
    check = image.CheckColour(0x7F007F, 10, 10);
    EXPECT_EQ(check.errors, 0);
    EXPECT_FALSE(check.uniform);
    image.FillRect(9, 9, 1, 1, 0xFF7F1C7F);  // 28 off: 784
    EXPECT_EQ(image.CheckColour(0x7F007F, 10, 10).errors, 1);
    EXPECT_EQ(image.CheckColour(0x7F007F, 9, 9).errors, 0);  // only the top-left part counts

    image.FillStripes();
    EXPECT_EQ(image.CountStripeErrors(10, 10, 0, 0), 0);
    EXPECT_EQ(image.CountStripeErrors(4, 2, 1, 0), 8);  // shifted by one: every pixel wrong
}

TEST_F(D3DTesterTest, FailedCallsNameTheCallAndTheResult) {
    const std::string generic = DirectXErrorName(std::uint32_t(Plat::kDDErrGeneric));
    struct Case {
        const char* operation;
        int skip;
        std::string failure;
    };
    const Case cases[] = {
        {"Clear", 0, "DXError - Clear: " + generic},
        {"BeginScene", 2, "DXError - : " + generic},
        {"Lock", 0, "DXError - Lock Texture: " + generic},
        {"DrawPrimitive", 1, "DXError - DrawPrimitive: " + generic},
        {"CreateDevice", 0, "DXError - CreateDevice: " + generic},
        {"CreateSurface", 2, "DXError - CreateSurface (TextureSurfacd2): " + generic},
        {"QueryDirect3D", 0, "DXError - QueryInterface IID_IDirect3D7: " + generic},
    };
    for (const Case& c : cases) {
        mFailures = {{c.operation, c.skip}};
        EXPECT_EQ(Run().GetFailureReason(), c.failure);
        // Every scene the tests opened was ended again.
        EXPECT_EQ(Plat::DDOperationCount("BeginScene"), Plat::DDOperationCount("EndScene"));
    }
    mFailures.clear();

    // Without the device, as on a machine without 3D.
    mConfig.device3D = false;
    EXPECT_EQ(Run().GetFailureReason(),
              "DXError - CreateDevice: " + DirectXErrorName(std::uint32_t(Plat::kDDErrNo3D)));
    EXPECT_EQ(DirectXErrorName(std::uint32_t(Plat::kDDErrNo3D)), "DDERR_NO3D");

    mConfig.device3D = true;
    mConfig.desktop.format = Plat::kDDFormat888Packed;
    EXPECT_EQ(Run().GetFailureReason(), "Can't test 24-bit mode.");
}

TEST_F(D3DTesterTest, CardListsAndTheVendorRuleDecideSupport) {
    const std::string driver = mFolder.Path() + "/old.drv";
    mFolder.Write("old.drv", "driver");
    SetYear(driver, 2001);
    struct Case {
        const char* blockList;  // null: no file
        const char* allowList;
        const char* driverName;
        const char* description;
        bool supported;
    };
    const Case cases[] = {
        {"  radeon 9\r\n", "Radeon 9800\n", "old.drv", "RADEON 9800 PRO", false},
        {nullptr, "GeForce\n\n", "old.drv", "NVIDIA TNT2", false},
        {nullptr, "  \tgeforce  \n", "old.drv", "NVIDIA GeForce 4", true},
        {nullptr, nullptr, "old.drv", "ATI RAGE 128", true},
        {nullptr, nullptr, "old.drv", "S3 Savage", false},
        {nullptr, nullptr, "old.drv", "NVIDIA TNT2", true},
        {nullptr, nullptr, "missing.drv", "S3 Savage", false},  // year 0: the vendor rule
        {nullptr, nullptr, "", "S3 Savage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::filesystem::remove(mFolder.Path() + "/vhwb.dat");
        std::filesystem::remove(mFolder.Path() + "/vhw.dat");
        if (c.blockList) {
            mFolder.Write("vhwb.dat", c.blockList);
        }
        if (c.allowList) {
            mFolder.Write("vhw.dat", c.allowList);
        }
        mConfig.identity.description = c.description;
        mConfig.identity.driver = c.driverName;  // found in the system folder
        const D3DTester& tester = Run();
        EXPECT_EQ(tester.GetFailureReason(), "");
        EXPECT_EQ(
            tester.GetWarning(),
            c.supported ? std::string() : std::string("Unsupported video card: ") + c.description);
        EXPECT_EQ(tester.GetDriverYear(), std::string(c.driverName) == "old.drv" ? 2001 : 0);
    }

    // A line longer than 3999 characters is read in pieces, each one a line of its own.
    mFolder.Write("vhwb.dat", std::string(3999, ' ') + "savage\n");
    mConfig.identity.description = "S3 Savage";
    EXPECT_EQ(Run().GetWarning(), "Unsupported video card: S3 Savage");

    // The newer interface's identity is preferred when the machine has it.
    std::filesystem::remove(mFolder.Path() + "/vhwb.dat");
    mConfig.adapterIdentity = Plat::DDDeviceIdentity{driver, "Newer Adapter", 0, 0, 0};
    const D3DTester& tester = Run();
    EXPECT_EQ(tester.GetDescription(), "Newer Adapter");
    EXPECT_EQ(tester.GetDriverYear(), 2001);
}

TEST_F(D3DTesterTest, VideoMemoryCountsTheDesktopAndAddsIn64Bits) {
    struct Case {
        std::uint64_t bytes;
        const char* failure;
    };
    const Case cases[] = {
        {std::uint64_t{4} << 20, ""},  // 3 MB of desktop + 4 MB = 7 MB
        {std::uint64_t{2} << 20, "Not enough video memory."},
        {std::uint64_t{4} << 30, ""},  // 4 GB: does not wrap to 3 MB
        {(std::uint64_t{4} << 30) - (std::uint64_t{3} << 20), ""},
    };
    for (const Case& c : cases) {
        mConfig.videoMemoryBytes = c.bytes;
        EXPECT_EQ(Run().GetFailureReason(), c.failure) << c.bytes;
    }
    // A failed query is no failure.
    mConfig.videoMemoryBytes = 0;
    mFailures = {{"GetAvailableVidMem", 0}};
    EXPECT_EQ(Run().GetFailureReason(), "");
}

TEST_F(D3DTesterTest, TheSettingTurnsTheDeviceOnWithTheProgramAsDriver) {
    Plat::ResetDDConfig();
    Plat::EnableSoftware3D();
    D3DTester tester;
    tester.SetMemoryThresholds(6, 14);
    tester.SetListFolder(mFolder.Path());
    tester.TestDevice(0, nullptr);
    EXPECT_EQ(tester.GetFailureReason(), "");
    EXPECT_EQ(tester.GetWarning(), "");
    EXPECT_EQ(tester.GetDriver(), Plat::ExecutablePath());
    EXPECT_GE(tester.GetDriverYear(), 2002);
}

// The display: a failure turns 3D off, a clean pass on, a warning leaves the flag as it was.
class CountingApp : public ZestAppBase {
public:
    void On3DTestRun() override { ++mTestRuns; }
    int mTestRuns = 0;
};

TEST_F(D3DTesterTest, TheDisplayTakesTheVerdict) {
    struct Case {
        bool device;
        bool warning;  // only A4R4G4B4 textures
        bool before;
        bool after;
    };
    const Case cases[] = {
        {true, false, false, true},
        {false, false, true, false},
        {true, true, false, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        mConfig.device3D = c.device;
        mConfig.caps3D.textureFormats = {Plat::kDDFormatA4R4G4B4};
        if (!c.warning) {
            mConfig.caps3D.textureFormats.push_back(Plat::kDDFormatA8R8G8B8);
        }
        Plat::SetDDConfig(mConfig);
        CountingApp app;
        DDInterface display(&app);
        display.mIs3D = c.before;
        EXPECT_TRUE(display.RunD3DTest(nullptr));
        EXPECT_EQ(display.mIs3D, c.after);
        EXPECT_EQ(display.TestPassedCleanly(), c.device && !c.warning);
        EXPECT_EQ(app.mTestRuns, 1);
        EXPECT_FALSE(display.RunD3DTest(nullptr));  // once per display
        EXPECT_EQ(app.mTestRuns, 1);
    }
    Plat::SetDDConfig(mConfig);
    CountingApp app;
    app.mAuto3D = false;
    app.mTest3D = false;
    DDInterface display(&app);
    EXPECT_FALSE(display.RunD3DTest(nullptr));
    EXPECT_EQ(app.mTestRuns, 0);
}

}  // namespace
}  // namespace Zest
