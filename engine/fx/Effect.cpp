/*
 * Builds an effect's timers and messages from its XML element and then runs them. Trigger applies
 * every enabled message of a name; each message maps its command onto its timer or calls its
 * callback with the effect. Trigger then updates by zero so that start positions are swept at
 * once. Update advances the running timers in id order. Numbered parameters hold either a pointer
 * or an integer value, and a flag keeps the two apart so that each getter rejects the other kind.
 */
#include "engine/fx/Effect.h"

#include <algorithm>
#include <utility>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/EffectTimer.h"
#include "engine/fx/ParticleRegistry.h"

namespace {

// The longest timer name the description may give.
constexpr size_t kTimerNameSize = 128;

struct NamedCommand {
    std::string_view mName;
    int32_t mCommand;
};

constexpr NamedCommand kCommands[] = {
    {"start", kCommandStart},   {"stop", kCommandStop}, {"pause", kCommandPause},
    {"resume", kCommandResume}, {"call", kCommandCall},
};

// Unknown or absent command text yields kCommandNone, which Apply ignores.
int32_t ParseCommand(std::string_view text) {
    for (const NamedCommand& entry : kCommands) {
        if (entry.mName == text) {
            return entry.mCommand;
        }
    }
    return kCommandNone;
}

}  // namespace

KCEffect::KCEffect(std::string name) : mName(std::move(name)) {}

KCEffect::~KCEffect() {
    mAlive = false;
    // The particle systems the callbacks made for this effect go with it, so that an effect
    // made later at the same address starts without any.
    if (gParticleRegistry != nullptr) {
        gParticleRegistry->RemoveOwner(this);
    }
}

void KCEffect::LoadFromXml(XmlNode node) {
    // Timer names are local to this load; a later timer of a name takes the name over.
    std::map<std::string, KCTimer*, std::less<>> timersByName;
    // Ids are handed out from 0 in document order, so AddTimer fails for any id the file has
    // already used.
    int32_t id = 0;
    for (XmlNode element : XmlSelectNodes(node, "timers/timer")) {
        auto timer = std::make_unique<KCTimer>(this);
        timer->LoadFromXml(element);
        char name[kTimerNameSize] = "";
        XmlGetAttrString(element, L"name", name, sizeof(name));
        timersByName[name] = timer.get();
        mTimers[id++] = std::move(timer);
    }
    for (XmlNode element : XmlSelectNodes(node, "messages/message")) {
        std::string messageName;
        std::string target;
        std::string command;
        XmlGetAttrStdString(element, "name", messageName);
        XmlGetAttrStdString(element, "timer_id", target);
        XmlGetAttrStdString(element, "command", command);
        KCEffectMessage message;
        message.mCommand = ParseCommand(command);
        // A target that names no timer leaves mTimer null. The message still loads, and its timer
        // commands then do nothing.
        if (auto it = timersByName.find(target); it != timersByName.end()) {
            message.mTimer = it->second;
        }
        if (message.mCommand == kCommandCall) {
            // For a call the timer_id names the callback.
            message.mFunction = FindMessageCallback(target);
        }
        // The multimap keeps messages of one name in insertion order, and that is the order
        // Trigger applies them in.
        mMessages.emplace(std::move(messageName), message);
    }
}

bool KCEffect::Trigger(std::string_view name) {
    auto [first, last] = mMessages.equal_range(name);
    if (first == last) {
        return false;
    }
    // Disabled messages are skipped, but the name still counts as found, so Trigger returns true.
    for (auto it = first; it != last; ++it) {
        if (it->second.mEnabled) {
            Apply(it->second);
        }
    }
    if (mAlive) {
        Update(0.0f);
    }
    return true;
}

void KCEffect::Apply(const KCEffectMessage& message) {
    KCTimer* timer = message.mTimer;
    switch (message.mCommand) {
        case kCommandCall:
            if (message.mFunction != nullptr) {
                message.mFunction(this);
            }
            return;
        // Stop rewinds as well as halting, so a later resume plays from the beginning, whereas
        // after a pause it continues where it left off.
        case kCommandStop:
            if (timer != nullptr) {
                timer->SetRunning(false);
                timer->Restart();
            }
            return;
        // Restart clears the finished flag before the timer runs, so a usual timer that has
        // already finished can play again.
        case kCommandStart:
            if (timer != nullptr) {
                timer->Restart();
                timer->SetRunning(true);
            }
            return;
        case kCommandResume:
            if (timer != nullptr) {
                timer->SetRunning(true);
            }
            return;
        case kCommandPause:
            if (timer != nullptr) {
                timer->SetRunning(false);
            }
            return;
        // kCommandNone and any unlisted command value do nothing.
        default:
            return;
    }
}

void KCEffect::Update(float dt) {
    if (!mAlive) {
        return;
    }
    for (auto& [id, timer] : mTimers) {
        // Map iteration gives ascending id order. Finished timers are skipped but stay in the map.
        if (timer->IsRunning() && !timer->IsFinished()) {
            timer->Update(dt);
        }
    }
}

bool KCEffect::IsPlaying() const {
    return mAlive && std::any_of(mTimers.begin(), mTimers.end(), [](const auto& entry) {
               return entry.second->IsRunning() && !entry.second->IsFinished();
           });
}

KCTimer* KCEffect::GetTimer(int32_t id) const {
    auto it = mTimers.find(id);
    return it != mTimers.end() ? it->second.get() : nullptr;
}

bool KCEffect::AddTimer(int32_t id) {
    if (mTimers.contains(id)) {
        return false;
    }
    mTimers[id] = std::make_unique<KCTimer>(this);
    return true;
}

void KCEffect::SetParam(int32_t number, void* pointer) {
    // Replaces any earlier binding of the number, whether it held a pointer or a value.
    mParams[number] = Param{false, pointer, 0};
}

void KCEffect::SetParamValue(int32_t number, std::intptr_t value) {
    mParams[number] = Param{true, nullptr, value};
}

void* KCEffect::GetParam(int32_t number) const {
    auto it = mParams.find(number);
    // A number bound to a value reads as null here, the same as an unbound number; HasParam is
    // what tells the two apart.
    return it != mParams.end() && !it->second.mIsValue ? it->second.mPointer : nullptr;
}

bool KCEffect::GetParamValue(int32_t number, std::intptr_t& value) const {
    auto it = mParams.find(number);
    if (it == mParams.end() || !it->second.mIsValue) {
        return false;
    }
    value = it->second.mValue;
    return true;
}

bool KCEffect::HasMessage(std::string_view name) const {
    return mMessages.find(name) != mMessages.end();
}

void KCEffect::EnableMessage(std::string_view name, bool enabled) {
    auto [first, last] = mMessages.equal_range(name);
    for (auto it = first; it != last; ++it) {
        // A name with no messages changes nothing.
        it->second.mEnabled = enabled;
    }
}

bool KCEffect::IsMessageEnabled(std::string_view name) const {
    auto [first, last] = mMessages.equal_range(name);
    // An absent name reports disabled rather than counting as trivially enabled.
    if (first == last) {
        return false;
    }
    for (auto it = first; it != last; ++it) {
        if (!it->second.mEnabled) {
            return false;
        }
    }
    return true;
}
