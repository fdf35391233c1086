// The prices at which an article is still in stock in one warehouse, read from its supply lots,
// net of what the other lines of the document being entered take; the line checks built on
// them. Also the lot walk that the lot views share.
#pragma once

#include <functional>
#include <string>

#include "platform/rt/value.h"
#include "stock/lots/ledger.h"  // sameArticle

namespace vab::table {
class WorkArea;
}

namespace vab::stock::lots {

// The article as the lot keys hold it: a numeric code through the article picture, a text code
// unchanged.
std::string articleText(const rt::Value& article);
// The VAT rate of the article in per cent (the numeric value of its VAT code).
double articleVat(const rt::Value& article);
// net x (100 + VAT) / 100, exact on the decimals, not rounded.
double grossOf(double net, double vat);

// Walks the lots of the article in the warehouse on the lot table, the current work area in its
// availability order: with mark "1" the lots that still hold a remainder, with an empty mark
// every lot of the article. Deleted lots are passed over.
void forEachLot(table::WorkArea& lots, const rt::Value& warehouse, const rt::Value& article, const std::string& mark,
                const std::function<void(table::WorkArea&)>& visit);

// ARGFELTOLT(warehouse, window spec, line area, @price rows, kind, price picture, article,
// with-current-line flag) -> display rows {text}. Kinds 0-2 key the rows by the lots' sale price,
// 3-5 by their purchase price and sale price; the other lines of the document (all of the line
// table but the current record, unless the flag asks for it too) lower the rows they match.
rt::Value ARGFELTOLT(const rt::Value& warehouse, const rt::Value& window, const rt::Value& lineArea, rt::Value& rows,
                     const rt::Value& kind, const rt::Value& picture, const rt::Value& article, const rt::Value& withCurrent);
// Whether the quantity is in stock at the price of the line under entry (the current work area).
bool VANFEMIRARU(const rt::Value& warehouse, const rt::Value& article, const rt::Value& quantity);
// The supplier-return check of the current incoming-supply line; may set its price (field 5)
// and gross sale price (field 8). False when the line is refused.
bool VANADOTTAR(const rt::Value& warehouse, const rt::Value& unitPrice);
// The price check of a credit-note line's active price field.
bool FEMJARELL();

}  // namespace vab::stock::lots
