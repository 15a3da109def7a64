// The comic-strip player: plays the cut-scenes that open and close a level. A strip is a named
// `comixes/comix` element of "cfg\comix.xml": objects (ComixObject.h), named groups of objects
// and a sequence of episodes, each a set of actors (ComixActor.h) timed from the episode's
// start. Episodes play one after another on the strip clock; a click cuts the current one short;
// a button of the player's dialog closes the strip, after which play begins (opening strip) or
// the game goes on to the next day (closing strip).
//
// Strip element: `name`, `atlaspack` (AtlasPack.h), `clearBack` (fill the screen first),
// `default_top_offset` and `default_line_space` (defaults of the text panels); children
// `objects/object`, `objectGroups/group` (`name`, `object` children naming objects) and
// `episodes/episode` (`finish_delay`, `actor` children).
//
// The player reaches the application and the game through its KCComixHost. The dialog around
// it ("comix_ui" with its button, ComixDialog.h) forwards its visibility, its mouse presses and
// its buttons to Show, Hide, MouseButtonDown and ButtonDepress. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Xml.h"
#include "game/screens/ComixActor.h"

namespace Zest {
class Graphics;
}

class KCAtlasPack;
class KCComixHost;
class KCComixObject;

// One episode: a start on the strip clock, how long it stays after its last action, the largest
// end time among its actors, and the actors in file order.
struct KCComixEpisode {
    // Starts at the clock and runs one update at relative time 0.
    void Start(float clock);
    // Hands every actor the clock relative to the start.
    void Update(float clock);
    bool IsRunning(float clock) const;

    float mStart = 0.0f;
    float mFinishDelay = 0.0f;
    float mDuration = 0.0f;
    std::vector<std::unique_ptr<KCComixActor>> mActors;
};

// Why the rules board loaded a strip, which decides what closing it does.
enum class KCComixPurpose { Opening, Closing };

class KCComix {
public:
    explicit KCComix(KCComixHost& host);
    ~KCComix();
    KCComix(const KCComix&) = delete;
    KCComix& operator=(const KCComix&) = delete;

    // Frees a strip still loaded, then reads the named strip and starts its first episode.
    // False when the file or the strip is missing: the player then shows nothing until a
    // button closes it. A strip without episodes is finished at once.
    bool Load(const std::string& name, KCComixPurpose purpose = KCComixPurpose::Opening);
    // One application update: advances the clock while the application has the focus and plays
    // the episodes; nothing while hidden or while a question box runs its own loop.
    void Update();
    void Draw(Zest::Graphics& g);
    // Cuts the current episode short and starts the next; nothing after the last.
    void SkipEpisode();
    // Finishes the current episode and starts the next at the clock.
    void NextEpisode();
    // Stops the sounds, frees the strip and hides the player; then play begins (opening strip)
    // or the next day is asked for (closing strip).
    void Close();
    // Deletes the objects, groups, episodes and atlas pack; name, clock and episode index stay.
    void Free();

    // The dialog's visibility: Show and Hide run OnShow and OnHide unless already there;
    // SetVisible changes it without them.
    void Show();
    void Hide();
    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }
    // Stops the music, closes the boxes opened over the level and pauses the board.
    void OnShow();
    // Resumes the board and begins play.
    void OnHide();
    // A mouse button pressed on the player outside its buttons.
    void MouseButtonDown(int x, int y, int button, int clickCount);
    // A button of the player's dialog: every one closes the strip.
    void ButtonDepress(std::intptr_t buttonId);

    // What the objects and actors use while they load.
    KCComixHost& GetHost() { return mHost; }
    KCAtlasPack* GetAtlasPack() { return mAtlasPack.get(); }
    KCComixObject* FindObject(const std::string& name);
    const KCComixTargets* FindGroup(const std::string& name);
    int GetDefaultTopOffset() const { return mDefaultTopOffset; }
    int GetDefaultLineSpace() const { return mDefaultLineSpace; }

    const std::string& GetName() const { return mName; }
    KCComixPurpose GetPurpose() const { return mPurpose; }
    float GetClock() const { return mClock; }
    int GetCurrentEpisode() const { return mCurrentEpisode; }
    int GetEpisodeCount() const { return static_cast<int>(mEpisodes.size()); }
    const KCComixEpisode* GetEpisode(int index) const;
    const std::vector<std::unique_ptr<KCComixObject>>& GetObjects() const { return mObjects; }
    bool GetClearBackground() const { return mClearBackground; }

private:
    void LoadObjects(XmlNode strip);
    void LoadGroups(XmlNode strip);
    void LoadEpisodes(XmlNode strip);
    bool HasCurrentEpisode() const { return mCurrentEpisode < GetEpisodeCount(); }

    KCComixHost& mHost;
    std::string mName;
    KCComixPurpose mPurpose = KCComixPurpose::Opening;
    float mClock = 0.0f;
    int mCurrentEpisode = 0;
    // File order, which is also the drawing order.
    std::vector<std::unique_ptr<KCComixObject>> mObjects;
    std::map<std::string, KCComixObject*> mObjectMap;
    std::map<std::string, KCComixTargets> mGroupMap;
    std::vector<KCComixEpisode> mEpisodes;
    bool mClearBackground = false;
    int mDefaultTopOffset = 0;
    int mDefaultLineSpace = 0;
    std::unique_ptr<KCAtlasPack> mAtlasPack;
    bool mVisible = false;
};
