#include "sales/helpers/unit_posting.h"

#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {
stock::LinkResult toStock(docstore::LinkOutcome o) {
  return o == docstore::LinkOutcome::Added ? stock::LinkResult::Added : o == docstore::LinkOutcome::Had ? stock::LinkResult::Had : stock::LinkResult::Failed;
}
}  // namespace

stock::LinkWrites unitLinks(const docstore::WriteUnit& u, int line) {
  stock::LinkWrites links;
  links.add = [&u, line](int area, uint32_t record, int field, double delta) {
    return toStock(docstore::writeUnitAddOnce(u, line, area, record, field, delta));
  };
  links.appending = [&u, line](int area, const Value& number) { return toStock(docstore::writeUnitAppending(u, line, area, number)); };
  links.appended = [&u, line](int area) { docstore::writeUnitAppended(u, line, area); };
  links.remake = [&u](const Value& warehouse, const Value& article) { docstore::writeUnitRemakeKey(u, warehouse, article); };
  return links;
}

void postStoredLine(const Value& document, const StoredLinePosting& how) {
  table::WorkArea* l = table::workAreas().currentArea();
  if (!l || l->eof()) return;
  stock::LinePosting p;
  p.document = document;
  p.direction = 1;
  p.firstRecord = l->recNo();
  p.orderNumber = how.orderNumber;
  p.warehouse = how.warehouse;
  p.productionNumbers = how.productionNumbers;
  p.creditNote = how.creditNote;
  p.picked = how.picked;
  const stock::LinkWrites links = how.unit ? unitLinks(*how.unit, how.line) : stock::LinkWrites{};
  if (how.unit) p.links = &links;
  stock::KESZLETMOD(p);
}

void takeBackLines(const TakeBack& t) {
  stock::LinePosting p;
  p.document = t.document;
  p.direction = -1;
  p.firstRecord = t.firstRecord;
  p.orderNumber = t.orderNumber;
  p.warehouse = t.warehouse;
  p.afterTakeBack = t.keepLines ? stock::TakenBackLines::Keep : stock::TakenBackLines::Delete;
  p.creditNote = t.creditNote;
  docstore::WriteUnit view;
  if (t.change && t.change->journalFd >= 0) {
    view = docstore::changeUnitLinks(*t.change);
    p.takeBackLinks = [&view](uint32_t line) { return unitLinks(view, static_cast<int>(line)); };
  }
  stock::KESZLETMOD(p);
}

void redeliverChangedLines(const Value& document, uint32_t firstRecord, const Value& orderNumber, const docstore::ChangeUnit* change) {
  docstore::WriteUnit view;
  std::function<stock::LinkWrites(uint32_t)> links;
  if (change && change->journalFd >= 0) {
    view = docstore::changeUnitLinks(*change);
    // Negative: the take-back's lines are the records of its copy, 1 on.
    links = [&view](uint32_t line) { return unitLinks(view, -static_cast<int>(line)); };
  }
  stock::redeliverLinkedLines(document, firstRecord, orderNumber, links);
}

void repairStoredLine(const Value& document, const StoredLinePosting& how) {
  table::WorkArea* l = table::workAreas().currentArea();
  if (!l || l->eof()) return;
  const int flag = l->fieldPos("CFAJTA");
  if (flag <= 0 || rt::rtrim(l->fieldGet(flag).stringOr("")) != "1") {
    postStoredLine(document, how);
    return;
  }
  const int store = l->fieldPos("STRAKTAR");
  const Value warehouse = store > 0 && l->fieldGet(store).numberOr(0) > 0 ? l->fieldGet(store) : how.warehouse;
  // Its lots drawn on again from what it took before: a stopped run may have written some.
  if (stock::lineDrawsOnLots()) {
    const int item = static_cast<int>(l->fieldGet(2).numberOr(0));
    const Value& numbers = how.productionNumbers;
    const Value chosen = numbers.isArray() && item >= 1 && static_cast<size_t>(item) <= numbers.asArray()->size() ? numbers.asArray()->at(item) : Value();
    stock::allocateLineLots(warehouse, 1, chosen);
  }
  // Made again once the document is whole: a delivery note's lines count under their header.
  if (how.unit) docstore::writeUnitRemakeKey(*how.unit, warehouse, l->fieldGet(3));
  else util::callIfExists("KESZLKULCSREG", {warehouse, l->fieldGet(3)});
}

}  // namespace vab::sales
