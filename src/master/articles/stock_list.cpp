// The article stock list of the menu (AGKESZLLST): every article's stock at this site beside its
// four sale prices, net and gross. The list's title goes to its own browse only; the shared
// article descriptor keeps its title, so other threads and the views started from the list show
// the table's own title.
#include "master/articles/stock_list.h"

#include "master/articles/article_browse.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/master_lists.h"
#include "ui/lookup/switches.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::articles {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

Value code() { return fieldOfRow(1); }

Value gross(int field, const std::string& head, const char* suffix) {
  return Value::array({Value(head + suffix), block([field] { return callIfExists("BRAR", {Value(field)}); },
                                                   "{||BRAR(" + std::to_string(field) + ")}"),
                       Value("N")});
}

}  // namespace

void AGKESZLLST() {
  VAB_PROC("AGKESZLLST");
  const std::string price = txt("Fogyasztói;  ár", "Verk.;preis", "Selling;price");
  const Value qty = Value::array(
      {Value(txt("Aktuális;mennyiség", "Aktuelle;Menge", "Actual;amount")), block([] {
         const Value v = callIfExists("AKTKESZC", {Value::number(lookup::TELEP_KOD()), code(), Value(true)});
         return VALTRANSFORM(v.isNumeric() ? v : Value(0), var("Sz_MePic").stringOr("9999999.99"));
       }, "{||VALTRANSFORM(AKTKESZC(TELEP_KOD(),ASZAM,.T.),Sz_MePic)}"),
       Value("N")});
  const Value columns = Value::array({Value(1), Value(2), Value(3), qty, Value(7), Value(6), gross(7, price, "I. "), Value(15),
                                      gross(15, price, "II."), Value(16), gross(16, price, "III."), Value(17),
                                      gross(17, price, "IV.")});
  const Value keys = callIfExists("SAVSETK");
  const Value agtor = var("agtor");
  Value save;
  if (!openArticleList(agtor, keys, save)) return;
  current()->goTop();
  const Value enter = block([] { return callIfExists("RAKT_LST", {Value(0), code(), Value(4), Value(true)}); },
                            "{||RAKT_LST(0,ASZAM,4,.T.)}");
  std::string help = WMG("K") + ",Enter:" + txt("Telepi készletek", "Lagerstand der einzelne Lager", "Stock in warehouse");
  const std::string title = txt("Árukészlet lista", "Lagerstand Liste", "Stock list");
  if (util::logicalIfExists("VANARUCSOP", {}, false)) {
    setKey(F5, block([columns] { return lookup::ACSOPLIST(fieldOfRow(8), columns); }, "{||ACSOPLIST(ACSOP,aMezok)}"));
    help += ",F5:" + txt("Hasonló áruk", "Ähnliche Waren", "Similar goods");
  }
  if (var("lEgzaktAr").logicalOr(false)) {
    setKey(F3, block([] {
      return util::callOrSay("ARUKESZLE", {var("nTphKod"), code()}, txt("A tételes készlet", "Der Chargenbestand", "The batch stock"));
    }, "{||ARUKESZLE(nTphKod,ASZAM)}"));
    help += ",F3:Árak";
  }
  const Value win = Value::array({Value(0), Value(0), Value::number(callIfExists("RMAXROW").numberOr(24)), Value(79), Value(),
                                  Value(true), Value(3), Value(1)});
  callIfExists("KODBROWSE", {agtor, win, Value::array({Value(title), Value(help)}), columns, Value(), Value(), Value(), Value(),
                             Value(), Value(), Value(), enter, Value(),
                             Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)))});
  callIfExists("RESTSETK", {keys});
  DBREST(save);
}

VAB_REGISTER(articles_stock_list) {
  rt::registerEntryPoint("AGKESZLLST", [](rt::Args) { AGKESZLLST(); return Value(); }, 0, 0);
}

}  // namespace vab::articles
