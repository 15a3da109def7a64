// A callback table for tests: every callback records its call (name, control id, kind, t,
// effect, parameters) in one list. "Point", "Range", "Other" and "Jump" take call records,
// "Render" and "Stop" the effect, "Lock" either; installed for the scope of a RecordingTable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fx/Effect.h"
#include "engine/fx/EffectCallbacks.h"
#include "engine/fx/EffectTimer.h"

namespace TestSupport {

struct RecordedCall {
    std::string mName;
    int mId = 0;
    int mKind = 0;
    float mT = 0.0f;
    KCEffect* mEffect = nullptr;
    KCCallBackParams* mParams = nullptr;
};

inline std::vector<RecordedCall> gRecordedCalls;

inline constexpr std::string_view kRecordNames[] = {"Point",  "Range", "Other", "Jump",
                                                    "Render", "Stop",  "Lock"};

template <size_t I>
int RecordTimerCall(KCTimerCallArgs* args) {
    gRecordedCalls.push_back({std::string(kRecordNames[I]), args->mId, args->mKind, args->mT,
                              args->mEffect, args->mParams});
    return 1;
}

template <size_t I>
int RecordEffectCall(KCEffect* effect) {
    gRecordedCalls.push_back({std::string(kRecordNames[I]), 0, 0, 0.0f, effect, nullptr});
    return 1;
}

inline int RecordLock() {
    gRecordedCalls.push_back({"Lock"});
    return 1;
}

inline constexpr KCEffectCallback kRecordingTable[] = {
    RecordCallback("Point", RecordTimerCall<0>),
    RecordCallback("Range", RecordTimerCall<1>),
    RecordCallback("Other", RecordTimerCall<2>),
    RecordCallback("Jump", RecordTimerCall<3>),
    EffectCallback("Render", RecordEffectCall<4>),
    EffectCallback("Stop", RecordEffectCall<5>),
    EitherCallback<RecordLock>("Lock"),
};

// Installs the table and clears the record for one test.
class RecordingTable {
public:
    RecordingTable() {
        gRecordedCalls.clear();
        SetEffectCallbacks(kRecordingTable);
    }
    ~RecordingTable() {
        SetEffectCallbacks({});
        gRecordedCalls.clear();
    }
    RecordingTable(const RecordingTable&) = delete;
    RecordingTable& operator=(const RecordingTable&) = delete;
};

}  // namespace TestSupport
