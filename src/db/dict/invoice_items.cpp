// The invoice item list and report sets: each line beside data of its invoice (dates, customer,
// payer, payment mode), reached through the line's invoice number.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

void describeInvoiceItems(const DictRun&) {
  const Value szlafej = pub::get("szlafej"), partner = pub::get("partner"), agtor = pub::get("agtor");
  const Value lines = pub::get("SzlaTFoSp");
  auto header = [&](int field) { return fld::lookup(szlafej, Value(1), Value(field)); };
  auto headerInto = [&](const Value& table, int field, int shown) {
    return fld::lookup(szlafej, Value(1), fld::lookup(table, Value(field), Value(shown)));
  };
  auto headerIntoByKey = [&](const Value& table, int field, int shown) {
    return fld::lookup(szlafej, Value(1), fld::lookup(table, Value(field), Value(shown)), Value());
  };
  const std::string yearMonth = rt::functionExists("TELJEVHOSZ")
                                    ? rt::callFunction("TELJEVHOSZ").stringOr("")
                                    : tr({"Teljesítés;év.hó", "Lieferdatum;JJ.MM", "Delivery date;YY.MM"});
  const Value articleName = fld::lookup(agtor, Value(3), Value(2));
  const Value fo = Value::array({fld::field(1), fld::field(2), fld::field(3), articleName, headerInto(partner, 5, 3),
                                 lines.asArray()->at(4), fld::field(5), fld::field(6), lines.asArray()->at(7),
                                 lines.asArray()->at(8), lines.asArray()->at(9), header(2), header(3), header(4),
                                 headerIntoByKey(partner, 6, 3), headerIntoByKey(pub::get("fizmod"), 10, 2),
                                 fld::computed(yearMonth, "EVHO(KODKIF(szlafej,FieldGet(1),2,.F.))", "C")});
  table::WorkArea* a = openArea("SZLATET");
  const int remark = a ? a->fieldPos("TMEGJ") : 0;
  if (remark > 0) fo.asArray()->items.emplace_back(remark);
  pub::set("SzlaFoSp", fo);
  pub::set("SzlaLstSp", fo);
  pub::set("SzlaSumSp", elementsOf(fo, {6, 10, 11}));
  const bool byCode = articleListsByCode();
  const Value kim = Value::array({headerInto(partner, 5, 3), headerInto(partner, 5, 4), fo.asArray()->at(12), fo.asArray()->at(13),
                                  byCode ? fld::field(3) : articleName, byCode ? articleName : fld::field(3),
                                  lines.asArray()->at(4), fo.asArray()->at(9), fo.asArray()->at(10), fo.asArray()->at(11),
                                  fo.asArray()->at(14), fo.asArray()->at(15), fo.asArray()->at(16)});
  if (remark > 0) kim.asArray()->items.emplace_back(remark);
  pub::set("SzlaKimSp", kim);
  pub::set("SzlaKimSumSp", elementsOf(kim, {7, 9, 10}));
}

}  // namespace vab::db
