#include "purchase/supplies/revaluation.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "purchase/supplies/posting.h"
#include "stock/maintenance/replay.h"
#include "ui/dialog_words.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/value_text.h"

namespace vab::purchase::supplies {

using rt::Value;

namespace {

using vab::say;

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

std::string code(const Value& v) { return std::string(rt::rtrim(DATATOSTR(v))); }

}  // namespace

std::string priceChangeText(const std::string& in) {
  std::string t(rt::rtrim(in));
  if (t.size() <= 8) return t;
  if (t.rfind("BP ", 0) == 0) t[4] = '-';
  else if (t.rfind("DRN ", 0) == 0) t[5] = '-';
  else if (t.rfind("TL16", 0) == 0) t = replaceAll(t, "TL16", "TL 16");
  else if (t.rfind("TR16", 0) == 0) t = replaceAll(t, "TR16", "TR 16");
  return t;
}

bool ELSZARAKT() {
  VAB_PROC("ELSZARAKT");
  RunTables held;
  if (!held.take({"agtor", "bsztet", "bszfej", "raktar"})) return false;
  table::WorkAreas& areas = table::workAreas();
  const int agtor = stock::openForRun("agtor", 1);
  const int items = stock::openForRun("bsztet", 2);
  const int heads = stock::openForRun("bszfej", 1);
  if (!agtor || !items || !heads) return false;
  table::WorkArea* a = areas.area(agtor);
  table::WorkArea* w = areas.area(items);
  table::WorkArea* h = areas.area(heads);
  // The last live item of an article: its price and its supply.
  struct Last {
    std::string article;
    double price = 0;
    Value supply;
  };
  std::optional<Last> last;
  const auto finish = [&] {
    if (!last || last->article.empty()) return;
    if (!h->seek(last->supply, false)) return;  // no header: the article stays as it is
    const Value currency = h->fieldGet(6);
    const double r = h->fieldGet(7).numberOr(0);
    const double rate = domesticCurrency(currency) || r == 0 ? 1 : r;
    if (!a->seek(Value(last->article), false) || a->deleted()) return;
    table::AreaScope scope(agtor);
    if (!DB_IO(Value(agtor), DBIO_RLOCK)) return;
    a->fieldPut(13, Value::number(rt::money::times(last->price, rate), a->fieldDef(13).dec));
    DB_IO(Value(agtor), DBIO_COMMIT);
    DB_IO(Value(agtor), DBIO_UNLOCK);
  };
  {
    areas.select(items);
    stock::Progress progress(txt("Beszállító tételek feldolgozása", "Lieferpositionen werden bearbeitet", "Processing supply items"), items,
                             w->lastRec());
    for (w->goTop(); !w->eof(); w->skip(1), progress.count()) {
      if (w->deleted()) continue;
      const std::string article = code(w->fieldGet(3));
      if (article.empty()) continue;
      if (last && last->article != article) finish();
      last = Last{article, w->fieldGet(5).numberOr(0), w->fieldGet(1)};
    }
    finish();
  }
  const int raktar = stock::openForRun("raktar", 1);
  if (!raktar) return false;
  table::WorkArea* s = areas.area(raktar);
  {
    areas.select(raktar);
    stock::Progress progress(txt("Raktárkészlet átértékelés", "Lagerbestand wird neu bewertet", "Revaluing stock"), raktar, s->lastRec());
    for (s->goTop(); !s->eof(); s->skip(1), progress.count()) {
      if (s->deleted()) continue;
      if (!a->seek(s->fieldGet(2), false) || a->deleted()) continue;
      const double price = a->fieldGet(13).numberOr(0);
      table::AreaScope scope(raktar);
      if (!DB_IO(Value(raktar), DBIO_RLOCK)) continue;
      // Every value at the settlement price: opening, increase and decrease alike, so the closing
      // value is the closing quantity at that price.
      for (const auto& [qty, value] : {std::pair{3, 4}, std::pair{6, 7}, std::pair{8, 9}})
        s->fieldPut(value, Value::number(rt::money::times(s->fieldGet(qty).numberOr(0), price), s->fieldDef(value).dec));
      DB_IO(Value(raktar), DBIO_COMMIT);
      DB_IO(Value(raktar), DBIO_UNLOCK);
    }
  }
  return true;
}

bool ARVFELD() {
  VAB_PROC("ARVFELD");
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), "arvalt.dbf", path) || !std::filesystem::exists(path)) {
    say(txt("Árváltozás állomány nem található !", "Preisänderungsdatei nicht gefunden !", "Price-change file not found !"));
    return false;
  }
  table::WorkAreas& areas = table::workAreas();
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = "arvalt";
  spec.shared = false;
  int file = 0;
  try {
    file = areas.use(spec, 0);
  } catch (const rt::RuntimeError&) {
    file = 0;
  }
  if (!file) {
    say(txt("Az árváltozás állomány nem nyitható meg !", "Die Preisänderungsdatei kann nicht geöffnet werden !",
            "The price-change file cannot be opened !"));
    return false;
  }
  table::WorkArea* f = areas.area(file);
  const int posName = f->fieldPos("ANEV");
  std::vector<std::string> texts;
  for (uint32_t r = 1; r <= f->lastRec(); ++r) {
    f->goTo(r);
    texts.push_back(priceChangeText(DATATOSTR(f->fieldGet(2))));
  }
  const Value agtorDesc = rt::publics::get("agtor");
  Value agtorArea;
  if (!TableDesc::isDescriptor(agtorDesc) || !DBSELECT(agtorDesc, Value(false), Value(1), Value(), &agtorArea)) return false;
  table::WorkArea* a = areas.area(static_cast<int>(agtorArea.numberOr(0)));
  for (a->goTop(); !a->eof(); a->skip(1)) {
    if (a->deleted()) continue;
    const std::string name = a->fieldGet(2).stringOr("");
    for (size_t i = 0; i < texts.size(); ++i) {
      // An empty text names no article.
      if (texts[i].empty() || name.rfind(texts[i], 0) != 0) continue;
      f->goTo(static_cast<uint32_t>(i + 1));
      f->fieldPut(1, Value(std::string(rt::rtrim(a->fieldGet(1).stringOr("")))));
      if (posName > 0) f->fieldPut(posName, a->fieldGet(2));
      f->commit();
      break;
    }
  }
  areas.select(file);
  say(txt("Árváltozás állomány kész !", "Preisänderungsdatei fertig !", "Price-change file ready !"));
  return true;
}

VAB_REGISTER(purchase_supplies_revaluation) {
  rt::registerEntryPoint("ELSZARAKT", [](rt::Args) { ELSZARAKT(); return Value(); }, 0, 0);
  rt::registerEntryPoint("ARVFELD", [](rt::Args) { ARVFELD(); return Value(); }, 0, 0);
}

}  // namespace vab::purchase::supplies
