#include "master/prices/price_lists.h"

#include <filesystem>

#include "db/access/access.h"
#include "master/prices/grid_rounding.h"
#include "master/prices/partner_dialog.h"
#include "master/prices/partner_grid.h"
#include "master/prices/partner_prices.h"
#include "master/prices/price_grid.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::prices {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF3 = -2, kF4 = -3, kF9 = -8;

Value blockOf(std::function<Value()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }));
}
using util::varBlock;
Value var(const char* name) { return util::varValue(name); }
rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }
const Value kWindow() { return Value::array({Value(1), Value(1), Value(24), Value(76), Value(), Value(true), Value(3), Value(1)}); }

// The partner price lists are kept only where the installation added their table: the clerk is
// told so.
bool priceListsKept(const Value& partar) {
  if (TableDesc::isDescriptor(partar)) return true;
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A partner ártáblák táblája (PARTAR)|ebben a telepítésben nincs.")});
  return false;
}

void refreshAll() {
  const Value b = callIfExists("GETKBROWS");
  if (b.isObject()) form::callObj(b, "RefreshAll");
}

std::string partnerName(const Value& code) {
  return std::string(rt::rtrim(lookup::KODKIF(var("partner"), code, Value(2), Value(false)).stringOr("")));
}

}  // namespace

double FOGYAR(const Value& code, double net) {
  const Value vat = lookup::KODKIF(var("agtor"), code, Value(6), Value(false));
  const double rate = vat.isString() ? rt::val(rt::alltrim(vat.asString())).value : vat.numberOr(0);
  return gridNumber(rt::roundHalfAway(rt::money::percentOf(net, rt::money::add(100, rate)), 1), 10);
}

void PARTARLIST() {
  const Value partar = var("PartAr"), partner = var("partner"), agtor = var("agtor");
  if (!priceListsKept(partar) || !TableDesc::isDescriptor(partner) || !TableDesc::isDescriptor(agtor)) return;
  auto& areas = table::workAreas();
  const int back = areas.current();
  struct Back {
    int area;
    ~Back() { table::workAreas().select(area); }
  } restore{back};
  Value a;
  if (!DBSELECT(partner, Value(false), Value(1), Value(), &a)) return;
  const int partnerArea = static_cast<int>(a.numberOr(0));
  const int countryPos = areas.area(partnerArea)->fieldPos("PORSZ");
  if (!DBSELECT(partar, Value(false), Value(1), Value(), &a)) return;
  const int priceArea = static_cast<int>(a.numberOr(0));
  const int priceFields = areas.area(priceArea)->fieldCount();
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &a)) return;
  const int articleArea = static_cast<int>(a.numberOr(0));
  table::WorkArea& art = *areas.area(articleArea);
  const int groupPos = art.fieldPos("ACSOP");
  const Value devizas = var("SZ_DEVIZAS");
  const bool showCurrency = devizas.isLogical() && devizas.asLogical();

  rt::PrivateScope scope;
  scope.declare("nPart", Value(0));
  scope.declare("dDat", Value(rt::clock::today()));
  scope.declare("cDev", Value(std::string(3, ' ')));
  scope.declare("cACsop",
                Value(std::string(groupPos > 0 ? static_cast<size_t>(art.structure()[static_cast<size_t>(groupPos - 1)].len) : 6, ' ')));
  scope.declare("cID", Value(""));
  scope.declare("DbNev", Value(""));

  const int bottom = 8 + (showCurrency ? 1 : 0) + (priceFields > 5 ? 1 : 0) + (groupPos > 0 ? 1 : 0);
  PartnerDialog dialog("Partner ártábla lista", bottom, 17);
  auto field = [&](const char* label, const char* name, const Value& when, const Value& valid, const Value& picture) {
    dialog.field(label, name, when, valid, picture);
  };
  field("Partner kódja", "nPart", Value(), blockOf([partner] {
          return Value(util::logicalIfExists("KODELLEDIT", {partner, Value(false), Value(false), Value(), Value(2),
                                                            Value::array({Value(1), Value(2), Value(3), Value(4)}), Value(2)},
                                             true));
        }),
        var("cPart_Pic"));
  field("Érvény.dátuma", "dDat", Value(), Value(), Value());
  if (showCurrency)
    field("Devizanem    ", "cDev", blockOf([countryPos, partnerArea] { return Value(NEMBELF(countryPos, partnerArea)); }),
          blockOf([] { return Value(util::logicalIfExists("V_DEVIZA", {Value(false), Value(true)}, true)); }), Value("@!"));
  if (groupPos > 0) field("Árucsoport   ", "cACsop", Value(), Value(rt::macroBlock("{|| ACsopEll(.T.,.T.)}")), Value("@!"));
  if (!dialog.read("dDat")) return;

  const Value who = var("nPart");
  const rt::Date day = dateOf(var("dDat"));
  const std::string sep = "\xC2\xA0";  // code page byte 255: a line break in list titles
  const std::string title = "Partner árjegyzék" + sep + partnerName(who) + sep + "Érvényes:" + rt::dtoc(day);

  std::string dir = rt::workDir();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string id;
  int work = 0;
  try {
    std::string digits = rt::clock::timeString();
    std::erase(digits, ':');
    WDBNEVELL(dir + "WS", digits);
    id = "WS" + digits;
    table::createTable(dir + id + ".DBF", {{"W1", 'N', 6, 0}}, table::Engine::DbfNtx);
    work = areas.use({dir + id + ".DBF", "", false, false, table::Engine::DbfNtx});
  } catch (const rt::RuntimeError&) {
    work = 0;
  }
  struct Drop {
    std::string path;
    int area;
    ~Drop() {
      if (area && table::workAreas().area(area)) table::workAreas().close(area);
      std::error_code ec;
      if (path.empty()) return;
      std::filesystem::remove(path + ".DBF", ec);
      std::filesystem::remove(path + ".NTX", ec);
    }
  } drop{id.empty() ? std::string() : dir + id, work};
  if (!work) return;
  rt::assignVar("cID", Value(id));
  rt::assignVar("DbNev", Value("'" + id + "'"));
  table::WorkArea& w = *areas.area(work);

  const std::string group(rt::alltrim(var("cACsop").stringOr("")));
  callIfExists("MOZIZ", {Value("E"), Value("Lista előkészítése"), Value(), Value(), Value(static_cast<long long>(art.lastRec()))});
  double count = 0;
  for (art.goTop(); !art.eof(); art.skip()) {
    callIfExists("MOZIZ", {Value::number(++count)});
    if (!group.empty() && !std::string(rt::rtrim(art.fieldGet(groupPos).stringOr(""))).starts_with(group)) continue;
    const Value code = art.fieldGet(1);
    const Value codeText = code.isString() ? code : Value(rt::str(code.numberOr(0), 10, 0));
    const PartnerPrice pp = PARTARVAN(who, codeText, day, PriceMode::AtDate);
    areas.select(articleArea);
    if (pp.price != 0 && pp.record && w.append()) w.fieldPut(1, Value(static_cast<long long>(pp.record)));
  }
  callIfExists("MOZIZ", {Value("U")});
  w.goTop();
  w.commit();
  if (w.lastRec() == 0) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs az adott partnernek ártáblája !")});
    return;
  }
  std::vector<Value> cols{Value(2), Value::array({agtor, Value(2), Value(2)}), Value(3),
                          Value::array({Value("Fogy. ár"), blockOf([priceArea] {
                                          table::WorkArea* p = table::workAreas().area(priceArea);
                                          return Value::number(p && !p->eof() ? FOGYAR(p->fieldGet(2), p->fieldGet(3).numberOr(0)) : 0, 2);
                                        }),
                                        Value("N")}),
                          Value(4)};
  if (priceFields > 5) cols.emplace_back(6);
  DescView view(partar);  // the list's title in this task only
  view.setTitle(title);
  areas.select(priceArea);
  callIfExists("KODBROWSE", {view.value(), kWindow(), Value::array({Value(title), callIfExists("WMG", {Value("KP")})}), Value::array(cols),
                             Value(), Value(), Value(), Value(), Value(false), Value(), Value(), blockOf([] { return Value(); }),
                             Value(work), Value::array(std::vector<Value>(cols.size(), Value(false)))});
}

void PARTARLST1() {
  const Value partar = var("PartAr"), agtor = var("agtor");
  if (!TableDesc::isDescriptor(partar)) return;
  table::WorkArea* cur = table::workAreas().currentArea();
  if (!cur || cur->eof()) return;
  const Value who = cur->fieldGet(1);
  const rt::Date from = dateOf(cur->fieldGet(4));
  const int fields = cur->fieldCount();
  const rt::Date until = fields >= 6 ? dateOf(cur->fieldGet(6)) : rt::Date();
  const Value keys = callIfExists("SAVSETK");
  Value save;
  if (!DBSET(partar, save, Value(1))) {
    DBREST(save);
    callIfExists("RESTSETK", {keys});
    return;
  }
  table::WorkArea& p = *table::workAreas().currentArea();
  std::vector<Value> records;
  if (p.seek(who, false)) {
    records.reserve(100);
    for (; !p.eof() && rt::valuesEqual(p.fieldGet(1), who, true); p.skip())
      if (dateOf(p.fieldGet(4)) == from && (until.empty() || dateOf(p.fieldGet(6)) == until))
        records.emplace_back(static_cast<long long>(p.recNo()));
  }
  if (!records.empty()) {
    std::string title = partnerName(who) + " ( " + rt::dtoc(from);
    if (!until.empty()) title += " - " + rt::dtoc(until);
    title += " )";
    DescView view(partar);  // the list's title in this task only
    view.setTitle(title);
    p.goTo(static_cast<uint32_t>(records.front().numberOr(0)));
    const Value list = Value::array(std::move(records));
    const Value cols = Value::array({Value(2), Value::array({agtor, Value(2), Value(2)}), Value(3)});
    callIfExists("KODBROWSE", {view.value(), kWindow(),
                               Value::array({Value(title), callIfExists("WMG", {Value("K")}), Value(),
                                             blockOf([list] { return callIfExists("SETLIMITED", {list}); })}),
                               cols, Value(), Value(), Value(), Value(), Value(false), Value(), Value(), blockOf([] { return Value(); }),
                               Value(), Value::array({Value(false), Value(false), Value(false)})});
  }
  DBREST(save);
  callIfExists("RESTSETK", {keys});
}

void PARTARLST() {
  const Value partar = var("PartAr"), partner = var("partner"), agtor = var("agtor");
  if (!priceListsKept(partar)) return;
  auto& areas = table::workAreas();
  const int back = areas.current();
  const Value keys = callIfExists("SAVSETK");
  Value a;
  if (!DBSELECT(partar, Value(false), Value(3), Value(), &a)) {
    callIfExists("RESTSETK", {keys});
    return;
  }
  const int priceArea = static_cast<int>(a.numberOr(0));
  const int fields = areas.area(priceArea)->fieldCount();
  auto here = [priceArea]() -> table::WorkArea* {
    table::WorkArea* p = table::workAreas().area(priceArea);
    return p && !p->eof() ? p : nullptr;
  };
  const Value enter = blockOf([here, fields, priceArea] {
    if (table::WorkArea* p = here())
      PARTARROGZ(Value(), Value::array({p->fieldGet(1), p->fieldGet(4), fields >= 6 ? p->fieldGet(6) : Value()}));
    table::workAreas().select(priceArea);
    refreshAll();
    return Value();
  });
  callIfExists("SETKEY_R", {Value(kF3), blockOf([priceArea] {
                              PARTARROGZ();
                              table::workAreas().select(priceArea);
                              refreshAll();
                              return Value();
                            })});
  callIfExists("SETKEY_R", {Value(kF4), blockOf([priceArea] {
                              table::workAreas().select(priceArea);
                              PARTARLST1();
                              return Value();
                            })});
  // A whole price list goes: the standard question first.
  callIfExists("SETKEY_R", {Value(kF9), blockOf([here, priceArea] {
                              table::WorkArea* p = here();
                              if (!p || !callIfExists("MMG", {Value(1)}).logicalOr(false)) return Value();
                              table::workAreas().select(priceArea);
                              PARTARDEL(p->fieldGet(1), p->fieldGet(4));
                              refreshAll();
                              return Value();
                            })});
  std::vector<Value> cols{Value(1), Value::array({partner, Value(1), Value(2)}), Value(4)};
  if (fields >= 6) cols.emplace_back(6);
  if (util::logicalIfExists("LVOZOVE", {}, false)) {
    cols.emplace_back(2);
    cols.push_back(Value::array({agtor, Value(2), Value(2)}));
    cols.emplace_back(3);
  }
  const std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + ",Enter:Javít,F3:Új felvitel,F4:Megtekintés,F9:Törlés";
  areas.select(priceArea);
  callIfExists("KODBROWSE", {partar, kWindow(), Value::array({Value(TableDesc(partar).title()), Value(help)}), Value::array(cols),
                             Value(), Value(), Value(), Value(), Value(false), Value(), Value(), enter, Value(),
                             Value::array(std::vector<Value>(cols.size(), Value(false)))});
  callIfExists("RESTSETK", {keys});
  areas.select(back);
}

VAB_REGISTER(prices_lists) {
  rt::registerEntryPoint("PARTARLIST", [](Args) {
    PARTARLIST();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("PARTARLST", [](Args) {
    PARTARLST();
    return Value();
  }, 0, 0);
  rt::registerFunction("PARTARLST1", [](Args) {
    PARTARLST1();
    return Value();
  }, 0, 0);
  rt::registerFunction("FOGYAR", [](Args a) { return Value::number(FOGYAR(a[1], a[2].numberOr(0)), 2); }, 0, 2);
}

}  // namespace vab::prices
