// The invoice links of one bank document: whether there are any, which invoices, the settled
// state of those invoices after a change, and fitting the links into a reduced document amount.
#include <cmath>
#include <utility>

#include "db/access/access.h"
#include "finance/bank_documents/matching.h"
#include "finance/tables/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using util::callIfExists;

namespace {

const char* linkTable(const std::string& side) { return side == "+" ? "kszamban" : "bszamban"; }

// The first link of the document on the side is there and not deleted.
bool firstLinkLive(const Value& serial, const std::string& side) {
  if (rt::isEmpty(serial)) return false;
  const Value desc = rt::publics::get(linkTable(side));
  if (!TableDesc::isDescriptor(desc)) return false;
  CurrentAreaBack back;
  TableVisit visit(linkTable(side), 2);
  table::WorkArea* w = visit.w();
  if (!w) return false;
  bool& hide = rt::currentTask().settings.deleted;
  const bool was = hide;
  hide = false;
  const bool found = w->seek(Value::number(serial.numberOr(0)), false) && !w->eof() && !w->deleted();
  hide = was;
  return found;
}

std::string otherSide(const std::string& side) { return side == "+" ? "-" : "+"; }

}  // namespace

bool VANBESZLA(const Value& serial) { return firstLinkLive(serial, "-"); }
bool VANKISZLA(const Value& serial) { return firstLinkLive(serial, "+"); }

std::vector<Value> linkedEitherSide(const Value& serial, std::string& side) {
  std::vector<Value> found = SZAMVISZLIST(serial, side, 1, "B");
  if (found.empty()) {
    side = otherSide(side);
    found = SZAMVISZLIST(serial, side, 1, "B");
  }
  return found;
}

std::vector<Value> BSKVISZ(const Value& serial, const std::string& letter) {
  std::string side = letter == "B" ? "+" : "-";
  return linkedEitherSide(serial, side);
}

std::vector<Value> BBSZKESZALL(const Value& serial, std::string& side) {
  const std::vector<Value> found = linkedEitherSide(serial, side);
  if (!found.empty())
    util::callOrSay("SZKESZALL", {Value::array(found), Value(side)},
                    util::pick3("A számlák teljesítettségének számítása (SZKESZALL)",
                                "Der Zahlungsstand der Rechnungen (SZKESZALL)", "The settled state of invoices (SZKESZALL)"));
  return found;
}

std::optional<double> RESZFIZF(const Value& serial, const std::string& side, double amount) {
  const char* name = linkTable(side);
  const Value desc = rt::publics::get(name);
  if (!TableDesc::isDescriptor(desc)) return 0.0;
  CurrentAreaBack back;
  TableVisit visit(name, 2);
  table::WorkArea* w = visit.w();
  if (!w) return 0.0;
  const double key = serial.numberOr(0);
  // The document's links in index order, with their values as they were stored.
  const auto read = [&] {
    std::vector<std::pair<uint32_t, double>> links;
    table::workAreas().select(w->number());
    w->setOrder(2);
    if (w->seek(Value::number(key), false))
      for (; !w->eof() && w->fieldGet(2).numberOr(-1) == key; w->skip(1))
        if (!w->deleted()) links.emplace_back(w->recNo(), w->fieldGet(3).numberOr(0));
    return links;
  };
  const auto total = [](const std::vector<std::pair<uint32_t, double>>& links) {
    double sum = 0;
    for (const auto& l : links) sum = rt::money::add(sum, l.second);
    return sum;
  };
  const std::vector<std::pair<uint32_t, double>> original = read();
  if (original.empty()) return 0.0;
  std::vector<std::pair<uint32_t, double>> before = original;
  using namespace lookup::common;
  const Value top = block([w, key] { return Value(w->bof() || w->fieldGet(2).numberOr(0) < key); }, "{||Bof().OR.FieldGet(2)<nSzam}");
  const Value bottom = block([w, key] { return Value(w->eof() || w->fieldGet(2).numberOr(0) > key); }, "{||Eof().OR.FieldGet(2)>nSzam}");
  const Value win = Value::array({Value(5), Value(40), Value(10), Value(75), Value(), Value(true), Value(3), Value(1)});
  for (;;) {
    table::workAreas().select(w->number());
    w->setOrder(2);
    w->seek(Value::number(key), false);
    util::callOrSay("KODBROWSE",
                    {desc, win, Value::array({Value("A bizonylathoz tartozó számlák"), Value("Tovább:Esc")}),
                     Value::array({Value(2), Value(3)}), Value(), Value(), Value(), Value(), Value(true), top, bottom, Value(),
                     Value(), Value::array({Value(false), Value()})},
                    "A bizonylathoz tartozó számlák");
    const std::vector<std::pair<uint32_t, double>> now = read();
    const double sum = total(now);
    bool changed = now.size() != before.size();
    for (size_t i = 0; !changed && i < now.size(); ++i) changed = !rt::money::same(now[i].second, before[i].second);
    if (rt::money::compare(sum, amount) <= 0) {
      // Links that already total the amount, left as they are: nothing to fit (a caller that
      // shows the list again while the total equals the amount would never end).
      if (!changed && rt::money::same(sum, amount)) return std::nullopt;
      return sum;
    }
    if (!changed) break;
    before = now;
  }
  // Left without fitting: every link gets its stored value back.
  table::workAreas().select(w->number());
  for (const auto& [rec, value] : original) {
    w->goTo(rec);
    if (rt::money::same(w->fieldGet(3).numberOr(0), value)) continue;
    if (!DB_IO(Value(w->number()), DBIO_RLOCK)) continue;
    w->fieldPut(3, Value::number(value, 2));
    DB_IO(Value(w->number()), DBIO_COMMIT);
    DB_IO(Value(w->number()), DBIO_UNLOCK);
  }
  return std::nullopt;
}

VAB_REGISTER(finance_bank_link_lookups) {
  using rt::Args;
  rt::registerFunction("VANBESZLA", [](Args a) { return Value(VANBESZLA(a[1])); }, 1, 1);
  rt::registerFunction("VANKISZLA", [](Args a) { return Value(VANKISZLA(a[1])); }, 1, 1);
  rt::registerFunction("BSKVISZ", [](Args a) { return Value::array(BSKVISZ(a[1], a[2].stringOr(""))); }, 2, 2);
  rt::registerFunction("BBSZKESZALL", [](Args a) {
    std::string side = a[2].stringOr("+");
    const Value out = Value::array(BBSZKESZALL(a[1], side));
    if (a.count() >= 2) a.ref(2) = Value(side);
    return out;
  }, 2, 2);
  // NIL: left without fitting, the links as they were and the amount to stay.
  rt::registerFunction("RESZFIZF", [](Args a) {
    const std::optional<double> r = RESZFIZF(a[1], a[2].stringOr(""), a[3].numberOr(0));
    return r ? Value::number(*r, 2) : Value();
  }, 3, 3);
}

}  // namespace vab::finance::bank
