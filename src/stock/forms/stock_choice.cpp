#include "stock/forms/stock_choice.h"

#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "stock/forms/stock_browse.h"
#include "stock/forms/stock_common.h"
#include "stock/forms/stock_record_form.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }

// The get/set block of a dialog value that lives from one dialog to the next.
Value holder(const std::shared_ptr<Value>& v) {
  return Value(rt::CodeBlock::fromFunction([v](Args a) {
    if (a.count() >= 1 && !a[1].isNil()) *v = a[1];
    return *v;
  }));
}

// The current quantity of the stock record where the table stands, as the stock columns show it.
double currentQuantity() {
  const Value fo = rt::publics::get("RaktFoSp");
  if (!fo.isArray() || fo.asArray()->size() < 4 || !fo.asArray()->at(4).isArray()) return 0;
  const Value& column = fo.asArray()->at(4);
  return VAL_X(column.asArray()->size() >= 2 ? rt::evalBlock(column.asArray()->at(2)) : Value());
}

bool sameCode(const Value& a, const Value& b) {
  if (a.isString() || b.isString()) return a.stringOr("") == b.stringOr("");
  return a.numberOr(0) == b.numberOr(0);
}

}  // namespace

double VAL_X(const Value& x) { return x.isNumeric() ? x.asNumber() : rt::parseNumber(rt::alltrim(x.stringOr(""))); }

void RAKT_MOD(const Value& nJel) {
  VAB_PROC("RAKT_MOD");
  const int mode = static_cast<int>(nJel.numberOr(4));
  const Value articleEmpty = rt::publics::get("A_KULCS");
  auto site = std::make_shared<Value>(0);
  auto article = std::make_shared<Value>(articleEmpty.isNil() ? Value("") : articleEmpty);
  const Value tphely = rt::publics::get("tphely"), agtor = rt::publics::get("agtor");
  const Value siteValid = block([tphely] {
    return Value(util::logicalIfExists("KODELLEDIT", {tphely, Value(false), Value(true), Value(true)}, true) &&
                 JORAK(util::callIfExists("GETVAR")));
  }, "{||KODELLEDIT(tphely,.F.,.T.,.T.).and.JORAK(GETVAR())}");
  const Value articleValid = block([agtor] {
    return Value(util::logicalIfExists("KODELLEDIT", {agtor, Value(false), Value(true), Value(true), util::callIfExists("AGLSTSOR"),
                                                      arr({Value(1), Value(2), Value(3), Value(4)})},
                                       true));
  }, "{||KODELLEDIT(agtor,.F.,.T.,.T.,AGLSTSOR(),{1,2,3,4})}");
  const Value sitePicture(util::logicalIfExists("LVOSEFEZ", {}, false) ? "999" : "99");
  for (;;) {
    const Value getList = Value::array();
    const Value win = arr({Value(2), Value(4), Value(9), Value(50), Value(), Value(true), Value(3), Value(1)});
    call("ABLAKNYIT", {win, arr({Value(RA_WMG(Value("1")) + call("LMG", {Value(mode), Value(true)}).stringOr("")),
                                 call("WMG", {Value("Kk")})})});
    call("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value(RA_WMG(Value("2")))});
    getList.asArray()->items.push_back(
        call("GETGEN", {Value(), Value(), Value(), Value(1), Value(), Value(), siteValid, holder(site), Value("nRsz"), sitePicture}));
    call("SAYGEN", {Value(), Value(), Value(), Value(2), Value(2), Value(RA_WMG(Value("4")))});
    getList.asArray()->items.push_back(call("GETGEN", {Value(), Value(), Value(), Value(2), Value(), Value(), articleValid, holder(article),
                                                       Value("nSzam"), rt::publics::get("P_ASZAM_")}));
    call("HELPCOLLECT", {getList, Value(), Value(), Value(), arr({Value("RTPHBEKER"), Value("RAGBEKER")})});
    const int key = static_cast<int>(call("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    call("HELPCLOSE");
    getList.asArray()->items.clear();
    call("ABLAKZAR");
    if (key == 27) return;
    const bool noSite = site->numberOr(0) == 0, noArticle = rt::isEmpty(*article);
    if (noSite || noArticle)
      RAKT_LST(noSite ? Value(0) : *site, noArticle ? Value(0) : *article, Value(mode));
    else
      RAKT_KARB(*site, *article, Value(mode));
  }
}

bool VANTAROLO() {
  VAB_PROC("VANTAROLO");
  const Value entry = util::callIfExists("XGETACTIVE");
  std::string time = rt::clock::timeString();
  std::erase(time, ':');
  const Value tphely = rt::publics::get("tphely");
  if (!rt::isEmpty(form::callObj(entry, "VarGet")) && call("KODELL", {tphely, Value(), Value(false), Value(true)}).logicalOr(false))
    return true;
  table::WorkArea* line = table::workAreas().currentArea();
  if (!line || line->fieldCount() < 4) return false;
  Value article = line->fieldGet(3);
  const double wanted = line->fieldGet(4).numberOr(0);
  const Value raktar = rt::publics::get("raktar"), agtor = rt::publics::get("agtor");
  Value save;
  if (!DBSET(raktar, save, Value(2))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  const int stockArea = wa->number();
  if (article.isString()) article = Value(rt::padr(article.asString(), static_cast<size_t>(wa->structure()[1].len)));
  bool result = false;
  Value work(time), area;
  if (wa->seek(article, false)) {
    area = WORKGEN(work, block([article] { return Value(sameCode(table::workAreas().currentArea()->fieldGet(2), article)); }, "{||FieldGet(2)==cCikk}"),
                   block([] { return Value(currentQuantity() > 0); }, "{||VAL_X(Eval(RaktFoSp[4][2]))>0}"),
                   block([] { return table::workAreas().currentArea()->fieldGet(1); }, "{||FieldGet(1)}"));
    table::workAreas().select(stockArea);
  }
  table::WorkArea* list = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr;
  if (list && list->lastRec() > 0) {
    rt::Array& head = TableDesc(raktar).head();
    const Value oldTitle = head.at(2);
    const std::string code = article.isNumeric() ? rt::fixedText(article.asNumber(), 0) : std::string(rt::alltrim(article.stringOr("")));
    const std::string name(rt::alltrim(util::callIfExists("KODKIF", {agtor, article, Value(2), Value(false)}).stringOr("")));
    head.at(2) = Value(code + name + " készletei");
    const Value fo = rt::publics::get("RaktFoSp");
    const Value columns = arr({Value(1), arr({tphely, Value(1), Value(2)}), fo.isArray() && fo.asArray()->size() >= 4 ? fo.asArray()->at(4) : Value()});
    const Value chosen =
        call("KODBROWSE", {raktar, arr({Value(1), Value(15), Value(14), Value(62), Value(), Value(true), Value(3), Value(1)}),
                           arr({head.at(2), call("WMG", {Value("KV")})}), columns, Value(), Value(1), Value(2), Value(), Value(false), Value(),
                           Value(), Value(), area, arr({Value(false), Value(false), Value(false)})});
    head.at(2) = oldTitle;
    if (chosen.isArray() && !chosen.asArray()->items.empty() && !rt::isEmpty(chosen.asArray()->at(1))) {
      form::callObj(entry, "SetData", {chosen.asArray()->at(1)});
      // The chosen warehouse cannot give more than it holds: the quantity is typed again.
      table::workAreas().select(stockArea);
      if (wanted > currentQuantity()) {
        // The line's own lock when its editor holds none; a line another workstation holds keeps it.
        const uint32_t rec = line->recNo();
        const bool own = line->shared() && !line->isLocked(rec);
        if (!own || line->dbrlock(rec)) {
          line->fieldPut(4, Value(0));
          if (own) {
            line->commit();
            line->dbrunlock(rec);
          }
        }
      }
      form::callObj(util::callIfExists("GETTBROWS"), "RefreshCurrent");
      result = true;
    }
  }
  if (area.isNumeric()) {
    WORKDEL(work, area);
    table::workAreas().select(stockArea);
  }
  if (!result) call("RMESSAGEBOX", {Value(), Value(), Value("Nincs készlet az adott cikkből !")});
  DBREST(save);
  return result;
}

VAB_REGISTER(stock_choice) {
  rt::registerEntryPoint("RAKT_MOD", [](Args a) { RAKT_MOD(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("VANTAROLO", [](Args) { return Value(VANTAROLO()); }, 0, 0);
  rt::registerFunction("VAL_X", [](Args a) { return Value::number(VAL_X(a[1])); }, 1, 1, true);
}

}  // namespace vab::stock
