/*
 * Loads the survival order and client templates and turns them into client events: an order list
 * picks one product by weight, an order part visits its lists against a drawn budget, an order
 * template adds the stand part and sometimes the sit part, and a client template fills in the
 * event and redraws empty orders.
 */
#include "game/world/PlanTemplates.h"

#include "engine/core/EngineUtil.h"
#include "game/world/WorldXml.h"

void KCOrderList::Load(XmlNode node) {
    XmlGetAttrFloat(node, L"prob", prob);
    for (XmlNode child : node.children("order")) {
        KCOrderEntry entry{XmlGetAttrText(child, L"name"), 0.0f};
        XmlGetAttrFloat(child, L"prob", entry.prob);
        // orderSum adds every weight read, including zero ones, so PickOrder draws over all of
        // them.
        orderSum += entry.prob;
        orders.push_back(std::move(entry));
    }
}

void KCOrderList::PickOrder(KCClientEvent& event) const {
    // Example: weights 1 and 3, sum 4, x = 2.5; 1 is not above 2.5, x becomes 1.5, 3 is above it,
    // so index 1 wins.
    const float x = RandomFloatRange(0.0f, orderSum);
    const int chosen =
        ChooseByWeight(orders, x, [](const KCOrderEntry& entry) { return entry.prob; });
    if (chosen >= 0) {
        event.products.push_back(NormalizeOrderCode(orders[chosen].name, false));
    }
}

void KCOrderPart::Load(XmlNode node) {
    XmlGetAttrFloat(node, L"prob", prob);
    for (XmlNode child : node.children("order_list")) {
        KCOrderList list;
        list.Load(child);
        listSum += list.prob;
        lists.push_back(std::move(list));
    }
}

void KCOrderPart::AddOrders(KCClientEvent& event) const {
    float budget = RandomFloatRange(0.0f, listSum);
    for (const KCOrderList& list : lists) {
        // Also stops on NaN. Example: list weights 2 and 3 with budget 2.5 add two products (2.5,
        // then 0.5, then -2.5); budget 1.5 adds one.
        if (!(budget > 0.0f)) {
            break;
        }
        list.PickOrder(event);
        budget -= list.prob;
    }
}

void KCOrderTemplate::Load(XmlNode node) {
    name = XmlGetAttrText(node, L"name");
    const XmlNode standNode = node.child("stand");
    hasStand = !standNode.empty();
    // Loaded even from an empty node, so the parts are reset the same way with or without a
    // "stand" element.
    stand.Load(standNode);
    sit.Load(node.child("sit"));
}

void KCOrderTemplate::FillOrders(KCClientEvent& event) const {
    const float a = RandomFloatRange(0.0f, sit.prob + stand.prob);
    stand.AddOrders(event);
    // Example: stand 3, sit 1: a falls from 0 to 4, and the sit products follow only when a lands
    // above 3.
    if (stand.prob < a) {
        sit.AddOrders(event);
    }
}

void KCClientTemplate::FillEvent(KCClientEvent& event) const {
    event.type = type;
    event.persons = persons;
    event.time = RandomFloatRange(timeMin, timeMax);
    if (orderTemplate == nullptr) {
        return;
    }
    // At most kOrderRedraws + 1 fills; the loop ends as soon as some product has been added.
    for (int draw = 0; draw <= kOrderRedraws && event.products.empty(); ++draw) {
        orderTemplate->FillOrders(event);
    }
}

void KCPlanStage::Add(const KCClientTemplate& clientTemplate, int list) {
    templates[list].push_back(clientTemplate);
    sums[list] += clientTemplate.prob;
    // Recomputed on each add so total always equals both lists' sums.
    total = sums[0] + sums[1];
}
