#include "game/world/Products.h"

#include "game/world/ActiveClients.h"

namespace {

bool HasSingleSuffix(const ProductCode& code) {
    return code.size() >= 4 && code[2] == '0' && code[3] == '0';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first two characters, padded on the left with '0' when the code is shorter.
std::string FirstPart(const ProductCode& code) {
    std::string part = code.substr(0, 2);
    part.insert(0, 2 - part.size(), '0');
    return part;
}

// The leading decimal digits of a part as a number; 0 when it starts with none.
int PartValue(const std::string& part) {
    int value = 0;
    for (char c : part) {
        if (!IsDigit(c)) {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool JoinIsWanted(const ProductCode& held, const ProductCode& offered) {
    return CanJoinProducts(held, offered) && IsProductWanted(JoinProducts(held, offered));
}

// The first pass: a free hand or a join some waiting client wants. A free first hand beside a
// second one holding the offered product's wanted partner (the brush used from the first hand
// leaves that) takes the join, or the two halves of an order would be held apart.
bool PlaceFirstPass(Hands& hands, const ProductCode& offered) {
    if (hands.first.empty()) {
        if (JoinIsWanted(hands.second, offered)) {
            hands.second = JoinProducts(hands.second, offered);
        } else {
            hands.first = offered;
        }
        return true;
    }
    if (JoinIsWanted(hands.first, offered)) {
        hands.first = JoinProducts(hands.first, offered);
        return true;
    }
    if (hands.second.empty()) {
        hands.second = offered;
        return true;
    }
    if (JoinIsWanted(hands.second, offered)) {
        hands.second = JoinProducts(hands.second, offered);
        return true;
    }
    return false;
}

// The second pass: any join, wanted or not.
bool PlaceSecondPass(Hands& hands, const ProductCode& offered) {
    if (CanJoinProducts(hands.first, offered)) {
        hands.first = JoinProducts(hands.first, offered);
        return true;
    }
    if (!hands.second.empty() && CanJoinProducts(hands.second, offered)) {
        hands.second = JoinProducts(hands.second, offered);
        return true;
    }
    return false;
}

}  // namespace

bool CanJoinProducts(const ProductCode& a, const ProductCode& b) {
    return !a.empty() && !b.empty() && a.size() == b.size() && a != b && HasSingleSuffix(a) &&
           HasSingleSuffix(b);
}

ProductCode JoinProducts(const ProductCode& a, const ProductCode& b) {
    if (b.empty()) {
        return a;
    }
    if (a.empty()) {
        return b;
    }
    std::string partA = FirstPart(a);
    std::string partB = FirstPart(b);
    if (PartValue(partA) < PartValue(partB)) {
        return partB + partA;
    }
    return partA + partB;
}

bool IsProductWanted(const ProductCode& code) {
    for (const KIActiveClient* client : ActiveClients().Members()) {
        if (client->WantsProduct(code, "0") && client->IsWaiting()) {
            return true;
        }
    }
    return false;
}

bool IsSingleProductCode(const ProductCode& code) {
    return code.size() == 4 && IsDigit(code[0]) && IsDigit(code[1]) && HasSingleSuffix(code);
}

bool PlaceProductFirstPass(Hands& hands, const ProductCode& offered) {
    return PlaceFirstPass(hands, offered);
}

bool PlaceProduct(Hands& hands, const ProductCode& offered, bool testOnly) {
    Hands placed = hands;
    if (!PlaceFirstPass(placed, offered) && !PlaceSecondPass(placed, offered)) {
        return false;
    }
    if (!testOnly) {
        hands = std::move(placed);
    }
    return true;
}
