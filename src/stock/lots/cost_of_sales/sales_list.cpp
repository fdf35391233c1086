#include "stock/lots/cost_of_sales/sales_list.h"

#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "stock/lots/cost_of_sales/source_walk.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::stock::cos {

using rt::Value;
using util::callIfExists;

namespace {

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(src)));
}

}  // namespace

void SZLALST(const Value& article, const Value& workArea, const Value& descriptor, const Value& deliveryNote) {
  VAB_PROC("SZLALST");
  auto& areas = table::workAreas();
  const int here = areas.current();
  const Value keys = callIfExists("SAVSETK");
  struct Back {
    Value keys;
    int area;
    ~Back() {
      callIfExists("RESTSETK", {keys});
      table::workAreas().select(area);
    }
  } back{keys, here};

  const int work = static_cast<int>(workArea.numberOr(0));
  table::WorkArea* w = areas.area(work);
  if (!w || !TableDesc::isDescriptor(descriptor)) return;
  areas.select(work);
  if (w->order() == 0) w->setOrder(1);
  const Value key = asFieldType(*w, 1, article);
  w->seek(key, false);

  // Row bounds: the article's rows are one run of the W1 order; whatever lies beyond either end
  // of it belongs to a neighbouring article.
  const auto other = [work, key] {
    table::WorkArea* a = table::workAreas().area(work);
    return !a || a->eof() || !sameCode(a->fieldGet(1), key);
  };
  const Value top = block([work, other] { return Value(other() || table::workAreas().area(work)->bof()); }, "{||W1<nAru.or.Bof()}");
  const Value bottom = block([other] { return Value(other()); }, "{||W1>nAru.or.Eof()}");
  const Value margin = Value::array(
      {Value("Árrés"), block([work] {
         table::WorkArea* a = table::workAreas().area(work);
         const double d = rt::money::sub(a->fieldGet(6).numberOr(0), a->fieldGet(8).numberOr(0));  // W6 - W8
         return Value::number(rt::val(rt::str(d, 12, 2)).value, 2);
       }, "{||Val(Str(W6-W8,12,2))}"),
       Value("N")});
  std::vector<Value> cols;
  for (int f = 2; f <= 8; ++f) cols.emplace_back(f);
  cols.push_back(margin);
  const Value columns = Value::array(cols);
  const Value sums = Value::array({Value(6), Value(8), margin});

  const std::string name(rt::rtrim(DATATOSTR(lookup::KODKIF(rt::publics::get("agtor"), article, Value(2), Value(false)))));
  const std::string title = name + " áru értékesítése";
  // The list's title lives in this task's view of the descriptor: the report's own browse keeps its title.
  DescView view(descriptor);
  view.setTitle(title);

  std::string help = callIfExists("WMG", {Value("K")}).stringOr("");
  Value enter;
  if (rt::publics::get("lEgzaktAr").logicalOr(false)) {
    help += ",Árumozgás áttekintése:Enter";
    const Value flag = Value(deliveryNote.logicalOr(false));
    enter = block([work, article, flag] {
      table::WorkArea* a = table::workAreas().area(work);
      if (!a || a->eof()) return Value();
      table::workAreas().select(work);
      callIfExists("BARUMOZG", {article, a->fieldGet("SZAMLSZM"), a->fieldGet("TETSZ"), flag});
      return Value();
    }, "{||BARUMOZG(nAru,SZAMLSZM,TETSZ,lSzall)}");
  }
  const Value window = Value::array({Value(3), Value(2), Value(24), Value(50), Value(ABROWSESZIN()), Value(true), Value(3), Value(1)});
  callIfExists("KODBROWSE", {view.value(), window, Value::array({Value(title), Value(help)}), columns, sums, Value(), Value(), Value(),
                             Value(), top, bottom, enter, Value(), callIfExists("MFILL", {columns})});
}

VAB_REGISTER(stock_cos_sales_list) {
  rt::registerFunction("SZLALST", [](rt::Args a) {
    SZLALST(a[1], a[2], a[3], a[4]);
    return Value();
  }, 3, 4);
}

}  // namespace vab::stock::cos
