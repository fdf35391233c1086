// Where a lot came from: its source number classified, dated, named and opened.
#include <string>

#include "db/keys/keys.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "stock/stocktaking/consignment/consignment.h"
#include "stock/stocktaking/consignment/tools.h"
#include "ui/lookup/code_lookup.h"
#include "util/workarea_save.h"

namespace vab::stock::consign {

using namespace detail;

BatchSourceKind sourceKind(const Value& source) {
  const std::string text = trimmedText(source);
  if (rt::utf8Length(text) < 7) return BatchSourceKind::GoodsMovement;
  if (text.rfind("111", 0) == 0) return BatchSourceKind::OpeningStock;
  if (text.rfind("222", 0) == 0) return BatchSourceKind::ValueCredit;
  return BatchSourceKind::IncomingSupply;
}

namespace {

struct LotHere {
  Value warehouse, article, source, item;
};

LotHere lotHere() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof() || w->fieldCount() < 7) return {};
  return {w->fieldGet(2), w->fieldGet(3), w->fieldGet(6), w->fieldGet(7)};
}

// The source number as a number, whatever type the field has.
Value sourceNumber(const Value& source) { return Value::number(lots::numberOf(source)); }

// A field of the record of the table `desc` names that has `code`; `none` when the table or
// the record is not there.
Value lookedUp(const char* desc, const Value& code, int fieldNo, const Value& none) {
  const Value d = rt::publics::get(desc);
  if (!TableDesc::isDescriptor(d)) return none;
  const int back = table::workAreas().current();
  const Value v = lookup::KODKIF(d, code, Value(fieldNo), Value(false));
  table::workAreas().select(back);
  return v.type() == none.type() ? v : none;
}

}  // namespace

Value BBIZDAT() {
  const LotHere l = lotHere();
  const Value empty{rt::Date()};
  if (l.source.isNil()) return empty;
  switch (sourceKind(l.source)) {
    case BatchSourceKind::OpeningStock: {
      const Value raktar = rt::publics::get("raktar");
      if (!TableDesc::isDescriptor(raktar)) return empty;
      Value save;
      Value date = empty;
      if (DBSET(raktar, save, Value(1))) {
        table::WorkArea* r = table::workAreas().currentArea();
        if (r && r->seek(db::RAKKULCS(l.warehouse, l.article), false))
          if (const Value d = r->fieldGet(5); d.isDate()) date = d;
      }
      DBREST(save);
      return date;
    }
    case BatchSourceKind::ValueCredit:
      return empty;
    case BatchSourceKind::IncomingSupply:
      return lookedUp("bszfej", sourceNumber(l.source), 4, empty);
    case BatchSourceKind::GoodsMovement:
      return lookedUp("forg", sourceNumber(l.source), 5, empty);
  }
  return empty;
}

std::string BSZAZON() {
  const LotHere l = lotHere();
  std::string text;
  if (!l.source.isNil()) {
    switch (sourceKind(l.source)) {
      case BatchSourceKind::OpeningStock: text = "Nyitókészlet"; break;
      case BatchSourceKind::ValueCredit: text = "Ért.sz.jóváírás"; break;
      case BatchSourceKind::GoodsMovement: text = "Egy.forg.bevét"; break;
      case BatchSourceKind::IncomingSupply: {
        text = std::string(rt::alltrim(lookedUp("bszfej", sourceNumber(l.source), 3, Value("")).stringOr("")));
        if (text.empty()) text = trimmedText(l.source) + "/" + trimmedText(l.item);
        break;
      }
    }
  }
  return rt::padr(std::string(rt::utf8Left(text, 15)), 15);
}

void BIZDISP() {
  const LotHere l = lotHere();
  if (l.source.isNil()) return;
  const int back = table::workAreas().current();
  switch (sourceKind(l.source)) {
    case BatchSourceKind::OpeningStock:
      util::callOrSay("RAKT_KARB", {l.warehouse, l.article, Value(4)}, "A készlet karton");
      break;
    case BatchSourceKind::ValueCredit:
      break;
    case BatchSourceKind::IncomingSupply:
      util::callOrSay("BSZKARB", {sourceNumber(l.source), Value(4)}, "A beszállítás megtekintése");
      break;
    case BatchSourceKind::GoodsMovement:
      util::callOrSay("FORG_KARB", {sourceNumber(l.source), Value(4)}, "Az árumozgás megtekintése");
      break;
  }
  table::workAreas().select(back);
}

VAB_REGISTER(stock_consignment_sources) {
  rt::registerFunction("BBIZDAT", [](Args) { return BBIZDAT(); }, 0, 0);
  rt::registerFunction("BSZAZON", [](Args) { return Value(BSZAZON()); }, 0, 0);
  rt::registerFunction("BIZDISP", [](Args) { BIZDISP(); return Value(); }, 0, 0);
}

}  // namespace vab::stock::consign
