// What the status indicators read of the item they follow: clients and workers implement it,
// and the bubble and the mood and tidiness indicators ask only through it.
#pragma once

#include <string>

class KIStatSrc {
public:
    // The owner is in play and should be indicated.
    virtual bool IsPresent() const = 0;
    // The owner is occupied (a client thinking; a worker broken or working).
    virtual bool IsBusy() const = 0;
    // Kept for its place among the operations: every owner answers false.
    virtual bool IsFlagged() const = 0;
    // The gauge 0..100 (a client's patience, a worker's tidiness); false when there is none.
    virtual bool GetGauge(float& out) const = 0;
    // The bubble's text (a product code or a state word); false when there is none.
    virtual bool GetBubbleText(std::string& out) const = 0;
    // The bubble's style animation name.
    virtual bool GetBubbleStyle(std::string& out) const = 0;
    // The product a worker makes; clients answer false.
    virtual bool GetProductCode(std::string& out) const = 0;

protected:
    ~KIStatSrc() = default;
};
