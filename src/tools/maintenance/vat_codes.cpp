#include "tools/maintenance/vat_codes.h"

#include <string>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/closed_period.h"
#include "sales/lines/article_fields.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

void say(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

// Where a kind of item table keeps what the job reads.
struct Kind {
  const char* vatField;
  const char* header;
  int partner, rate, date;
  bool articleType;  // field 7 is the article type
};

const Kind kInvoice{"SZTAFA", "szlafej", 6, 20, 2, true};
const Kind kDelivery{"SZTAFA", "szallfej", 6, 20, 2, true};
const Kind kOrder{"RTAFA", "rendfej", 7, 16, 8, false};

const Kind& kindOf(const std::string& alias) {
  const std::string a = rt::upper(alias);
  if (a.starts_with("SZLA")) return kInvoice;
  if (a.starts_with("SZ")) return kDelivery;
  return kOrder;
}

Value itemTable(const Value& table) {
  if (TableDesc::isDescriptor(table)) return table;
  const std::string name = table.isString() ? std::string(rt::alltrim(table.asString())) : std::string();
  return util::varValue(name.empty() ? std::string("szlatet") : rt::lower(name));
}

Value element(const Value& a, size_t n) {
  return a.isArray() && a.asArray()->items.size() >= n ? a.asArray()->items[n - 1] : Value();
}

}  // namespace

VatCodeRun AFABEALLIT(const Value& table, bool ask) {
  VatCodeRun run;
  const Value items = itemTable(table);
  if (!TableDesc::isDescriptor(items)) return run;
  rt::PrivateScope scope;
  Value& dTeljDat = scope.declare("dTeljDat", Value(rt::Date()));
  Value& cVevoAdosz = scope.declare("cVevoAdosz", Value(""));
  const rt::Date switchDay = FELHNEV().starts_with("LI") ? rt::Date::fromYmd(2015, 2, 1) : rt::Date::fromYmd(2015, 1, 1);
  const Value partner = util::varValue("partner");
  int padoPos = 0;
  {
    Value save;
    if (TableDesc::isDescriptor(partner) && DBSET(partner, save, Value(1))) {
      if (const table::WorkArea* p = table::workAreas().currentArea()) padoPos = p->fieldPos("PADO");
      DBREST(save);
    }
  }
  const Value agtor = util::varValue("agtor");
  int exportPos = 0;
  if (TableDesc::isDescriptor(agtor) && DBSELECT(agtor, Value(false), Value(1)))
    if (const table::WorkArea* a = table::workAreas().currentArea()) exportPos = a->fieldPos("AAFAE");

  Value itemArea;
  if (!DBSELECT(items, Value(false), Value(1), Value(), &itemArea)) return run;
  auto& areas = table::workAreas();
  table::WorkArea* lines = areas.area(static_cast<int>(itemArea.numberOr(0)));
  if (!lines) return run;
  const Kind& kind = kindOf(lines->alias());
  const int vatPos = lines->fieldPos(kind.vatField);
  if (vatPos < 1) {
    if (ask) say(TableDesc(items).file() + ": a tételeknek nincs áfakulcs mezője (" + kind.vatField + ").");
    return run;
  }
  if (ask) {
    const std::string question = TableDesc(items).file() + ": " + std::to_string(lines->lastRec()) +
                                 " tétel áfakulcsa a teljesítés dátuma, a partner és a deviza szerint újra beállításra kerül.|Indítható ?";
    if (rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr("")) != "I")
      return run;
    areas.select(lines->number());
  }
  const size_t vatWidth = static_cast<size_t>(lines->fieldDef(vatPos).len);
  const Value header = util::varValue(kind.header);
  util::callIfExists("MOZIZ", {Value("E"), Value("Áfa kulcsok beírása")});
  std::string lastDoc;
  bool first = true, forint = true, domestic = true, open = true;
  int count = 0;
  for (lines->goTop(); !lines->eof(); lines->skip(1)) {
    const std::string doc = lines->fieldGet(1).isString() ? lines->fieldGet(1).asString() : rt::str(lines->fieldGet(1).numberOr(0));
    if (first || doc != lastDoc) {
      first = false;
      lastDoc = doc;
      const Value got = lookup::KODKIF(header, lines->fieldGet(1), Value::array({Value(kind.partner), Value(kind.rate), Value(kind.date)}),
                                       Value(false));
      areas.select(lines->number());
      const Value code = element(got, 1), rate = element(got, 2), date = element(got, 3);
      forint = rt::isEmpty(rate) || rate.numberOr(0) == 1;
      domestic = util::logicalIfExists("BELFOLDI", {Value(4), code}, true);
      areas.select(lines->number());
      dTeljDat = date;
      cVevoAdosz = Value("");
      if (date.isDate() && !date.asDate().empty() && !(date.asDate() < switchDay) && padoPos > 0) {
        cVevoAdosz = lookup::KODKIF(partner, code, Value(padoPos), Value(false));
        areas.select(lines->number());
      }
      // A document of a closed period keeps its lines' codes.
      open = sales::dayOpen(date);
      areas.select(lines->number());
    }
    if (++count % 100 == 0) util::callIfExists("MOZIZ", {Value::number(count, 0)});
    if (!open) {
      ++run.closed;
      continue;
    }
    std::string vat = sales::lines::AGKIF(Value(6)).stringOr("");
    areas.select(lines->number());
    if (!forint && !domestic) {
      if (rt::val(vat).value > 0) vat = " 0";
      if (exportPos > 0) {
        // An empty export code leaves the foreign line's code at " 0".
        const std::string exportCode = sales::lines::AGKIF(Value(exportPos)).stringOr("");
        areas.select(lines->number());
        if (!rt::alltrim(exportCode).empty()) vat = exportCode;
      }
    }
    if (kind.articleType && lines->fieldGet(7).stringOr("").starts_with("0")) vat = " 0";
    // A line that holds its code already is left as it is: no lock, no write.
    if (lines->fieldGet(vatPos).stringOr("") == rt::padr(vat, vatWidth).substr(0, vatWidth)) {
      ++run.written;
      continue;
    }
    if (DB_IO(Value(lines->number()), DBIO_RLOCK)) {
      lines->fieldPut(vatPos, Value(vat));
      DB_IO(Value(lines->number()), DBIO_UNLOCK);
      ++run.written;
    }
  }
  util::callIfExists("MOZIZ", {Value("U")});
  if (run.closed > 0)
    say("Lezárt időszakba eső " + std::to_string(run.closed) + " tétel áfakulcsa nem változott.");
  else if (ask)
    say("Az áfakulcsok beírása elkészült: " + std::to_string(run.written) + " tétel.");
  return run;
}

VAB_REGISTER(tools_vat_codes) {
  // Started by the dictionary without an argument, from the menu with the table's name.
  rt::registerEntryPoint("AFABEALLIT", [](Args a) {
    AFABEALLIT(a[1], a.count() >= 1 && !a[1].isNil());
    return Value();
  }, 0, 1);
}

}  // namespace vab::tools
