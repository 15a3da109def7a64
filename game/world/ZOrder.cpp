/*
 * Works out the order in which item parts are drawn. Each static part's three order points give
 * rising-x segments. BuildColumns turns these into per-column runs, where each cell belongs to the
 * nearest edge above it. Rebuild chains z-parent children after their root, records which parts
 * start runs below each edge, and lays out a static order in which a part follows the parts behind
 * it. BuildFrameOrder copies that order, slots each mover after the owner of its nearest cell, and
 * puts over parts last. Calls go AddPart/AddOver, then Rebuild, then GetDrawOrder.
 */
#include "game/world/ZOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/EngineUtil.h"
#include "framework/app/IntConversion.h"
#include "game/world/ItemPart.h"

namespace {

// A depth-map cell: the distance from the edge above in the high half, the owner's index in
// the grid parts plus 1 in the low half (0: no owner).
constexpr uint32_t MakeCell(uint32_t distance, uint32_t index) {
    // Example: distance 5 and index 3 give 0x00050003; the index takes the low 16 bits and the
    // distance the rest.
    return (distance << 16) | index;
}
constexpr uint32_t CellDistanceOf(uint32_t cell) {
    return cell >> 16;
}
constexpr uint32_t CellIndexOf(uint32_t cell) {
    return cell & 0xFFFFu;
}

bool InPlayArea(KCPoint p) {
    return p.mX >= 0 && p.mX < KCZOrder::kWidth && p.mY >= 0 && p.mY < KCZOrder::kHeight;
}

// Empty when the part has no owner; used only in log lines.
std::string ItemName(const KCItemPart* part) {
    return part->GetOwner() != nullptr ? part->GetOwner()->Name() : std::string();
}

// The row of an edge segment at column x, as the depth map and the solver compute it.
// A mover's points follow it anywhere in the int range: the differences are taken wide and the
// row stops at the ends of the range.
int SegmentRow(KCPoint start, KCPoint end, int x) {
    // Example: start (0,10), end (20,30) and x 5 give slope 1 and row 15. Callers pass only
    // segments whose start x is below the end x, so the divisor is never zero.
    const float slope = static_cast<float>(int64_t{end.mY} - start.mY) /
                        static_cast<float>(int64_t{end.mX} - start.mX);
    return Zest::TruncToInt(slope * static_cast<float>(int64_t{x} - start.mX) +
                            static_cast<float>(start.mY));
}

}  // namespace

KCZOrder::KCZOrder() = default;

KCZOrder::~KCZOrder() = default;

// Marking the columns stale makes the next lookup rebuild them from the now empty segments; the
// reset flag lets a full map warn again.
void KCZOrder::Clear() {
    mGridParts.clear();
    mSegments.clear();
    mColumnsStale = true;
    mParentLinks.clear();
    mZParents.clear();
    mMovers.clear();
    mOverParts.clear();
    mPendingChildren.clear();
    mChains.clear();
    mChainIndex.clear();
    mStaticOrder.clear();
    mPlaced.clear();
    mInFront.clear();
    mBehind.clear();
    mFrameOrder.clear();
    mDrawAfter.clear();
    mGridFullLogged = false;
}

// The map keeps the parent seen when the part was added. Parts never entered in it, such as movers
// or parts outside the play area, are asked directly.
KCItemPart* KCZOrder::ZParentOf(KCItemPart* part) const {
    auto it = mZParents.find(part);
    if (it != mZParents.end()) {
        return it->second;
    }
    return part->GetZParent();
}

void KCZOrder::AddPart(KCItemPart* part, bool isMover) {
    // Movers get no place in the depth map; BuildFrameOrder places them on each frame.
    if (isMover) {
        mMovers.push_back(part);
        return;
    }
    // A static part with any order point outside the play area is left out of the grid, the links
    // and mZParents.
    for (int i = 0; i < 3; ++i) {
        if (!InPlayArea(part->GetOrderPoint(i))) {
            return;
        }
    }
    KCItemPart* parent = part->GetZParent();
    mZParents[part] = parent;
    // A child stays out of the depth map; it is drawn through its parent's chain.
    if (parent != nullptr) {
        mParentLinks.emplace_back(parent, part);
        return;
    }
    // Beyond the cap, parts are dropped and warned about once until the next Clear.
    if (mGridParts.size() >= static_cast<size_t>(kMaxGridParts)) {
        if (!mGridFullLogged) {
            LogWrite("WARNING: Too many parts in the depth map, <%s:%s> and later ones left out",
                     ItemName(part).c_str(), part->Name().c_str());
            mGridFullLogged = true;
        }
        return;
    }
    mGridParts.push_back(part);
    Point points[3];
    for (int i = 0; i < 3; ++i) {
        points[i] = {part->GetOrderPoint(i).mX, part->GetOrderPoint(i).mY};
    }
    // An exchange sort by x that swaps only on strictly greater x.
    for (int i = 0; i < 2; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            if (points[i].mX > points[j].mX) {
                std::swap(points[i], points[j]);
            }
        }
    }
    // The index is the count after the push, so it starts at 1; 0 in a cell stays "no owner".
    const auto index = static_cast<uint16_t>(mGridParts.size());
    // Only segments with strictly rising x are kept. For sorted points (5,0), (5,9), (12,3), the
    // vertical first segment is skipped and only (5,9)-(12,3) is entered.
    for (int s = 0; s < 2; ++s) {
        if (points[s].mX < points[s + 1].mX) {
            mSegments.push_back({points[s], points[s + 1], index});
        }
    }
    mColumnsStale = true;
}

void KCZOrder::AddOver(KCItemPart* part) {
    mOverParts.push_back(part);
}

// A cell belongs to the edge that crosses its column nearest above it (distance 1 on the edge's
// own row); of edges on the same row, the one entered first. Going down a column the owner only
// changes where another edge crosses, so each column is kept as the runs between those rows.
void KCZOrder::BuildColumns() const {
    mColumnsStale = false;
    mRuns.clear();
    // There is one entry more than there are columns, so column x spans mColumnStart[x] up to
    // mColumnStart[x + 1].
    mColumnStart.assign(kWidth + 1, 0);
    std::vector<const Segment*> byStart;
    byStart.reserve(mSegments.size());
    for (const Segment& segment : mSegments) {
        byStart.push_back(&segment);
    }
    // A stable sort, so segments starting in the same column keep their entry order.
    std::stable_sort(byStart.begin(), byStart.end(), [](const Segment* a, const Segment* b) {
        return a->mStart.mX < b->mStart.mX;
    });
    // Sweeping the columns left to right with the segments that cross the current one.
    std::vector<const Segment*> crossing;
    std::vector<Run> edges;
    size_t next = 0;
    for (int x = 0; x < kWidth; ++x) {
        const size_t columnStart = mRuns.size();
        mColumnStart[x] = static_cast<uint32_t>(columnStart);
        // A segment covers the columns from its start x up to, but not including, its end x. This
        // loop adds the segments starting here, and the next line drops those already ended.
        while (next < byStart.size() && byStart[next]->mStart.mX <= x) {
            crossing.push_back(byStart[next++]);
        }
        std::erase_if(crossing, [x](const Segment* segment) { return segment->mEnd.mX <= x; });
        edges.clear();
        for (const Segment* segment : crossing) {
            const int row = SegmentRow({segment->mStart.mX, segment->mStart.mY},
                                       {segment->mEnd.mX, segment->mEnd.mY}, x);
            // An edge above the play area starts its run at row 0 but keeps its true row for
            // distances. An edge at or below kHeight owns no cell in this column.
            const int top = std::max(row, 0);
            if (top < kHeight) {
                edges.push_back({top, row, segment->mIndex});
            }
        }
        std::sort(edges.begin(), edges.end(),
                  [](const Run& a, const Run& b) { return a.mTop < b.mTop; });
        // Each edge takes over from where it starts while it is nearer than the owner so far.
        for (const Run& edge : edges) {
            // Example: edges at rows 3 (index 2) and 8 (index 1). The first opens a run at 3. The
            // second is nearer to the cells below 8, so it opens a run there. An edge no nearer
            // than the current owner adds nothing. A nearer edge with the same top replaces that
            // run.
            if (mRuns.size() > columnStart) {
                Run& owner = mRuns.back();
                const bool nearer = edge.mEdgeRow > owner.mEdgeRow ||
                                    (edge.mEdgeRow == owner.mEdgeRow && edge.mIndex < owner.mIndex);
                if (!nearer) {
                    continue;
                }
                if (owner.mTop == edge.mTop) {
                    owner = edge;
                    continue;
                }
            }
            mRuns.push_back(edge);
        }
    }
    // The end marker for the last column's runs.
    mColumnStart[kWidth] = static_cast<uint32_t>(mRuns.size());
}

std::span<const KCZOrder::Run> KCZOrder::Column(int x) const {
    // Adding any segment marks the columns stale, and the first lookup after that rebuilds every
    // column.
    if (mColumnsStale) {
        BuildColumns();
    }
    return std::span<const Run>(mRuns).subspan(mColumnStart[x],
                                               mColumnStart[x + 1] - mColumnStart[x]);
}

// upper_bound finds the first run that starts below y, and the run before it covers y. A row above
// the column's first run, or a column with no runs, gives end().
std::span<const KCZOrder::Run>::iterator KCZOrder::FindRun(std::span<const Run> column, int y) {
    auto below = std::upper_bound(column.begin(), column.end(), y,
                                  [](int row, const Run& run) { return row < run.mTop; });
    return below == column.begin() ? column.end() : std::prev(below);
}

// Example: a run whose edge lies on row 10 gives cell (12, 14) distance 5 and that run's index. A
// cell above every run is 0, with no owner.
uint32_t KCZOrder::Cell(int x, int y) const {
    const std::span<const Run> column = Column(x);
    const auto run = FindRun(column, y);
    if (run == column.end()) {
        return 0;
    }
    return MakeCell(static_cast<uint32_t>(y - run->mEdgeRow + 1), run->mIndex);
}

KCItemPart* KCZOrder::CellOwner(int x, int y) const {
    const uint32_t index = CellIndexOf(Cell(x, y));
    // Turns the 1-based index back into the grid part.
    return index != 0 ? mGridParts[index - 1] : nullptr;
}

int KCZOrder::CellDistance(int x, int y) const {
    return static_cast<int>(CellDistanceOf(Cell(x, y)));
}

const std::vector<KCItemPart*>* KCZOrder::FindChain(KCItemPart* primary) const {
    // A linear search through the chains, which are in creation order.
    for (const Chain& chain : mChains) {
        if (chain.mPart == primary) {
            return &chain.mList;
        }
    }
    return nullptr;
}

void KCZOrder::CheckParents() {
    // Children of parents that hang on nothing start the chains, in list order.
    std::list<KCItemPart*> pending(mPendingChildren.begin(), mPendingChildren.end());
    // Maps each root parent to its chain's position in mChains.
    std::unordered_map<const KCItemPart*, size_t> primaries;
    for (auto it = pending.begin(); it != pending.end();) {
        KCItemPart* child = *it;
        KCItemPart* parent = ZParentOf(child);
        // This pass takes only children whose parent has no z-parent of its own; the rest wait for
        // the loop below.
        if (parent == nullptr || ZParentOf(parent) != nullptr) {
            ++it;
            continue;
        }
        auto found = primaries.find(parent);
        // A root's first child starts its chain; each later child of the same root is warned about
        // and appended to that chain.
        if (found == primaries.end()) {
            primaries.emplace(parent, mChains.size());
            mChains.push_back({parent, {child}});
        } else {
            std::vector<KCItemPart*>& list = mChains[found->second].mList;
            LogWrite("WARNING: Crossparent part: part: <%s:%s>, parent: <%s:%s>",
                     ItemName(child).c_str(), child->Name().c_str(), ItemName(parent).c_str(),
                     parent->Name().c_str());
            LogWrite("         primary part: <%s:%s>\n", ItemName(list.front()).c_str(),
                     list.front()->Name().c_str());
            list.push_back(child);
        }
        mChainIndex[child] = primaries[parent];
        it = pending.erase(it);
    }
    // Deeper descendants join the chain of their parent; each attachment may let an earlier
    // child join, so the search starts again from the front.
    bool attached = true;
    while (attached && !pending.empty()) {
        attached = false;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            auto member = mChainIndex.find(ZParentOf(*it));
            if (member == mChainIndex.end()) {
                continue;
            }
            mChains[member->second].mList.push_back(*it);
            mChainIndex[*it] = member->second;
            // Erasing invalidates the iterator, hence the break. The loop stops once a pass
            // attaches nothing, as happens for a part whose parents never reach a chain.
            pending.erase(it);
            attached = true;
            break;
        }
    }
    // The children left over stay in mPendingChildren and are logged.
    mPendingChildren.assign(pending.begin(), pending.end());
    if (mPendingChildren.empty()) {
        return;
    }
    LogWrite(
        "Error! Isolated parts (no zorder, no zparent):\n"
        "--------------------------------------------\n");
    for (KCItemPart* part : mPendingChildren) {
        LogWrite("   --- part: <%s:%s>", ItemName(part).c_str(), part->Name().c_str());
    }
    LogWrite("-end----------------------------------------\n");
}

// The part's two edges are walked column by column. Wherever the part owns the cell on its own
// edge, the next run below that has another owner is taken as in front of it. Each pair is
// recorded both ways, in mInFront and in mBehind.
void KCZOrder::CollectInFront(KCItemPart* part) {
    for (int s = 0; s < 2; ++s) {
        const KCPoint start = part->GetOrderPoint(s);
        const KCPoint end = part->GetOrderPoint(s + 1);
        if (start.mX >= end.mX) {
            continue;
        }
        for (int x = start.mX; x < end.mX; ++x) {
            const int y = SegmentRow(start, end, x);
            if (y < 0 || y >= kHeight) {
                continue;
            }
            const std::span<const Run> column = Column(x);
            auto run = FindRun(column, y);
            if (run == column.end() || mGridParts[run->mIndex - 1] != part) {
                continue;
            }
            // The first cell below that is not the part's own starts a later run.
            for (++run; run != column.end(); ++run) {
                KCItemPart* front = mGridParts[run->mIndex - 1];
                if (front == part) {
                    continue;
                }
                std::vector<KCItemPart*>& list = mInFront[part];
                // A pair met in several columns is recorded once.
                if (std::find(list.begin(), list.end(), front) == list.end()) {
                    list.push_back(front);
                    mBehind[front].push_back(part);
                }
                break;
            }
        }
    }
}

void KCZOrder::AppendWithChain(KCItemPart* part) {
    // The part is followed at once by its chain, so children are drawn right after their root.
    mStaticOrder.push_back(part);
    mPlaced.insert(part);
    if (const std::vector<KCItemPart*>* chain = FindChain(part)) {
        for (KCItemPart* child : *chain) {
            mStaticOrder.push_back(child);
            mPlaced.insert(child);
        }
    }
}

void KCZOrder::PlaceFront(KCItemPart* part) {
    // Depth first, as a recursion would visit: a part placed here has its own front parts
    // placed before the next entry of the part that placed it.
    struct Frame {
        KCItemPart* mPart;
        size_t mNext;
    };
    std::vector<Frame> stack{{part, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        auto entries = mInFront.find(frame.mPart);
        if (entries == mInFront.end() || frame.mNext >= entries->second.size()) {
            stack.pop_back();
            continue;
        }
        KCItemPart* front = entries->second[frame.mNext++];
        // Placed parts are skipped. A front part that is not yet ready is tried again when another
        // part behind it is placed.
        if (mPlaced.contains(front)) {
            continue;
        }
        const std::vector<KCItemPart*>& behind = mBehind[front];
        const bool ready = std::all_of(behind.begin(), behind.end(),
                                       [this](KCItemPart* p) { return mPlaced.contains(p); });
        if (ready) {
            AppendWithChain(front);
            stack.push_back({front, 0});
        }
    }
}

void KCZOrder::Rebuild() {
    // The depth map is made here, on the loading thread, not by the first frame order.
    if (mColumnsStale) {
        BuildColumns();
    }
    // The derived orderings are rebuilt from the entered parts; the grid, segments and links stay.
    mStaticOrder.clear();
    mPlaced.clear();
    mInFront.clear();
    mBehind.clear();
    mChains.clear();
    mChainIndex.clear();
    mPendingChildren.clear();
    // With no grid parts the static order stays empty.
    if (mGridParts.empty()) {
        return;
    }
    // The children grouped by z-parent, the groups in the order their parents first appear.
    std::vector<KCItemPart*> parents;
    // Example: links (A,c1), (B,c2), (A,c3) give the pending children c1, c3, c2.
    for (const auto& [parent, child] : mParentLinks) {
        if (std::find(parents.begin(), parents.end(), parent) == parents.end()) {
            parents.push_back(parent);
        }
    }
    for (KCItemPart* parent : parents) {
        for (const auto& [linkParent, child] : mParentLinks) {
            if (linkParent == parent) {
                mPendingChildren.push_back(child);
            }
        }
    }
    CheckParents();

    for (KCItemPart* part : mGridParts) {
        // Parts with zero edge length are warned about and collect no parts in front of them.
        if (PartEdgeLength(part) == 0.0f || ZParentOf(part) != nullptr) {
            LogWrite("WARNING: Invalid part (no zorder, no zparent): <%s:%s>",
                     ItemName(part).c_str(), part->Name().c_str());
            continue;
        }
        CollectInFront(part);
    }

    // Parts with nothing recorded behind them are the roots, in grid order.
    for (KCItemPart* part : mGridParts) {
        if (!mBehind.contains(part)) {
            AppendWithChain(part);
        }
    }
    if (mStaticOrder.empty()) {
        LogWrite("!!!Critical Error: Can't find root object, remake z-order");
        return;
    }
    // Indexed, because PlaceFront appends to mStaticOrder while this loop runs. The loop also
    // visits the appended parts and ends when no placed part frees another.
    for (size_t i = 0; i < mStaticOrder.size(); ++i) {
        PlaceFront(mStaticOrder[i]);
    }
}

void KCZOrder::AddDrawAfter(KCItemPart* mover, KCItemPart* part) {
    // Duplicate pairs are ignored. The next BuildFrameOrder uses the links, then clears them.
    const std::pair<KCItemPart*, KCItemPart*> link{mover, part};
    if (std::find(mDrawAfter.begin(), mDrawAfter.end(), link) == mDrawAfter.end()) {
        mDrawAfter.push_back(link);
    }
}

const std::list<KCItemPart*>& KCZOrder::GetDrawOrder(bool rebuild) {
    // The order is rebuilt when asked or when it is empty; otherwise the last one is returned
    // unchanged.
    if (rebuild || mFrameOrder.empty()) {
        BuildFrameOrder();
    }
    return mFrameOrder;
}

void KCZOrder::BuildFrameOrder() {
    mFrameOrder.assign(mStaticOrder.begin(), mStaticOrder.end());
    std::vector<KCItemPart*> movers = mMovers;
    // Movers go by the y of their first point, highest first, each inserted right after its owner.
    // For movers without a z-parent name, M1 at y 200 and M2 at y 100 over one owner P end up as
    // P, M2, M1.
    std::stable_sort(movers.begin(), movers.end(), [](KCItemPart* a, KCItemPart* b) {
        return a->GetOrderPoint(0).mY > b->GetOrderPoint(0).mY;
    });
    for (KCItemPart* mover : movers) {
        // The candidate cell: the one at the mover's middle point, then every nearer (or
        // equally near, later) cell along its front edge.
        uint32_t best = std::numeric_limits<uint32_t>::max();
        const KCPoint middle = mover->GetOrderPoint(1);
        if (InPlayArea(middle)) {
            best = Cell(middle.mX, middle.mY);
        }
        auto bestDistance = [&best]() {
            return best == std::numeric_limits<uint32_t>::max()
                       ? std::numeric_limits<uint32_t>::max()
                       : CellDistanceOf(best);
        };
        for (int s = 0; s < 2; ++s) {
            const KCPoint start = mover->GetOrderPoint(s);
            const KCPoint end = mover->GetOrderPoint(s + 1);
            // Only the columns of the play area hold cells.
            const int last = std::min(end.mX, kWidth);
            for (int x = std::max(start.mX, 0); x < last; ++x) {
                const int y = SegmentRow(start, end, x);
                if (!InPlayArea({x, y})) {
                    continue;
                }
                const uint32_t cell = Cell(x, y);
                // The comparison is <=, so of equally near cells along the edge the last one wins.
                if (CellDistanceOf(cell) <= bestDistance()) {
                    best = cell;
                }
            }
        }
        // The mover carries the parts linked to it by AddDrawAfter right after it.
        std::vector<KCItemPart*> group{mover};
        for (const auto& [linkMover, part] : mDrawAfter) {
            if (linkMover == mover) {
                group.push_back(part);
            }
        }
        KCItemPart* owner = nullptr;
        if (best != std::numeric_limits<uint32_t>::max() && CellIndexOf(best) != 0) {
            owner = mGridParts[CellIndexOf(best) - 1];
        }
        auto anchor = owner != nullptr ? std::find(mFrameOrder.begin(), mFrameOrder.end(), owner)
                                       : mFrameOrder.end();
        // With no owning part, or an owner missing from the order, the group goes to the end,
        // ahead of the over parts added below.
        if (anchor == mFrameOrder.end()) {
            mFrameOrder.insert(mFrameOrder.end(), group.begin(), group.end());
            continue;
        }
        // Steps past the entries after the owner that name a z-parent, such as the owner's chain,
        // so the group lands after them.
        for (auto next = std::next(anchor);
             next != mFrameOrder.end() && !(*next)->GetZParentName().empty(); ++next) {
            anchor = next;
        }
        mFrameOrder.insert(std::next(anchor), group.begin(), group.end());
    }
    // Over parts come last, in the order they were added.
    mFrameOrder.insert(mFrameOrder.end(), mOverParts.begin(), mOverParts.end());
    mDrawAfter.clear();
}

// Example: points (0,0), (3,4), (3,4) give 5 + 0 = 5. The length is 0 only when all three points
// are equal, and Rebuild treats such a part as invalid.
float PartEdgeLength(const KCItemPart* part) {
    float length = 0.0f;
    for (int s = 0; s < 2; ++s) {
        const KCPoint a = part->GetOrderPoint(s);
        const KCPoint b = part->GetOrderPoint(s + 1);
        const auto dx = static_cast<float>(int64_t{b.mX} - a.mX);
        const auto dy = static_cast<float>(int64_t{b.mY} - a.mY);
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}
