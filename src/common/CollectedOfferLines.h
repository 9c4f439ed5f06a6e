#pragma once
// What an offer collection holds, as its screen shows it, its print lists it, its comparison
// weighs it and its orders take it: one text for all four, so they never disagree.
//
//     "Select c.Row_id, o.Item_id From " + kCollectedOfferLines +
//         " Where c.Trans_id = ? And " + kQuotedOfferLine
//
// A collection keeps references to offer lines; prices and quantities are the offers'.

namespace tallyra {

// The collection's lines ("c") joined to the offer lines they name ("o") of offers not
// deleted ("oa"): a line whose offer line is gone, or whose offer was deleted since it was
// added, is no longer part of the collection's picture.
inline constexpr const char* kCollectedOfferLines =
    "Purchase_Offer_Collect_b c Inner Join Purchase_Offers_b o On o.Trans_id = c.Source_Trans_ID And o.Row_id = "
    "c.SourceRow_ID Inner Join Purchase_Offers_a oa On oa.Trans_id = o.Trans_id And oa.Deleted = 0";

// An offer line that quotes: a quantity and a unit price. A line imported from a price
// request and never priced (quantity or price 0) is shown but neither wins the comparison
// nor is ordered.
inline constexpr const char* kQuotedOfferLine = "o.Qty > 0 And o.Cost > 0";

}  // namespace tallyra
