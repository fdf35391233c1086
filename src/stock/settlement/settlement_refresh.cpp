#include "stock/settlement/settlement_refresh.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Date;
using rt::Value;

namespace {

struct Source {
  const char* table;
  const char* article;
  const char* prices[3];
  enum Kind { Invoice, Delivery, Supply, Movement } kind;
};

Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : Date(); }
Value header(const char* table, const Value& doc, int field) {
  return util::callIfExists("KODKIF", {rt::publics::get(table), doc, Value(field), Value(false)});
}

}  // namespace

Date lastClosedDay() {
  const Value naplo = rt::publics::get("naplo");
  Date last;
  if (!TableDesc::isDescriptor(naplo)) return last;
  Value save;
  if (DBSET(naplo, save, Value(1))) {
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      if (const Date d = dateOf(wa->fieldGet(2)); last < d) last = d;
  }
  DBREST(save);
  return last;
}

int SUTU_EARSET(const Value& warehouse, const Value& article, const Value& prices, const Value& closedUntil) {
  VAB_PROC("SUTU_EARSET");
  std::vector<double> p(3, 0);
  for (size_t i = 0; i < 3 && prices.isArray() && i < prices.asArray()->size(); ++i) p[i] = prices.asArray()->at(i + 1).numberOr(0);
  // A stock record without settlement prices has nothing to give its lines.
  if (p[0] == 0 && p[1] == 0 && p[2] == 0) return 0;
  const Date closed = dateOf(closedUntil);
  const double wh = warehouse.numberOr(0);
  const std::string code(rt::rtrim(article.stringOr("")));
  static const Source sources[] = {{"szlatet", "CIKKSZAM", {"ELSZAMAR", "ELSZAMAR2", "ELSZAMAR3"}, Source::Invoice},
                                   {"szalltet", "CIKKSZAM", {"ELSZAMAR", "ELSZAMAR2", "ELSZAMAR3"}, Source::Delivery},
                                   {"bsztet", "BCIKKSZAM", {"BEELSZAR", "BEELSZAR2", "BEELSZAR3"}, Source::Supply},
                                   {"forg", "FCIKK", {"FAR", "FAR2", "FAR3"}, Source::Movement}};
  auto& areas = table::workAreas();
  const int here = areas.current();
  int written = 0;
  for (const Source& s : sources) {
    const Value desc = rt::publics::get(s.table);
    if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(2))) continue;
    table::WorkArea* wa = areas.currentArea();
    const int area = wa->number();
    const int articlePos = wa->fieldPos(s.article);
    int pos[3];
    for (int i = 0; i < 3; ++i) pos[i] = wa->fieldPos(s.prices[i]);
    if (articlePos <= 0 || pos[0] <= 0 || pos[1] <= 0 || pos[2] <= 0) continue;
    const size_t width = static_cast<size_t>(wa->structure()[static_cast<size_t>(articlePos - 1)].len);
    if (!wa->seek(Value(rt::padr(code, width)), false)) continue;
    for (; !wa->eof() && rt::rtrim(wa->fieldGet(articlePos).stringOr("")) == code; wa->skip(1)) {
      const Value doc = wa->fieldGet(1);
      std::vector<double> lineWarehouses;
      Date date;
      switch (s.kind) {
        case Source::Invoice:
        case Source::Delivery: {
          const char* head = s.kind == Source::Invoice ? "szlafej" : "szallfej";
          const int whPos = wa->fieldPos("STRAKTAR");
          double w = whPos > 0 ? wa->fieldGet(whPos).numberOr(0) : 0;
          if (w == 0) w = header(head, doc, 23).numberOr(0);
          lineWarehouses = {w};
          date = dateOf(header(head, doc, 2));
          break;
        }
        case Source::Supply:
          lineWarehouses = {header("bszfej", doc, 1).numberOr(0)};
          date = dateOf(header("bszfej", doc, 4));
          break;
        case Source::Movement:
          lineWarehouses = {wa->fieldGet(4).numberOr(0), wa->fieldGet(3).numberOr(0)};
          date = dateOf(wa->fieldGet(5));
          break;
      }
      areas.select(area);
      // A closed period's documents keep the prices they were booked with.
      if (!closed.empty() && !(closed < date)) continue;
      for (double w : lineWarehouses) {
        if (w != wh || w == 0) continue;
        bool differs = false;
        for (int i = 0; i < 3; ++i) differs = differs || wa->fieldGet(pos[i]).numberOr(0) != p[static_cast<size_t>(i)];
        if (!differs || !DB_IO(desc, DBIO_RLOCK)) continue;
        for (int i = 0; i < 3; ++i) wa->fieldPut(pos[i], Value::number(p[static_cast<size_t>(i)]));
        DB_IO(desc, DBIO_COMMIT);
        DB_IO(desc, DBIO_UNLOCK);
        ++written;
      }
    }
  }
  areas.select(here);
  return written;
}

int SUTUEARSET() {
  VAB_PROC("SUTUEARSET");
  const Value raktar = rt::publics::get("raktar");
  if (!DBSELECT(raktar, Value(false), Value(1))) return 0;
  table::WorkArea* stock = table::workAreas().currentArea();
  const Date closed = lastClosedDay();
  table::workAreas().select(stock->number());
  stock->goTop();
  util::callIfExists("MOZIZ", {Value("E"), Value("Elszámoló árak frissítése"), Value::number(static_cast<double>(stock->lastRec()))});
  int written = 0, done = 0;
  const auto num = [stock](const char* name) {
    const int pos = stock->fieldPos(name);
    return Value::number(pos > 0 ? stock->fieldGet(pos).numberOr(0) : 0);
  };
  for (; !stock->eof(); stock->skip(1)) {
    written += SUTU_EARSET(stock->fieldGet(1), stock->fieldGet(2), Value::array({num("RELSZAR1"), num("RELSZAR2"), num("RELSZAR3")}),
                           closed.empty() ? Value() : Value(closed));
    util::callIfExists("MOZIZ", {Value(++done)});
  }
  util::callIfExists("MOZIZ", {Value("U")});
  return written;
}

VAB_REGISTER(stock_settlement_refresh) {
  rt::registerEntryPoint("SUTUEARSET", [](Args) { return Value(SUTUEARSET()); }, 0, 0);
}

}  // namespace vab::stock
