// A simulator board on the staged sample game folder, with the effect description open and a
// counting source of images: what the tests that load the shipped levels share.
#pragma once

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/EffectFile.h"
#include "framework/files/DataPath.h"
#include "game/world/SceneGlobals.h"
#include "tests/game/world/SceneFixture.h"
#include "tests/support/TestPaths.h"
#include "tools/level-sim/SimBoard.h"

namespace SceneTest {

class SampleGameTest : public testing::Test {
protected:
    void SetUp() override {
        Zest::SetDataFolder(TestSupport::GameDir());
        OpenEffectFile();
        KCAnimImageHost::Set(&mImages);
        mBoard = std::make_unique<SimBoard>();
    }
    void TearDown() override {
        mBoard.reset();
        ResetSceneGlobals();
        KCAnimImageHost::Set(nullptr);
        CloseEffectFile();
        Zest::ResetDataFolder();
        ResetEngineGlobals();
    }

    CountingImages mImages;
    std::unique_ptr<SimBoard> mBoard;
};

}  // namespace SceneTest
