#include "stock/stocktaking/transfer.h"

#include <cmath>
#include <filesystem>
#include <map>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/stocktaking/codes.h"
#include "stock/stocktaking/selection.h"
#include "stock/stocktaking/clerk_dialog.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock::count {

using rt::Args;
using rt::Value;
namespace fs = std::filesystem;

namespace {

Value pub(const char* name) { return rt::publics::get(name); }
using dialog::ask;
using dialog::say;
using dialog::trimmed;
using dialog::yes;

struct Progress {
  Progress(const std::string& text, double count) {
    util::callIfExists("MOZIZ", {Value("E"), Value(text), Value(), Value(), Value::number(count)});
  }
  void tick(double n) { util::callIfExists("MOZIZ", {Value::number(n)}); }
  ~Progress() { util::callIfExists("MOZIZ", {Value("U")}); }
};

struct HideDeleted {
  bool& setting = rt::currentTask().settings.deleted;
  bool was = setting;
  HideDeleted() { setting = true; }
  ~HideDeleted() { setting = was; }
};

table::WorkArea* current() { return table::workAreas().currentArea(); }

int fieldOr(table::WorkArea& wa, const char* name, int pos) {
  const int p = wa.fieldPos(name);
  return p > 0 ? p : pos;
}

// Puts a value into a field of either type.
void putAs(table::WorkArea& wa, int field, const Value& v) {
  if (wa.fieldDef(field).type == 'N') wa.fieldPut(field, v.isNumeric() ? v : Value::number(rt::parseNumber(trimmed(v))));
  else wa.fieldPut(field, Value(trimmed(v)));
}

// Appends the totals as count lines to the work area `area`: serial k, article, quantity.
void appendTotals(int area, const std::vector<std::pair<Value, double>>& totals, bool hold) {
  table::workAreas().select(area);
  table::WorkArea& wa = *current();
  const int fSer = fieldOr(wa, "LSORSZAM", 1), fArt = fieldOr(wa, "LCIKKSZAM", 2), fQty = fieldOr(wa, "LMENNY", 3);
  Progress p("Leltár állomáy feltöltése", static_cast<double>(totals.size()));
  for (size_t k = 0; k < totals.size(); ++k) {
    table::workAreas().select(area);
    if (!DB_IO(Value(area), DBIO_APPEND)) continue;
    wa.fieldPut(fSer, Value::number(static_cast<double>(k + 1)));
    putAs(wa, fArt, totals[k].first);
    wa.fieldPut(fQty, Value::number(totals[k].second, wa.fieldDef(fQty).dec));
    if (!hold) DB_IO(Value(area), DBIO_UNLOCK);
    p.tick(static_cast<double>(k + 1));
  }
  table::workAreas().select(area);
  DB_IO(Value(area), DBIO_COMMIT);
}

}  // namespace

std::vector<std::pair<Value, double>> headerItemTotals(const Value& number, const std::string& progressText) {
  std::vector<std::pair<Value, double>> out;
  const Value ltet = pub("ltet");
  if (!TableDesc::isDescriptor(ltet) || !DBSELECT(ltet, Value(false), Value(1))) return out;
  table::WorkArea& wa = *current();
  HideDeleted hide;
  std::map<std::string, size_t> at;
  Progress p(progressText, wa.lastRec());
  double n = 0;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    p.tick(++n);
    if (wa.fieldGet(2).numberOr(-1) != number.numberOr(-2) || !rt::isEmpty(wa.fieldGet(10))) continue;
    const Value article = wa.fieldGet(4);
    const auto [it, fresh] = at.emplace(trimmed(article), out.size());
    if (fresh) out.emplace_back(article, 0);
    out[it->second].second = rt::money::add(out[it->second].second, wa.fieldGet(5).numberOr(0));
  }
  return out;
}

void VOZLELTCOPY(const Value& number, const Value& hold) {
  const int area = table::workAreas().current();
  const auto totals = headerItemTotals(number, "Leltár adatok beolvasása (MOD)");
  if (area > 0) appendTotals(area, totals, !rt::isEmpty(hold));
  if (area > 0) table::workAreas().select(area);
}

void VOZUJLELT(const Value& browse) {
  const bool browsing = !rt::isEmpty(browse);
  const Value lfej = pub("lfej"), ltet = pub("ltet");
  if (!TableDesc::isDescriptor(lfej) || !TableDesc::isDescriptor(ltet)) {
    say("A leltár fejléc állományai (LFEJ, LTET) nem találhatók !");
    return;
  }
  Value headArea;
  if (!DBSELECT(lfej, Value(false), Value(1), Value(), &headArea)) return;
  const int ha = static_cast<int>(headArea.numberOr(0));
  table::WorkArea& hw = *table::workAreas().area(ha);
  hw.setFilter({}, "LFSTATUSZ<'9'");
  const Value pick = util::callIfExists("KODEDIT", {lfej, Value(1), Value(false), headerPickWindow()});
  table::workAreas().select(ha);
  hw.clearFilter();
  Value picked = pick.isArray() ? (pick.asArray()->size() ? pick.asArray()->at(1) : Value()) : pick;
  if (rt::isEmpty(picked) || hw.eof()) return;
  const uint32_t headRecord = hw.recNo();
  const Value number = hw.fieldGet(1), warehouse = hw.fieldGet(2), date = hw.fieldGet(3);
  const std::string headText = "Raktár : " + trimmed(warehouse) + ", leltárfelvétel dátuma : " +
                               (date.isDate() ? rt::dtoc(date.asDate()) : std::string());
  if (rt::isEmpty(warehouse)) return;
  if (!browsing && !yes(ask(headText + "|A leltár fedolgozása folytatható ?"))) return;

  if (browsing) {
    std::vector<Value> records;
    {
      DBSELECT(ltet, Value(false), Value(1));
      table::WorkArea& wa = *current();
      HideDeleted hide;
      Progress p("Leltár adatok beolvasása", wa.lastRec());
      double n = 0;
      for (wa.goTop(); !wa.eof(); wa.skip(1)) {
        p.tick(++n);
        if (wa.fieldGet(2).numberOr(-1) == number.numberOr(-2) && rt::isEmpty(wa.fieldGet(10))) records.push_back(Value(wa.recNo()));
      }
    }
    if (records.empty()) {
      say("Nincs leltár tétel adat a kiválasztott azonosítóval !");
      return;
    }
    DescView view(ltet);
    view.setTitle(headText);
    DBSELECT(ltet, Value(false), Value(1));
    current()->goTo(static_cast<uint32_t>(records.front().numberOr(0)));
    const Value list = Value::array(records);
    const Value agtor = pub("agtor");
    // The item's article is a number; the article table is keyed by its text, the width of its key.
    int keyWidth = 0;
    {
      Value probe;
      if (DBSET(agtor, probe, Value(1))) {
        if (current()->fieldCount() > 0 && current()->fieldDef(1).type == 'C') keyWidth = current()->fieldDef(1).len;
        DBREST(probe);
      }
    }
    const Value name = Value::array(
        {Value("Megnevezés"), Value(rt::CodeBlock::fromFunction([agtor, keyWidth](Args) {
           Value article = current()->fieldGet(4);
           if (keyWidth > 0 && !article.isString()) article = Value(rt::padr(trimmed(article), static_cast<size_t>(keyWidth)));
           return util::callIfExists("KODKIF", {agtor, article, Value(2), Value(false)});
         }, "{||KodKif(agtor,FieldGet(4),2,.F.)}")),
         Value("C")});
    std::vector<Value> cols{Value(4), name};
    for (const int f : {5, 14, 15, 3, 6, 7, 9, 13, 8, 11, 12})
      if (f <= current()->fieldCount()) cols.push_back(Value(f));
    const Value columns = Value::array(cols);
    const Value start = Value(rt::CodeBlock::fromFunction([list](Args) { return util::callIfExists("SETLIMITED", {list}); },
                                                          "{||SetLimited(aRecno)}"));
    const Value win = Value::array({Value(1), Value(0), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)});
    util::callIfExists("KODBROWSE", {view.value(), win, Value::array({Value(headText), Value(WMG("KP")), Value(), start}), columns,
                                     Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                                     Value::array(std::vector<Value>(cols.size(), Value(false)))});
    return;
  }

  const auto totals = headerItemTotals(number, "Leltár adatok beolvasása");
  DB_IO(ltet, DBIO_CLOSE);
  if (totals.empty()) {
    say("Nincs leltár tétel adat a kiválasztott azonosítóval !");
    return;
  }
  const std::string code = date.isDate() ? date.asDate().dtos().substr(3, 5) : std::string();
  const std::string file = "LEL" + code;
  const std::string path = rt::resolveTaskPath(file + ".DBF");
  // A count file is never written over: two headers of one day give one name.
  if (code.size() != 5 || fs::exists(path)) {
    say("A leltár állomány már létezik: " + file + ".DBF|A tételek átvétele nem történt meg.");
    return;
  }
  // The article as text, as in every count file: the count's indexes (by article name too), its
  // lists and its posting read it so.
  table::createTable(path, {{"LSORSZAM", 'N', 6, 0}, {"LCIKKSZAM", 'C', 14, 0}, {"LMENNY", 'N', 10, 3}, {"LEGYSAR", 'N', 11, 2}});
  rt::writeFileAtomic(rt::resolveTaskPath(LELRAKFILE(file)), trimmed(warehouse));
  std::string named;
  int w = 0;
  LELTARSETM(file + "_" + trimmed(warehouse) + ".DBF", &named, &w);
  struct Reset {
    ~Reset() { LELTARRESET(); }
  } reset;
  Value linesArea;
  if (!DBSELECT(countLines(), Value(true), Value(1), Value(), &linesArea)) {
    // Nothing is in it: the empty file goes, and the header stays open for another try.
    std::error_code ec;
    fs::remove(path, ec);
    say("A leltár állomány nem nyitható meg: " + file + ".DBF|A tételek átvétele nem történt meg.");
    return;
  }
  const int la = static_cast<int>(linesArea.numberOr(0));
  appendTotals(la, totals, false);
  DB_IO(Value(la), DBIO_CLOSE);

  DBSELECT(lfej, Value(false), Value(1));
  table::WorkArea& h = *current();
  h.goTo(headRecord);
  if (DB_IO(lfej, DBIO_RLOCK)) {
    h.fieldPut(fieldOr(h, "LFSTATUSZ", 6), Value("9"));
    DB_IO(lfej, DBIO_COMMIT);
    DB_IO(lfej, DBIO_UNLOCK);
  }
  say(file + " leltár állomány feltöltése megtörtént !");
}

void VOZGONGY() {
  if (!LELTARSET()) return;
  struct Reset {
    ~Reset() { LELTARRESET(); }
  } reset;
  const Value agtor = pub("agtor");
  // Per pair: the packaging articles in order of first use with their packages.
  std::vector<std::pair<std::string, double>> pairs[2];
  std::map<std::string, size_t> at[2];
  std::vector<std::string> skipped;
  {
    // The packaging pairs (fields 22 to 25) are the installation's own article layout: units
    // per package are numbers there.
    Value probe;
    if (!DBSET(agtor, probe, Value(1))) return;
    table::WorkArea& aw = *current();
    const bool packaging = aw.fieldCount() >= 25 && aw.fieldDef(23).type == 'N' && aw.fieldDef(25).type == 'N';
    DBREST(probe);
    if (!packaging) {
      say("Az árutörzsben nincsenek csomagolási adatok, a csomagolási egységek nem számolhatók !");
      return;
    }
  }
  {
    Value linesArea;
    if (!DBSELECT(countLines(), Value(false), Value(2), Value(), &linesArea)) return;
    const int la = static_cast<int>(linesArea.numberOr(0));
    table::WorkArea& lw = *table::workAreas().area(la);
    HideDeleted hide;
    for (lw.goTop(); !lw.eof(); lw.skip(1)) {
      const std::string article = trimmed(lw.fieldGet(fieldOr(lw, "LCIKKSZAM", 2)));
      const double qty = lw.fieldGet(fieldOr(lw, "LMENNY", 3)).numberOr(0);
      Value save;
      if (article.empty() || !DBSET(agtor, save, Value(1))) continue;
      table::WorkArea& aw = *current();
      Value fields[4];
      if (aw.seek(Value(rt::padr(article, static_cast<size_t>(aw.fieldDef(1).len))), false) && aw.fieldCount() >= 25)
        for (int i = 0; i < 4; ++i) fields[i] = aw.fieldGet(22 + i);
      DBREST(save);
      table::workAreas().select(la);
      for (int p = 0; p < 2; ++p) {
        const std::string pack = trimmed(fields[2 * p]);
        if (pack.empty() || pack == "0") continue;
        const double units = fields[2 * p + 1].numberOr(0);
        if (units <= 0) {
          skipped.push_back(article + " (" + pack + ")");
          continue;
        }
        const auto [it, fresh] = at[p].emplace(pack, pairs[p].size());
        if (fresh) pairs[p].emplace_back(pack, 0);
        pairs[p][it->second].second += std::floor(qty / units);
      }
    }
    DB_IO(Value(la), DBIO_CLOSE);
  }
  std::string articles, counts;
  for (const auto& list : pairs)
    for (const auto& [pack, n] : list) {
      articles += rt::padl(pack, 6) + "\r\n";
      counts += rt::padl(rt::fixedText(n, 0), 6) + "\r\n";
    }
  if (!rt::writeFileAtomic(rt::resolveTaskPath("CIKKSZ.TXT"), articles) || !rt::writeFileAtomic(rt::resolveTaskPath("DARAB.TXT"), counts)) {
    say("A csomagolási állományok nem írhatók: CIKKSZ.TXT, DARAB.TXT");
    return;
  }
  if (!skipped.empty()) {
    std::string text = "A következő áruk csomagolási egységéhez nincs darabszám, kimaradtak:";
    for (const std::string& s : skipped) text += "|" + s;
    say(text);
  }
}

VAB_REGISTER(stock_count_transfer) {
  rt::registerFunction("VOZLELTCOPY", [](Args a) { VOZLELTCOPY(a[1], a[2]); return Value(); }, 1, 2);
  rt::registerEntryPoint("VOZUJLELT", [](Args a) { VOZUJLELT(a[1]); return Value(); }, 0, 1);
  rt::registerEntryPoint("VOZGONGY", [](Args) { VOZGONGY(); return Value(); }, 0, 0);
}

}  // namespace vab::stock::count
