/*
 * Builds the two arrival queues from the level's events_queue element and hands their events out
 * by plan time. A career day reads time points straight into the client or family queue in file
 * order. A survival run reads named order templates, then stages of client templates that point
 * into them, seeds the random generator from the seed source and draws one pending event per
 * queue. The release loop asks GetDueEvent for the event under a queue's cursor and calls
 * ReleaseEvent once it is placed; in survival that release replaces the pending event with a new
 * draw timed from the current plan time. Step advances the shared plan time, and AdvanceStage
 * moves the survival money targets on.
 */
#include "game/world/ClientPlan.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "framework/app/CrtRandom.h"
#include "framework/app/GameStep.h"
#include "game/world/WorldXml.h"

namespace {

// Attribute names of the up to four persons; attribute person1 fills slot 0, person4 slot 3.
constexpr const wchar_t* kPersonAttributes[4] = {L"person1", L"person2", L"person3", L"person4"};

// Reads the four person attributes of a time point or a template, one slot per attribute in order.
std::array<std::string, 4> ReadPersons(XmlNode node) {
    std::array<std::string, 4> persons;
    for (std::size_t i = 0; i < persons.size(); ++i) {
        persons[i] = XmlGetAttrText(node, kPersonAttributes[i]);
    }
    return persons;
}

}  // namespace

// The default source reads the clock only when LoadTemplates calls it, so each survival load is
// seeded with the time of that load.
KCClientPlan::KCClientPlan()
    : mSeedSource([] { return static_cast<unsigned int>(std::time(nullptr)); }) {}

// Clear runs first, so a reload keeps no events, templates or stages of an earlier level. The mode
// must be set before this call, because it alone picks the reader.
bool KCClientPlan::Load(XmlNode level) {
    Clear();
    const XmlNode eventsQueue = level.child("events_queue");
    return mMode == kModeSurvival ? LoadTemplates(eventsQueue) : LoadEventsQueue(eventsQueue);
}

bool KCClientPlan::LoadEventsQueue(XmlNode eventsQueue) {
    // Events are appended in file order and never sorted, so a later time point listed before an
    // earlier one still waits in front of it.
    for (XmlNode node : eventsQueue.children("time_point")) {
        const std::string type = XmlGetAttrText(node, L"type");
        // A type other than client or family maps to -1, and the time point is dropped without a
        // log line.
        const int queue = type == "client" ? kQueueClient : type == "family" ? kQueueFamily : -1;
        if (queue < 0) {
            continue;
        }
        auto event = std::make_shared<KCClientEvent>();
        // Time and VIP default to 0 when the attribute is absent; any nonzero isVip counts as VIP.
        float time = 0.0f;
        XmlGetAttrFloat(node, L"time", time);
        event->time = time;
        int vip = 0;
        XmlGetAttrInt(node, L"isVip", vip);
        event->isVip = vip != 0;
        event->type = type;
        event->persons = ReadPersons(node);
        for (XmlNode param : node.children("param")) {
            event->products.push_back(NormalizeOrderCode(XmlGetAttrText(param, L"name"), false));
        }
        if (event->products.empty()) {
            // Such a guest can never be served; the day still lists it.
            LogWrite("WARNING: Time point at %g has no param", event->time);
        }
        mQueues[queue].events.push_back(std::move(event));
    }
    return true;
}

// Order templates are read first because each stage's client templates are resolved against them
// by name.
bool KCClientPlan::LoadTemplates(XmlNode eventsQueue) {
    LoadOrderTemplates(eventsQueue);
    for (XmlNode node : XmlSelectNodes(eventsQueue, "stages/stage")) {
        LoadStage(node);
    }
    // Without a stage nothing can be drawn, so the load fails and the queues stay empty.
    if (mStages.empty()) {
        return false;
    }
    mStage = 0;
    // Seeded once per load; one value is then drawn and dropped before the first queue draw.
    Zest::CrtSrand(mSeedSource());
    Zest::CrtRand();
    // With no callback, serving a queue means ReleaseEvent, which in survival fills it through
    // ReplacePending. Count 2 serves the chosen queue and then the other, so both get a pending
    // event when the weights choose one, and each released count goes up by one here.
    DrawQueues(2, nullptr);
    // Targets start as 0 and the first stage's points; AdvanceStage builds on this pair.
    mPreviousStageTarget = 0;
    mStageTarget = mStages.front().points;
    return true;
}

void KCClientPlan::LoadOrderTemplates(XmlNode eventsQueue) {
    for (XmlNode node : XmlSelectNodes(eventsQueue, "templates/order_template")) {
        KCOrderTemplate orderTemplate;
        orderTemplate.Load(node);
        const std::string name = orderTemplate.name;
        // The name is copied out first because the template itself is moved into this call.
        // try_emplace keeps the first template of a name, and a later one with the same name is
        // dropped.
        mOrderTemplates.try_emplace(name, std::move(orderTemplate));
    }
}

int KCClientPlan::TemplateList(KCClientTemplate& clientTemplate) {
    if (clientTemplate.type == "family") {
        return kQueueFamily;
    }
    if (clientTemplate.type != "client") {
        // Only clients and families can be placed: anything else comes as a client.
        LogWrite("WARNING: Client template type '%s' is neither client nor family",
                 clientTemplate.type.c_str());
        clientTemplate.type = "client";
    }
    return kQueueClient;
}

void KCClientPlan::LoadStage(XmlNode node) {
    KCPlanStage stage;
    // A stage without a points attribute keeps the default of KCPlanStage.
    XmlGetAttrInt(node, L"points", stage.points);
    for (XmlNode child : node.children("time_point_template")) {
        KCClientTemplate clientTemplate;
        clientTemplate.type = XmlGetAttrText(child, L"type");
        clientTemplate.persons = ReadPersons(child);
        XmlGetAttrFloat(child, L"prob", clientTemplate.prob);
        XmlGetAttrFloat(child, L"time_min", clientTemplate.timeMin);
        XmlGetAttrFloat(child, L"time_max", clientTemplate.timeMax);
        // A missing first skin is only logged; the template is still used.
        if (clientTemplate.persons[0].empty()) {
            LogWrite("WARNING: Client skin not defined!");
        }
        const std::string orderName = XmlGetAttrText(child, L"order_template");
        const auto found = mOrderTemplates.find(orderName);
        // A template naming no known order template, or one without hasStand, is left out of the
        // stage entirely.
        if (found == mOrderTemplates.end() || !found->second.hasStand) {
            LogWrite("WARNING: Order template '%s' not found", orderName.c_str());
            continue;
        }
        // Map nodes keep their address while the map grows, so this pointer holds until Clear
        // drops templates and stages together.
        clientTemplate.orderTemplate = &found->second;
        // TemplateList may rewrite the type to client before the template is added to the stage.
        const int list = TemplateList(clientTemplate);
        stage.Add(clientTemplate, list);
    }
    mStages.push_back(std::move(stage));
}

// Loaded events, templates, stages and both stage targets survive this.
void KCClientPlan::Reset() {
    mPlanTime = 0.0;
    for (Queue& queue : mQueues) {
        queue.cursor = 0;
        queue.released = 0;
    }
    mStage = 0;
}

void KCClientPlan::Clear() {
    mOrderTemplates.clear();
    for (Queue& queue : mQueues) {
        queue.events.clear();
    }
    mStages.clear();
    Reset();
}

// While the tutorial holds all events the clock stands still, so no further event can become due.
void KCClientPlan::Step() {
    if (IsTutorialEventAllowed(KCTutorialHook::kEventAll)) {
        mPlanTime += gGameStep;
    }
}

bool KCClientPlan::IsQueueExhausted(int queue) const {
    return mQueues[queue].cursor >= mQueues[queue].events.size();
}

// Due means a time at or before the plan time: an event at 12.5 is offered from the first update
// where the plan time reaches 12.5, and on every update after that until it is released.
std::shared_ptr<KCClientEvent> KCClientPlan::GetDueEvent(int queue) const {
    if (IsQueueExhausted(queue)) {
        return nullptr;
    }
    const std::shared_ptr<KCClientEvent>& event = mQueues[queue].events[mQueues[queue].cursor];
    return event->time <= mPlanTime ? event : nullptr;
}

void KCClientPlan::ReleaseEvent(int queue) {
    Queue& q = mQueues[queue];
    // Career: the guard keeps the cursor from passing the end when a release comes for an
    // exhausted queue.
    if (mMode != kModeSurvival) {
        if (q.cursor < q.events.size()) {
            ++q.cursor;
            ++q.released;
        }
        return;
    }
    // Survival counts the release before the pending event is replaced.
    ++q.released;
    ReplacePending(queue);
}

// The pending event is erased and the new draw appended with the cursor on it. Example: size 1
// with cursor 0 becomes size 0 after the erase and size 1 after the push, cursor 0, so a survival
// queue keeps exactly one event.
void KCClientPlan::ReplacePending(int queue) {
    Queue& q = mQueues[queue];
    if (q.cursor < q.events.size()) {
        // Only the plan's share goes: a client placed for the event keeps it.
        q.events.erase(q.events.begin() + static_cast<std::ptrdiff_t>(q.cursor));
    }
    std::shared_ptr<KCClientEvent> event = DrawFromTemplates(queue);
    // Drawn times are offsets: a draw of 4 at plan time 30 is due at 34.
    event->time += mPlanTime;
    q.events.push_back(std::move(event));
    q.cursor = q.events.size() - 1;
}

const KCPlanStage* KCClientPlan::CurrentStage() const {
    return mStage < mStages.size() ? &mStages[mStage] : nullptr;
}

std::shared_ptr<KCClientEvent> KCClientPlan::DrawFromTemplates(int queue) const {
    auto event = std::make_shared<KCClientEvent>();
    // Past the last stage, or with no stages, the event stays empty, and its empty type marks it
    // as unplaceable.
    const KCPlanStage* stage = CurrentStage();
    if (stage == nullptr) {
        return event;
    }
    const std::vector<KCClientTemplate>& templates = stage->templates[queue];
    // x lies within the queue's weight sum; ChooseByWeight picks a template from x and the
    // templates' probs, and a negative result leaves the event empty.
    const float x = RandomFloatRange(0.0f, stage->sums[queue]);
    const int chosen =
        ChooseByWeight(templates, x, [](const KCClientTemplate& t) { return t.prob; });
    if (chosen >= 0) {
        templates[chosen].FillEvent(*event);
    }
    return event;
}

// One weighted choice between the queues over the stage's total, then the other queues while count
// allows; with count 1 only the chosen queue is served.
void KCClientPlan::DrawQueues(int count, const QueueCallback& callback) {
    const KCPlanStage* stage = CurrentStage();
    if (stage == nullptr) {
        return;
    }
    const float x = RandomFloatRange(0.0f, stage->total);
    LogWrite("Event_rand = %f", x);
    const auto serve = [&](int queue) {
        if (!callback) {
            ReleaseEvent(queue);
            return;
        }
        // A queue never filled, or whose last draw found no template (its stage had none of
        // its kind), is drawn again now that it is chosen; otherwise it would offer an event
        // nobody can place for the rest of the run.
        if (IsQueueExhausted(queue) || mQueues[queue].events[mQueues[queue].cursor]->type.empty()) {
            ReplacePending(queue);
        }
        callback(queue);
    };
    const int chosen = ChooseByWeight(std::span<const float>(stage->sums), x);
    if (chosen >= 0) {
        serve(chosen);
    }
    // Without a choice the first queue is served, as the family queue counts as taken.
    const int taken = chosen >= 0 ? chosen : kQueueFamily;
    // count drops once per extra queue served, so count 2 serves the chosen queue and one more.
    for (int queue = 0; queue < static_cast<int>(mQueues.size()) && count > 1; ++queue) {
        if (queue != taken) {
            serve(queue);
            --count;
        }
    }
}

// In survival, the pending event keeps each filled queue from being exhausted.
bool KCClientPlan::IsExhausted() const {
    return IsQueueExhausted(kQueueClient) && IsQueueExhausted(kQueueFamily);
}

// Both queues' events and releases are summed. Example: 3 of 12 career events released gives 0.25.
float KCClientPlan::GetProgress() const {
    const std::size_t events = mQueues[0].events.size() + mQueues[1].events.size();
    if (events == 0) {
        return 0.0f;
    }
    return static_cast<float>(mQueues[0].released + mQueues[1].released) /
           static_cast<float>(events);
}

void KCClientPlan::AdvanceStage() {
    // While stages remain, the target becomes the next stage's points and the old target becomes
    // the previous one.
    if (mStage + 1 < mStages.size()) {
        ++mStage;
        mPreviousStageTarget = mStageTarget;
        mStageTarget = mStages[mStage].points;
        return;
    }
    // Past the last stage the targets go on in equal steps (kept within int on odd data).
    const int64_t next = 2 * int64_t{mStageTarget} - mPreviousStageTarget;
    mPreviousStageTarget = mStageTarget;
    mStageTarget = static_cast<int>(std::clamp<int64_t>(next, INT_MIN, INT_MAX));
}

// The vector is the queue's own; a survival replace changes its contents.
const std::vector<std::shared_ptr<KCClientEvent>>& KCClientPlan::GetEvents(int queue) const {
    return mQueues[queue].events;
}
