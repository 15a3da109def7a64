// What a survival run draws its arrivals from: each stage of the run lists client templates
// (who comes, how long after the previous arrival of the same kind, and which order template
// decides what they wish for), and the order templates give weighted lists of products.
//
// Every choice here is a weighted draw (ChooseByWeight) on the standard generator of the
// calling thread, so a seeded generator gives the same arrivals again.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Xml.h"
#include "game/world/ClientEvent.h"

// Chooses among candidates by weight with x drawn from 0 to the sum of the weights: walking the
// candidates in order, the first whose weight is above x wins, otherwise x is reduced by its
// weight. When none wins (x at the very top of the range, or rounding) the last candidate with a
// positive weight wins. -1 when no weight is positive.
template <class Candidates, class WeightOf>
int ChooseByWeight(const Candidates& candidates, float x, WeightOf weightOf) {
    int index = 0;
    int lastPositive = -1;
    for (const auto& candidate : candidates) {
        const float weight = weightOf(candidate);
        if (weight > x) {
            return index;
        }
        x -= weight;
        if (weight > 0.0f) {
            lastPositive = index;
        }
        ++index;
    }
    return lastPositive;
}

inline int ChooseByWeight(std::span<const float> weights, float x) {
    return ChooseByWeight(weights, x, [](float weight) { return weight; });
}

struct KCOrderEntry {
    std::string name;  // a product code
    float prob = 0.0f;
};

// One weighted list of products; a visit to it adds one of them.
struct KCOrderList {
    float prob = 0.0f;
    std::vector<KCOrderEntry> orders;
    float orderSum = 0.0f;

    void Load(XmlNode node);
    // Appends one product chosen by weight, with its halves ordered larger first.
    void PickOrder(KCClientEvent& event) const;
};

// The "stand" or "sit" part of an order template: its weight and its order lists.
struct KCOrderPart {
    float prob = 0.0f;
    std::vector<KCOrderList> lists;
    float listSum = 0.0f;

    void Load(XmlNode node);
    // Draws a budget from 0 to the lists' sum and, while some is left, visits the lists in
    // order: each adds a product and uses up its weight.
    void AddOrders(KCClientEvent& event) const;
};

struct KCOrderTemplate {
    std::string name;
    // Without a "stand" part the template cannot be used.
    bool hasStand = false;
    KCOrderPart stand;
    KCOrderPart sit;

    void Load(XmlNode node);
    // The stand part's products, then, when a draw from 0 to both parts' weights exceeds the
    // stand weight, the sit part's.
    void FillOrders(KCClientEvent& event) const;
};

struct KCClientTemplate {
    float prob = 0.0f;
    std::string type;
    std::array<std::string, 4> persons;
    float timeMin = 0.0f;
    float timeMax = 0.0f;
    const KCOrderTemplate* orderTemplate = nullptr;

    // Type and people copied, time drawn from timeMin to timeMax, then the orders. Orders that
    // come out empty (a guest nobody could serve) are drawn again, at most kOrderRedraws times.
    void FillEvent(KCClientEvent& event) const;

    static constexpr int kOrderRedraws = 8;
};

// One stage of a survival run. Its client templates are split into two lists: index 1 holds
// the families, index 0 the standing clients.
struct KCPlanStage {
    int points = 0;
    std::array<std::vector<KCClientTemplate>, 2> templates;
    std::array<float, 2> sums = {0.0f, 0.0f};
    float total = 0.0f;

    void Add(const KCClientTemplate& clientTemplate, int list);
};
