// The services of the widget kit for tests: textures painted by a registry host double that
// counts loads, a localisation table and text variables, a cursor manager whose calls are
// recorded, a widget manager without application and a sound player that records names.
// Installed as gUiServices for the life of the fixture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/CursorManager.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/LocTable.h"
#include "engine/core/TextVars.h"
#include "engine/core/Texture.h"
#include "engine/core/Xml.h"
#include "engine/fx/Effect.h"
#include "engine/ui/UiServices.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/engine/RegistryHostDouble.h"

namespace EngineTest {

class RecordingSounds : public KCSoundPlayer {
public:
    void PlaySound(const std::string& name) override { mPlayed.push_back(name); }
    std::vector<std::string> mPlayed;
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        mServices.mTextures = &mTextures;
        mServices.mLocTable = &mLocTable;
        mServices.mTextVars = &mTextVars;
        mServices.mCursors = &mCursors;
        mServices.mWidgetManager = &mManager;
        mServices.mSounds = &mSounds;
        gUiServices = &mServices;
        mManager.SetMouseMapping(Zest::Rect(0, 0, 1024, 768), Zest::Rect(0, 0, 1024, 768));
    }
    ~UiFixture() override { ResetEngineGlobals(); }

    // A texture id of a picture of the size in one colour.
    void AddPicture(const std::string& id, int width, int height, uint32_t argb) {
        mHost.SetPicture(id + ".png", width, height, argb);
        mTextures.Add(id, id + ".png");
    }

    // The document element of the text; fails the test when it does not parse.
    XmlNode Parse(const std::string& xml) {
        mDocuments.push_back(std::make_unique<XmlDocument>());
        EXPECT_TRUE(XmlLoadBuffer(xml.data(), xml.size(), *mDocuments.back())) << xml;
        return mDocuments.back()->document_element();
    }

    // A still texture of the registered id.
    std::unique_ptr<KCTexture> MakeTexture(const std::string& id) {
        auto texture = std::make_unique<KCTexture>();
        texture->LoadFromXml(mTextures, Parse("<texture texture=\"" + id + "\"/>"), 0, 0);
        return texture;
    }

    // An effect made from an `effect` element.
    std::unique_ptr<KCEffect> MakeEffect(const std::string& xml) {
        auto effect = std::make_unique<KCEffect>("test");
        effect->LoadFromXml(Parse(xml));
        return effect;
    }

    RegistryHostDouble mHost;
    KCImageRegistry mTextures{mHost};
    KCLocTable mLocTable;
    KCTextVars mTextVars;
    KCCursorManager mCursors{mHost};
    Zest::WidgetManager mManager{nullptr};
    RecordingSounds mSounds;
    KCUiServices mServices;
    std::vector<std::unique_ptr<XmlDocument>> mDocuments;
};

}  // namespace EngineTest
