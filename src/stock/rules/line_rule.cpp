#include "stock/rules/line_rule.h"

#include "db/keys/keys.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::stock {

using rt::Value;

bool deliveryNoteOpen(const Value& state) { return state.numberOr(0) < 8; }

bool lineMovesStock(const LineFacts& l) {
  if (l.deleted || l.noArticle || l.unitPrice < 0) return false;
  const bool sales = l.source == LineSource::Invoice || l.source == LineSource::DeliveryNote;
  if (sales && !l.kindTwoCounts && rt::alltrim(l.kind) == "2") return false;
  if (l.source == LineSource::DeliveryNote && (!l.headerFound || !deliveryNoteOpen(l.state))) return false;
  return l.opening.empty() || l.day.empty() || !(l.day < l.opening);
}

std::string stockKeyText(const Value& key) { return key.isString() ? key.asString() : rt::fixedText(key.numberOr(0), 0); }

rt::Date openingOf(const OpeningDates& opening, const Value& warehouse, const Value& article) {
  const auto it = opening.find(stockKeyText(db::RAKKULCS(warehouse, article)));
  return it == opening.end() ? rt::Date() : it->second;
}

OpeningDates readOpeningDates(int stockArea) {
  OpeningDates opening;
  table::WorkArea* wa = table::workAreas().area(stockArea);
  if (!wa) return opening;
  const uint32_t here = wa->recNo();
  for (wa->goTop(); !wa->eof(); wa->skip(1)) {
    if (wa->deleted()) continue;
    const std::string key = stockKeyText(wa->keyValue());
    const Value d = wa->fieldGet(5);
    if (!opening.count(key)) opening[key] = d.isDate() ? d.asDate() : rt::Date();
  }
  wa->goTo(here);
  return opening;
}

}  // namespace vab::stock
