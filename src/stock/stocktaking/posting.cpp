#include "stock/stocktaking/posting.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/movements/movement_unit.h"
#include "stock/posting/stock_query.h"
#include "stock/stocktaking/codes.h"
#include "stock/stocktaking/selection.h"
#include "stock/stocktaking/clerk_dialog.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "db/keys/keys.h"
#include "platform/rt/picture.h"

namespace vab::stock::count {

using rt::Args;
using rt::Value;
namespace fs = std::filesystem;

const char* const kInProgress = "Feldolgozás folyamatban";

namespace posting_detail {
namespace {
std::function<void(const std::string&, int)> gHook;
}
void setStepHook(std::function<void(const std::string&, int)> hook) { gHook = std::move(hook); }
void step(const char* name, int n) {
  if (gHook) gHook(name, n);
}
}  // namespace posting_detail

namespace {

using posting_detail::step;

Value pub(const char* name) { return rt::publics::get(name); }
bool flag(const char* name) { return pub(name).logicalOr(false); }

using dialog::ask;
using dialog::say;
using dialog::trimmed;
using dialog::yes;

// A numeric text of a number as the marker keeps it.
std::string num(double d) {
  std::string s = rt::fixedText(d, 4);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t t; (t = line.find('\t', at)) != std::string::npos; at = t + 1) out.push_back(line.substr(at, t - at));
  out.push_back(line.substr(at));
  return out;
}

// The deleted records stay hidden for the run: a deleted count line or stock record takes no
// part in the merge, the zero lines or the differences.
struct HideDeleted {
  bool& setting = rt::currentTask().settings.deleted;
  bool was = setting;
  HideDeleted() { setting = true; }
  ~HideDeleted() { setting = was; }
};

// The progress window of one pass.
struct Progress {
  Progress(const std::string& text, double count) {
    util::callIfExists("MOZIZ", {Value("E"), Value(text), Value(), Value(), Value::number(count)});
  }
  void tick(double n) { util::callIfExists("MOZIZ", {Value::number(n)}); }
  ~Progress() { util::callIfExists("MOZIZ", {Value("U")}); }
};

table::WorkArea* areaOf(int n) { return table::workAreas().area(n); }

// The work area that was current comes back however a visit ends.
struct AreaBack {
  int area = table::workAreas().current();
  ~AreaBack() {
    if (area > 0) table::workAreas().select(area);
  }
};

// The article's price field (9 last purchase price, 13 settlement price).
double articlePrice(const std::string& article, int field) {
  return util::callIfExists("KODKIF", {pub("agtor"), Value(article), Value(field), Value(false)}).numberOr(0);
}

// Puts an article into a field of either type (the count lines of one installation keep numeric
// article numbers).
void putArticle(table::WorkArea& wa, int field, const std::string& article) {
  if (wa.fieldDef(field).type == 'N') wa.fieldPut(field, Value::number(rt::parseNumber(article)));
  else wa.fieldPut(field, Value(article));
}

}  // namespace

// ---- movement codes and the marker -------------------------------------------------------------

CorrectionCodes correctionCodes() {
  CorrectionCodes c;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath("LELTMKOD.TXT"), text)) return c;
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  const auto value = [&](size_t i) { return i < lines.size() ? rt::val(lines[i]).value : 0.0; };
  if (value(0) > 0) c.surplus = value(0);
  if (value(1) > 0) c.shortage = value(1);
  return c;
}

std::string markerPath(const std::string& linesName) { return rt::resolveTaskPath(countDirPrefix() + linesName + ".TXT"); }

bool readProgress(const std::string& path, CountProgress& p) {
  std::string text;
  if (!rt::readFile(path, text) || text.rfind(kInProgress, 0) != 0) return false;
  p = CountProgress{};
  size_t at = 0;
  bool first = true;
  // Only whole lines count: a line a kill cut short is not there.
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    std::string line = text.substr(at, nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      const size_t open = line.find('('), close = line.find(')');
      if (open != std::string::npos && close != std::string::npos && close > open) p.writer = line.substr(open + 1, close - open - 1);
      continue;
    }
    const std::vector<std::string> f = splitTabs(line);
    if (f[0] == "NULLAZ" && f.size() >= 2) {
      p.zeroKnown = true;
      p.zeroing = f[1] == "I";
    } else if (f[0] == "OSSZEVON") {
      p.merge.clear();
      for (size_t i = 1; i < f.size(); ++i) p.merge.push_back(rt::parseNumber(f[i]));
    } else if (f[0] == "MEGJ" && f.size() >= 2) {
      p.notes.push_back(f[1]);
    } else if (f[0] == "TETELEK") {
      p.planned = true;
    } else if (f[0] == "T" && f.size() >= 10) {
      Correction c;
      c.code = rt::parseNumber(f[1]);
      c.out = rt::parseNumber(f[2]);
      c.in = rt::parseNumber(f[3]);
      c.date = rt::Date::stod(f[4]);
      c.article = f[5];
      c.quantity = rt::parseNumber(f[6]);
      c.price = rt::parseNumber(f[7]);
      c.voucher = f[8];
      p.lines.push_back(c);
    }
  }
  // The lines are fixed only when the list's end mark made it to the disk.
  if (p.planned && text.find("\nVEGE\n") == std::string::npos && text.find("\nVEGE\r\n") == std::string::npos) {
    p.planned = false;
    p.lines.clear();
  }
  return true;
}

bool writeProgress(const std::string& path, const CountProgress& p) {
  std::string t = std::string(kInProgress) + " (" + p.writer + "). " + rt::dtoc(rt::clock::today()) + "\r\n";
  if (p.zeroKnown) t += std::string("NULLAZ\t") + (p.zeroing ? "I" : "N") + "\r\n";
  for (const std::string& n : p.notes) t += "MEGJ\t" + n + "\r\n";
  if (!p.merge.empty()) {
    t += "OSSZEVON";
    for (const double d : p.merge) t += "\t" + num(d);
    t += "\r\n";
  }
  if (p.planned) {
    t += "TETELEK\r\n";
    for (const Correction& c : p.lines)
      t += "T\t" + num(c.code) + "\t" + num(c.out) + "\t" + num(c.in) + "\t" + c.date.dtos() + "\t" + c.article + "\t" + num(c.quantity) +
           "\t" + num(c.price) + "\t" + c.voucher + "\t\r\n";
    t += "VEGE\r\n";
  }
  return rt::writeFileAtomic(path, t);
}

// ---- storing the corrections -------------------------------------------------------------------

namespace {

// What identifies a stored correction line.
std::string correctionKey(double code, double out, double in, const rt::Date& date, const std::string& article, double qty,
                          const std::string& voucher) {
  return num(code) + "|" + num(out) + "|" + num(in) + "|" + date.dtos() + "|" + article + "|" + rt::fixedText(qty, 2) + "|" + voucher;
}

// The correction lines the movement table holds, by key, counted.
std::map<std::string, int> storedCorrections(const std::vector<Correction>& lines) {
  std::map<std::string, int> out;
  std::set<std::string> articles;
  for (const Correction& c : lines) articles.insert(c.article);
  AreaBack keep;
  const Value forg = pub("forg");
  if (!TableDesc::isDescriptor(forg) || !DBSELECT(forg, Value(), Value(0))) return out;
  table::WorkArea& wa = *table::workAreas().currentArea();
  const int voucherField = wa.fieldPos("FBIZSZAM");
  HideDeleted hide;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    const std::string article = trimmed(wa.fieldGet(6));
    if (!articles.count(article)) continue;
    const Value date = wa.fieldGet(5);
    ++out[correctionKey(wa.fieldGet(2).numberOr(0), wa.fieldGet(3).numberOr(0), wa.fieldGet(4).numberOr(0),
                        date.isDate() ? date.asDate() : rt::Date(), article, wa.fieldGet(7).numberOr(0),
                        voucherField > 0 ? trimmed(wa.fieldGet(voucherField)) : std::string())];
  }
  DBSELECT(forg, Value(), Value(1));
  return out;
}

}  // namespace

bool storeCorrections(const std::vector<Correction>& lines, bool resume, bool post, const Value& voucherSite,
                      const std::function<void(bool, const std::string&)>& drawn) {
  const Value forg = pub("forg");
  if (!TableDesc::isDescriptor(forg)) return false;
  int voucherField = 0;
  {
    AreaBack keep;
    if (!DBSELECT(forg, Value(), Value(1))) return false;
    voucherField = table::workAreas().currentArea()->fieldPos("FBIZSZAM");
  }
  std::map<std::string, int> stored;
  if (resume) {
    // What a run stopped by a kill left is finished first, so that a line is either stored
    // with its posting or not at all.
    movementUnitsFinish();
    stored = storedCorrections(lines);
  }
  // A unit per voucher, in parts that keep each journal small. A voucher still to be drawn
  // groups the shortages or the surpluses.
  struct Group {
    std::string voucher;
    bool draw = false, shortage = false, looked = false;
    std::vector<const Correction*> lines;
  };
  constexpr size_t kPart = 250;
  std::map<std::string, Group> groups;
  std::vector<std::string> order;
  std::vector<const Group*> adopted;
  const auto keyOf = [&](const Correction& c, const std::string& voucher) {
    return correctionKey(c.code, c.out, c.in, c.date, c.article, c.quantity, voucherField > 0 ? voucher : "");
  };
  const auto takeStored = [&](const std::string& key) {
    auto it = stored.find(key);
    if (it == stored.end() || it->second <= 0) return false;
    --it->second;
    return true;
  };
  for (const Correction& c : lines) {
    const bool draw = c.voucher.empty() && voucherField == 9;
    const std::string name = draw ? std::string(c.out > 0 ? "\x01K" : "\x01B") : c.voucher;
    if (!groups.count(name)) order.push_back(name);
    Group& g = groups[name];
    g.draw = draw;
    g.shortage = c.out > 0;
    if (resume) {
      if (draw && !g.looked) {
        // An earlier run that stored the group's first part under the voucher it drew: that
        // voucher is the group's (its first line told by all but the voucher).
        g.looked = true;
        const std::string prefix = keyOf(c, "");
        for (auto it = stored.lower_bound(prefix); it != stored.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
          if (it->second <= 0 || it->first.size() == prefix.size()) continue;
          g.voucher = it->first.substr(prefix.size());
          --it->second;
          adopted.push_back(&g);
          break;
        }
        if (!g.voucher.empty()) continue;
      } else if (takeStored(keyOf(c, draw ? g.voucher : c.voucher))) {
        continue;
      }
    }
    g.lines.push_back(&c);
  }
  // Told once the lines are grouped: the caller writes the voucher into them.
  for (const Group* g : adopted)
    if (drawn) drawn(g->shortage, g->voucher);
  int done = 0;
  for (const std::string& name : order) {
    Group& g = groups[name];
    for (size_t from = 0; from < g.lines.size(); from += kPart) {
      MovementUnit u;
      u.kind = "LELTARFELD";
      u.postStock = post;
      // The unit draws the voucher inside its journal: a kill leaves it drawn only with its
      // lines, and the lines never without it.
      if (g.draw && g.voucher.empty()) {
        u.drawVoucher = true;
        u.voucherDate = Value(g.lines[from]->date);
        u.voucherSite = voucherSite;
        u.voucherForm = Value("");  // the counter's plain composed number
      }
      for (size_t i = from; i < std::min(g.lines.size(), from + kPart); ++i) {
        const Correction& c = *g.lines[i];
        std::vector<Value> v(9);
        v[1] = Value::number(c.code);
        v[2] = Value::number(c.out);
        v[3] = Value::number(c.in);
        v[4] = Value(c.date);
        v[5] = Value(c.article);
        v[6] = Value::number(c.quantity, 2);
        v[7] = Value::number(c.price, 2);
        if (voucherField == 9 && !u.drawVoucher) v[8] = Value(g.draw ? g.voucher : c.voucher);
        MovementOp op;
        op.values = Value::array(std::move(v));
        u.ops.push_back(std::move(op));
      }
      step("post", ++done);
      if (writeMovementUnit(u) != MovementOutcome::Written) return false;
      if (u.drawVoucher) {
        g.voucher = trimmed(u.voucher);
        if (drawn) drawn(g.shortage, g.voucher);
      }
    }
  }
  return true;
}

// ---- KSZKESZLERT -------------------------------------------------------------------------------

double KSZKESZLERT(const Value& warehouse, const Value& article, double quantity) {
  const std::string key = article.isNumeric() ? rt::transform(article, pub("P_ASZAM_").stringOr("")) : article.stringOr("");
  const std::string wanted(rt::rtrim(key));
  double rest = quantity, value = 0;
  if (TableDesc::isDescriptor(pub("beszall"))) {
    TableVisit visit("beszall", 3);
    if (table::WorkArea* w = visit.w()) {
      table::WorkArea& wa = *w;
      const std::string padded = rt::padr(key, static_cast<size_t>(std::max(wa.fieldDef(3).len, 1)));
      if (wa.seek(Value(db::RAKSTR(warehouse).stringOr("") + padded + "1"), true) && wa.found()) {
        while (!wa.eof() && wa.fieldGet(2).numberOr(-1) == warehouse.numberOr(-2) && std::string(rt::rtrim(wa.fieldGet(3).stringOr(""))) == wanted) {
          if (!wa.deleted()) {
            const double left = rt::money::sub(wa.fieldGet(4).numberOr(0), wa.fieldGet(5).numberOr(0));
            const double r = rt::money::compare(rest, left) <= 0 ? rest : left;
            rest = rt::money::sub(rest, r);
            value = rt::money::add(value, rt::money::times(r, wa.fieldGet(8).numberOr(0)));
          }
          wa.skip(1);
        }
      }
    }
  }
  if (rt::money::compare(rest, 0) > 0) value = rt::money::add(value, rt::money::times(rest, articlePrice(wanted, 9)));
  return value;
}


// ---- LELTARFELD --------------------------------------------------------------------------------

namespace {

// A count line as the run reads it.
struct CountLine {
  uint32_t record = 0;
  double serial = 0;
  std::string article;
  double quantity = 0;
};

// The live count lines by article (`byArticle`) or by serial number, equal keys in record order.
// Read in record order and put in order here: the run does not lean on the count's index files.
std::vector<CountLine> liveLines(table::WorkArea& wa, bool byArticle) {
  std::vector<CountLine> out;
  wa.setOrder(0);
  for (wa.goTop(); !wa.eof(); wa.skip(1))
    out.push_back({wa.recNo(), wa.fieldGet(1).numberOr(0), trimmed(wa.fieldGet(2)), wa.fieldGet(3).numberOr(0)});
  if (byArticle)
    std::stable_sort(out.begin(), out.end(), [](const CountLine& a, const CountLine& b) { return a.article < b.article; });
  else
    std::stable_sort(out.begin(), out.end(), [](const CountLine& a, const CountLine& b) { return a.serial < b.serial; });
  return out;
}

// One merge of equal lines: the first takes the total, the others hold 0 and are deleted. Made
// again whole it changes nothing, so a merge a kill cut short is made again from its note.
bool applyMerge(int area, const std::vector<double>& m) {
  table::workAreas().select(area);
  table::WorkArea& wa = *areaOf(area);
  const Value a(area);
  wa.goTo(static_cast<uint32_t>(m[0]));
  if (wa.eof() || !DB_IO(a, DBIO_RLOCK)) return false;
  wa.fieldPut(3, Value::number(m[1], wa.fieldDef(3).dec));
  DB_IO(a, DBIO_COMMIT);
  DB_IO(a, DBIO_UNLOCK);
  for (size_t i = 2; i < m.size(); ++i) {
    wa.goTo(static_cast<uint32_t>(m[i]));
    if (wa.eof() || wa.deleted()) continue;
    if (!DB_IO(a, DBIO_RLOCK)) return false;
    wa.fieldPut(3, Value::number(0));
    wa.deleteRecord();
    DB_IO(a, DBIO_COMMIT);
    DB_IO(a, DBIO_UNLOCK);
  }
  return true;
}

// The date of the count: the year of a plain or branch code told by its files' dates (as the
// count's choice labels it), a header count's by its header.
rt::Date countDate(const std::string& lines, const Value& header) {
  if (header.isArray() && header.asArray()->size() >= 1) {
    const Value lfej = pub("lfej");
    if (TableDesc::isDescriptor(lfej)) {
      TableVisit visit("lfej", 1);
      if (table::WorkArea* w = visit.w(); w && w->seek(header.asArray()->at(1), false)) {
        const Value d = w->fieldGet(3);
        if (d.isDate()) return d.asDate();
      }
    }
    return {};
  }
  const std::string wanted = rt::upper(lines);
  for (const auto& [label, file] : countChoices(true)) {
    std::string f = rt::upper(fs::path(file).filename().string());
    if (f.size() > 4 && f.compare(f.size() - 4, 4, ".DBF") == 0) f.resize(f.size() - 4);
    if (f != wanted || label.size() < 10) continue;
    const std::string d = label.substr(label.size() - 10);
    const rt::Date date = rt::Date::stod(d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2));
    if (!date.empty()) return date;
  }
  // Not among the counts offered: the decade of today.
  const std::string today = rt::clock::today().dtos();
  return lines.size() > 3 ? rt::Date::stod(today.substr(0, 3) + lines.substr(3)) : rt::Date();
}

// The voucher number of the run's shortages (`shortage`) or surpluses; empty with the counter
// table, whose number the movement unit draws as it stores the lines.
std::string voucherOf(bool shortage, const rt::Date& date, const std::string& lines, bool vozove) {
  if (flag("lKulcsDbf")) {
    if (vozove) return "L" + (lines.size() > 2 ? lines.substr(2, 6) : std::string()) + (shortage ? "K" : "B");
    return {};
  }
  const std::string ymd = date.empty() ? std::string(8, ' ') : date.dtos();
  return "L" + ymd.substr(2, 6) + (shortage ? "C" : "N");
}

// Closes the count's tables and lets go of the movement table's lock however the run ends.
struct CloseAreas {
  std::vector<int> areas;
  bool forgLocked = false;
  ~CloseAreas() {
    const int home = table::workAreas().current();
    for (const int a : areas)
      if (a > 0 && areaOf(a)) DB_IO(Value(a), DBIO_CLOSE);
    if (forgLocked) DBSELECT(pub("forg"), Value(false));
    if (home > 0 && areaOf(home)) table::workAreas().select(home);
  }
};

}  // namespace

void LELTARFELD(const Value& automatic) {
  const bool interactive = rt::isEmpty(automatic);
  // The stock regeneration passes its stock table's area: its replay posts the corrections.
  const bool fromRebuild = automatic.isNumeric();
  const bool vozove = util::logicalIfExists("LVOZOVE", {}, false);
  const bool settlement = util::logicalIfExists("ELSZARAS", {}, false);
  const Value site = settlement ? pub("nTphKod") : pub("cTphKod");
  // The selection ends with the run, whoever made it.
  struct Reset {
    ~Reset() { LELTARRESET(); }
  } reset;

  Value header;
  if (interactive || !countSelected()) {
    // A caller that names no count gets none: never the base table against the live stock.
    if (!interactive && !fromRebuild) return;
    if (!LELTARSET(Value(), &header)) return;
  }
  if (vozove) {
    if (!header.isArray() || header.asArray()->size() < 2 || rt::isEmpty(header.asArray()->at(2))) return;
  } else {
    header = Value();
  }
  const std::string lines = selectedLinesFile();
  const int warehouse = vozove ? static_cast<int>(header.asArray()->at(2).numberOr(0)) : LELTRAKGET(Value(lines));

  const std::string marker = markerPath(lines);
  CountProgress prog;
  bool resume = false;
  if (fs::exists(marker)) {
    if (!readProgress(marker, prog) || prog.writer != "LELTARFELD") {
      std::string text;
      rt::readFile(marker, text);
      say("A leltár adatok feldolgozása már megtörtént !\r\n" + text);
      return;
    }
    resume = true;
  }

  bool zeroing = false;
  if (resume && prog.zeroKnown) {
    zeroing = prog.zeroing;
  } else if (lookup::BUSUT() || !FILEPATH("LELTNULL.TXT").empty()) {
    if (yes(ask("A leltárba fel nem vett áruk készletét kinullázzuk ?")))
      zeroing = yes(ask("A NEM LELTÁROZOTT VALAMENNYI TERMÉK      |KÉSZLETE NULLA LESZ !|ÍGY KÍVÁNJA ?"));
  }
  if (resume) say("A leltár korábbi feldolgozása megszakadt.|A feldolgozás a hiányzó lépésekkel folytatódik.");
  if (interactive && !yes(ask("A leltár adatok feldolgozása indítható ?"))) return;

  HideDeleted hide;
  CloseAreas close;
  Value stockArea;
  if (!DBSELECT(countStock(), Value(true), Value(2), Value(), &stockArea)) {
    say("A raktár állomány használatban van, a feldolgozás nem indítható !");
    return;
  }
  close.areas.push_back(static_cast<int>(stockArea.numberOr(0)));
  const rt::Date date = countDate(lines, header);
  const CorrectionCodes codes = correctionCodes();
  const Value forg = pub("forg");
  Value forgArea;
  if (!TableDesc::isDescriptor(forg) || !DBSELECT(forg, Value(true), Value(1), Value(), &forgArea)) {
    say("A mozgás állomány használatban van, a feldolgozás nem indítható !");
    return;
  }
  close.forgLocked = !fromRebuild;
  const int farWidth = areaOf(static_cast<int>(forgArea.numberOr(0)))->fieldDef(8).len;
  Value linesArea;
  if (!DBSELECT(countLines(), Value(true), Value(2), Value(), &linesArea)) {
    say("A leltár állomány használatban van, a feldolgozás nem indítható !");
    return;
  }
  const int la = static_cast<int>(linesArea.numberOr(0));
  close.areas.push_back(la);
  table::WorkArea& lw = *areaOf(la);
  if (vozove && lw.lastRec() == 0) {
    const rt::Array& h = *header.asArray();
    if (h.size() >= 3 && trimmed(h.at(3)) == "1") {
      util::callOrSay("VOZLELTCOPY", {h.at(1), Value(true)}, "A leltár tételek átvétele");
      table::workAreas().select(la);
      DB_IO(Value(la), DBIO_UNLOCK);
    } else {
      say("A leltár még nincs lezárva !");
      return;
    }
  }

  if (!resume) {
    prog.writer = "LELTARFELD";
    prog.zeroKnown = true;
    prog.zeroing = zeroing;
    if (!writeProgress(marker, prog)) {
      say("A leltár feldolgozás jelzője nem írható: " + marker);
      return;
    }
  }
  const bool planned = prog.planned;
  if (!planned) {
    // The merge a kill cut short is made whole first.
    if (!prog.merge.empty() && !applyMerge(la, prog.merge)) {
      say("A leltár állomány használatban van, a feldolgozás nem folytatható !");
      return;
    }
    // Equal articles: one line holds their sum.
    table::workAreas().select(la);
    std::vector<CountLine> live = liveLines(lw, true);
    int merges = 0;
    for (size_t i = 0; i < live.size();) {
      size_t j = i + 1;
      double total = live[i].quantity;
      while (j < live.size() && live[j].article == live[i].article) total = rt::money::add(total, live[j++].quantity);
      if (j - i > 1 && !live[i].article.empty()) {
        prog.merge = {static_cast<double>(live[i].record), total};
        for (size_t k = i + 1; k < j; ++k) prog.merge.push_back(static_cast<double>(live[k].record));
        if (!writeProgress(marker, prog)) return;
        step("merge", ++merges);
        if (!applyMerge(la, prog.merge)) {
          say("A leltár állomány használatban van, a feldolgozás nem folytatható !");
          return;
        }
      }
      i = j;
    }
    // Stock not counted is counted as 0.
    if (zeroing) {
      std::set<std::string> counted;
      for (const CountLine& l : live) counted.insert(l.article);
      const int sa = static_cast<int>(stockArea.numberOr(0));
      table::WorkArea& sw = *areaOf(sa);
      table::workAreas().select(sa);
      std::vector<std::string> missing;
      for (sw.goTop(); !sw.eof(); sw.skip(1)) {
        if (sw.fieldGet(1).numberOr(0) != warehouse) continue;
        const double q = rt::money::sub(rt::money::add(sw.fieldGet(3).numberOr(0), sw.fieldGet(6).numberOr(0)), sw.fieldGet(8).numberOr(0));
        const std::string a = trimmed(sw.fieldGet(2));
        if (rt::money::compare(std::fabs(q), 0.01) < 0 || a.empty() || !counted.insert(a).second) continue;
        missing.push_back(a);
      }
      int n = 0;
      for (const std::string& a : missing) {
        table::workAreas().select(la);
        step("zero", ++n);
        if (!DB_IO(Value(la), DBIO_APPEND)) continue;
        lw.fieldPut(1, Value::number(lw.lastRec() + 100000));
        putArticle(lw, 2, a);
        lw.fieldPut(3, Value::number(0));
        DB_IO(Value(la), DBIO_COMMIT);
        DB_IO(Value(la), DBIO_UNLOCK);
      }
    }
    // The differences against the frozen stock.
    std::vector<Correction> plan;
    prog.notes.clear();
    {
      table::workAreas().select(la);
      Progress progress("Leltár adatok feldolgozása", lw.lastRec());
      const bool exact = flag("lEgzaktAr");
      const int sa = static_cast<int>(stockArea.numberOr(0));
      table::WorkArea& sw = *areaOf(sa);
      int handled = 0;
      for (const CountLine& l : liveLines(lw, false)) {
        progress.tick(++handled);
        if (l.article.empty()) continue;
        step("diff", handled);
        table::workAreas().select(sa);
        sw.setOrder(2);  // the book look-up below leaves its own order
        bool known = false;
        if (sw.seek(Value(rt::padr(l.article, static_cast<size_t>(sw.fieldDef(2).len))), false))
          for (; !sw.eof() && trimmed(sw.fieldGet(2)) == l.article; sw.skip(1)) known = true;
        double d = 0, p = 0;
        if (known) {
          const StockFigure book = AKTKESZ(Value(warehouse), Value(l.article));
          const double q = book.quantity, c = l.quantity;
          // On the decimals: a book of 0.3 in and 0.1 out counted 0.2 is no difference.
          if (!rt::money::same(q, c)) {
            d = rt::money::sub(c, q);
            if (settlement && !exact) {
              p = articlePrice(l.article, 13);
            } else if (settlement) {
              if (d > 0) p = q > 0 ? KSZKESZLERT(Value(warehouse), Value(l.article), q) / q : 0;
              else p = std::fabs(rt::money::quotient(KSZKESZLERT(Value(warehouse), Value(l.article), std::fabs(d)), std::fabs(d), 2));
              if (p == 0) p = articlePrice(l.article, 9);
            } else {
              p = q != 0 ? rt::money::quotient(book.value, q, 2) : 0;
            }
          }
        } else {
          d = l.quantity;
          p = articlePrice(l.article, 13);
          if (p == 0) p = articlePrice(l.article, 9);
        }
        if (d == 0) continue;
        // A price the movement's price field cannot hold is named, never written as 0.
        if (std::string(rt::alltrim(rt::str(p, 15, 2))).size() > static_cast<size_t>(farWidth)) {
          prog.notes.push_back(l.article + ": " + std::string(rt::alltrim(rt::str(p, 15, 2))));
          continue;
        }
        Correction c;
        c.code = d > 0 ? codes.surplus : codes.shortage;
        (d > 0 ? c.in : c.out) = warehouse;
        c.date = date;
        c.article = l.article;
        c.quantity = std::fabs(d);
        c.price = p;
        plan.push_back(c);
      }
    }
    for (Correction& c : plan) c.voucher = voucherOf(c.out > 0, date, lines, vozove);
    prog.merge.clear();
    prog.planned = true;
    prog.lines = std::move(plan);
    if (!writeProgress(marker, prog)) {
      say("A leltár feldolgozás jelzője nem írható: " + marker);
      return;
    }
  }
  step("plan", static_cast<int>(prog.lines.size()));
  // From here the stock descriptor names the live stock table again.
  LELTARRESET();
  {
    Progress progress("Leltárkorrekciós bizonylatok létrehozása", static_cast<double>(prog.lines.size()));
    // A voucher the unit drew is kept in the marker at once: a resumed run stores the rest of
    // its lines under it.
    const auto keepDrawn = [&](bool shortage, const std::string& voucher) {
      for (Correction& c : prog.lines)
        if (c.voucher.empty() && (c.out > 0) == shortage) c.voucher = voucher;
      writeProgress(marker, prog);
    };
    if (!storeCorrections(prog.lines, planned, !fromRebuild, site, keepDrawn)) {
      say("A leltárkorrekciós bizonylatok írása megszakadt !|A feldolgozás ismételt indítása a hiányzó tételeket könyveli.");
      return;
    }
  }
  step("done", 0);
  if (!rt::writeFileAtomic(marker, "Feldolgozás OK. " + rt::dtoc(rt::clock::today()))) {
    say("A leltár feldolgozás jelzője nem írható: " + marker);
    return;
  }
  if (!prog.notes.empty()) {
    std::string text = "A következő tételek ára nem fér el a mozgás ár mezőjében, könyvelésük elmaradt:";
    for (const std::string& n : prog.notes) text += "|" + n;
    say(text);
  }
}

// ---- LELTFELDMIND ------------------------------------------------------------------------------

namespace {

std::string dataPath(const std::string& name) { return rt::resolveTaskPath(name); }
// A marker's name beside the data directory's names ("..\" of a sibling installation).
std::string mk(const std::string& base) { return countDirPrefix() + base + ".TXT"; }
bool present(const std::string& name) { return fs::exists(dataPath(name)); }

// The renames of one run, each checked; a failed one puts back what was renamed before it.
class Renames {
 public:
  bool move(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (present(to)) ec = std::make_error_code(std::errc::file_exists);
    else fs::rename(dataPath(from), dataPath(to), ec);
    if (ec) {
      failed_ = from + " -> " + to;
      undo();
      return false;
    }
    done_.emplace_back(from, to);
    return true;
  }
  // An optional file (a marker): renamed when it is there.
  bool moveIfPresent(const std::string& from, const std::string& to) { return !present(from) || move(from, to); }
  void undo() {
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      std::error_code ec;
      fs::rename(dataPath(it->second), dataPath(it->first), ec);
    }
    done_.clear();
  }
  void keep() { done_.clear(); }
  const std::string& failed() const { return failed_; }

 private:
  std::vector<std::pair<std::string, std::string>> done_;
  std::string failed_;
};

// The index files of a count's lines: made again from the table that bears the name next.
void dropLineIndexes(const std::string& code) {
  const CountNames names = countNames(code, true);
  for (const std::string& ix : names.linesIndexes)
    for (const char* ext : {".NTX", ".CDX", ".ntx", ".cdx"}) {
      std::error_code ec;
      fs::remove(dataPath(ix + ext), ec);
    }
}

void renameFailed(const std::string& what) { say("A leltár állomány átnevezése nem sikerült: " + what + "|A feldolgozás leáll."); }

// A main count set aside by a run that was stopped ("LEL40315_.DBF") gets its name back; a
// sub-count then still under the main name gets its own name back first.
bool restoreSetAside(const std::string& setAside) {
  const std::string code = setAside.substr(3, 5);
  const std::string main = "LEL" + code + ".DBF", mainMarker = mk("LEL" + code);
  Renames r;
  if (present(main)) {
    const int w = LELTRAKGET(Value("LEL" + code));
    const std::string sub = "LEL" + code + "_" + std::to_string(w);
    if (w <= 0 || present(sub + ".DBF")) {
      say("A megszakadt leltár feldolgozás állományai nem állíthatók vissza: " + main + ", " + setAside);
      return false;
    }
    if (!r.move(main, sub + ".DBF") || !r.moveIfPresent(mainMarker, mk(sub))) {
      renameFailed(r.failed());
      return false;
    }
  }
  if (!r.move(setAside, main) || !r.moveIfPresent(mk("LEL" + code + "_"), mainMarker)) {
    renameFailed(r.failed());
    return false;
  }
  dropLineIndexes(code);
  return true;
}

bool markerDone(const std::string& name) {
  CountProgress p;
  return present(name) && !readProgress(dataPath(name), p);
}

// The count tables "LEL*.DBF" of the data directory, upper case, sorted.
std::vector<std::string> countTables() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(rt::taskDataDir(), ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string n = rt::upper(e.path().filename().string());
    if (rt::fileMaskMatch("LEL*.DBF", n)) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void LELTFELDMIND() {
  if (!yes(ask("A leltár adatok feldolgozása indítható ?"))) return;
  table::workAreas().closeAll();
  for (const std::string& n : countTables())
    if (n.size() == 13 && n[8] == '_' && !restoreSetAside(n)) return;
  // Listed once, the names as a stopped run's were put back.
  const std::vector<std::string> names = countTables();

  std::string setAside;  // the main count set aside by this run
  const auto putBack = [&] {
    if (setAside.empty()) return true;
    Renames r;
    const std::string code = setAside.substr(3, 5);
    if (!r.move(setAside, "LEL" + code + ".DBF") || !r.moveIfPresent(mk("LEL" + code + "_"), mk("LEL" + code))) {
      renameFailed(r.failed());
      return false;
    }
    dropLineIndexes(code);
    setAside.clear();
    return true;
  };
  for (const std::string& n : names) {
    if (n.size() <= 12 || n[8] != '_') continue;
    std::string file;
    int warehouse = 0;
    LELTARSETM(n, &file, &warehouse);
    const std::string base = n.substr(0, n.size() - 4);
    if (warehouse <= 0 || markerDone(mk(base))) {
      LELTARRESET();
      continue;
    }
    const std::string code = n.substr(3, 5);
    const std::string mainName = "LEL" + code, subMarker = mk(base);
    // Sub-counts of another code than the one set aside wait for a run of their own.
    if (!setAside.empty() && setAside.substr(3, 5) != code) {
      LELTARRESET();
      continue;
    }
    Renames r;
    if (setAside.empty()) {
      if (!r.move(mainName + ".DBF", mainName + "_.DBF") || !r.moveIfPresent(mk(mainName), mk(mainName + "_"))) {
        LELTARRESET();
        renameFailed(r.failed());
        return;
      }
      r.keep();
      setAside = mainName + "_.DBF";
    }
    std::string whText = std::to_string(warehouse);
    rt::writeFileAtomic(dataPath(LELRAKFILE(mainName)), whText);
    if (!r.move(n, mainName + ".DBF") || !r.moveIfPresent(subMarker, mk(mainName))) {
      LELTARRESET();
      renameFailed(r.failed());
      putBack();
      return;
    }
    r.keep();
    dropLineIndexes(code);
    LELTARFELD(Value(true));
    table::workAreas().closeAll();
    dropLineIndexes(code);
    const bool posted = markerDone(mk(mainName));
    if (!r.moveIfPresent(mk(mainName), subMarker) || !r.move(mainName + ".DBF", n)) {
      renameFailed(r.failed());
      LELTARRESET();
      return;  // the set-aside main is put back by the next run, once the names are clear
    }
    LELTARRESET();
    if (!posted) break;
  }
  putBack();
}

VAB_REGISTER(stock_count_posting) {
  rt::registerEntryPoint("LELTARFELD", [](Args a) { LELTARFELD(a[1]); return Value(); }, 0, 2);
  rt::registerEntryPoint("LELTFELDMIND", [](Args) { LELTFELDMIND(); return Value(); }, 0, 0);
  rt::registerFunction("KSZKESZLERT", [](Args a) { return Value::number(KSZKESZLERT(a[1], a[2], a[3].numberOr(0)), 2); }, 3, 3);
}

}  // namespace vab::stock::count
