// The one-off rewrites of the article table's VAT codes at a rate change: the new rate added
// to the VAT-rate table, a copy of the article table kept as it was, the codes rewritten and a
// marker written last, so a conversion runs once per installation and an interrupted one runs
// again. One workstation converts: the whole run holds the article table's file lock, and the
// marker is looked for again once the lock is had.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "db/access/access.h"
#include "finance/vat/vat_rules.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/lock_wait.h"

namespace vab::finance {

using rt::Date;
using rt::Value;

namespace {

bool plainCopy(const std::string& from, const std::string& to) {
  std::string bytes;
  return rt::readFile(from, bytes) && rt::writeFileAtomic(to, bytes);
}
bool (*gCopy)(const std::string&, const std::string&) = plainCopy;

struct Conversion {
  Date due;
  const char* marker;
  const char* newCode;   // the VAT-rate record added from "25" when missing; nullptr: none
  const char* copy;      // "15", "20", "25": the copy made first; nullptr: none
  const char* from;
  const char* to;
  bool exportOnItsOwn;   // AAFAE rewritten in every record, else only beside a rewritten AAFAE
  const char* done;
};

std::string markerText(const char* utf8) {
  std::string out;
  rt::utf8ToCp852(utf8, out);
  return out;
}

// Adds the rate `code` copied from the "25" record when the VAT-rate table has none; with no
// "25" record there is nothing to copy the accounts from and none is added.
void addRate(const char* code) {
  const Value fado = rt::publics::get("fado");
  if (!TableDesc::isDescriptor(fado)) return;
  auto& areas = table::workAreas();
  const bool wasOpen = areas.areaOf(TableDesc(fado).alias()) > 0;
  if (!DBSELECT(fado, Value(false), Value(1))) return;
  table::WorkArea* w = areas.currentArea();
  std::vector<Value> source;
  bool present = false;
  // Record order: an index that missed a record must not hide a rate.
  const int order = w->order();
  w->setOrder(0);
  for (w->goTop(); !w->eof(); w->skip()) {
    const std::string c = w->fieldGet(1).stringOr("");
    if (c.rfind("25", 0) == 0) {
      source.clear();
      for (int i = 1; i <= w->fieldCount(); ++i) source.push_back(w->fieldGet(i));
    }
    if (c.rfind(code, 0) == 0) present = true;
  }
  w->setOrder(order);
  if (!present && !source.empty() && DB_IO(fado, DBIO_APPEND)) {
    w = areas.currentArea();
    w->fieldPut(1, Value(code));
    Value rate = source.size() >= 2 ? source[1] : Value();
    if (rate.isString()) {
      std::string t = rate.asString();
      for (size_t p; (p = t.find("25")) != std::string::npos;) t.replace(p, 2, code);
      rate = Value(t);
    } else if (rate.isNumeric()) {
      std::string t = rt::fixedText(rate.asNumber(), 2);
      for (size_t p; (p = t.find("25")) != std::string::npos;) t.replace(p, 2, code);
      rate = Value(rt::parseNumber(t), 2);
    }
    if (w->fieldCount() >= 2) w->fieldPut(2, rate);
    for (int i = 3; i <= w->fieldCount() && i <= static_cast<int>(source.size()); ++i) w->fieldPut(i, source[i - 1]);
    DB_IO(fado, DBIO_COMMIT);
    DB_IO(fado, DBIO_UNLOCK);
  }
  if (!wasOpen) DB_IO(fado, DBIO_CLOSE);
}

// The progress window, asked by name as every long run asks it.
void progress(std::vector<Value> args) { util::callIfExists("MOZIZ", std::move(args)); }

// The file lock of the article table, tried for about a second: another workstation that has
// it is converting (or editing), and this one leaves the conversion to the next start.
bool lockArticles(table::WorkArea* w) {
  return util::waitForLock([&] { return w->flock(); }, {900, 100, false, Value(w->number()), DBIO_FLOCK});
}

void convert(const Conversion& c, void (*describeCopy)()) {
  if (rt::clock::today() < c.due || VANFILE(c.marker)) return;
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return;
  auto& areas = table::workAreas();
  const int back = areas.current();
  const bool wasOpen = areas.areaOf(TableDesc(agtor).alias()) > 0;
  if (!DBSELECT(agtor, Value(false), Value(1))) {
    areas.select(back);
    return;
  }
  table::WorkArea* art = areas.currentArea();
  const int artArea = art->number();
  auto finish = [&] {
    if (table::WorkArea* a = areas.area(artArea)) {
      a->unlockAll();
      if (!wasOpen) areas.close(artArea);
    }
    areas.select(back);
  };
  if (!lockArticles(art)) return finish();
  // Another workstation may have finished while this one waited for the lock.
  if (VANFILE(c.marker)) return finish();
  // The copy first: when it cannot be made, the run ends with nothing changed.
  if (c.copy) {
    const std::string table = std::string("AGTOR") + c.copy;
    if (!VANDBFILE(table)) {
      const std::string from = art->file().path();
      std::string to = from;
      if (to.size() >= 4 && rt::upper(to.substr(to.size() - 4)) == ".DBF") to.resize(to.size() - 4);
      to += std::string(c.copy) + ".DBF";
      const bool made = gCopy(from, to) && std::filesystem::is_regular_file(to);
      if (!made) {
        // The lock goes before the box: other workstations need not wait for the clerk.
        finish();
        util::callIfExists("RMESSAGEBOX", {Value(), Value(),
                                           Value("A cikktörzs mentés (" + table +
                                                 ".DBF létrehozás) nem sikekült|, az áfa kulcsok átírása nem történt meg !")});
        return;
      }
    }
    if (describeCopy) describeCopy();
  }
  if (c.newCode) addRate(c.newCode);
  areas.select(artArea);
  const int vatPos = art->fieldPos("AAFA");
  const int exportPos = art->fieldPos("AAFAE");
  const std::string from = c.from;
  auto isOld = [&](int pos) { return pos > 0 && art->fieldGet(pos).stringOr("").rfind(from, 0) == 0; };
  progress({Value("E"), Value("Áfa kucsok átírása")});
  int64_t n = 0;
  // Every record in record order, whatever an index holds.
  const int order = art->order();
  art->setOrder(0);
  for (art->goTop(); !art->eof(); art->skip()) {
    const bool vatOld = isOld(vatPos);
    if (vatOld) art->fieldPut(vatPos, Value(c.to));
    if ((c.exportOnItsOwn || vatOld) && isOld(exportPos)) art->fieldPut(exportPos, Value(c.to));
    if (vatOld || exportPos > 0) art->commit();
    progress({Value(static_cast<long long>(++n))});
  }
  art->commit();
  art->setOrder(order);
  progress({Value("U")});
  // The marker last: an interrupted run leaves it unwritten and the next start goes on.
  rt::writeFileAtomic(rt::resolveTaskPath(c.marker), markerText(c.done));
  finish();
}

// The descriptor of an article-table copy, in the PUBLIC variable named after its alias.
void describeBackup(const char* suffix, const char* indexName) {
  const std::string alias = std::string("AGTOR") + suffix;
  if (!VANDBFILE(alias)) return;
  const Value agtor = rt::publics::get("agtor");
  Value titles, headings;
  Value firstTitle;
  if (TableDesc::isDescriptor(agtor)) {
    const rt::Array& a = *agtor.asArray();
    if (a.size() >= 2) titles = a.at(2);
    if (a.size() >= 3) headings = a.at(3);
    if (titles.isArray() && !titles.asArray()->items.empty()) firstTitle = titles.asArray()->at(1);
  }
  const bool hun = rt::publics::get("lHun").logicalOr(true);
  IndexSpec ix;
  ix.name = indexName;
  ix.key = "ASZAM";
  ix.title = firstTitle;
  rt::publics::set(alias, makeDescriptor({alias, hun ? "Árutörzs" : "Artikel List", false, {}}, titles, headings, {ix}));
}

}  // namespace

void AGTOR15() { describeBackup("15", "AGTOR5SZ"); }
// The two later copies have index names of their own, so both can be open in one run.
void AGTOR20() { describeBackup("20", "AGTOR2SZ"); }
void AGTOR25() { describeBackup("25", "AGTOR3SZ"); }

void CIKK2006() {
  convert({Date::fromYmd(2006, 1, 1), "AGAFA_OK.TXT", "20", nullptr, "25", "20", true, "Áfakulcs konverzió kész"}, nullptr);
}
void CIKK200615() {
  convert({Date::fromYmd(2006, 9, 1), "AGAFAOK1.TXT", nullptr, "15", "15", "20", true, "Áfakulcs konverzió kész (15 %)"},
          AGTOR15);
}
void CIKK200920() {
  convert({Date::fromYmd(2009, 7, 1), "AGAFAOK2.TXT", nullptr, "20", "20", "25", false,
           "Áfakulcs konverzió kész (20 -> 25 %)"},
          AGTOR20);
}
void CIKK201227() {
  convert({Date::fromYmd(2012, 1, 1), "AGAFAOK3.TXT", "27", "25", "25", "27", false,
           "Áfakulcs konverzió kész (25 -> 27 %)"},
          AGTOR25);
}

namespace vat_detail {
void setCopyHook(bool (*hook)(const std::string&, const std::string&)) { gCopy = hook ? hook : plainCopy; }
}  // namespace vat_detail

VAB_REGISTER(finance_vat_article_conversions) {
  using rt::Args;
  rt::registerFunction("CIKK2006", [](Args) { return CIKK2006(), Value(); }, 0, 0);
  rt::registerFunction("CIKK200615", [](Args) { return CIKK200615(), Value(); }, 0, 0);
  rt::registerFunction("CIKK200920", [](Args) { return CIKK200920(), Value(); }, 0, 0);
  rt::registerFunction("CIKK201227", [](Args) { return CIKK201227(), Value(); }, 0, 0);
  rt::registerFunction("AGTOR15", [](Args) { return AGTOR15(), Value(); }, 0, 0);
  rt::registerFunction("AGTOR20", [](Args) { return AGTOR20(), Value(); }, 0, 0);
  rt::registerFunction("AGTOR25", [](Args) { return AGTOR25(), Value(); }, 0, 0);
}

}  // namespace vab::finance
