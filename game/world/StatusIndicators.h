// The status indicators: scene items that follow a client or a worker and show its condition.
// The bubble shows a client's wish or state word, a worker's work state with its production
// picture, and shakes during a scandal; the mood indicator shows a client's patience as points,
// a colour and a face; the tidiness indicator shows a worker's tidiness as points and a colour.
//
// An indicator never looks into its owner: it asks the owner's status source (KIStatSrc) and, for
// the VIP flag and the work progress, its KIStatDetail. Each finds its owner once, by its own
// name, when the level's item states are loaded (on the loading thread); an indicator whose owner
// is missing stays hidden and does nothing. Activation and updates run on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/world/Item.h"

class KIStatDetail;
class KIStatSrc;
struct ClientSettings;

// The tint of an indicator's gauge part, packed 0xAARRGGBB.
inline constexpr uint32_t kStatusGreen = 0xFF70F044u;
inline constexpr uint32_t kStatusYellow = 0xFFF9EF4Du;
inline constexpr uint32_t kStatusRed = 0xFFFB2626u;
inline constexpr uint32_t kStatusIce = 0xFF47D6FFu;

// What a client's mood indicator shows for a patience.
struct ClientMood {
    const char* mood = nullptr;
    uint32_t colour = 0;
    int points = 0;
};
// The mood, colour and points (0 to 6) for patience p under the client settings' levels; the
// ice freeze keeps the points and shows the frozen mood in ice.
ClientMood ReadClientMood(float p, const ClientSettings& levels, bool vip, bool frozen);
// The tidiness points (0 to 12): the quotient t / 8.333333 in single precision, rounded up.
int TidinessPoints(float tidiness);

// What the three indicators share: the owner found by name and its status source.
class KCStatusItem : public KCItem {
public:
    KCItem* GetOwner() const { return owner; }
    KIStatSrc* GetSource() const { return source; }

protected:
    // Binds the item named ownerPrefix + what follows namePrefix in this item's name, when it
    // is a status source, and moves this item to it. Without one the owner stays null and the
    // miss is logged (once per item).
    bool BindOwner(std::string_view namePrefix, std::string_view ownerPrefix);
    // The part of that name with its images fetched; null when absent.
    KCItemPart* LoadedPart(const std::string& name) const;

    KCItem* owner = nullptr;
    KIStatSrc* source = nullptr;
    KIStatDetail* detail = nullptr;

private:
    bool ownerMissLogged = false;
};

class KCStatus_Bubble : public KCStatusItem {
public:
    void Activate(bool on) override;
    void LoadState(XmlNode node) override;
    void Update() override;

    bool IsOpen() const { return open; }
    bool IsShaking() const { return shaking; }
    bool IsHighlightOn() const { return highlightOn; }
    const std::string& GetLastText() const { return lastText; }
    KCItemPart* GetBubblePart() const { return bubblePart; }
    KCItemPart* GetProductionPart() const { return productionPart; }

private:
    void Refresh(const std::string& text);
    void Close();
    // Fills the production picture by the worker's progress, or lets it run.
    void StageProduction();
    void UpdateOpen(const std::string& text, bool hasText);
    void SetProductHighlight(bool on, const std::string& text);

    KCItemPart* bubblePart = nullptr;
    KCItemPart* productionPart = nullptr;
    bool open = false;
    std::string lastText;
    bool highlightOn = false;
    bool shaking = false;
    bool workerBubble = false;
};

class KCStatus_HP_Client : public KCStatusItem {
public:
    void Activate(bool on) override;
    void LoadState(XmlNode node) override;
    void Update() override;

    bool IsShown() const { return shown; }
    int GetLastPoints() const { return lastPoints; }
    const std::string& GetLastMood() const { return lastMood; }
    KCItemPart* GetHpPart() const { return hpPart; }
    KCItemPart* GetMoodPart() const { return moodPart; }

private:
    void ShowMood(float p);

    KCItemPart* hpPart = nullptr;
    KCItemPart* backPart = nullptr;
    KCItemPart* moodPart = nullptr;
    float lastGauge = 100.0f;
    bool shown = false;
    int lastPoints = -1;
    std::string lastMood;
};

class KCStatus_HP_Worker : public KCStatusItem {
public:
    void Activate(bool on) override;
    void LoadState(XmlNode node) override;
    void Update() override;

    int GetLastPoints() const { return lastPoints; }
    KCItemPart* GetHpPart() const { return hpPart; }

private:
    KCItemPart* hpPart = nullptr;
    KCItemPart* backPart = nullptr;
    float lastGauge = 100.0f;
    int lastPoints = -1;
};

std::unique_ptr<KCItem> CreateStatusBubble();
std::unique_ptr<KCItem> CreateStatusHpClient();
std::unique_ptr<KCItem> CreateStatusHpWorker();
