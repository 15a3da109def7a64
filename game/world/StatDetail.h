// What the status indicators read of their owner beyond its status source (KIStatSrc): whether
// a client came as a VIP, for the VIP moods of its mood indicator, and how far a worker's work
// has come, for the production picture of its bubble. An owner that does not implement it
// counts as no VIP and not working. Main thread only.
#pragma once

class KIStatDetail {
public:
    // True for a client whose current arrival is a VIP.
    virtual bool IsVip() const { return false; }
    // -1 unless the owner is working; else the share of the work time left, 1 at the start
    // and 0 at the end.
    virtual float GetWorkProgress() const { return -1.0f; }

protected:
    ~KIStatDetail() = default;
};
