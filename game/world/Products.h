// Product codes: what the cafe sells, what the boss carries and what clients wish for.
//
// A code is a short narrow string: empty (nothing), "AA00" (a single product AA), "AABB" (a
// combined product, the larger half first), "0000" (a started worker place, which joins as
// nothing), "super" (matches any wish) or "wash" (the brush, which never joins). Two single
// products join into one combined product; a product offered to the boss is placed into one of
// her two hands by a two-pass rule that prefers a free hand to a join nobody wants.
#pragma once

#include <string>

using ProductCode = std::string;

// True when both are single products of the same length ("AA00" form) and differ.
bool CanJoinProducts(const ProductCode& a, const ProductCode& b);

// The join of two codes: either one alone when the other is empty; otherwise the first two
// characters of each, the numerically larger first. A code shorter than two characters counts
// as if padded on the left with '0' ("5" reads as "05").
ProductCode JoinProducts(const ProductCode& a, const ProductCode& b);

// True when some active client waits and wants the code.
bool IsProductWanted(const ProductCode& code);

// True for a code of the form AA00: four characters, two decimal digits and "00".
bool IsSingleProductCode(const ProductCode& code);

// The boss's two hands; an empty code is a free hand.
struct Hands {
    ProductCode first;
    ProductCode second;
};

// Places the offered product into the hands: first pass, a free first hand (or, beside it, a
// wanted join into the second hand) or a wanted join in the first, then a free second hand, then
// a wanted join in it; second pass, any join into the first, then into the second hand. False when
// nothing could be placed. With testOnly the hands stay as they are and only the answer is given.
bool PlaceProduct(Hands& hands, const ProductCode& offered, bool testOnly);

// The first pass alone: a free first hand (a wanted join into the second hand before it), a
// wanted join in the first, a free second hand or a wanted join in it. A dispenser places its
// product so: while a hand is free something is always placed, and a product that completes a
// waiting guest's order joins the one already held instead of taking the other hand. False (the
// hands unchanged) when nothing was placed.
bool PlaceProductFirstPass(Hands& hands, const ProductCode& offered);
