// An effect: a named, data-driven animation of one target, made of timers (KCTimer) and of named
// messages that start, stop, pause and resume those timers or call a callback directly. The
// owner sends it messages by name ("onshow", "onhide", "oncreate", "render_ps" and the game's own
// names), advances it every update and binds numbered parameters through which the callbacks find
// what to animate (KCEffectParam lists the numbers).
//
// Effects are built on loading threads (CreateEffect, EffectFile.h); messages and updates run on
// the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Xml.h"
#include "engine/fx/EffectCallbacks.h"

class KCIEffect;
class KCTimer;

// The parameter numbers that owners bind and callbacks read.
enum KCEffectParam : int32_t {
    kParamAnimFrame = 1,        // animation controller: the current frame index (int)
    kParamAnimFrameData = 2,    // animation controller: the current sequence's frame data
    kParamOffset = 3,           // widget: its effect offset (two ints x, y)
    kParamAnimEvent = 3,        // animation controller: its event flag (bool)
    kParamScalePoint = 5,       // widget: its scale point (two ints x, y)
    kParamWidget = 6,           // widget: the widget itself
    kParamChildren = 7,         // widget: its child list
    kParamPartTable = 256,      // scene object or part: its part table
    kParamVisible = 257,        // scene object or part: its visible flag (bool)
    kParamParticleFirst = 258,  // 258-261: particle systems made by the effect's callbacks
    kParamParticleLast = 261,
    kParamGraphics = 262,     // the graphics of the current draw, bound before "render_ps"
    kParamScreenX = 263,      // scene part: its screen position x, a value
    kParamScreenY = 264,      // scene part: its screen position y, a value
    kParamOrientation = 265,  // scene part: its orientation name (narrow string)
    kParamMirrored = 266,     // scene part: its mirrored flag (bool)
};

// What a message does.
enum KCEffectCommand : int32_t {
    kCommandNone = 0,
    kCommandStop = 1,
    kCommandStart = 2,
    kCommandResume = 3,
    kCommandPause = 4,
    kCommandCall = 5,
};

struct KCEffectMessage {
    KCTimer* mTimer = nullptr;  // null when the named timer does not exist
    int32_t mCommand = kCommandNone;
    bool mEnabled = true;
    KCMessageCallback mFunction = nullptr;  // for kCommandCall
};

class KCEffect {
public:
    explicit KCEffect(std::string name);
    virtual ~KCEffect();
    KCEffect(const KCEffect&) = delete;
    KCEffect& operator=(const KCEffect&) = delete;

    // Reads an `effect` element: its timers, numbered 0, 1, 2 ... in document order, and its
    // messages.
    void LoadFromXml(XmlNode node);

    // Applies every enabled message of the name in document order, then sweeps the running
    // timers where they are (an update by 0), so points at a start position fire at once. False
    // only when the effect has no message of that name.
    bool Trigger(std::string_view name);
    // Advances every running, unfinished timer in ascending id order.
    void Update(float dt);
    // Some timer runs and has not finished: what the effect animates is still under way.
    bool IsPlaying() const;

    KCTimer* GetTimer(int32_t id) const;
    // Creates an empty timer under the id unless one exists; whether it created one.
    bool AddTimer(int32_t id);

    // A parameter holds a pointer or, for the screen position, a value.
    void SetParam(int32_t number, void* pointer);
    void SetParamValue(int32_t number, std::intptr_t value);
    // The pointer bound under the number; null when none is, or when it holds a value.
    void* GetParam(int32_t number) const;
    template <typename T>
    T* GetParamAs(int32_t number) const {
        return static_cast<T*>(GetParam(number));
    }
    // Something, even a null pointer, is bound under the number.
    bool HasParam(int32_t number) const { return mParams.count(number) != 0; }
    // The value bound under the number; false, leaving the output alone, when none is.
    bool GetParamValue(int32_t number, std::intptr_t& value) const;

    KCIEffect* GetOwner() const { return mOwner; }
    void SetOwner(KCIEffect* owner) { mOwner = owner; }

    bool HasMessage(std::string_view name) const;
    void EnableMessage(std::string_view name, bool enabled);
    // Messages of the name exist and all are enabled.
    bool IsMessageEnabled(std::string_view name) const;

    const std::string& GetName() const { return mName; }
    bool IsAlive() const { return mAlive; }

private:
    struct Param {
        bool mIsValue = false;
        void* mPointer = nullptr;
        std::intptr_t mValue = 0;
    };

    void Apply(const KCEffectMessage& message);

    bool mAlive = true;
    std::map<int32_t, std::unique_ptr<KCTimer>> mTimers;
    std::map<int32_t, Param> mParams;
    KCIEffect* mOwner = nullptr;
    std::multimap<std::string, KCEffectMessage, std::less<>> mMessages;
    std::string mName;
};
