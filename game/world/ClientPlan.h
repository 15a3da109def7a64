// The client-event plan: when which guests arrive. The game board owns it, loads it from the
// level file's "events_queue" element and steps its clock once per update; the board's release
// loop (ClientRelease.h) hands the due events to the rules board, which places the guests.
//
// Events wait in two queues, 0 for standing clients and 1 for families, each with a cursor on
// the next event to release. Only the event under the cursor is ever offered, so a queue keeps
// its order and an event that cannot be placed yet holds back the events behind it.
//
// A career day lists its events in the file. A survival run draws them: its stages hold client
// templates and a money target each, and each queue holds exactly one pending event, replaced
// by a fresh draw from the current stage whenever it is released. Draws use the standard
// generator of the calling thread, seeded at load from the plan's seed source.
//
// The plan is loaded on the level-loading thread and used on the main thread afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Xml.h"
#include "game/world/ClientEvent.h"
#include "game/world/PlanTemplates.h"

class KCClientPlan {
public:
    static constexpr int kModeCareer = 1;
    static constexpr int kModeSurvival = 2;
    static constexpr int kQueueClient = 0;
    static constexpr int kQueueFamily = 1;

    // The seed of a survival run's draws; by default the current time in seconds.
    using SeedSource = std::function<unsigned int()>;
    // Called with a queue index by DrawQueues.
    using QueueCallback = std::function<void(int queue)>;

    KCClientPlan();
    KCClientPlan(const KCClientPlan&) = delete;
    KCClientPlan& operator=(const KCClientPlan&) = delete;

    void SetMode(int mode) { mMode = mode; }
    int GetMode() const { return mMode; }
    void SetSeedSource(SeedSource source) { mSeedSource = std::move(source); }

    // Reads the "events_queue" element below the level node, as a career day or a survival run
    // by the mode. False for a survival run that has no stage to draw from.
    bool Load(XmlNode level);
    bool LoadEventsQueue(XmlNode eventsQueue);
    bool LoadTemplates(XmlNode eventsQueue);

    // Plan time 0, cursors to the front, no releases, the first stage current; stage targets
    // keep their values.
    void Reset();
    // Drops every event, template and stage, then Reset.
    void Clear();

    // One update: the plan time moves on by the game step unless the tutorial blocks its events.
    void Step();
    double GetPlanTime() const { return mPlanTime; }

    bool IsQueueExhausted(int queue) const;
    // The event under the queue's cursor once it is due; null otherwise.
    std::shared_ptr<KCClientEvent> GetDueEvent(int queue) const;
    // The event under the cursor was placed. A career day moves the cursor on; a survival run
    // drops the event and makes a fresh draw from the current stage the queue's pending event,
    // due its drawn time after now.
    void ReleaseEvent(int queue);
    // A survival update: one queue chosen by the stage's weights of clients and families gets
    // the callback (ReleaseEvent without one), then, while count > 1, each other queue in turn.
    void DrawQueues(int count, const QueueCallback& callback);

    // Both queues are used up: every career event was released.
    bool IsExhausted() const;
    // Released events / all events of a career day; 0 without events.
    float GetProgress() const;

    int GetStageTarget() const { return mStageTarget; }
    int GetPreviousStageTarget() const { return mPreviousStageTarget; }
    // The next stage, or after the last one a target one step further.
    void AdvanceStage();

    const std::vector<std::shared_ptr<KCClientEvent>>& GetEvents(int queue) const;
    int GetReleasedCount(int queue) const { return mQueues[queue].released; }

private:
    struct Queue {
        std::vector<std::shared_ptr<KCClientEvent>> events;
        std::size_t cursor = 0;
        int released = 0;
    };

    // The list a survival client template belongs to; logs a type that is no kind of guest.
    static int TemplateList(KCClientTemplate& clientTemplate);
    void LoadOrderTemplates(XmlNode eventsQueue);
    void LoadStage(XmlNode node);
    const KCPlanStage* CurrentStage() const;
    // A fresh event drawn from the current stage's templates of the queue's kind; its type stays
    // empty when the stage has none.
    std::shared_ptr<KCClientEvent> DrawFromTemplates(int queue) const;
    // Survival: the queue's pending event is replaced by a fresh draw.
    void ReplacePending(int queue);

    int mMode = kModeCareer;
    std::array<Queue, 2> mQueues;
    double mPlanTime = 0.0;
    std::vector<KCPlanStage> mStages;
    std::size_t mStage = 0;
    int mPreviousStageTarget = 0;
    int mStageTarget = 0;
    std::map<std::string, KCOrderTemplate> mOrderTemplates;
    SeedSource mSeedSource;
};
