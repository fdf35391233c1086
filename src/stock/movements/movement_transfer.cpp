#include "stock/movement_prints/movement_voucher.h"
#include "platform/rt/call.h"
#include "platform/rt/value_access.h"
#include "stock/movements/movement_transfer.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/money.h"
#include "platform/rt/utf8.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "stock/forms/stock_common.h"
#include "stock/forms/stock_record_form.h"
#include "stock/movements/movement_entry.h"
#include "stock/movements/movement_posting.h"
#include "stock/movements/movement_rules.h"
#include "stock/movements/movement_state.h"
#include "stock/movements/movement_unit.h"
#include "stock/movements/stock_check.h"
#include "ui/dialog_words.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/work_table_files.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
using vab::say;
bool ask(const char* title, const std::string& text) {
  return yes(call("RMESSAGEBOX", {Value(), title ? Value(title) : Value(), Value(text), Value(), Value("IN")}));
}
Value typed() { return entry::GETVAR(); }
using rt::at;
Value spec(int field, Value when = {}, Value valid = {}, Value expl = {}, Value def = {}) {
  return arr({Value(field), std::move(when), std::move(valid), Value(), std::move(expl), std::move(def)});
}
Value never() { return block([] { return Value(false); }, "{||.F.}"); }
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

// A title of the movement table's field-title list, replaced for one form.
class FieldTitle {
 public:
  FieldTitle(const Value& forg, int n, const std::string& t) : n_(n) {
    if (!TableDesc::isDescriptor(forg)) return;
    list_ = TableDesc(forg).array().at(2);
    if (!list_.isArray() || list_.asArray()->size() < static_cast<size_t>(n)) {
      list_ = {};
      return;
    }
    old_ = list_.asArray()->at(n);
    list_.asArray()->at(n) = Value(t);
  }
  ~FieldTitle() {
    if (list_.isArray() && !rt::isEmpty(old_)) list_.asArray()->at(n_) = old_;
  }
  FieldTitle(const FieldTitle&) = delete;
  FieldTitle& operator=(const FieldTitle&) = delete;

 private:
  int n_;
  Value list_, old_;
};

}  // namespace

std::string postTransferLines(const Value& head, const Value& modeV, const Value& mixing, const Value& directionV, const Value& code,
                              const Value& blend, int workArea) {
  VAB_PROC("ARUROGZ");
  auto& areas = table::workAreas();
  table::WorkArea* work = areas.area(workArea);
  if (!work) return {};
  const bool remote = modeV.stringOr("") == "T";
  const std::string direction = rt::isEmpty(directionV) ? "-" : directionV.stringOr("-");
  bool anyQuantity = false;
  for (work->goTop(); !work->eof(); work->skip(1))
    if (work->fieldGet(4).numberOr(0) != 0) anyQuantity = true;
  // A voucher without a quantity draws no number and writes nothing.
  if (!anyQuantity) return {};
  const Value forg = rt::publics::get("forg");
  Value forgArea;
  if (!DBSELECT(forg, Value(false), Value(1), Value(), &forgArea)) return {};
  table::WorkArea* mv = areas.area(static_cast<int>(forgArea.numberOr(0)));
  const Value date = at(head, 5);
  const bool settlement = util::logicalIfExists("SUTU_UJAR", {}, false);
  const Value out = remote && rt::isEmpty(at(head, 3)) ? Value(0) : at(head, 3);
  const Value in = remote && rt::isEmpty(at(head, 4)) ? Value(0) : at(head, 4);
  double total = 0;
  const bool femir = rt::publics::get("lFemir").logicalOr(false);
  // The whole voucher is one unit: its number and its records' numbers drawn together, each
  // record appended with its values and posted; a line whose posting is refused is left out.
  MovementUnit unit;
  unit.kind = "ARUROGZ";
  unit.drawVoucher = true;
  unit.voucherDate = date;
  unit.voucherSite = rt::publics::get("nTphKod");
  unit.voucherNumeric = rt::publics::get("lNum_Azon").logicalOr(false);
  unit.keepOthers = true;
  std::vector<std::string> articles;
  const auto addLine = [&](const Value& article, const Value& qty, Value price, const Value& kind, const Value& from, const Value& to,
                           const Value& sale) {
    std::vector<Value> v(static_cast<size_t>(mv->fieldCount()));
    const auto set = [&](int pos, const Value& x) {
      if (pos > 0 && pos <= mv->fieldCount()) v[static_cast<size_t>(pos - 1)] = x;
    };
    set(2, kind);
    if (!rt::isEmpty(from)) set(3, from);
    if (!rt::isEmpty(to)) set(4, to);
    set(5, date);
    set(6, article);
    set(7, qty);
    if (remote && !rt::isEmpty(at(head, 10))) set(10, at(head, 10));
    if (!rt::isEmpty(at(head, 11))) set(11, at(head, 11));
    if (mv->fieldPos("FROGZDAT") > 0) {
      set(mv->fieldPos("FROGZDAT"), Value(rt::clock::today()));
      const Value user = util::varValue("nRogz");
      if (!rt::isEmpty(user)) set(mv->fieldPos("FROGZKOD"), user);
    }
    if (settlement) {
      const Value prices = arr({Value(), Value()});
      price = Value::number(util::callIfExists("SUTUELSZAR", {rt::isEmpty(from) ? to : from, article, prices}).numberOr(0), 2);
      set(mv->fieldPos("FAR2"), at(prices, 1));
      set(mv->fieldPos("FAR3"), at(prices, 2));
    }
    set(8, price);
    const int salePos = femir && !sale.isNil() ? mv->fieldPos("FELADAR") : 0;
    if (salePos > 0) set(salePos, sale);
    MovementOp op;
    op.values = Value::array(std::move(v));
    // A remote receipt keeps the gross sale price, set before the receipt is posted.
    if (salePos > 0 && remote && !rt::isEmpty(to)) {
      op.beforeReceipt = [salePos, article, sale](table::WorkArea& w) {
        const Value vat = lookup::KODKIF(rt::publics::get("agtor"), article, Value(6), Value(false));
        const double rate = vat.isNumeric() ? vat.asNumber() : rt::parseNumber(rt::alltrim(vat.stringOr("")));
        w.fieldPut(salePos, Value::number(rt::roundHalfAway(rt::money::percentOf(sale.numberOr(0), rt::money::add(100, rate)), 2), 2));
      };
    }
    unit.ops.push_back(std::move(op));
    articles.emplace_back(rt::alltrim(article.isString() ? article.asString() : rt::str(article.numberOr(0), 14, 0)));
  };
  for (work->goTop(); !work->eof(); work->skip(1)) {
    const Value article = work->fieldGet(3), qty = work->fieldGet(4);
    total = rt::money::add(total, qty.numberOr(0));
    if (qty.numberOr(0) == 0) continue;
    Value price = Value::number(lookup::KODKIF(rt::publics::get("agtor"), article, Value(13), Value(false)).numberOr(0), 2);
    if (rt::publics::get("lEgzaktAr").logicalOr(false) && work->fieldCount() > 4) price = work->fieldGet(5);
    Value sale;
    if (femir && work->fieldCount() >= 6) {
      price = work->fieldGet(5);
      sale = work->fieldGet(6);
    }
    addLine(article, qty, price, code, out, in, sale);
  }
  // A blend is received from its components: booked only when every component was.
  if (!rt::isEmpty(mixing)) {
    const Value price = Value::number(lookup::KODKIF(rt::publics::get("agtor"), blend, Value(13), Value(false)).numberOr(0), 2);
    const Value where = at(head, 3);
    if (head.isArray() && head.asArray()->size() >= 4) {
      head.asArray()->at(4) = where;
      head.asArray()->at(3) = Value(0);
    }
    addLine(blend, Value::number(total, 2), price, Value(5), Value(0), where, Value());
    unit.keepOthers = false;
  }
  const MovementOutcome outcome = writeMovementUnit(unit);
  areas.select(workArea);
  if (outcome == MovementOutcome::NoNumber && unit.voucher.isNil()) {
    say("A bizonylatszám nem kapható meg, a bizonylat nem került rögzítésre !");
    return {};
  }
  std::vector<std::string> failed;
  int posted = 0;
  // Written: the lines refused are named; otherwise nothing of the voucher was kept.
  for (size_t i = 0; i < unit.ops.size(); ++i) {
    if (outcome == MovementOutcome::Written && !unit.ops[i].refused) ++posted;
    else failed.push_back(articles[i]);
  }
  if (!failed.empty()) {
    std::string names;
    for (const auto& f : failed) names += (names.empty() ? "" : ", ") + f;
    say("Nem került könyvelésre, nem rögzített tétel:|" + names);
  }
  return posted > 0 ? unit.voucher.stringOr("") : std::string();
}

std::string ARUROGZ(const Value& head, const Value& mode, const Value& mixing, const Value& directionV, const Value& code,
                    const Value& blend) {
  VAB_PROC("ARUROGZ");
  auto& areas = table::workAreas();
  const int home = areas.current();
  const Value oldF6 = call("SETKEY_R", {Value(-5)});
  rt::PrivateScope scope;
  for (const char* n : {"aWorkDbf", "TBFldVez", "TBLstBlock", "TBFldPos", "aTetSumBlock"}) scope.declare(n);
  const std::string direction = rt::isEmpty(directionV) ? "-" : directionV.stringOr("-");
  const Value nRaktar = direction == "+" ? at(head, 4) : at(head, 3);
  Value artArea;
  const Value agtor = rt::publics::get("agtor");
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &artArea)) return {};
  const Value forg = rt::publics::get("forg");
  Value forgArea;
  if (!DBSELECT(forg, Value(false), Value(1), Value(), &forgArea)) return {};
  const table::FieldDef qtyDef = areas.area(static_cast<int>(forgArea.numberOr(0)))->fieldDef(7);

  const Value sample = rt::publics::get("A_KULCS");
  std::vector<table::FieldDef> fields{{"ARSPRSZ0", 'N', 3, 0}, {"ARSPRSZ", 'N', 3, 0}};
  if (sample.isNumeric()) {
    const std::string pic = rt::publics::get("P_ASZAM_").stringOr("9999999999");
    fields.push_back({"ARCIKK", 'N', std::max<int>(1, static_cast<int>(rt::utf8Length(pic))), 0});
  } else {
    fields.push_back({"ARCIKK", 'C', std::max<int>(1, static_cast<int>(rt::utf8Length(sample.stringOr(std::string(14, ' '))))), 0});
  }
  fields.push_back({"ARMENNY", 'N', qtyDef.len, qtyDef.dec});
  // The variant, chosen once: prices taken with each line on an exact-price receipt, and both
  // the purchase and the sale price where the installation keeps a sale price.
  const bool femir = rt::publics::get("lFemir").logicalOr(false);
  const bool exact = !femir && direction == "+" && rt::publics::get("lEgzaktAr").logicalOr(false);
  if (exact || femir) fields.push_back({"ARBESZAR", 'N', 12, 2});
  if (femir) fields.push_back({"ARELADAR", 'N', 12, 2});
  const int unitSlot = areas.area(static_cast<int>(forgArea.numberOr(0)))->fieldCount() + 1;
  util::WorkTableFiles wt;  // its files go whatever way the voucher ends
  std::string id;
  try {
    const WorkName claimed = claimWorkName("WD");
    id = claimed.id;
    wt.path = claimed.path;
    table::createTable(wt.path + ".DBF", fields);
    wt.area = areas.use({wt.path + ".DBF", id, false, false, {}});
  } catch (const rt::RuntimeError&) {
    wt.area = 0;
  }
  if (wt.area == 0) {
    say("A munkaállomány nem hozható létre !");
    call("SETKEY_R", {Value(-5), oldF6});
    return {};
  }
  std::vector<Value> longTitles{Value(""), Value("Sorszám"), Value("Árukód"), Value("Mennyiség")};
  std::vector<Value> shortTitles{Value(""), Value("Srsz."), Value("Árukód"), Value("Mennyiség")};
  if (exact) {
    longTitles.emplace_back("Beszerz.ár");
    shortTitles.emplace_back("Beszerz.ár");
  } else if (femir) {
    shortTitles.emplace_back("Beszerz.ár");
    shortTitles.emplace_back("Eladási ár");
    shortTitles[0] = Value("Ssz.");
  }
  const Value desc = makeDescriptor(TableHead{id, "Egyéb áruforgalom tétel", false, {}}, arr(longTitles), arr(shortTitles));
  rt::assignVar("aWorkDbf", desc);
  const int nAnyag = static_cast<int>(artArea.numberOr(0));
  // The unit shown beside the line: an entry of its own, refreshed when the line or article changes.
  const int unitEntry = exact ? 5 : femir ? 6 : 4;
  const Value refreshUnit = block([unitEntry] { return Value(FTETSZAM(Value(unitEntry), Value(unitEntry))); },
                                  "{||FTETSZAM(" + std::to_string(unitEntry) + "," + std::to_string(unitEntry) + ")}");
  const Value articleCheck = block([agtor, nRaktar, refreshUnit, femir] {
    const Value picker = block([agtor, nRaktar] { return call("CIKKEDIT", {agtor, nRaktar}); }, "{||CIKKEDIT(agtor,nRaktar)}");
    if (!call("KODELL", {agtor, picker, Value(false), Value(true)}).logicalOr(false)) return Value(false);
    setAt(3, typed());
    // The purchase price starts from the article's settlement price.
    if (femir && getAt(5).numberOr(0) == 0) showAt(5, Value::number(lookup::KODKIF(agtor, typed(), Value(13), Value(false)).numberOr(0), 2));
    rt::evalBlock(refreshUnit);
    return Value(true);
  }, "{||KODELL(agtor,{||CIKKEDIT(agtor,nRaktar)},.F.,.T.).and.FTETSZAM(n,n)}");
  const Value qtyCheck = exact ? block([] { return Value(typed().numberOr(0) > 0); }, "{||GETVAR()>0}")
                               : block([nRaktar, nAnyag] {
                                   if (typed().numberOr(0) <= 0) return Value(false);
                                   return Value(VANARUF(nRaktar, Value(nAnyag)));
                                 }, "{||GETVAR()>0.and.VANARUF(nRaktar,nAnyag)}");
  const Value unitSpec = arr({Value("Menny.egység"), block([unitSlot] { return call("RGET", {Value(unitSlot)}); }, "{||RGET(FCount()+1)}"),
                              Value("C"), Value(unitSlot), Value("")});
  const Value unitValue = block([agtor] {
    const Value a = getAt(3);
    const Value u = util::callIfExists("RTAGKIF", {Value(3), a});
    return u.isNil() ? lookup::KODKIF(agtor, a, Value(3), Value(false)) : u;
  }, "{||RTAGKIF(3,aGet[3])}");
  const auto entry = [](Value ref, Value valid = {}, Value fifth = {}, Value seventh = {}) {
    return arr({std::move(ref), Value(), std::move(valid), Value(), std::move(fifth), Value(), std::move(seventh)});
  };
  std::vector<Value> lineForm{entry(Value(2), Value(), refreshUnit, Value(1)), entry(Value(3), articleCheck), entry(Value(4), qtyCheck)};
  if (exact) {
    lineForm.push_back(entry(Value(5), block([] { return Value(typed().numberOr(0) > 0); }, "{||GETVAR()>0}")));
  } else if (femir) {
    // Both prices are entered with the line; neither may be negative.
    const Value notNegative = block([] { return Value(typed().numberOr(0) >= 0); }, "{||GETVAR()>=0}");
    lineForm.push_back(entry(Value(5), notNegative));
    lineForm.push_back(entry(Value(6), notNegative));
  }
  lineForm.push_back(entry(unitSpec, Value(), unitValue, Value(1)));
  rt::assignVar("TBFldVez", arr(lineForm));
  std::vector<Value> cols{Value(2), Value(3), Value(4)};
  std::vector<Value> sums{arr({Value(3), block([] { return Value(FSUMSTR(Value(1))); }, "{||FSUMSTR(1)}")})};
  if (exact) {
    cols.emplace_back(5);
    cols.push_back(arr({Value("Érték"), block([] {
      table::WorkArea* w = table::workAreas().currentArea();
      if (!w || w->eof() || w->fieldCount() < 5) return Value::number(0, 2);
      return Value::number(rt::parseNumber(rt::str(rt::money::times(w->fieldGet(4).numberOr(0), w->fieldGet(5).numberOr(0)), 12, 2)), 2);
    }, "{||Val(Str(FieldGet(4)*FieldGet(5),12,2))}"), Value("N")}));
    sums.push_back(arr({Value(5), block([] { return Value(FSUMSTR(Value(2))); }, "{||FSUMSTR(2)}")}));
  } else if (femir) {
    cols.emplace_back(5);
    cols.emplace_back(6);
  }
  cols.push_back(arr({agtor, Value(2), Value(3)}));
  cols.push_back(arr({agtor, Value(2), Value(2)}));
  Value columns = arr(cols);
  rt::assignVar("aTetSumBlock", arr(sums));
  areas.select(wt.area);
  areas.area(wt.area)->addRelation(nAnyag, "ARCIKK");
  const std::string title = std::string("Egyéb áruforgalom tétel") + (rt::publics::get("lHun").logicalOr(true) ? "ei" : ".Lieferscheintitel");
  Value browseState, lastKey;
  std::vector<Value> args{desc,
                          arr({Value(10), Value(0), Value::number(call("RMAXROW").numberOr(24) - 3), Value(77), Value(), Value(true), Value(9), Value(1)}),
                          arr({Value(title), call("WMG", {Value("KNMj")})}),
                          columns, browseState, Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(wt.area),
                          call("MFILL", {columns}), Value(), Value(), lastKey};
  rt::callFunction("TETBROWSE", Args(std::span<Value>(args)));
  std::string voucher;
  table::WorkArea* work = areas.area(wt.area);
  if (work && work->lastRec() > 0 && ask(nullptr, "Az adatmegadás hibátlan ?"))
    voucher = postTransferLines(head, mode, mixing, directionV, code, blend, wt.area);
  if (work) work->clearRelations();
  call("SETKEY_R", {Value(-5), oldF6});
  if (areas.area(home)) areas.select(home);
  return voucher;
}

bool KEVEREK() {
  const Value field = entry::XGETACTIVE();
  if (!field.isObject()) return true;
  const Value v = form::callObj(field, "GetData");
  if (form::NLASTKEY().numberOr(0) == 3 && !rt::isEmpty(v)) return true;
  const std::string text = v.isString() ? v.asString() : std::string();
  if (text.substr(0, 2) == "BL") return true;
  return ask(nullptr, "A megadott cikkszám valószínűleg nem keverék azonosító !|Jóváhagyja ?");
}

bool MOZGELL(const Value& direction) {
  if (!call("KODELLEDIT", {rt::publics::get("mozgas"), Value(true), Value(false), Value(true)}).logicalOr(false)) return false;
  const std::string type = movementDirection(typed());
  const std::string d = direction.stringOr("");
  if (d == "-") return type == "-" || type == "˝" || type.starts_with("-");
  return type.starts_with("+");
}

bool RAKTRENDBEN() {
  bool ok = true;
  const Value a = formValues();
  if (at(a, 3).numberOr(0) == at(a, 4).numberOr(0)) {
    say("A raktár kódok nem egyezhetnek meg !");
    ok = false;
  }
  if (util::logicalIfExists("LRAZUN", {}, false) && at(a, 3).numberOr(0) < 10 && at(a, 4).numberOr(0) < 10) {
    say("Nem lehet távoli raktárba történő átadást|helyi átvezetéssel rögzíteni !");
    ok = false;
  }
  return ok;
}

Value FMEOSSZ() {
  table::WorkArea* wa = table::workAreas().currentArea();
  double qty = 0, value = 0;
  if (wa) {
    const uint32_t here = wa->recNo();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      if (wa->deleted()) continue;
      qty = rt::money::add(qty, wa->fieldGet(4).numberOr(0));
      if (wa->fieldCount() > 4)
        value = rt::money::add(value, rt::roundHalfAway(rt::money::times(wa->fieldGet(4).numberOr(0), wa->fieldGet(5).numberOr(0)), 2));
    }
    wa->goTo(here);
  }
  return arr({Value::number(qty, 2), Value::number(value, 2)});
}

std::string FSUMSTR(const Value& n) { return rt::str(at(FMEOSSZ(), static_cast<int>(n.numberOr(1))).numberOr(0), 11, 2); }

bool FTETSZAM(const Value& fromV, const Value& toV) {
  const Value list = util::varValue("TBFldVez");
  if (!list.isArray()) return true;
  const int from = rt::isEmpty(fromV) ? 1 : static_cast<int>(fromV.numberOr(1));
  const int to = rt::isEmpty(toV) ? static_cast<int>(list.asArray()->size()) : static_cast<int>(toV.numberOr(0));
  for (int i = from; i <= to && i <= static_cast<int>(list.asArray()->size()); ++i) {
    const Value entry = list.asArray()->at(i);
    const Value ref = at(entry, 1);
    if (!ref.isArray() || !at(entry, 5).isBlock()) continue;
    const Value v = rt::evalBlock(at(entry, 5));
    setAt(static_cast<size_t>(at(ref, 4).numberOr(0)), v);
    // The special GET of the entry shows the new value at once.
    const Value special = form::objMember(form::OGETDATA(), "aSpeckod");
    if (!special.isArray()) continue;
    for (const Value& get : special.asArray()->items) {
      if (get.isObject() && form::objMember(get, "cargo").numberOr(0) == i) {
        form::callObj(get, "setData", {v});
        break;
      }
    }
  }
  return true;
}

void ATADROGZ(const Value& modeV, const Value& mixing, const Value& storage, const Value& directionV) {
  VAB_PROC("ATADROGZ");
  const std::string mode = modeV.stringOr("");
  const bool lTarolo = storageWarehouse() != 0 && !rt::isEmpty(storage);
  const bool lKiad = rt::isEmpty(directionV) || directionV.stringOr("") == "-";
  const std::string firm = rt::upper(rt::publics::get("FelhNev").stringOr(""));
  const bool askCode = firm.starts_with("SUPIP") || firm.starts_with("NEPO");
  double code = 1;
  if (mode == "T") {
    code = lKiad ? 2 : 3;
    const double fromFile = markerNumber(lKiad ? "MOZGKOD.TXT" : "MOZGBKOD.TXT");
    if (fromFile > 0) code = fromFile;
    if (!rt::isEmpty(mixing)) code = 6;
  }
  std::string type = movementDirection(Value::number(code));
  if (type == "˝") type = "-+";
  const Value forg = rt::publics::get("forg"), tphely = rt::publics::get("tphely"), partner = rt::publics::get("partner"),
              agtor = rt::publics::get("agtor"), mozgas = rt::publics::get("mozgas");
  if (!DBSELECT(forg, Value(false), Value(1))) return;
  const std::string codeName = trimmed(lookup::KODKIF(mozgas, Value::number(code), Value(2), Value(false)));
  std::string title = "Raktárközi árumozgás (" + std::string(mode.starts_with("H") ? "HELYI" : "TÁVOL LEVŐ") + ", Mozgáskód: " + codeName +
                      " " + type + ")";
  const Value titles = TableDesc(forg).array().at(2);
  const size_t count = titles.isArray() ? titles.asArray()->size() : static_cast<size_t>(table::workAreas().currentArea()->fieldCount());
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(count + 1)));

  const int siteOrder = tphely.isArray() && tphely.asArray()->size() > 4 ? 2 : 1;
  const auto siteCheck = [tphely, siteOrder] {
    return call("KODELLEDIT", {tphely, Value(true), Value(false), Value(true), Value(siteOrder)}).logicalOr(false);
  };
  const auto warehouse = [&](int n, bool local, bool defaultSite) {
    const Value valid = block([siteCheck, n, local] {
      if (!siteCheck()) return Value(false);
      setAt(static_cast<size_t>(n), typed());
      if (local && n == 4 && !RAKTRENDBEN()) return Value(false);
      return Value(JORAK(typed()));
    }, local && n == 4 ? "{||KODELLEDIT(tphely,.T.,.F.,.T.,nOrd).and.RAKTRENDBEN().and.JORAK(aGet[4])}"
                       : "{||KODELLEDIT(tphely,.T.,.F.,.T.,nOrd).and.JORAK(GETVAR())}");
    return spec(n, Value(), valid, arr({tphely, Value(2)}), defaultSite ? rt::publics::get("nTphKod") : Value());
  };
  const Value dateRow = spec(5, Value(), block([] {
    const Value d = typed();
    return Value(util::logicalIfExists("DATELL1", {d}, true) && openPeriod(d));
  }, "{||DATELL1(aGet[5]).and.NAPDELL(aGet[5])}"), Value(), Value(rt::clock::today()));
  const Value remoteRow = spec(10, block([] { return Value(rt::isEmpty(getAt(11))); }, "{||Empty(aGet[11])}"), block([tphely] {
    if (!call("KODELLEDIT", {tphely, Value(false), Value(true), Value(true)}).logicalOr(false)) return Value(false);
    setAt(10, typed());
    return Value(FORGRAKTELL());
  }, "{||KODELLEDIT(tphely,.F.,.T.,.T.).and.FORGRAKTELL()}"), arr({tphely, Value(2)}));
  const Value partnerCheck = block([partner] {
    return call("KODELLEDIT", {partner, Value(false), Value(false), Value(), Value(2), arr({Value(1), Value(2), Value(3), Value(4)}), Value(2)});
  }, "{||KODELLEDIT(partner,.F.,.F.,,2,{1,2,3,4},2)}");
  std::vector<Value> rows;
  std::optional<FieldTitle> title10, title6;
  if (lTarolo) {
    const bool in = directionV.stringOr("") == "+";
    title = in ? "Bértárolásra bevételezés" : "Bértárolásból kivételezés";
    rows = {spec(in ? 4 : 3, never(), Value(), arr({tphely, Value(2)}), Value::number(storageWarehouse())), dateRow,
            spec(11, Value(), partnerCheck, arr({partner, Value(2)}))};
  } else if (mode == "H") {
    rows = {dateRow, warehouse(3, true, true), warehouse(4, true, false)};
  } else if (rt::isEmpty(mixing) && lKiad) {
    rows = {warehouse(3, false, true), dateRow, remoteRow,
            spec(11, block([] { return Value(rt::isEmpty(getAt(10))); }, "{||Empty(aGet[10])}"), block([] { return Value(FPARTELL()); }, "{||FPARTELL()}"),
                 arr({partner, Value(2)}))};
    if (askCode) rows.push_back(spec(2, Value(), block([] { return Value(MOZGELL(Value("-"))); }, "{||MOZGELL('-')}"), arr({mozgas, Value(2)})));
  } else if (rt::isEmpty(mixing)) {
    title10.emplace(forg, 10, "Átadó telep (távoli)");
    rows = {warehouse(4, false, true), dateRow, remoteRow};
    if (askCode) rows.push_back(spec(2, Value(), block([] { return Value(MOZGELL(Value("+"))); }, "{||MOZGELL('+')}"), arr({mozgas, Value(2)})));
  } else {
    title = "Kivételezés keveréshez";
    title6.emplace(forg, 6, "Előáll.keverék");
    Value blendRow = spec(6, Value(), block([agtor] {
      const Value picker = block([agtor] { return call("CIKKEDIT", {agtor, getAt(3)}); }, "{||CIKKEDIT(agtor,aGet[3])}");
      if (!call("AGKODELL", {agtor, picker, Value(), Value(), Value(true)}).logicalOr(false)) return Value(false);
      return Value(KEVEREK());
    }, "{||AGKODELL(agtor,{||CIKKEDIT(agtor,aGet[3])},,,.T.).and.KEVEREK()}"), arr({agtor, Value(2)}));
    blendRow.asArray()->items.resize(10);
    blendRow.asArray()->at(10) = util::varValue("cVKodGetPic");
    rows = {dateRow, warehouse(3, false, false), spec(11, block([] { return Value(rt::isEmpty(getAt(10))); }, "{||Empty(aGet[10])}"), partnerCheck,
                                                      arr({partner, Value(2)})),
            blendRow};
  }
  const Value fields = arr(rows);
  call("AGETGEN", {forg, fields, Value(1), Value(1)});
  const int key = static_cast<int>(call("AGETINP", {forg, arr({Value(2), Value(5), Value(10), Value(72), Value(), Value(true), Value(3), Value(1)}),
                                                    Value(title), fields, Value(1), Value(), Value(true)})
                                       .numberOr(27));
  call("ABLAKZAR");
  title10.reset();
  if (key == 3 && lTarolo) {
    say("A bértárolási mozgás fejadatai nem kerültek rögzítésre: bértárolási tétel itt nem vehető fel !");
  } else if (key == 3) {
    const Value head = formValues();
    const Value lineCode = askCode ? getAt(2) : Value::number(code);
    const std::string voucher = ARUROGZ(head, modeV, mixing, directionV, lineCode, getAt(6));
    if (!voucher.empty()) {
      if (ask("Nyomtatás", "Bizonylat nyomtatás indítható ?")) FNYOM(Value(voucher), Value(true));
      if (!rt::isEmpty(getAt(10)) && lKiad && ask("Adatátadás", "Kísérő adatállományt készít ?"))
        callOrSay("FORGTOV", {Value(voucher)}, "Adattovábbítás");
    }
  }
  call("AGETMEGJR");
}

VAB_REGISTER(stock_movement_transfer) {
  rt::registerEntryPoint("ATADROGZ", [](Args a) { ATADROGZ(a[1], a[2], a[3], a[4]); return Value(); }, 0, 4);
  rt::registerFunction("ARUROGZ", [](Args a) { return Value(ARUROGZ(a[1], a[2], a[3], a[4], a[5], a[6])); }, 0, 6);
  rt::registerFunction("KEVEREK", [](Args) { return Value(KEVEREK()); }, 0, 0);
  rt::registerFunction("MOZGELL", [](Args a) { return Value(MOZGELL(a[1])); }, 0, 1);
  rt::registerFunction("RAKTRENDBEN", [](Args) { return Value(RAKTRENDBEN()); }, 0, 0);
  rt::registerFunction("FMEOSSZ", [](Args) { return FMEOSSZ(); }, 0, 0);
  rt::registerFunction("FSUMSTR", [](Args a) { return Value(FSUMSTR(a[1])); }, 0, 1);
  rt::registerFunction("FTETSZAM", [](Args a) { return Value(FTETSZAM(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::stock
