#include "master/articles/turnover.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <span>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "db/dict/dictionary.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::articles {

using rt::Value;

namespace {

// ---- module state -----------------------------------------------------------------------------
// Only the defaults of the next entry window and the movement-kind texts outlive a run; a run's
// own period, site and article stay in the run, so two threads never read each other's.
struct Defaults {
  std::mutex m;
  rt::Date from, to;
  int site = 0;
  bool first = true;  // no entry window accepted yet in this program run
  bool kindsBuilt = false;
  std::vector<std::string> kindNames;
  std::vector<std::string> kindSigns;
};
Defaults& defaults() {
  static Defaults d;
  return d;
}

int lang() { return db::dictLanguage(); }
std::string tri(const char* hu, const char* de, const char* en) { return db::tr({hu, de, en}); }

const char* const kPurchase[] = {"Beszerzés ", "Kauf      ", "Buying    "};
const char* const kSale[] = {"Eladás    ", "Verkauf   ", "Selling   "};
const char* const kWaybill[] = {"Szállító  ", "Liefersch ", "Waybill   "};
const char* const kOpening[] = {"Nyitókészl", "Öffn.menge", "Op. amount"};
const char* const kDeletedKind = "Törölt mozg.nem";

std::string pick(const char* const (&t)[3]) { return t[std::clamp(lang(), 1, 3) - 1]; }

table::WorkArea* areaNo(int n) { return table::workAreas().area(n); }
table::WorkArea* current() { return table::workAreas().currentArea(); }

Value pub(const char* name) { return rt::publics::get(name); }
bool isDesc(const Value& v) { return TableDesc::isDescriptor(v); }

// The article code of a line matches the card's article: text codes compare without their
// trailing blanks (a shorter code is never a prefix match of a longer one), numbers by value.
bool sameArticle(const Value& field, const Value& article) {
  if (field.isString() && article.isString()) return rt::rtrim(field.asString()) == rt::rtrim(article.asString());
  if (field.isNumeric() && article.isNumeric()) return field.asNumber() == article.asNumber();
  return false;
}

using rt::num;

bool fileThere(const std::string& stored) {
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), stored, path)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// ---- one run ------------------------------------------------------------------------------------

struct Copy {
  bool open = false;
  int lines = 0, headers = 0;
};

struct Run {
  Value desc;  // the AFWORK descriptor
  rt::Date from, to;
  int site = 0;
  Value article;
  bool serial = false;   // lot numbers carried (ZAVOBUMED)
  bool lvozove = false;
  bool lmepov = false;
  bool valueFlag = true;
  bool priceFlag = false;  // the invoice lines carry a settlement price
  int work = 0;            // AFWORK's work area
  double resetCount = 0;   // AFWORK rows at the last reset point of the selected count
  std::string retailDir = "KKER\\", tobaccoDir = "DOHANY\\KKER\\";
  Copy retailWaybills, retailInvoices, tobaccoInvoices;
  std::vector<std::string> kindNames;
  bool closed = false;
};

table::WorkArea& workArea(Run& r) {
  table::WorkArea* wa = areaNo(r.work);
  if (!wa) throw rt::RuntimeError(rt::makeError(rt::EG_NOTABLE, "ARUFORG", "AFWORK is not open"));
  return *wa;
}

void putIf(table::WorkArea& wa, const char* name, const Value& v) {
  if (wa.fieldPos(name) > 0) wa.fieldPut(name, v);
}

// The texts put into fixed-width fields are cut to the field, never refused.
void putText(table::WorkArea& wa, const char* name, const std::string& text) {
  const int pos = wa.fieldPos(name);
  if (pos <= 0) return;
  const auto st = wa.structure();
  const size_t width = static_cast<size_t>(st[static_cast<size_t>(pos - 1)].len);
  wa.fieldPut(pos, Value(rt::utf8Length(text) > width ? rt::padr(text, width) : text));
}

bool appendRow(Run& r) { return DB_IO(Value(r.work), DBIO_APPEND); }

// ---- entry window -------------------------------------------------------------------------------

Value elementBlock(const Value& arr, int i) {
  return Value(rt::CodeBlock::fromFunction([arr, i](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) arr.asArray()->at(i) = b[1];
    return arr.asArray()->at(i);
  }));
}

// The period (and without parameters the site and article) asked in a modal window; false on Esc.
bool askPeriod(const Value& aFelt, bool lParam, const std::string& title) {
  const int li = std::clamp(lang(), 1, 3) - 1;
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  const Value spec = Value::array({Value(8), Value(16), Value(lParam ? 14 : 16), Value(62), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("ABLAKNYIT", {spec, Value::array({Value(title), util::callIfExists("WMG", {Value("KL")})})});
  static const char* const dateLabel[] = {"1.Dátum határok", "1.Datum        ", "1.Date         "};
  static const char* const siteLabel[] = {"2.Telephely kód", "2.Sitzkode     ", "2.Site code    "};
  static const char* const artLabel[] = {"3.Árukód       ", "3.Warenummer   ", "3.Article code "};
  auto say = [](int row, const char* text) {
    util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(text)});
  };
  auto get = [&](int row, int col, int i, const Value& valid, const Value& picture) {
    getList.asArray()->items.push_back(util::callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(row), Value(col), Value(), valid, elementBlock(aFelt, i), Value("aFelt"), picture}));
  };
  say(1, dateLabel[li]);
  get(1, 18, 1, Value(), Value());
  get(1, 30, 2, Value(rt::macroBlock("{|| Datell2(aFelt[1],aFelt[2])}")), Value());
  std::vector<Value> helps{Value("DATTOL"), Value("DATIG")};
  if (!lParam) {
    say(2, siteLabel[li]);
    const int siteLen = static_cast<int>(pub("nRakLen").numberOr(3));
    get(2, 18, 3, Value(rt::macroBlock("{|| KodEllEdit(tphely,.F. ,.T. ,.T.  )}")),
        Value(std::string(static_cast<size_t>(std::max(1, siteLen)), '9')));
    say(3, artLabel[li]);
    get(3, 18, 4, Value(rt::macroBlock("{|| KodEllEdit(agtor ,.F. ,.T. ,.T. ,AgLstSor(),{1,2,3,4})}")), pub("P_ASZAM_"));
    helps.push_back(Value("TELEPKOD"));
    helps.push_back(Value("CIKKSZAM"));
  }
  util::callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array(helps)});
  int key = 27;
  auto& f = *aFelt.asArray();
  while (rt::functionExists("READMODALR")) {
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    if (key == 27) break;
    if (key == 3 && !rt::isEmpty(f.at(1)) && !rt::isEmpty(f.at(2)) && (lParam || !rt::isEmpty(f.at(4)))) break;
  }
  util::callIfExists("HELPCLOSE");
  getList.asArray()->items.clear();
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  util::callIfExists("ABLAKZAR");
  return key == 3;
}

// ---- movement kinds -----------------------------------------------------------------------------

std::vector<std::string> movementKinds() {
  auto& d = defaults();
  {
    std::lock_guard lk(d.m);
    if (d.kindsBuilt) return d.kindNames;
  }
  std::vector<std::string> names, signs;
  const Value mozgas = pub("mozgas");
  const int was = table::workAreas().current();
  if (isDesc(mozgas) && DBSELECT(mozgas, Value(false), Value(1))) {
    table::WorkArea* wa = current();
    int highest = 0;
    for (wa->goTop(); !wa->eof(); wa->skip()) highest = std::max(highest, static_cast<int>(num(wa->fieldGet(1))));
    names.assign(static_cast<size_t>(highest), kDeletedKind);
    signs.assign(static_cast<size_t>(highest), "-");
    for (wa->goTop(); !wa->eof(); wa->skip()) {
      const int code = static_cast<int>(num(wa->fieldGet(1)));
      if (code < 1) continue;
      names[static_cast<size_t>(code - 1)] = wa->fieldGet(4).stringOr("");
      signs[static_cast<size_t>(code - 1)] = wa->fieldGet(3).stringOr("");
    }
  }
  table::workAreas().select(was);
  names.push_back(pick(kPurchase));
  signs.push_back("+");
  names.push_back(pick(kSale));
  signs.push_back("-");
  std::lock_guard lk(d.m);
  if (!d.kindsBuilt) {
    d.kindNames = std::move(names);
    d.kindSigns = std::move(signs);
    d.kindsBuilt = true;
  }
  return d.kindNames;
}

std::string kindName(const Run& r, double code) {
  const auto k = static_cast<long>(code);
  // Codes beyond the movement-kind table (0 too) read as a deleted kind.
  if (k < 1 || static_cast<size_t>(k) > r.kindNames.size() - 2) return kDeletedKind;
  return r.kindNames[static_cast<size_t>(k - 1)];
}

// ---- work table ---------------------------------------------------------------------------------

Value afworkDescriptor(bool withLot) {
  const Value titles = Value::array({Value(tri("Dátum", "Datum", "Date")), Value(tri("Tphely", "Sitz", "Site")),
                                     Value(tri("Partner", "Kunde", "Customer")),
                                     Value(tri("Bizonylat", "Belegnummer", "Voucher nr")),
                                     Value(tri("Mennyiség", "Menge", "Amount")),
                                     Value(tri("Mozgásnem", "Bewegungsart", "Traffic type")),
                                     Value(tri("Elszám.;egységár", "Einz.preis", "Unit price")),
                                     Value(tri("Érték", "Wert", "Value")), Value(tri("Előjel", "Vorzeichen", "Sign")),
                                     Value(tri("Egyenleg;(menny.)", "Bilanz;(Menge)", "Balance;(amount)")),
                                     Value(tri("Egyenleg;(érték)", "Bilanz;(Wert)", "Balance;(value)"))});
  if (withLot) titles.asArray()->items.push_back(Value("LOT szám"));
  IndexSpec ix;
  ix.name = "AFWORK";
  // Over DtoS: the date order holds in the two-digit-year format as well.
  ix.key = "Str(TPHELY,2)+DtoS(DATUM)";
  ix.title = Value("Tph. és dátum");
  return makeDescriptor(TableHead{"AFWORK", "", false, {}}, titles, titles, {ix});
}

// Opens AFWORK for this run alone, empties it and brings its structure up to date. False when
// another run holds it.
bool openWorkTable(Run& r) {
  Value area;
  auto busy = [] {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(),
                                       Value("A munkaterületet már más hasznája,|a feldolgozás nem indítható !|Próbálja meg később !")});
    return false;
  };
  if (!DBSELECT(r.desc, Value(true), Value(1), Value(), &area) || num(area) <= 0) return busy();
  r.work = static_cast<int>(num(area));
  workArea(r).zap();
  std::vector<table::FieldDef> st = workArea(r).structure();
  bool changed = false;
  auto pos = [&](const char* n) {
    for (size_t i = 0; i < st.size(); ++i)
      if (rt::upper(st[i].name) == n) return static_cast<int>(i) + 1;
    return 0;
  };
  const int biz = pos("BIZSZAM");
  if (st.size() >= 4 && ((biz > 0 && st[static_cast<size_t>(biz - 1)].type != 'C') || st[3].len < 11)) {
    st[3].type = 'C';
    st[3].len = 11;
    st[3].dec = 0;
    changed = true;
  }
  if (st.size() < 9) {
    st.push_back({"ELOJEL", 'N', 2, 0});
    changed = true;
  }
  if (st.size() < 10 && st.size() >= 5) {
    st.push_back({"MEGYENLEG", 'N', st[4].len, st[4].dec});
    changed = true;
  }
  if (st.size() < 11 && st.size() >= 8) {
    st.push_back({"EEGYENLEG", 'N', st[7].len + 1, st[7].dec});
    changed = true;
  }
  if (r.serial && st.size() < 12) {
    st.push_back({"GYARISZAM", 'C', 10, 0});
    changed = true;
  }
  if (r.lvozove && st.size() < 13) {
    st.push_back({"FEJFILE", 'N', 3, 0});
    st.push_back({"TETFILE", 'N', 3, 0});
    changed = true;
  }
  if (changed) {
    std::vector<Value> out;
    for (const auto& f : st)
      out.push_back(Value::array({Value(f.name), Value(std::string(1, f.type)), Value(f.len), Value(f.dec)}));
    if (!DBCONV(r.desc, Value::array(std::move(out)))) return busy();
    area = Value();
    if (!DBSELECT(r.desc, Value(true), Value(1), Value(), &area) || num(area) <= 0) return busy();
    r.work = static_cast<int>(num(area));
  }
  r.valueFlag = workArea(r).fieldCount() > 6;
  return true;
}

void closeWorkTable(Run& r) {
  if (r.closed || r.work == 0) return;
  r.closed = true;
  if (table::WorkArea* wa = areaNo(r.work); wa && rt::upper(wa->alias()).starts_with("AFWORK")) {
    wa->zap();
    DB_IO(Value(r.work), DBIO_COMMIT);
  }
  DB_IO(r.desc, DBIO_CLOSE);
}

// ---- sources ------------------------------------------------------------------------------------

int selectArea(const char* descName, int order) {
  const Value d = pub(descName);
  if (!isDesc(d)) return 0;
  Value area;
  if (!DBSELECT(d, Value(false), Value(order), Value(), &area)) return 0;
  return static_cast<int>(num(area));
}

Copy openCopy(const std::string& dir, const char* suffix, const char* lineDesc, const char* headDesc) {
  Copy c;
  SETARCHIV(Value(dir), Value(suffix));
  try {
    c.lines = selectArea(lineDesc, 2);
    c.headers = c.lines ? selectArea(headDesc, 1) : 0;
  } catch (...) {
    SETARCHIV();
    throw;
  }
  SETARCHIV();
  c.open = c.lines > 0 && c.headers > 0;
  return c;
}

void openSources(Run& r) {
  selectArea("raktar", 1);
  selectArea("forg", 2);
  selectArea("szlafej", 1);
  selectArea("szlatet", 2);
  selectArea("Bszfej", 1);
  selectArea("Bsztet", 2);
  const bool waybills = pub("lSzallVan").logicalOr(false);
  if (waybills) {
    selectArea("szalltet", 2);
    selectArea("szallfej", 1);
  }
  if (r.lvozove && FILEPATH("SZLAFEJ.DBF").starts_with("..\\")) {
    r.retailDir = "..\\KKER\\";
    r.tobaccoDir = "..\\DOHANY\\KKER\\";
  }
  if (waybills && r.lvozove && fileThere(r.retailDir + "SZALLFEJ.DBF"))
    r.retailWaybills = openCopy(r.retailDir, "_", "szalltet", "szallfej");
  if ((r.lvozove || r.lmepov) && fileThere(r.retailDir + "SZLAFEJ.DBF"))
    r.retailInvoices = openCopy(r.retailDir, "K", "szlatet", "szlafej");
  if (r.lvozove && fileThere(r.tobaccoDir + "SZLAFEJ.DBF"))
    r.tobaccoInvoices = openCopy(r.tobaccoDir, "D", "szlatet", "szlafej");
  rt::assignVar("nSzallKTet", Value(r.retailWaybills.lines));
  rt::assignVar("nSzallKFej", Value(r.retailWaybills.headers));
  rt::assignVar("nSzlaKTet", Value(r.retailInvoices.lines));
  rt::assignVar("nSzlaKFej", Value(r.retailInvoices.headers));
  rt::assignVar("nDSzlaKTet", Value(r.tobaccoInvoices.lines));
  rt::assignVar("nDSzlaKFej", Value(r.tobaccoInvoices.headers));
  table::workAreas().select(r.work);
}

// ---- opening stock ------------------------------------------------------------------------------

double opening(const Run& r, int site, double& value) {
  std::vector<Value> args{r.article, Value(site), Value(r.from), Value::number(0)};
  const Value q = rt::callFunction("MNYITO", rt::Args(std::span<Value>(args)));
  value = num(args[3]);
  return num(q);
}

void fillOpening(Run& r, int site, double qty, double value, bool oneSite) {
  table::WorkArea& wa = workArea(r);
  wa.fieldPut("DATUM", Value(r.from));
  wa.fieldPut("TPHELY", Value(site));
  putText(wa, "KOD", pick(kOpening));
  wa.fieldPut("MENNYISEG", Value::number(qty));
  putIf(wa, "ELOJEL", Value(1));
  if (r.valueFlag) {
    wa.fieldPut("ERTEK", Value::number(value));
    // One site leaves the unit price out below 0.01 pieces, all sites only at exactly none.
    if (oneSite ? std::fabs(qty) >= 0.01 : qty != 0) wa.fieldPut("EGYSAR", Value::number(rt::money::quotient(value, qty, 2)));
  }
}

void openingRows(Run& r) {
  const bool window = rt::functionExists("MUKJELZ");
  if (window) rt::callFunction("MUKJELZ", {Value("Nyitókészlet megálapítás")});
  if (r.site != 0) {
    double value = 0;
    const double qty = opening(r, r.site, value);
    table::workAreas().select(r.work);
    fillOpening(r, r.site, qty, value, true);
  } else {
    const int sites = selectArea("tphely", 1);
    bool used = false;
    if (table::WorkArea* t = areaNo(sites)) {
      for (t->goTop(); !t->eof(); t->skip()) {
        const int site = static_cast<int>(num(t->fieldGet(1)));
        if (site <= 0 || !AVANFORG(Value(site), r.article)) continue;
        table::workAreas().select(r.work);
        double value = 0;
        const double qty = opening(r, site, value);
        table::workAreas().select(r.work);
        if (used) appendRow(r);
        fillOpening(r, site, qty, value, false);
        used = true;
        table::workAreas().select(sites);
      }
    }
    table::workAreas().select(r.work);
  }
  if (window) util::callIfExists("ABLAKZAR");
}

// ---- collection passes --------------------------------------------------------------------------

struct Pass {
  const char* caption;
  int lines = 0, headers = 0;  // work areas
  bool supply = false, movement = false, waybill = false;
  std::string kod;
  std::string marker;
  bool lot = false;
};

// The header of a line, found by its number in the header's first order; nullptr when missing.
table::WorkArea* headerOf(int area, const Value& number) {
  table::WorkArea* h = areaNo(area);
  if (!h || !h->seek(number, false)) return nullptr;
  return h;
}

bool inPeriod(const Run& r, const Value& d) {
  if (!d.isDate() || d.asDate().empty()) return false;
  const rt::Date x = d.asDate();
  return x >= r.from && x <= r.to;
}

// Runs one pass; false when Esc was pending after it (the card stops).
bool runPass(Run& r, const Pass& p, bool countFromStart) {
  table::WorkArea* lines = areaNo(p.lines);
  if (!lines) return true;
  table::workAreas().select(p.lines);
  const int whPos = p.movement ? 0 : lines->fieldPos(p.supply ? "BTRAKTAR" : "STRAKTAR");
  rt::callFunction("MOZIZ", {Value("E"), Value(p.caption)});
  double scanned = 0;
  auto selectedCount = [&] {
    const double rows = workArea(r).lastRec();
    return countFromStart ? rows : rows - r.resetCount;
  };
  table::workAreas().select(p.lines);
  lines->setOrder(2);
  lines->seek(r.article, false);
  table::WorkArea& wa = workArea(r);
  const bool fileRows = r.lvozove && !p.supply && !p.movement;
  while (!lines->eof() && sameArticle(lines->fieldGet(p.movement ? "FCIKK" : p.supply ? "BCIKKSZAM" : "CIKKSZAM"), r.article)) {
    if (PROCCANCEL(1)) break;
    table::workAreas().select(p.lines);
    if (!lines->deleted()) {
      if (p.movement) {
        const rt::Date d = lines->fieldGet("FDATUM").asDate();
        const int out = static_cast<int>(num(lines->fieldGet(3))), in = static_cast<int>(num(lines->fieldGet(4)));
        if (inPeriod(r, Value(d)) && (r.site == 0 || r.site == out || r.site == in)) {
          const double kind = num(lines->fieldGet("FMOZGAS"));
          struct Side {
            int wh, sign;
            std::string kod;
          };
          std::vector<Side> sides;
          const std::string name = kindName(r, kind);
          if (static_cast<int>(kind) == 1) {
            sides.push_back({out, -1, std::string(rt::alltrim(name)) + "-"});
            sides.push_back({in, 1, std::string(rt::alltrim(name)) + "+"});
          } else {
            sides.push_back(out != 0 ? Side{out, -1, name} : Side{in, 1, name});
          }
          const Value qty = lines->fieldGet("FMENNY"), price = lines->fieldGet("FAR");
          const Value number = Value(std::string(rt::ltrim(DATATOSTR(lines->fieldGet("FSZAM")))));
          const Value lot = p.lot && lines->fieldPos("FGYARISZAM") > 0 ? lines->fieldGet("FGYARISZAM") : Value();
          for (const Side& s : sides) {
            if (r.site != 0 && s.wh != r.site) continue;
            appendRow(r);
            wa.fieldPut("DATUM", Value(d));
            wa.fieldPut("TPHELY", Value(s.wh));
            wa.fieldPut("BIZSZAM", number);
            putText(wa, "KOD", s.kod);
            wa.fieldPut("ELOJEL", Value(s.sign));
            wa.fieldPut("MENNYISEG", qty);
            if (r.valueFlag) {
              wa.fieldPut("EGYSAR", price);
              wa.fieldPut("ERTEK", Value::number(rt::roundHalfAway(rt::money::times(num(price), num(qty)), 2)));
            }
            if (!lot.isNil()) putIf(wa, "GYARISZAM", lot);
          }
        }
      } else {
        const Value number = lines->fieldGet(1);
        table::WorkArea* h = headerOf(p.headers, number);
        bool take = false;
        Value date, partner, headSite;
        if (h) {
          date = h->fieldGet(p.supply ? 4 : 2);
          headSite = h->fieldGet(p.supply ? 1 : 23);
          partner = h->fieldGet(p.supply ? "BSZALLKOD" : "VEVOKOD");
          take = inPeriod(r, date) && (!p.waybill || num(h->fieldGet(13)) < 8) &&
                 (r.site == 0 || static_cast<int>(num(headSite)) == r.site);
        }
        const Value qty = lines->fieldGet(p.supply ? "BEMENNY" : "ELMENNY");
        if (take && !p.supply && std::fabs(num(qty)) < 0.001) take = false;
        if (take) {
          const bool priced = num(lines->fieldGet(p.supply ? "BEEGYSAR" : "ELEGYSAR")) >= 0;
          const bool withValue = p.supply ? r.valueFlag : r.priceFlag;
          const Value settle = withValue ? lines->fieldGet(p.supply ? "BEELSZAR" : "ELSZAMAR") : Value();
          // A line without a warehouse of its own belongs to its document's site.
          const Value lineSite = whPos > 0 ? lines->fieldGet(whPos) : Value();
          const Value site = !rt::isEmpty(lineSite) ? lineSite : headSite;
          const Value lot = p.lot ? lines->fieldGet(p.supply ? "BGYARISZAM" : "SGYARISZAM") : Value();
          std::string biz = p.supply ? std::string(rt::ltrim(DATATOSTR(number)))
                                     : std::string(rt::rtrim(number.stringOr(""))) + p.marker;
          const int lineArea = p.lines, headArea = p.headers;
          appendRow(r);
          wa.fieldPut("DATUM", date);
          wa.fieldPut("TPHELY", Value(static_cast<int>(num(site))));
          wa.fieldPut("PARTNER", Value(static_cast<int>(num(partner))));
          putText(wa, "BIZSZAM", biz);
          putText(wa, "KOD", p.kod);
          wa.fieldPut("ELOJEL", Value(p.supply ? 1 : -1));
          if (priced) {
            wa.fieldPut("MENNYISEG", qty);
            if (withValue) {
              wa.fieldPut("EGYSAR", settle);
              wa.fieldPut("ERTEK", Value::number(rt::roundHalfAway(rt::money::times(num(settle), num(qty)), 2)));
            }
          }
          if (lot.isString()) putIf(wa, "GYARISZAM", lot);
          if (fileRows) {
            putIf(wa, "FEJFILE", Value(headArea));
            putIf(wa, "TETFILE", Value(lineArea));
          }
        }
      }
    }
    table::workAreas().select(p.lines);
    lines->skip();
    ++scanned;
    util::callIfExists("KIVDBIR", {Value::number(scanned), Value::number(selectedCount())});
  }
  util::callIfExists("KIVDBIR", {Value::number(lines->lastRec()), Value::number(selectedCount())});
  for (int a : {p.lines, p.headers, r.work})
    if (areaNo(a)) areaNo(a)->commit();
  table::workAreas().select(r.work);
  rt::callFunction("MOZIZ", {Value("U")});
  return num(rt::callFunction("INKEY")) != 27;
}

// ---- balances and browse ------------------------------------------------------------------------

std::string numberPicture(const table::FieldDef& f) {
  const int whole = std::max(1, f.len - (f.dec > 0 ? f.dec + 1 : 0));
  std::string p(static_cast<size_t>(whole), '9');
  if (f.dec > 0) p += "." + std::string(static_cast<size_t>(f.dec), '9');
  return p;
}

void balances(Run& r) {
  table::WorkArea& wa = workArea(r);
  const auto st = wa.structure();
  if (st.size() < 11) return;
  double qty = 0, value = 0;
  wa.goTop();
  int site = wa.eof() ? 0 : static_cast<int>(num(wa.fieldGet(2)));
  for (; !wa.eof(); wa.skip()) {
    const int s = static_cast<int>(num(wa.fieldGet(2)));
    if (s != site) {
      site = s;
      qty = value = 0;
    }
    qty = rt::money::add(qty, METRANS());
    value = rt::money::add(value, ERTTRANS());
    rt::assignVar("nEgyen", Value::number(qty));
    wa.fieldPut(10, Value(rt::roundHalfAway(qty, st[9].dec), st[9].dec));
    wa.fieldPut(11, Value(rt::roundHalfAway(value, st[10].dec), st[10].dec));
  }
  wa.commit();
}

Value block(std::function<Value()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }));
}

void showCard(Run& r) {
  table::WorkArea& wa = workArea(r);
  const auto st = wa.structure();
  const std::string name(rt::alltrim(util::callIfExists("KODKIF", {pub("agtor"), r.article, Value(2), Value(false)}).stringOr("")));
  const std::string title = name + tri(" áru forgalma (", " Warenumsatz (", " turnover (") + rt::dtoc(r.from) + "-" +
                            rt::dtoc(r.to) + ")";
  r.desc.asArray()->at(1).asArray()->at(2) = Value(title);
  const Value cols = Value::array({Value(2), Value(1), Value(), Value(4), Value(5), Value(6)});
  const Value partnerWidth = util::callIfExists("KODKIF", {pub("partner"), Value(1), Value(3), Value(false)});
  const int width = static_cast<int>(rt::utf8Length(partnerWidth.stringOr("")));
  const int work = r.work;
  cols.asArray()->at(3) = Value::array({Value(tri("Partner", "Kunde", "Customer")), block([width, work] {
                                          table::AreaScope in(work);
                                          return Value(PARTKIF(width));
                                        }),
                                        Value("C")});
  const std::string qtyPicture = numberPicture(st[4]);
  cols.asArray()->items.push_back(Value::array(
      {Value(tri("Előjeles;mennyiség", "Menge mit;Vorzeichen", "Amount with;sign")), block([qtyPicture, work] {
         table::AreaScope in(work);
         return VALTRANSFORM(Value::number(METRANS()), qtyPicture);
       }),
       Value("N")}));
  const Value sums = Value::array({Value(7)});
  if (r.valueFlag) {
    cols.asArray()->items.push_back(Value(7));
    Value pErtek;
    // Without a value picture of the installation the value field's own width and decimals.
    const std::string valuePicture = rt::publics::tryGet("P_ERTEK", pErtek) && pErtek.isString() && !pErtek.asString().empty()
                                         ? pErtek.asString()
                                         : numberPicture(st[7]);
    cols.asArray()->items.push_back(Value::array(
        {Value(tri("Előjeles;érték", "Wert mit;Vorzeichen", "Value with;sign")), block([valuePicture, work] {
           table::AreaScope in(work);
           return VALTRANSFORM(Value::number(ERTTRANS()), valuePicture);
         }),
         Value("N")}));
    sums.asArray()->items.push_back(Value(9));
  }
  if (st.size() >= 9) {
    balances(r);
    cols.asArray()->items.push_back(Value(10));
    cols.asArray()->items.push_back(Value(11));
  }
  if (r.serial && wa.fieldPos("GYARISZAM") > 0) cols.asArray()->items.push_back(Value(wa.fieldPos("GYARISZAM")));
  wa.goTop();
  const Value article = r.article;
  const Value enter = block([work, article] {
    table::WorkArea* w = areaNo(work);
    if (!w || w->eof()) return Value();
    BIZMEGT(w->fieldGet("BIZSZAM"), w->fieldGet(6), w->fieldGet(2), article);
    return Value();
  });
  const Value period = Value::array({Value(r.from), Value(r.to)});
  const int site = r.site;
  const Value keys = util::callIfExists("SAVSETK");
  util::callIfExists("SETKEY_R", {Value(-3), block([site, article, period] {
                                    return callOrSay("FORGLISTA", {Value(site), article, period},
                                                     tri("Forgalmi listák", "Umsatzlisten", "Turnover lists"));
                                  })});
  const std::string help = util::callIfExists("WMG", {Value("K")}).stringOr("") + ",Enter:" +
                           tri("Bizonylat", "Beleg", "Voucher") + ",F4:" + tri("Forgalom", "Umsatz", "Turnover");
  std::vector<Value> marks(cols.asArray()->size(), Value(false));
  const Value maxRow = util::callIfExists("RMAXROW");
  const Value win = Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(77), Value(), Value(true),
                                  Value(3), Value(1)});
  table::workAreas().select(r.work);
  util::callIfExists("KODBROWSE", {r.desc, win, Value::array({Value(title), Value(help)}), cols, sums, Value(), Value(),
                                   Value(), Value(false), Value(), Value(), enter, Value(), Value::array(std::move(marks))});
  util::callIfExists("RESTSETK", {keys});
}

// ---- the card -----------------------------------------------------------------------------------

// What every way out of the card puts back: the archive selection, SET DELETED, the caller's
// work areas, and AFWORK emptied, committed and closed (which releases it for the next run).
struct RunGuard {
  Run& run;
  bool deletedWas;
  int callerArea;
  Value snapshot;
  ~RunGuard() {
    SETARCHIV();
    try {
      closeWorkTable(run);
    } catch (...) {
    }
    rt::currentTask().settings.deleted = deletedWas;
    if (snapshot.isArray()) AFILEREST(callerArea, snapshot);
    table::workAreas().select(callerArea);
  }
};

}  // namespace

void ARUFORG(const Value& pSite, const Value& pArticle, const Value& pFrom, const Value& pTo) {
  const std::string title = tri("Áruforgalmi összesítő", "Warenumsatzliste", "Detailed turnover list");
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  const bool deletedWas = rt::currentTask().settings.deleted;
  rt::currentTask().settings.deleted = true;
  struct DeletedBack {
    bool was;
    bool armed = true;
    ~DeletedBack() {
      if (armed) rt::currentTask().settings.deleted = was;
    }
  } deletedBack{deletedWas};
  const bool lParam = !rt::isEmpty(pSite) && !rt::isEmpty(pArticle);

  Run r;
  r.serial = ZAVOBUMED();
  r.lvozove = util::logicalIfExists("LVOZOVE", {}, false);
  r.lmepov = util::logicalIfExists("LMEPOV", {}, false);
  rt::PrivateScope scope;
  r.desc = afworkDescriptor(r.serial);
  scope.declare("AFWORK", r.desc);
  scope.declare("nEgyen", Value::number(0));
  for (const char* n : {"nSzallKTet", "nSzallKFej", "nSzlaKTet", "nSzlaKFej", "nDSzlaKTet", "nDSzlaKFej"}) scope.declare(n);

  Value snapshot;
  if (lParam) {
    snapshot = Value::array();
    for (int i = 1;; ++i) {
      table::WorkArea* wa = areas.area(i);
      if (!wa || wa->alias().empty()) break;
      snapshot.asArray()->items.push_back(Value::array({Value(wa->order()), Value(static_cast<double>(wa->recNo()), 0)}));
    }
  }

  auto& d = defaults();
  const Value aFelt = Value::array(std::vector<Value>(4));
  {
    std::lock_guard lk(d.m);
    auto& f = *aFelt.asArray();
    const rt::Date today = rt::clock::today();
    f.at(1) = d.first ? Value(lParam ? rt::Date::fromYmd(today.year(), 1, 1) : rt::Date()) : Value(d.from);
    f.at(2) = d.first ? Value(lParam ? today : rt::Date()) : Value(d.to);
    f.at(3) = Value(d.first ? 0 : d.site);
    f.at(4) = pub("A_KULCS");
    if (f.at(4).isNil()) f.at(4) = Value(std::string());
  }
  Value site = pSite, article = pArticle;
  if (rt::isEmpty(pFrom)) {
    rt::PrivateScope felt;
    felt.declare("aFelt", aFelt);
    if (!askPeriod(aFelt, lParam, title)) return;
    auto& f = *aFelt.asArray();
    if (!lParam) {
      site = f.at(3);
      article = f.at(4);
    }
    r.from = f.at(1).isDate() ? f.at(1).asDate() : rt::Date();
    r.to = f.at(2).isDate() ? f.at(2).asDate() : rt::Date();
    std::lock_guard lk(d.m);
    d.first = false;
  } else {
    r.from = pFrom.isDate() ? pFrom.asDate() : rt::Date();
    r.to = pTo.isDate() ? pTo.asDate() : rt::Date();
  }
  // A missing end of the period reads as today: no movement would count otherwise.
  if (r.to.empty()) r.to = rt::clock::today();
  r.site = static_cast<int>(site.numberOr(0));
  r.article = article;
  {
    std::lock_guard lk(d.m);
    d.from = r.from;
    d.to = r.to;
    d.site = r.site;
  }
  // The opening stock cannot be had without its routine: said before AFWORK is touched.
  if (!rt::functionExists("MNYITO")) {
    callOrSay("MNYITO", {}, tri("A nyitókészlet számítás", "Die Anfangsbestandsberechnung", "The opening stock calculation"));
    areas.select(callerArea);
    return;
  }
  r.kindNames = movementKinds();

  deletedBack.armed = false;
  RunGuard guard{r, deletedWas, callerArea, snapshot};
  if (!openWorkTable(r)) {
    r.closed = true;
    guard.snapshot = Value();
    return;
  }
  openSources(r);
  appendRow(r);
  openingRows(r);

  const int supplyLines = areas.areaOf(TableDesc(pub("Bsztet")).alias());
  const int supplyHeads = areas.areaOf(TableDesc(pub("Bszfej")).alias());
  Pass supplies{"Beszállítók feldolgozása", supplyLines, supplyHeads, true, false, false, pick(kPurchase), "", r.serial};
  if (!runPass(r, supplies, true)) return;
  r.resetCount = workArea(r).lastRec();
  Pass movements{"Egyéb forgalom feldolgozása", isDesc(pub("forg")) ? areas.areaOf(TableDesc(pub("forg")).alias()) : 0, 0,
                 false, true, false, "", "", r.serial};
  if (!r.lmepov) {
    if (!runPass(r, movements, false)) return;
    r.resetCount = workArea(r).lastRec();
  }
  {
    table::WorkArea* lines = areas.area(areas.areaOf(TableDesc(pub("szlatet")).alias()));
    r.priceFlag = r.valueFlag && lines && lines->fieldPos("ELSZAMAR") > 0;
  }
  Pass invoices{"Számlák feldolgozása", areas.areaOf(TableDesc(pub("szlatet")).alias()),
                areas.areaOf(TableDesc(pub("szlafej")).alias()), false, false, false, pick(kSale), "", r.serial};
  if (!runPass(r, invoices, false)) return;
  if (pub("lSzallVan").logicalOr(false) && isDesc(pub("szalltet")) && !FILEPATH("SZALLTET.DBF").empty()) {
    Pass waybills{"Szállítók feldolgozása", areas.areaOf(TableDesc(pub("szalltet")).alias()),
                  areas.areaOf(TableDesc(pub("szallfej")).alias()), false, false, true, pick(kWaybill), "S", r.serial};
    if (!runPass(r, waybills, false)) return;
  }
  if (r.retailWaybills.open) {
    Pass p{"Szállítók feldolgozása", r.retailWaybills.lines, r.retailWaybills.headers, false, false, true, pick(kWaybill), "s", false};
    if (!runPass(r, p, false)) return;
  }
  if (r.retailInvoices.open) {
    Pass p{"Kisker számlák feldolgozása", r.retailInvoices.lines, r.retailInvoices.headers, false, false, false, pick(kSale), "k", false};
    if (!runPass(r, p, false)) return;
  }
  if (r.tobaccoInvoices.open) {
    Pass p{"Dohány számlák feldolgozása", r.tobaccoInvoices.lines, r.tobaccoInvoices.headers, false, false, false, pick(kSale), "d", false};
    if (!runPass(r, p, false)) return;
  }
  if (r.lmepov) {
    movements.lot = false;
    if (!runPass(r, movements, false)) return;
  }

  table::workAreas().select(r.work);
  if (workArea(r).lastRec() == 0) {
    util::callIfExists("RMESSAGEBOX",
                       {Value(), util::callIfExists("HMG", {Value(2)}),
                        Value(tri("A kért időszakban a megadott árunak nem volt forgalma !",
                                  "In der gegebenen Zeitraum war keine Warenumsatz !",
                                  "The article had no turnover in the given period !"))});
    return;
  }
  showCard(r);
}

namespace turnover_detail {
void resetForTests() {
  auto& d = defaults();
  std::lock_guard lk(d.m);
  d.from = d.to = rt::Date();
  d.site = 0;
  d.first = true;
  d.kindsBuilt = false;
  d.kindNames.clear();
  d.kindSigns.clear();
}
std::vector<std::string> movementNames() {
  auto& d = defaults();
  std::lock_guard lk(d.m);
  return d.kindNames;
}
}  // namespace turnover_detail

VAB_REGISTER(articles_turnover) {
  rt::registerFunction("ARUFORG", [](rt::Args a) {
    ARUFORG(a[1], a[2], a[3], a[4]);
    return Value();
  }, 0, 4);
}

}  // namespace vab::articles
