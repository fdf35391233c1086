#include "stock/lots/dispositions/choice.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/gui/events.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::stock::dispo {

using rt::Args;
using rt::Value;

namespace {

namespace fs = std::filesystem;

constexpr int kPlus = '+', kMinus = '-';

using util::arr;
Value call(std::string_view name, std::vector<Value> args = {}) { return rt::callFunction(name, std::move(args)); }
Value fn(std::function<Value(Args)> f, std::string src) { return Value(rt::CodeBlock::fromFunction(std::move(f), std::move(src))); }

// The link copies of a task by alias; their files go with the task.
struct Copies {
  std::map<std::string, std::string> paths;
  Copies() = default;
  Copies(Copies&&) = default;
  Copies& operator=(Copies&& o) noexcept {
    std::swap(paths, o.paths);
    return *this;
  }
  ~Copies() {
    for (const auto& [alias, path] : paths) removeWorkFiles(path);
  }
};
rt::PerTask<Copies> copies;

bool femir() { return rt::publics::get("lFemir").logicalOr(false); }

std::string workDirectory() {
  std::string d = rt::workDir();
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

// A plain file name (no folder, no way out of the work directory).
bool plainName(const std::string& n) {
  return !n.empty() && n.find('/') == std::string::npos && n.find('\\') == std::string::npos && n.find("..") == std::string::npos;
}

// What the choice window works on, for the keys and the in-cell check that run inside it.
struct ChoiceRun {
  int area = 0;          // the choice table
  double quantity = 0;   // the line quantity
};
rt::PerTask<std::vector<ChoiceRun>> runs;

// The sum of the chosen quantities of the current table, the current row counted as `here`
// when given (a typed value not written yet).
double chosenSum(std::optional<double> here = std::nullopt) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return 0;
  const uint32_t rec = w->recNo();
  double sum = 0;
  for (w->goTop(); !w->eof(); w->skip(1))
    sum = rt::money::add(sum, (here && w->recNo() == rec) ? *here : w->fieldGet(2).numberOr(0));
  w->goTo(rec);
  return sum;
}

void showSum(double nQuantity, double sum) {
  util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(23), Value(13), Value(" Összesen:" + rt::str(sum, 11, 3) + " ")});
  rt::assignVar("nMennyKell", Value::number(rt::money::sub(nQuantity, sum)));
}

}  // namespace

// ---- shared ------------------------------------------------------------------------------

void say(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

void removeWorkFiles(const std::string& base, const std::vector<std::string>& also) {
  const std::string dir = workDirectory();
  std::error_code ec;
  auto inside = [&](const std::string& p) { return !dir.empty() && p.rfind(dir, 0) == 0 && p.find("..") == std::string::npos; };
  for (const std::string& f : also)
    if (inside(f)) fs::remove(f, ec);
  if (!inside(base)) return;
  fs::remove(base + ".NTX", ec);
  fs::remove(base + ".DBF", ec);
}

int makeWorkTable(const std::string& base, const std::string& alias, const std::vector<table::FieldDef>& fields,
                  const std::vector<std::pair<std::string, std::string>>& indexes) {
  auto& areas = table::workAreas();
  const std::string dir = fs::path(base).parent_path().string() + "/";
  int area = 0;
  try {
    std::error_code ec;
    fs::remove(base + ".DBF", ec);
    table::createTable(base + ".DBF", fields, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = base + ".DBF";
    spec.alias = alias;
    spec.shared = false;
    spec.engine = table::Engine::DbfNtx;
    area = areas.use(spec, 0);
    if (!area) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "DISPOVAL", "Open error", {Value(alias)}));
    table::WorkArea& w = *areas.area(area);
    for (const auto& [bag, key] : indexes) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = dir + bag + ".NTX";
      ic.keyText = key;
      w.createIndex(ic);
    }
    if (!indexes.empty()) w.setOrder(1);
    return area;
  } catch (const rt::RuntimeError&) {
    if (area && areas.area(area)) areas.close(area);
    std::vector<std::string> also;
    for (const auto& ix : indexes) also.push_back(dir + ix.first + ".NTX");
    removeWorkFiles(base, also);
    return 0;
  }
}

std::string linkCopyPath(const std::string& alias, bool forget) {
  Copies& c = copies.mine();
  auto it = c.paths.find(rt::upper(alias));
  if (it == c.paths.end()) return "";
  std::string p = it->second;
  if (forget) c.paths.erase(it);
  return p;
}

std::string lotArticleKey(const Value& article, int width) {
  if (article.isNumeric()) {
    const int w = static_cast<int>(rt::utf8Length(rt::publics::get("P_ASZAM_").stringOr("")));
    return rt::str(article.numberOr(0), w > 0 ? w : width, 0);
  }
  return rt::padr(article.stringOr(""), static_cast<size_t>(std::max(width, 0)));
}

// ---- the choice ----------------------------------------------------------------------------

bool SZDISZPOVAL(const Value& nSite, Value& nLinkArea, const Value& lLayout, const Value& lReturn) {
  VAB_PROC("SZDISZPOVAL");
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  table::WorkArea* line = areas.currentArea();
  if (!femir() || !line) return true;
  const std::string lineAlias = line->alias();
  rt::PrivateScope scope;
  scope.declare("aWorkDbf", Value());
  const Value keys = SAVSETK();
  struct Back {
    int area;
    Value keys;
    ~Back() {
      table::workAreas().select(area);
      RESTSETK(keys);
    }
  } back{callerArea, keys};

  const bool shifted = !rt::isEmpty(lLayout);
  const Value item = line->fieldGet(shifted ? 1 : 2);
  const Value article = line->fieldGet(shifted ? 2 : 3);
  const double quantity = std::fabs(line->fieldGet(shifted ? 3 : 4).numberOr(0));
  if (quantity == 0) return true;
  if (!util::callOrSay("DISPOKELL", {article}, "A diszpozíciók kezelése").logicalOr(false)) return true;

  const Value links = util::varValue("kgykszl");
  if (!TableDesc::isDescriptor(links)) return true;
  const std::string alias = "KGYKSZL" + std::string(rt::utf8Right(lineAlias, 1));
  std::string path = linkCopyPath(alias);
  int area = areas.areaOf(alias);
  if (area <= 0) {
    // The copy's structure is the usage table's as it stands here.
    const bool wasOpen = areas.areaOf(TableDesc(links).alias()) > 0;
    Value la;
    if (!DBSELECT(links, Value(false), Value(1), Value(), &la)) return true;
    const std::vector<table::FieldDef> structure = areas.area(static_cast<int>(la.numberOr(0)))->structure();
    if (!wasOpen) DB_IO(la, DBIO_CLOSE);
    if (path.empty()) {
      try {
        path = rt::createWorkFile(alias, ".DBF");
      } catch (const rt::RuntimeError&) {
        say("A munkaállomány nem hozható létre !");
        return true;
      }
      path.resize(path.size() - 4);
      copies.mine().paths[rt::upper(alias)] = path;
    }
    const std::string bag = fs::path(path).filename().string();
    std::error_code ec;
    if (fs::exists(path + ".DBF", ec) && fs::file_size(path + ".DBF", ec) > 0) {
      // Chosen lines of this document stay: the copy is opened again with its own index.
      table::OpenSpec spec;
      spec.file = path + ".DBF";
      spec.alias = alias;
      spec.shared = false;
      spec.engine = table::Engine::DbfNtx;
      try {
        area = areas.use(spec, 0);
        table::WorkArea& w = *areas.area(area);
        table::WorkArea::IndexCreate ic;
        ic.bagPath = path + ".NTX";
        ic.keyText = "KKSZTET";
        w.createIndex(ic);
      } catch (const rt::RuntimeError&) {
        area = 0;
      }
    } else {
      area = makeWorkTable(path, alias, structure, {{bag, "KKSZTET"}});
    }
    if (area <= 0) {
      say("A munkaállomány nem hozható létre !");
      return true;
    }
  }
  // For the time of the choice this task's `kgykszl` is the copy; every other task keeps the
  // usage table.
  const auto& src = links.asArray()->items;
  std::vector<Value> top;
  top.push_back(Value::array(src[0].asArray()->items));
  top[0].asArray()->items[0] = Value(alias);
  top.push_back(src.size() >= 2 ? src[1] : Value());
  top.push_back(src.size() >= 3 ? src[2] : Value());
  if (src.size() >= 4 && src[3].isArray()) {
    top.push_back(Value::array(src[3].asArray()->items));
    top[3].asArray()->items[0] = Value(fs::path(path).filename().string());
    top[3].asArray()->items[1] = Value("KKSZTET");
  }
  scope.declare("kgykszl", Value::array(std::move(top)));
  nLinkArea = Value(area);
  DISPOVAL(nSite, article, quantity, area, item, lReturn);
  return true;
}

void DISPOVAL(const Value& nSite, const Value& cArticle, double nQuantity, int nLinkArea, const Value& xItem, const Value& lReturn) {
  VAB_PROC("DISPOVAL");
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  struct Back {
    int area;
    ~Back() { table::workAreas().select(area); }
  } back{callerArea};
  rt::PrivateScope scope;
  scope.declare("aWorkDbf", Value());
  scope.declare("nMennyKell", Value::number(nQuantity));
  scope.declare("SMINUSZNEM", Value(false));
  const bool giveBack = !rt::isEmpty(lReturn) && lReturn.logicalOr(true);

  const Value beszall = util::varValue("beszall");
  Value la;
  if (!TableDesc::isDescriptor(beszall) || !DBSELECT(beszall, Value(false), Value(3), Value(), &la)) return;
  table::WorkArea* lots = areas.area(static_cast<int>(la.numberOr(0)));
  const auto fd = [&](const char* name, table::FieldDef def) {
    const int p = lots->fieldPos(name);
    return p > 0 ? lots->fieldDef(p) : def;
  };
  const int articleWidth = lots->fieldDef(3).len;
  const bool hasSalePrice = lots->fieldPos("BSZTELADAR") > 0;
  const Value siteText = db::RAKSTR(nSite);
  const std::string site = siteText.isString()
                               ? siteText.asString()
                               : rt::str(nSite.numberOr(0), static_cast<int>(rt::publics::get("nRakLen").numberOr(3)), 0);
  const std::string key = site + lotArticleKey(cArticle, articleWidth) + (giveBack ? " " : "1");
  if (!lots->seek(Value(key), false)) {
    say("Az adott áruból nincs több diszpozíciós készlet !");
    return;
  }
  const uint32_t firstLot = lots->recNo();

  // The choice table, in the work directory under a name of its own.
  WorkName wn;
  try {
    wn = claimWorkName("WD");
  } catch (const rt::RuntimeError&) {
    say("A munkaállomány nem hozható létre !");
    return;
  }
  const std::string digits = wn.id.substr(2);
  const std::string second = "WE" + digits;
  table::FieldDef lotNo = lots->fieldDef(1);
  lotNo.name = "DPBSORSZ";
  std::vector<table::FieldDef> fields = {
      {"DPDISPO", 'C', fd("BSZDISPO", {"", 'C', 15, 0}).len, 0},
      {"DPMENNY", 'N', lots->fieldDef(4).len, lots->fieldDef(4).dec},
      {"DPHOSSZ", 'N', lots->fieldDef(4).len, lots->fieldDef(4).dec},
      {"DPDESIGN", 'C', fd("BSZDESIGN", {"", 'C', 10, 0}).len, 0},
      {"DPAR", 'N', fd("BSZTELADAR", {"", 'N', 12, 2}).len, fd("BSZTELADAR", {"", 'N', 12, 2}).dec},
      lotNo};
  const int work = makeWorkTable(wn.path, wn.id, fields, {{wn.id, "HUpper(DPDISPO)"}, {second, "HUpper(DPDESIGN)"}});
  if (!work) {
    removeWorkFiles(wn.path);
    say("A munkaállomány nem hozható létre !");
    return;
  }
  struct Gone {
    int area;
    std::string name;
    ~Gone() {
      if (area && table::workAreas().area(area)) table::workAreas().close(area);
      SZDISPOWDEL(name);
    }
  } gone{work, wn.id};
  const std::string unit(rt::alltrim(lookup::KODKIF(util::varValue("agtor"), cArticle, Value(3), Value(false)).stringOr("")));
  const std::string title = "Diszpozíció választás ( " + std::string(rt::ltrim(rt::str(nQuantity, 11, 3))) + " " + unit + " )";
  const Value desc = makeDescriptor(TableHead{wn.id, title, false, {}}, Value(),
                                    arr({Value("Diszpozíció"), Value("Választott;mennyiség"), Value("Készlet;mennyiség"), Value("Dessen"),
                                         Value("Speciális ár")}),
                                    {IndexSpec{wn.id, "HUpper(DPDISPO)", Value("Diszpo száma")},
                                     IndexSpec{second, "HUpper(DPDESIGN)", Value("Dessen száma")}});
  scope.declare("aWorkDbf", desc);

  // What the line chose before.
  std::vector<std::pair<double, double>> earlier;
  table::WorkArea* copy = areas.area(nLinkArea);
  if (copy && copy->lastRec() > 0 && copy->seek(xItem, false))
    for (; !copy->eof() && rt::valuesEqual(copy->fieldGet(2), xItem, true); copy->skip(1))
      if (!rt::isEmpty(copy->fieldGet(4))) earlier.emplace_back(copy->fieldGet(3).numberOr(0), copy->fieldGet(4).numberOr(0));

  table::WorkArea& w = *areas.area(work);
  double offered = 0;
  const std::string article = lotArticleKey(cArticle, articleWidth);
  lots->goTo(firstLot);
  for (; !lots->eof(); lots->skip(1)) {
    if (lots->fieldGet(2).numberOr(-1) != nSite.numberOr(-2)) break;
    if (lotArticleKey(lots->fieldGet(3), articleWidth) != article) break;
    if (lots->deleted()) continue;
    const double number = lots->fieldGet(1).numberOr(0);
    double chosen = 0;
    for (const auto& [lot, q] : earlier)
      if (lot == number) {
        chosen = q;
        break;
      }
    const double received = lots->fieldGet(4).numberOr(0), used = lots->fieldGet(5).numberOr(0);
    const double stock = giveBack ? used : received - used;
    if (stock <= 0) continue;
    w.append();
    w.fieldPut(1, lots->fieldGet(9));
    w.fieldPut(2, Value::number(chosen));
    w.fieldPut(3, Value::number(stock));
    w.fieldPut(4, lots->fieldGet(11));
    w.fieldPut(5, hasSalePrice ? lots->fieldGet(10) : Value::number(0));
    w.fieldPut(6, lots->fieldGet(1));
    offered += stock;
  }
  w.commit();
  if (w.lastRec() == 0) return;

  areas.select(work);
  w.goTop();
  runs.mine().push_back({work, nQuantity});
  struct Run {
    ~Run() {
      auto& r = runs.mine();
      if (!r.empty()) r.pop_back();
    }
  } run;
  // Only the chosen quantity is typed: from 0 up to the row's stock.
  const Value check = fn([nQuantity](Args a) {
    const double v = a[1].numberOr(-1);
    table::WorkArea* cw = table::workAreas().currentArea();
    if (!cw || v < 0 || v > cw->fieldGet(3).numberOr(0)) return Value(false);
    showSum(nQuantity, chosenSum(v));
    return Value(true);
  }, "{|x| x>=0 .and. x<=FieldGet(3) .and. DISPOSUMIR(nQuantity)}");
  const Value oldPlus = SETKEY_R(kPlus, fn([nQuantity](Args) { DISPVALT(1, nQuantity); return Value(); }, "{||DISPVALT(1,nQuantity)}"));
  const Value oldMinus = SETKEY_R(kMinus, fn([nQuantity](Args) { DISPVALT(-1, nQuantity); return Value(); }, "{||DISPVALT(-1,nQuantity)}"));
  rt::assignVar("SMINUSZNEM", Value(true));
  const Value columns = arr({Value(1), Value(2), Value(3), Value(4), Value(5)});
  const Value edit = arr({Value(false), check, Value(false), Value(false), Value(false)});
  const Value help(util::callIfExists("WMG", {Value("K+")}).stringOr(""));
  // The cursor starts in the chosen-quantity column.
  const Value onOpen = fn([](Args) { gui::postKey(rt::currentTask(), gui::key::Right); return Value(); }, "{||__Keyboard(Chr(4))}");
  for (;;) {
    Value cols = columns, sums;
    call("KODBROWSE", {desc, arr({Value(2), Value(3), Value(22), Value(74), Value(), Value(true), Value(3), Value(1)}),
                       arr({Value(title), help, onOpen}), cols, sums, Value(), Value(), Value(), Value(false), Value(), Value(), Value(),
                       Value(), edit});
    areas.select(work);
    const double sum = chosenSum();
    if (rt::money::same(sum, nQuantity)) break;
    const std::string text = "A tételsorban megadott mennyiség|(" + std::string(rt::ltrim(rt::str(nQuantity, 10, 2))) + ")|nem egyezik a|" +
                             "diszpozcióknál megadott mennyiség adatok összegével|(" + std::string(rt::ltrim(rt::str(sum, 10, 2))) + ")";
    if (offered + 1e-9 < nQuantity) {
      // The lots cannot make up the line: the clerk may leave without a choice.
      const std::string a = util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text + "|A készlet nem fedezi a mennyiséget.|Kilép választás nélkül ?"),
                                                               Value(), Value("IN")})
                                .stringOr("");
      if (!a.empty() && std::string("IJY").find(rt::upper(a)[0]) != std::string::npos) {
        SETKEY_R(kPlus, oldPlus);
        SETKEY_R(kMinus, oldMinus);
        return;
      }
    } else {
      say(text);
    }
    areas.select(work);
    w.goTop();
  }
  SETKEY_R(kPlus, oldPlus);
  SETKEY_R(kMinus, oldMinus);

  // The choice into the link copy: the line's rows rewritten in place, further ones appended,
  // and rows the line no longer needs emptied.
  if (!copy) return;
  w.setOrder(1);
  w.goTop();
  const bool any = copy->lastRec() > 0;
  if (any) copy->seek(xItem, false);
  bool reused = false;
  for (; !w.eof(); w.skip(1)) {
    const double q = w.fieldGet(2).numberOr(0);
    if (q <= 0) continue;
    if (any && !copy->eof() && rt::valuesEqual(copy->fieldGet(2), xItem, true)) {
      reused = true;
      if (!DB_IO(Value(nLinkArea), DBIO_RLOCK)) continue;
    } else {
      reused = false;
      if (!DB_IO(Value(nLinkArea), DBIO_APPEND)) continue;
      copy->fieldPut(2, xItem);
    }
    copy->fieldPut(3, w.fieldGet(6));
    copy->fieldPut(4, Value::number(q));
    copy->skip(1);
  }
  if (reused)
    for (; !copy->eof() && rt::valuesEqual(copy->fieldGet(2), xItem, true); copy->skip(1)) {
      if (!DB_IO(Value(nLinkArea), DBIO_RLOCK)) continue;
      copy->fieldPut(3, Value::number(0));
      copy->fieldPut(4, Value::number(0));
    }
  copy->commit();
  DB_IO(Value(nLinkArea), DBIO_UNLOCK);
}

bool DISPOSUMIR(double nQuantity) {
  showSum(nQuantity, chosenSum());
  return true;
}

void DISPVALT(int nDirection, double nQuantity) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof()) return;
  const Value kell = util::varValue("nMennyKell");
  const double have = w->fieldGet(2).numberOr(0);
  const double q = nDirection == 1 ? std::min(w->fieldGet(3).numberOr(0), rt::money::add(kell.numberOr(0), have)) : 0.0;
  if (DB_IO(Value(table::workAreas().current()), DBIO_RLOCK)) w->fieldPut(2, Value::number(std::max(q, 0.0)));
  DISPOSUMIR(nQuantity);
  const Value browse = util::callIfExists("GETKBROWS");
  if (browse.isObject()) {
    browse.asObject()->callMethod("RefreshCurrent", Args{});
    gui::postKey(rt::currentTask(), gui::key::Down);
  }
}

void SZDISPOWDEL(const std::string& cName) {
  if (!plainName(cName)) return;
  const std::string dir = workDirectory();
  removeWorkFiles(dir + cName, {dir + "WE" + std::string(rt::utf8Mid(cName, 2)) + ".NTX"});
}

void SZDISPOKDEL(const std::string& cName) {
  if (!plainName(cName)) return;
  // A link copy of this task goes by its alias; any other name is a work table of the work
  // directory.
  const std::string path = linkCopyPath(cName, true);
  removeWorkFiles(path.empty() ? workDirectory() + cName : path);
}

void BSZVISSZA(const Value& nLot, double nQuantity) {
  VAB_PROC("BSZVISSZA");
  const Value beszall = util::varValue("beszall");
  if (!TableDesc::isDescriptor(beszall)) return;
  Value save, area;
  if (DBSET(beszall, save, Value(1), &area)) {
    table::WorkArea* w = table::workAreas().currentArea();
    if (w && w->seek(nLot, false) && DB_IO(area, DBIO_RLOCK)) {
      w->fieldPut(5, Value::number(rt::money::sub(w->fieldGet(5).numberOr(0), nQuantity)));
      DB_IO(area, DBIO_COMMIT);
      DB_IO(area, DBIO_UNLOCK);
    }
  }
  DBREST(save);
}

VAB_REGISTER(stock_lots_disposition_choice) {
  rt::registerFunction("SZDISZPOVAL", [](Args a) {
    Value area = a[2];
    SZDISZPOVAL(a[1], area, a[3], a[4]);
    if (a.count() >= 2) a.ref(2) = area;
    return Value(true);
  }, 0, 4);
  rt::registerFunction("DISPOVAL", [](Args a) {
    DISPOVAL(a[1], a[2], a[3].numberOr(0), static_cast<int>(a[4].numberOr(0)), a[5], a[6]);
    return Value();
  }, 0, 6);
  rt::registerFunction("DISPOSUMIR", [](Args a) { return Value(DISPOSUMIR(a[1].numberOr(0))); }, 0, 1);
  rt::registerFunction("DISPVALT", [](Args a) {
    DISPVALT(static_cast<int>(a[1].numberOr(0)), a[2].numberOr(0));
    return Value();
  }, 0, 2);
  rt::registerFunction("SZDISPOWDEL", [](Args a) { SZDISPOWDEL(a[1].stringOr("")); return Value(); }, 0, 1);
  rt::registerFunction("SZDISPOKDEL", [](Args a) { SZDISPOKDEL(a[1].stringOr("")); return Value(); }, 0, 1);
  rt::registerFunction("BSZVISSZA", [](Args a) { BSZVISSZA(a[1], a[2].numberOr(0)); return Value(); }, 0, 2);
}

}  // namespace vab::stock::dispo
