// The z-order solver: decides the order in which the board draws the item parts of the 1024 x 768
// play area. Each part stands on the floor along its front edge, a polyline through three order
// points. Once per level the fixed parts are entered into a depth map of those edges and put in a
// static order (each part after the parts behind it); whenever a mover has moved, its parts are
// inserted into a copy of that order after the fixed part whose edge lies closest above its
// feet. Parts may hang on another part as z-children (drawn right after it), be drawn over
// everything (zover), or be linked for one frame to be drawn right after a mover part.
//
// The depth map is kept per column as the runs of cells between the rows where edges cross it,
// so building it costs in proportion to the edges' widths, not to the area below them.
//
// Registration and Rebuild run on the level-loading thread while the board is hidden; frame
// orders are built on the main thread. Parts are referred to, never owned; every order is built
// from registration order, never from the parts' addresses.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class KCItemPart;

class KCZOrder {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    // A depth-map cell keeps the owner as a 16-bit index, so no more fixed parts than this.
    static constexpr int kMaxGridParts = 65534;

    KCZOrder();
    ~KCZOrder();
    KCZOrder(const KCZOrder&) = delete;
    KCZOrder& operator=(const KCZOrder&) = delete;

    void Clear();
    void AddPart(KCItemPart* part, bool isMover);
    void AddOver(KCItemPart* part);
    void Rebuild();
    void AddDrawAfter(KCItemPart* mover, KCItemPart* part);
    const std::list<KCItemPart*>& GetDrawOrder(bool rebuild);
    void BuildFrameOrder();

    const std::vector<KCItemPart*>& GetStaticOrder() const { return mStaticOrder; }
    // The fixed parts of the depth map; a cell's owner index counts from 1 into this list.
    const std::vector<KCItemPart*>& GetGridParts() const { return mGridParts; }
    // The owner of a depth-map cell and its distance from the edge above (0: empty).
    KCItemPart* CellOwner(int x, int y) const;
    int CellDistance(int x, int y) const;

private:
    struct Point {
        int mX;
        int mY;
    };
    struct Chain {
        KCItemPart* mPart;
        std::vector<KCItemPart*> mList;
    };

    // One segment of a fixed part's front edge, covering the columns from its start up to, not
    // including, its end.
    struct Segment {
        Point mStart;
        Point mEnd;
        uint16_t mIndex;
    };
    // A run of a depth-map column: the cells from row mTop down to the next run's top (or the
    // bottom) belong to the edge of grid index mIndex, which crosses the column at mEdgeRow.
    struct Run {
        int mTop;
        int mEdgeRow;
        uint16_t mIndex;
    };

    // The cell of the depth map: the distance from the edge above in the high half, the
    // owner's grid index in the low half; 0 when no edge lies above.
    uint32_t Cell(int x, int y) const;
    std::span<const Run> Column(int x) const;
    // The run holding the cell of the column, or the column's end when no edge lies above it.
    static std::span<const Run>::iterator FindRun(std::span<const Run> column, int y);
    void BuildColumns() const;
    void CheckParents();
    void CollectInFront(KCItemPart* part);
    void PlaceFront(KCItemPart* part);
    void AppendWithChain(KCItemPart* part);
    const std::vector<KCItemPart*>* FindChain(KCItemPart* primary) const;
    KCItemPart* ZParentOf(KCItemPart* part) const;

    std::vector<KCItemPart*> mGridParts;
    std::vector<Segment> mSegments;
    // The depth map as runs, column after column (mColumnStart[x] to mColumnStart[x + 1]); it is
    // made from the segments when first read after a change.
    mutable std::vector<Run> mRuns;
    mutable std::vector<uint32_t> mColumnStart;
    mutable bool mColumnsStale = true;
    // Fixed parts that name a z-parent: (z-parent, child) in registration order.
    std::vector<std::pair<KCItemPart*, KCItemPart*>> mParentLinks;
    std::unordered_map<const KCItemPart*, KCItemPart*> mZParents;
    std::vector<KCItemPart*> mMovers;
    std::vector<KCItemPart*> mOverParts;
    std::vector<KCItemPart*> mPendingChildren;
    // Chains by primary parent, in the order they were made.
    std::vector<Chain> mChains;
    std::unordered_map<const KCItemPart*, size_t> mChainIndex;
    std::vector<KCItemPart*> mStaticOrder;
    std::unordered_set<const KCItemPart*> mPlaced;
    // The in-front relation of one Rebuild: for each part the parts in front of it, in the order
    // the entries were made, and for each part the parts it stands in front of.
    std::unordered_map<const KCItemPart*, std::vector<KCItemPart*>> mInFront;
    std::unordered_map<const KCItemPart*, std::vector<KCItemPart*>> mBehind;
    std::list<KCItemPart*> mFrameOrder;
    std::vector<std::pair<KCItemPart*, KCItemPart*>> mDrawAfter;
    bool mGridFullLogged = false;
};

// The solver of the loaded level; set by the board, null without one.
extern KCZOrder* gZOrder;

// The length of a part's front edge: point 0 to 1 plus 1 to 2.
float PartEdgeLength(const KCItemPart* part);
