// What the scene item tests share: a game folder with an effect description and sequence files
// written in the test, a counting source of shared images, a recording keeper of given-up
// images, and scene documents parsed from text.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Xml.h"
#include "engine/fx/AnimController.h"
#include "engine/fx/AnmFile.h"
#include "engine/fx/EffectFile.h"
#include "framework/app/CrtRandom.h"
#include "framework/app/GameStep.h"
#include "framework/files/DataPath.h"
#include "game/world/Item.h"
#include "game/world/ItemPart.h"
#include "game/world/SceneGlobals.h"
#include "game/world/ZOrder.h"
#include "tests/support/TempFolder.h"

namespace SceneTest {

inline const char* const kEffects = R"(<?xml version="1.0"?>
<effects>
  <effect name="showing">
    <timers><timer name="a" type="usual" ftime="1" direction="forward"/></timers>
    <messages>
      <message name="onshow" timer_id="a" command="start"/>
      <message name="onhide" timer_id="a" command="stop"/>
    </messages>
  </effect>
  <effect name="ticking">
    <timers><timer name="a" type="cycle" ftime="10" direction="forward"/></timers>
    <messages><message name="go" timer_id="a" command="start"/></messages>
  </effect>
  <effect name="created">
    <timers><timer name="a" type="usual" ftime="1" direction="forward"/></timers>
    <messages><message name="oncreate" timer_id="a" command="start"/></messages>
  </effect>
</effects>
)";

// A sequence of the given frames, each 10 x 20 at (i * 10, 0), with the frame box 40 wide.
inline KCAnmSequence Sequence(const std::string& name, int frames, int rate, int mode,
                              const std::string& image = "anm\\sheet.png") {
    KCAnmSequence sequence;
    sequence.mName = name;
    sequence.mImageName = image;
    sequence.mFrameBoxWidth = 40;
    sequence.mFrameData.mPlayMode = mode;
    sequence.mFrameData.mFrameRate = rate;
    for (int i = 0; i < frames; ++i) {
        sequence.mFrameData.mFrames.push_back({i * 10, 0, 10, 20, 0, 0});
    }
    return sequence;
}

// Hands out one shared record per file name and counts the requests.
class CountingImages : public KCAnimImageHost {
public:
    Zest::SharedImageHandle GetSharedImage(const std::string& fileName,
                                           const std::string&) override {
        ++mLoads[fileName];
        std::unique_ptr<Zest::SharedImage>& record = mRecords[fileName];
        if (record == nullptr) {
            record = std::make_unique<Zest::SharedImage>();
        }
        return Zest::SharedImageHandle(record.get());
    }
    std::map<std::string, int> mLoads;
    std::map<std::string, std::unique_ptr<Zest::SharedImage>> mRecords;
};

class RecordingKeeper : public KCImageKeeper {
public:
    void KeepImageHandle(const Zest::SharedImageHandle& handle) override {
        mKept.push_back(handle.GetSharedImage());
    }
    std::vector<Zest::SharedImage*> mKept;
};

class SceneTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder.Write("cfg/effect.xml", std::string(kEffects));
        Zest::SetDataFolder(mFolder.Path());
        OpenEffectFile();
        KCAnimImageHost::Set(&mImages);
        Zest::CrtSrand(7);
        gGameStep = 0.01f;
    }
    void TearDown() override {
        ResetSceneGlobals();
        KCAnimImageHost::Set(nullptr);
        CloseEffectFile();
        Zest::ResetDataFolder();
        ResetEngineGlobals();
    }

    void WriteAnm(const std::string& part, const std::vector<KCAnmSequence>& sequences) {
        mFolder.Write("anm/" + part + ".anm", WriteAnmFile(sequences));
    }
    XmlNode Parse(const std::string& text) {
        mDocuments.push_back(XmlCreateDocument());
        XmlLoadBuffer(text.data(), text.size(), *mDocuments.back());
        return mDocuments.back()->document_element();
    }
    // The scene's items from its objects, with the class "item" only.
    void CreateScene(const std::string& objects) {
        static constexpr ItemFactoryEntry kFactory[] = {{"item", &CreateItem}};
        CreateItemsFromXml(Parse("<root><objects>" + objects + "</objects></root>"), kFactory);
    }
    // A lone item read from an object element, owned by the test.
    std::unique_ptr<KCItem> ReadItem(const std::string& object) {
        auto item = std::make_unique<KCItem>();
        item->LoadFromXml(Parse(object));
        return item;
    }

    TestSupport::TempFolder mFolder;
    CountingImages mImages;
    std::vector<XmlDocumentPtr> mDocuments;
};

}  // namespace SceneTest
