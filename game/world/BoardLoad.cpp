// The game board's level loading: the loading thread, the level file and scene document, the
// stage records, unloading and the game configuration.
#include <cstdio>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "framework/files/DataPath.h"
#include "game/world/Board.h"
#include "game/world/WorldXml.h"

// Accepts only a non-empty path with no leading separator and no drive letter, whose ".." parts
// never climb above its start. Each part between separators is walked: a name adds a level, ".."
// removes one, and empty and "." parts count nothing. For example "a/../b" goes 1, 0, 1 and
// passes, while "a/../../b" reaches -1 and is refused.
bool IsDataRelativePath(std::string_view path) {
    if (path.empty() || Zest::IsPathSeparator(path.front()) ||
        (path.size() >= 2 && path[1] == ':')) {
        return false;
    }
    int depth = 0;
    std::size_t start = 0;
    // The bound includes the end so that a part after the last separator is read; start passes the
    // end only after that part.
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !Zest::IsPathSeparator(path[end])) {
            ++end;
        }
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) {
                return false;
            }
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

void KCBoard_Game::StartLoadThread(int level, bool survival) {
    if (mLoading) {
        LogWrite("Board: a level load is running; level %d not started", level);
        return;
    }
    // A finished thread must be joined before a new one is assigned to mLoader, since assigning to
    // a joinable std::thread terminates the program.
    if (mLoader.joinable()) {
        mLoader.join();
    }
    // A level still running (a restart, the next day) stops here: stopping hides its dialogs,
    // and only the main thread may touch the widgets. The unload on the loading thread then
    // finds it stopped.
    StopLevel();
    mLoading = true;
    mLoadDone = false;
    mLoadFailed = false;
    SetVisible(false);
    if (gEngine != nullptr) {
        gEngine->BeginLevelLoad();
        gEngine->ShowLoadScreen();
    }
    mLoader = std::thread([this, level, survival] { LoaderThreadProc(level, survival); });
}

// Runs on the loading thread: it records whether the read failed, then marks the load done for
// both the board and the engine.
void KCBoard_Game::LoaderThreadProc(int level, bool survival) {
    mLoadFailed = !LoadLevelFile(level, survival);
    mLoadDone = true;
    if (gEngine != nullptr) {
        gEngine->mLoaderDone = true;
    }
}

// Completes a load on the main thread. Joining first means the loading thread has finished writing
// the board; the engine then leaves its load mode, and the board either reports the failure while
// hidden or begins the level.
void KCBoard_Game::OnLoadFinished() {
    if (mLoader.joinable()) {
        mLoader.join();
    }
    if (gEngine != nullptr) {
        gEngine->EndLevelLoad();
        gEngine->HideLoadScreen();
    }
    mLoading = false;
    if (mLoadFailed) {
        SetVisible(false);
        OnLevelLoadFailed();
        return;
    }
    BeginLevel();
}

// Logs the reason and clears whatever part of the level was built, returning false so that each
// read step can end with return FailLoad(...).
bool KCBoard_Game::FailLoad(const char* what) {
    LogWrite("ERROR: level %d could not be loaded: %s", mLoadedLevel, what);
    UnloadLevel();
    return false;
}

bool KCBoard_Game::LoadLevelFile(int level, bool survival) {
    UnloadLevel();
    // Set before any failure, so that FailLoad's UnloadLevel finds a loaded level and clears the
    // partial one.
    mLoadedLevel = level;
    mSurvival = survival;
    char path[32];
    // Level 7 gives cfg\l007.xml, or cfg\e007.xml in survival; %03d pads to three digits, but a
    // larger number is written in full.
    std::snprintf(path, sizeof path, survival ? "cfg\\e%03d.xml" : "cfg\\l%03d.xml", level);
    const XmlDocumentPtr levelDoc = XmlOpenDocument(path);
    if (levelDoc == nullptr) {
        return FailLoad(path);
    }
    const XmlNode levelNode = XmlSelectNode(levelDoc->root(), "level");
    if (!levelNode) {
        return FailLoad("no level element");
    }
    return ReadLevel(levelNode, survival);
}

// Reads the scene named by the doc attribute and builds its items, then lays the level's states,
// stage records, route graphs, event plan and parameters over them. Stage records look items up by
// name, so they must come after the items are created.
bool KCBoard_Game::ReadLevel(XmlNode levelNode, bool survival) {
    std::string doc;
    if (!XmlGetAttrStdString(levelNode, "doc", doc)) {
        return FailLoad("no doc");
    }
    // A longer path would have been cut to another file's name; a path out of the game's folder
    // is refused.
    if (doc.size() > kMaxDocPath || !IsDataRelativePath(doc)) {
        return FailLoad("doc refused");
    }
    mOnStartComix = XmlGetAttrText(levelNode, L"onstart_comix", kMaxDocPath + 1);
    mOnFinishComix = XmlGetAttrText(levelNode, L"onfinish_comix", kMaxDocPath + 1);
    const XmlDocumentPtr sceneDoc = XmlOpenDocument(doc.c_str());
    if (sceneDoc == nullptr) {
        return FailLoad("scene document not read");
    }
    const XmlNode sceneRoot = XmlSelectNode(sceneDoc->root(), "root");
    if (!sceneRoot) {
        return FailLoad("no root element");
    }
    CreateItemsFromXml(sceneRoot, ItemFactory, ItemSingletons);
    LoadItemStates(levelNode);
    ReleaseImageHandles();
    RegisterItemParts();
    if (survival) {
        LoadStageRecords(levelNode);
    }
    // For each route set, the base graph comes from the scene, the pick graph from that route's
    // picks, and the level graph from the level element.
    for (auto& [name, set] : mRouteSets) {
        set->LoadBaseGraph(sceneRoot);
        set->BuildPickGraph(GatherRoutePicks(name));
        set->LoadLevelGraph(levelNode);
    }
    mPlan.SetMode(survival ? 2 : 1);
    if (!mPlan.Load(levelNode)) {
        return FailLoad("events refused");
    }
    LoadLevelParams(sceneRoot, levelNode);
    return true;
}

// Each stages/stage element becomes one record in file order. An unknown item name is logged and
// left out, so a stage whose names all fail still adds an empty record.
void KCBoard_Game::LoadStageRecords(XmlNode level) {
    XmlForEachNode(level, "stages/stage", [this](XmlNode stage) {
        KCStageRecord record;
        XmlGetAttrInt(stage, L"num", record.num);
        XmlForEachNode(stage, "object", [&record](XmlNode object) {
            const std::string name = XmlGetAttrText(object, L"name");
            KCItem* item = FindItem(name);
            if (item == nullptr) {
                LogWrite("ERROR: Item '%s' not found", name.c_str());
            } else {
                record.items.push_back(item);
            }
            return true;
        });
        mStageRecords.push_back(std::move(record));
        return true;
    });
}

// Stops the level and drops every pointer into the items before the items are deleted.
void KCBoard_Game::UnloadLevel() {
    if (mLoadedLevel <= 0) {
        return;
    }
    mLoadedLevel = 0;
    StopLevel();
    // Nothing reads them until the next level, but they point at the items deleted below.
    mClickQueue.clear();
    mHoveredItem = nullptr;
    mStageRecords.clear();
    mNextStageRecord = 0;
    for (auto& [name, set] : mRouteSets) {
        set->ClearBaseGraph();
        set->ClearLevelGraph();
        set->ClearPickGraph();
    }
    mZOrder->Clear();
    ResetItemParts();
    DeleteAllItems();
    ClearFreeClientLists();
    mPlan.Clear();
    OnLevelUnloaded();
}

// Waits for a running load first, then empties the board and frees the kept images and the
// configuration.
void KCBoard_Game::Shutdown() {
    // A level still loading would fill the board while it is emptied.
    if (mLoader.joinable()) {
        mLoader.join();
    }
    UnloadLevel();
    ReleaseImageHandles();
    FreeConfig();
}

// When the file or its root element is missing, this only logs, and no configuration is read.
void KCBoard_Game::LoadGameConfig() {
    const XmlDocumentPtr cfg = XmlOpenDocument("cfg\\cfg.xml");
    const XmlNode root = cfg != nullptr ? XmlSelectNode(cfg->root(), "root") : XmlNode();
    if (!root) {
        LogWrite("ERROR: cfg\\cfg.xml or its root could not be read");
        return;
    }
    LoadConfig(root);
}

void KCBoard_Game::KeepImageHandle(const Zest::SharedImageHandle& handle) {
    mKeptImageHandles.push_back(handle);
}
