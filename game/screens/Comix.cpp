/*
 * Loads one named comic strip from the config file into objects, named groups and a list of
 * episodes, then plays those episodes in order on a clock that the player advances itself. Load
 * frees any earlier strip and reads objects before groups and episodes, because the later parts
 * look objects up by name. Update moves the clock forward each application tick and updates every
 * episode up to the current one, moving on once the current one has run out. A mouse press skips
 * the current episode and a dialog button closes the strip. Free clears the pointing parts before
 * the objects and the atlas pack they point into.
 */
#include "game/screens/Comix.h"

#include "engine/core/EngineUtil.h"
#include "framework/graphics/Graphics.h"
#include "game/screens/AtlasPack.h"
#include "game/screens/ComixHost.h"
#include "game/screens/ComixObject.h"

namespace {

constexpr const char* kComixFile = "cfg\\comix.xml";

// The object a `type` makes; null for a type other than the four.
std::unique_ptr<KCComixObject> MakeObject(const std::string& type) {
    if (type == "pic") {
        return std::make_unique<KCComixObjectPic>();
    }
    if (type == "text") {
        return std::make_unique<KCComixObjectText>();
    }
    // Sound and music share one object class and differ only in the kind passed in.
    if (type == "sound") {
        return std::make_unique<KCComixObjectSound>(KCComixObjectSound::Kind::Sound);
    }
    if (type == "music") {
        return std::make_unique<KCComixObjectSound>(KCComixObjectSound::Kind::Music);
    }
    return nullptr;
}

}  // namespace

void KCComixEpisode::Start(float clock) {
    mStart = clock;
    // Updating at once hands the actors relative time 0 on the starting tick instead of waiting
    // for the next application update.
    Update(clock);
}

void KCComixEpisode::Update(float clock) {
    const float time = clock - mStart;
    for (const std::unique_ptr<KCComixActor>& actor : mActors) {
        actor->Update(time);
    }
}

bool KCComixEpisode::IsRunning(float clock) const {
    // The bound is inclusive: with start 2.0, duration 3.0 and finish delay 0.5, the episode still
    // runs at clock 5.5 and ends just after it.
    return clock <= mStart + mDuration + mFinishDelay;
}

KCComix::KCComix(KCComixHost& host) : mHost(host) {}

KCComix::~KCComix() {
    Free();
}

bool KCComix::Load(const std::string& name, KCComixPurpose purpose) {
    // Free keeps the clock and the episode index, so both are reset here by hand.
    Free();
    mName = name;
    mPurpose = purpose;
    mClock = 0.0f;
    mCurrentEpisode = 0;
    XmlDocumentPtr document = XmlOpenDocument(kComixFile);
    // On failure nothing has been loaded, so the episode index 0 equals the episode count 0;
    // Update and SkipEpisode then do nothing until a button closes the player.
    if (!document) {
        return false;
    }
    // The name comes from the level file: it reaches the query only as a variable.
    XmlNode strip = XmlSelectNode(*document, "comixes/comix[@name=$name]", {{"name", name}});
    if (!strip) {
        return false;
    }
    std::string packName;
    if (XmlGetAttrStdString(strip, "atlaspack", packName)) {
        mAtlasPack = std::make_unique<KCAtlasPack>(packName, mHost);
    }
    // Each default is reset before the read, because a missing attribute leaves the variable
    // unchanged and would otherwise keep the previous strip's value.
    mClearBackground = false;
    XmlGetAttrBoolA(strip, "clearBack", mClearBackground);
    mDefaultTopOffset = 0;
    XmlGetAttrIntA(strip, "default_top_offset", mDefaultTopOffset);
    mDefaultLineSpace = 0;
    XmlGetAttrIntA(strip, "default_line_space", mDefaultLineSpace);

    // Objects must come first, since groups resolve their members through FindObject while they
    // load.
    LoadObjects(strip);
    LoadGroups(strip);
    LoadEpisodes(strip);
    if (HasCurrentEpisode()) {
        mEpisodes.front().Start(mClock);
    }
    return true;
}

void KCComix::LoadObjects(XmlNode strip) {
    XmlForEachNode(strip, "objects/object", [this](XmlNode node) {
        std::string type;
        if (!XmlGetAttrStdString(node, "type", type)) {
            LogWrite("WARNING: Object type not defined.");
            return true;
        }
        std::unique_ptr<KCComixObject> object = MakeObject(type);
        if (!object) {
            LogWrite("WARNING: Unknown object type '%s'.", type.c_str());
            return true;
        }
        // Without a name attribute the object is keyed by the empty string, so a second unnamed
        // object counts as a duplicate and is dropped.
        XmlGetAttrStdString(node, "name", object->mName);
        if (mObjectMap.count(object->mName) != 0) {
            LogWrite("WARNING: more then one object with name '%s'", object->mName.c_str());
            return true;
        }
        object->Load(*this, node);
        // The map holds plain pointers, and ownership stays with mObjects.
        mObjectMap[object->mName] = object.get();
        mObjects.push_back(std::move(object));
        return true;
    });
}

void KCComix::LoadGroups(XmlNode strip) {
    XmlForEachNode(strip, "objectGroups/group", [this](XmlNode groupNode) {
        std::string groupName;
        XmlGetAttrStdString(groupNode, "name", groupName);
        KCComixTargets members;
        XmlForEachNode(groupNode, "object", [&](XmlNode node) {
            std::string objectName;
            XmlGetAttrStdString(node, "name", objectName);
            if (KCComixObject* object = FindObject(objectName)) {
                members.push_back(object);
            } else {
                LogWrite("WARNING: Object with name '%s' not found. (group '%s')",
                         objectName.c_str(), groupName.c_str());
            }
            return true;
        });
        // Duplicate group names keep the first group; the later group's resolved members are
        // thrown away.
        if (mGroupMap.count(groupName) != 0) {
            LogWrite("WARNING: More then one object groups with name '%s'", groupName.c_str());
            return true;
        }
        mGroupMap.emplace(groupName, std::move(members));
        return true;
    });
}

void KCComix::LoadEpisodes(XmlNode strip) {
    XmlForEachNode(strip, "episodes/episode", [this](XmlNode episodeNode) {
        KCComixEpisode& episode = mEpisodes.emplace_back();
        XmlGetAttrFloatA(episodeNode, "finish_delay", episode.mFinishDelay);
        XmlForEachNode(episodeNode, "actor", [&](XmlNode node) {
            std::unique_ptr<KCComixActor> actor = CreateComixActor(*this, node);
            if (actor) {
                // The duration is the largest actor end time: actors ending at 1.5 and 4.0 give
                // 4.0. An actor that fails to be created adds nothing.
                if (actor->GetEndTime() > episode.mDuration) {
                    episode.mDuration = actor->GetEndTime();
                }
                episode.mActors.push_back(std::move(actor));
            }
            return true;
        });
        return true;
    });
}

void KCComix::Update() {
    if (!mVisible || mHost.IsModalLoopRunning()) {
        return;
    }
    // The period is divided by 1000, so a period of 20 advances the clock by 0.02; while the
    // application is inactive the clock stands still but the episodes are still updated.
    if (mHost.IsAppActive()) {
        mClock += static_cast<float>(mHost.GetUpdatePeriod()) / 1000.0f;
    }
    if (!HasCurrentEpisode()) {
        return;
    }
    // Earlier episodes stay live: their actors that outlast their episode keep animating.
    for (int i = 0; i <= mCurrentEpisode; ++i) {
        mEpisodes[static_cast<size_t>(i)].Update(mClock);
    }
    // Only the current episode's end is checked, and the next one starts at the present clock, so
    // lag shifts the later episodes rather than being made up.
    if (!mEpisodes[static_cast<size_t>(mCurrentEpisode)].IsRunning(mClock)) {
        NextEpisode();
    }
}

void KCComix::NextEpisode() {
    if (!HasCurrentEpisode()) {
        return;
    }
    for (const std::unique_ptr<KCComixActor>& actor :
         mEpisodes[static_cast<size_t>(mCurrentEpisode)].mActors) {
        // The ending episode's actors are finished before the index moves on; earlier episodes'
        // actors are not finished again.
        actor->Finish();
    }
    ++mCurrentEpisode;
    if (HasCurrentEpisode()) {
        mEpisodes[static_cast<size_t>(mCurrentEpisode)].Start(mClock);
    }
}

void KCComix::SkipEpisode() {
    if (!HasCurrentEpisode()) {
        return;
    }
    const KCComixEpisode& episode = mEpisodes[static_cast<size_t>(mCurrentEpisode)];
    const float time = mClock - episode.mStart;
    for (const std::unique_ptr<KCComixActor>& actor : episode.mActors) {
        // Skip hands each actor the elapsed episode time, and NextEpisode then calls Finish on the
        // same actors, so every skipped actor receives both calls.
        actor->Skip(time);
    }
    NextEpisode();
}

void KCComix::Draw(Zest::Graphics& g) {
    if (!mVisible) {
        return;
    }
    if (mClearBackground) {
        // The fill covers the whole application area before any object is drawn.
        g.FillRect(0, 0, mHost.GetAppWidth(), mHost.GetAppHeight());
    }
    for (const std::unique_ptr<KCComixObject>& object : mObjects) {
        object->Draw(g);
    }
}

void KCComix::Close() {
    for (const std::unique_ptr<KCComixObject>& object : mObjects) {
        // Objects are stopped while they still exist, since Free destroys them next.
        object->Stop();
    }
    Free();
    // An opening strip hides through Hide, so OnHide resumes the board and starts the cafe music.
    // A closing strip clears the visibility without OnHide, resumes the board directly and asks
    // for the next day.
    if (mPurpose == KCComixPurpose::Opening) {
        Hide();
        return;
    }
    SetVisible(false);
    mHost.ResumeBoard();
    mHost.NextDay();
}

void KCComix::Free() {
    // Actors and groups point at objects, pictures at the pack's cells.
    mEpisodes.clear();
    mGroupMap.clear();
    mObjectMap.clear();
    mObjects.clear();
    mAtlasPack.reset();
}

void KCComix::Show() {
    // The guard makes OnShow run only when the visibility actually changes; Hide guards OnHide the
    // same way.
    if (mVisible) {
        return;
    }
    OnShow();
    mVisible = true;
}

void KCComix::Hide() {
    if (!mVisible) {
        return;
    }
    OnHide();
    mVisible = false;
}

void KCComix::OnShow() {
    mHost.StopMusic();
    mHost.CloseBoxesOverTheLevel();
    mHost.PauseBoard();
}

void KCComix::OnHide() {
    mHost.ResumeBoard();
    mHost.PlayCafeMusic();
}

void KCComix::MouseButtonDown(int, int, int, int) {
    // Any button at any position skips, and after the last episode the press does nothing.
    SkipEpisode();
}

void KCComix::ButtonDepress(std::intptr_t) {
    // Buttons reach only a shown player; a late press must not close a strip twice.
    if (mVisible) {
        Close();
    }
}

KCComixObject* KCComix::FindObject(const std::string& name) {
    auto found = mObjectMap.find(name);
    return found != mObjectMap.end() ? found->second : nullptr;
}

const KCComixTargets* KCComix::FindGroup(const std::string& name) {
    auto found = mGroupMap.find(name);
    return found != mGroupMap.end() ? &found->second : nullptr;
}

const KCComixEpisode* KCComix::GetEpisode(int index) const {
    // Negative indices and indices at or past the episode count both give null.
    if (index < 0 || index >= GetEpisodeCount()) {
        return nullptr;
    }
    return &mEpisodes[static_cast<size_t>(index)];
}
