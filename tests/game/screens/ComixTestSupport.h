// The comic-strip player's test fixture: a player over the host double in a temporary game
// folder into which a test writes "cfg/comix.xml".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ComixHostDouble.h"
#include "framework/app/Log.h"
#include "framework/files/DataPath.h"
#include "game/screens/Comix.h"
#include "game/screens/ComixObject.h"
#include "game/screens/ProfileStore.h"
#include "support/TempFolder.h"

namespace ComixTest {

// A player over the double in a temporary game folder holding "cfg/comix.xml".
class ComixFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Zest::SetDataFolder(mFolder.Path());
        gProfileStore.Reset();
    }
    void TearDown() override {
        mComix.reset();
        gProfileStore.Reset();
        Zest::ResetDataFolder();
    }

    // Writes the strips (each a `comix` element) as the strip description.
    void WriteStrips(const std::string& strips) {
        mFolder.Write("cfg/comix.xml", "<comixes>" + strips + "</comixes>");
    }
    // Writes one strip "s" with the given inner elements and loads it.
    KCComix& LoadStrip(const std::string& inner, const std::string& attributes = "") {
        WriteStrips("<comix name=\"s\" " + attributes + ">" + inner + "</comix>");
        mComix = std::make_unique<KCComix>(mHost);
        EXPECT_TRUE(mComix->Load("s"));
        return *mComix;
    }
    KCComixObjectPic& Pic(const std::string& name) {
        KCComixObject* object = mComix->FindObject(name);
        EXPECT_NE(object, nullptr) << name;
        return *object->AsPic();
    }
    // Runs n player updates.
    void Run(int updates) {
        for (int i = 0; i < updates; ++i) {
            mComix->Update();
        }
    }

    TestSupport::TempFolder mFolder;
    HostDouble mHost;
    std::unique_ptr<KCComix> mComix;
    Zest::LogCapture mLog;
};

}  // namespace ComixTest
