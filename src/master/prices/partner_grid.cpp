#include "master/prices/partner_grid.h"

#include <map>
#include <optional>

#include "db/access/access.h"
#include "master/prices/grid_rounding.h"
#include "master/prices/partner_dialog.h"
#include "master/prices/partner_prices.h"
#include "master/prices/price_grid.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::prices {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF4 = -3, kF5 = -4, kF6 = -5, kF9 = -8;

Value blockOf(std::function<Value()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }));
}
using util::varBlock;
Value var(const char* name) { return util::varValue(name); }
rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }
// Stored and wanted value the same: same type and exactly equal (texts trailing blanks aside).
bool same(const Value& a, const Value& b) {
  if (a.isString() && b.isString()) return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
  if (a.type() != b.type()) return rt::isEmpty(a) && rt::isEmpty(b);
  return rt::valuesEqual(a, b, true);
}
double num(table::WorkArea& w, int pos) { return pos > 0 && pos <= w.fieldCount() ? w.fieldGet(pos).numberOr(0) : 0; }

// The margin the grid shows: only strictly between -100 and 1000 per cent.
double shownMargin(double price, double purchase) {
  if (purchase <= 0) return 0;
  const double m = 100 * price / purchase - 100;
  return m > -100 && m < 1000 ? m : 0;
}

struct Setup {
  bool showCurrency = false, anyCurrency = false;
  int partnerArea = 0, countryPos = 0;
  int priceArea = 0, priceFields = 0;
  bool category = false;
  int articleArea = 0, aar1 = 0, purchase = 0, aar4 = 0;
  bool groupField = false;
  size_t groupWidth = 6;
};

// The partner dialog; false when it was left.
bool askPartner(const Setup& s, const Value& preset) {
  if (preset.isArray()) {
    const auto& p = preset.asArray()->items;
    if (!p.empty()) rt::assignVar(s.category ? "cPartKat" : "nPart", p[0]);
    if (p.size() >= 2) rt::assignVar("dKezd", p[1]);
    if (p.size() >= 3 && !rt::isEmpty(p[2])) rt::assignVar("dVeg", p[2]);
    if (p.size() >= 4 && !rt::isEmpty(p[3])) rt::assignVar("cDev", p[3]);
  }
  int bottom = 9 + (s.showCurrency ? 1 : 0) + (s.priceFields > 5 ? 1 : 0) + (s.groupField ? 1 : 0);
  PartnerDialog dialog("Partner ártábla rögzítés", bottom, 20);
  auto field = [&](const char* label, const char* name, const Value& when, const Value& valid, const Value& picture) {
    dialog.field(label, name, when, valid, picture);
  };
  const Value partner = var("partner");
  if (s.category) {
    field("Partner kategória", "cPartKat", Value(), blockOf([] { return Value(!rt::isEmpty(var("cPartKat"))); }), Value("@!"));
  } else {
    field("Partner kódja", "nPart", Value(), blockOf([partner] {
            return Value(util::logicalIfExists("KODELLEDIT", {partner, Value::array({Value(1), Value(2), Value(3), Value(4)}), Value(false),
                                                              Value(true), Value(2)},
                                               true));
          }),
          var("cPart_Pic"));
  }
  field("Érv.kezdőnapja", "dKezd", Value(), Value(), Value());
  if (s.priceFields > 5)
    field("Érv.zárónapja", "dVeg", Value(), blockOf([] {
            const rt::Date a = dateOf(var("dKezd")), b = dateOf(var("dVeg"));
            return Value(a.empty() || (!b.empty() && b >= a));
          }),
          Value());
  if (s.showCurrency) {
    const bool any = s.anyCurrency;
    const int countryPos = s.countryPos, partnerArea = s.partnerArea;
    field("Devizanem", "cDev", blockOf([any, countryPos, partnerArea] { return Value(any || NEMBELF(countryPos, partnerArea)); }),
          blockOf([] { return Value(util::logicalIfExists("V_DEVIZA", {Value(false), Value(true)}, true)); }), Value("@!"));
  }
  if (s.groupField) field("Árucsoport", "cACsop", Value(), Value(rt::macroBlock("{|| ACsopEll(.T.)}")), Value("@!"));
  return dialog.read("dKezd");
}

}  // namespace

void PARTARROGZ(const Value& selection, const Value& preset) {
  auto& areas = table::workAreas();
  const bool articleMode = !rt::isEmpty(selection);
  const Value partner = var("partner"), partar = var("PartAr"), agtor = var("agtor");
  Setup s;
  s.anyCurrency = !FILEPATH("PARTARDV.TXT").empty();
  const Value devizas = var("SZ_DEVIZAS");
  s.showCurrency = (devizas.isLogical() && devizas.asLogical()) || s.anyCurrency;
  if (!TableDesc::isDescriptor(agtor) || (!articleMode && (!TableDesc::isDescriptor(partar) || !TableDesc::isDescriptor(partner)))) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A partner ártábla nincs használatban !")});
    return;
  }
  Value save;
  Value a;
  if (TableDesc::isDescriptor(partner) && DBSET(partner, save, Value(1), &a)) {
    s.partnerArea = static_cast<int>(a.numberOr(0));
    s.countryPos = areas.area(s.partnerArea)->fieldPos("PORSZ");
  }
  struct Back {
    Value& save;
    int partnerArea;
    ~Back() {
      if (partnerArea) table::workAreas().select(partnerArea);
      DBREST(save);
    }
  } back{save, s.partnerArea};
  if (TableDesc::isDescriptor(partar) && DBSELECT(partar, Value(false), Value(1), Value(), &a)) {
    s.priceArea = static_cast<int>(a.numberOr(0));
    table::WorkArea& p = *areas.area(s.priceArea);
    s.priceFields = p.fieldCount();
    s.category = p.structure().front().type == 'C';
    p.goTop();
  } else if (!articleMode) {
    return;
  }
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &a)) return;
  s.articleArea = static_cast<int>(a.numberOr(0));
  table::WorkArea& art = *areas.area(s.articleArea);
  s.aar1 = art.fieldPos("AAR1");
  s.aar4 = art.fieldPos("AAR4");
  s.purchase = art.fieldPos("AELSZAR");
  const int groupPos = art.fieldPos("ACSOP");
  s.groupField = groupPos > 0;
  if (s.groupField) s.groupWidth = static_cast<size_t>(art.structure()[static_cast<size_t>(groupPos - 1)].len);
  const bool gross = util::logicalIfExists("FOLITPEK", {}, false);

  rt::PrivateScope scope;
  scope.declare("nPart", Value(0));
  scope.declare("cPartKat", Value(std::string(4, ' ')));
  scope.declare("dKezd", Value(rt::Date()));
  scope.declare("dVeg", Value(rt::Date()));
  scope.declare("cDev", Value(std::string(3, ' ')));
  scope.declare("cACsop", Value(std::string(s.groupWidth, ' ')));
  scope.declare("cID", Value(""));

  int mode = 1;
  std::string title;
  if (!articleMode) {
    // An opened list keeps its currency and end date unless the dialog changes them.
    if (preset.isArray() && preset.asArray()->size() >= 2 && s.priceFields >= 5) {
      table::WorkArea& p = *areas.area(s.priceArea);
      const Value who = preset.asArray()->at(1);
      const rt::Date from = dateOf(preset.asArray()->at(2));
      for (p.goTop(); !p.eof(); p.skip())
        if (same(p.fieldGet(1), who) && dateOf(p.fieldGet(4)) == from) {
          rt::assignVar("cDev", p.fieldGet(5));
          if (s.priceFields > 5) rt::assignVar("dVeg", p.fieldGet(6));
          break;
        }
    }
    if (!askPartner(s, preset)) return;
    if (s.category) {
      title = std::string(rt::rtrim(var("cPartKat").stringOr(""))) + " kategóriás " + " partner árjegyzéke";
    } else {
      table::WorkArea& pa = *areas.area(s.partnerArea);
      const std::string name = pa.seek(var("nPart"), false) ? std::string(rt::rtrim(pa.fieldGet(2).stringOr(""))) : std::string();
      title = name + " partner árjegyzéke";
    }
  } else {
    title = "Árjegyzék karbantartás";
  }
  const std::string titleBase = articleMode ? title : title + ", KEREKÍTÉS :";

  PriceGridTable grid;
  try {
    grid = makePriceGridTable(articleMode ? title : titleBase + KEREKNEV(mode), gross);
  } catch (const rt::RuntimeError&) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A munkaállomány nem hozható létre !")});
    return;
  }
  struct Drop {
    PriceGridTable& g;
    ~Drop() { dropPriceGridTable(g); }
  } drop{grid};
  rt::assignVar("cID", Value(grid.id));
  rt::PrivateScope workScope;
  workScope.declare(grid.id, grid.descriptor);
  table::WorkArea& w = *areas.area(grid.area);

  // What each row held when the grid opened: a row is written back only when it changed.
  std::map<uint32_t, double> loaded;
  const Value who = s.category ? var("cPartKat") : var("nPart");
  const rt::Date from = dateOf(var("dKezd"));
  const std::string group(rt::alltrim(var("cACsop").stringOr("")));
  callIfExists("MOZIZ", {Value("E"), Value("Árkarbantartás előkészítése")});
  double count = 0;
  auto addRow = [&](const Value& code, double price, uint32_t rec, const std::string& name, double rate, double purchase, double list) {
    if (!w.append()) return;
    w.fieldPut(1, code);
    w.fieldPut(2, Value::number(price, 2));
    w.fieldPut(5, Value(name));
    if (gross) {
      w.fieldPut(6, Value::number(rate));
      w.fieldPut(3, Value::number(rt::roundHalfAway(rt::money::percentOf(price, rt::money::add(100, rate)), 2), 2));
    } else {
      w.fieldPut(3, Value::number(shownMargin(price > 0 ? price : list, purchase), 2));
    }
    if (rec) w.fieldPut(4, Value(static_cast<long long>(rec)));
    loaded[w.recNo()] = price;
  };
  if (!articleMode) {
    for (art.goTop(); !art.eof(); art.skip()) {
      callIfExists("MOZIZ", {Value::number(++count)});
      if (!group.empty() && std::string(rt::alltrim(art.fieldGet(groupPos).stringOr(""))) != group) continue;
      const Value code = art.fieldGet(1);
      const Value codeText = code.isString() ? code : Value(rt::str(code.numberOr(0), 10, 0));
      const PartnerPrice pp = PARTARVAN(who, codeText, from, PriceMode::ExactStart);
      const double rate = rt::val(rt::alltrim(art.fieldGet("AAFA").stringOr(""))).value;
      const double purchase = s.purchase > 0 ? num(art, s.purchase) : 0;
      double list = num(art, s.aar4);
      if (list == 0) list = num(art, s.aar1);
      addRow(code, pp.price, pp.record, art.fieldGet(2).stringOr(""), rate, purchase, list);
      areas.select(s.articleArea);
    }
  } else {
    const int selArea = static_cast<int>(selection.numberOr(0));
    table::WorkArea* sel = areas.area(selArea);
    const bool itself = selArea == s.articleArea;
    if (sel) {
      const uint32_t here = art.recNo();
      for (sel->goTop(); !sel->eof(); sel->skip()) {
        callIfExists("MOZIZ", {Value::number(++count)});
        const uint32_t rec = itself ? sel->recNo() : static_cast<uint32_t>(sel->fieldGet(1).numberOr(0));
        if (!itself) art.goTo(rec);
        if (art.eof()) continue;
        const double price = num(art, s.aar1);
        const double purchase = s.purchase > 0 ? num(art, s.purchase) : 0;
        if (!w.append()) break;
        w.fieldPut(1, art.fieldGet(1));
        w.fieldPut(2, Value::number(price, 2));
        w.fieldPut(4, Value(static_cast<long long>(rec)));
        if (purchase > 0 && price > 0) w.fieldPut(3, Value::number(shownMargin(price, purchase), 2));
        loaded[w.recNo()] = price;
      }
      if (!itself) art.goTo(here);
    }
  }
  callIfExists("MOZIZ", {Value("U")});
  w.commit();
  areas.select(grid.area);
  w.addRelation(s.articleArea, "W1");
  w.goTop();

  // The grid.
  const Value keys = callIfExists("SAVSETK");
  const int purchasePos = s.purchase;
  const int gridArea = grid.area;
  const Value desc = grid.descriptor;
  auto setTitle = [&](int m) { TableDesc(desc).head().at(2) = Value(articleMode ? title : titleBase + KEREKNEV(m)); };
  callIfExists("SETKEY_R", {Value(kF4), blockOf([gridArea] {
                              table::WorkArea* g = table::workAreas().area(gridArea);
                              return callIfExists("AGTOR_KARB", {g && !g->eof() ? g->fieldGet(1) : Value(), Value(4)});
                            })});
  callIfExists("SETKEY_R", {Value(kF5), blockOf([&] {
                              KEREK_SET(mode, 1, titleBase);
                              setTitle(mode);
                              return Value();
                            })});
  callIfExists("SETKEY_R", {Value(kF6), blockOf([&] {
                              KEREK_SET(mode, -1, titleBase);
                              setTitle(mode);
                              return Value();
                            })});
  callIfExists("SETKEY_R", {Value(kF9), blockOf([gridArea] {
                              table::WorkArea* g = table::workAreas().area(gridArea);
                              if (g && !g->eof()) {
                                table::workAreas().select(gridArea);
                                PARTARDEL(g->fieldGet(1), g->fieldGet(4));
                              }
                              const Value b = callIfExists("GETKBROWS");
                              if (b.isObject()) form::callObj(b, "RefreshAll");
                              return Value();
                            })});
  // A cell's check stores the typed value first, so the other column follows it at once.
  auto edited = [&, gridArea](int field) {
    return blockOf([&, gridArea, field] {
      const Value active = callIfExists("XGETACTIVE");
      table::WorkArea* g = table::workAreas().area(gridArea);
      if (!g || g->eof()) return Value(true);
      if (active.isObject()) g->fieldPut(field, active.asObject()->callMethod("GetData", {}));
      if (gross) return Value(ARVALTL(field));
      return Value(ARHKSZAM(field - 1, purchasePos, mode));
    });
  };
  std::vector<Value> cols{Value(1), Value(2), Value(3)};
  std::vector<Value> marks{Value(false), edited(2), edited(3)};
  auto computed = [](const char* heading, std::function<Value()> fn) {
    return Value::array({Value(heading), blockOf(std::move(fn)), Value("N")});
  };
  if (gross) {
    cols.push_back(Value::array({Value("Áru megnevezése"), blockOf([] { return Value(ARUNEV().substr(0, 20)); }), Value("C")}));
    cols.push_back(computed("Ár I.", [] { return Value::number(gridNumber(ELADAR(), 8), 2); }));
  } else {
    cols.push_back(computed("Bruttó", [] { return Value::number(gridNumber(BRUTTOAR(), 8), 2); }));
    cols.push_back(computed("Besz.ár", [purchasePos] { return Value::number(gridNumber(BEAR(purchasePos), 8), 2); }));
    const int aar1 = s.aar1;
    cols.push_back(computed("HK %", [aar1, purchasePos] { return Value::number(gridNumber(HKULCS(aar1, purchasePos), 6), 2); }));
    cols.push_back(Value::array({Value("Áru megnevezése"), blockOf([] { return Value(ARUNEV().substr(0, 20)); }), Value("C")}));
    cols.push_back(computed("Ár I.", [] { return Value::number(gridNumber(ELADAR(), 8), 2); }));
    if (util::logicalIfExists("LVOZOVE", {}, false))
      cols.push_back(computed("Ár IV.", [] { return Value::number(gridNumber(ELADAR4(), 8), 2); }));
  }
  while (marks.size() < cols.size()) marks.emplace_back(false);
  std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + ",Enter:Javít";
  if (!gross) help += ",F4:Áru áttekintés,F5:Kerekítés kisebb helyiértékre,F6:Kerekítés nagyobb helyiértékre";
  callIfExists("KODBROWSE", {desc, Value::array({Value(1), Value(1), Value(24), Value(76), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({TableDesc(desc).head().at(2), Value(help)}), Value::array(cols), Value(), Value(), Value(),
                             Value(), Value(false), Value(), Value(),
                             blockOf([desc, purchasePos] {
                               ARKARB(desc, purchasePos, 2);
                               return Value();
                             }),
                             Value(gridArea), Value::array(std::move(marks))});
  callIfExists("RESTSETK", {keys});

  const std::string answer =
      rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adatrögzítést jóváhagyja ?"), Value(), Value("IN")}).stringOr(""));
  if (answer != "I") return;
  w.clearRelations();
  callIfExists("MOZIZ", {Value("E"), Value("Ár adatok feldolgozása")});
  count = 0;
  const Value currency = var("cDev");
  const Value until = var("dVeg");
  for (w.goTop(); !w.eof(); w.skip()) {
    callIfExists("MOZIZ", {Value::number(++count)});
    if (w.deleted()) continue;
    const double price = w.fieldGet(2).numberOr(0);
    const uint32_t rec = static_cast<uint32_t>(w.fieldGet(4).numberOr(0));
    const auto was = loaded.find(w.recNo());
    const bool priceChanged = was == loaded.end() || was->second != price;
    if (articleMode) {
      if (price == 0 || !priceChanged || rec == 0) continue;
      art.goTo(rec);
      areas.select(s.articleArea);
      if (art.eof() || !DB_IO(agtor, DBIO_RLOCK)) {
        areas.select(grid.area);
        continue;
      }
      // The article may have been changed meanwhile: its code must still be the row's.
      if (same(art.fieldGet(1), w.fieldGet(1))) art.fieldPut(7, Value::number(price, 2));
      DB_IO(agtor, DBIO_COMMIT);
      DB_IO(agtor, DBIO_UNLOCK);
      areas.select(grid.area);
      continue;
    }
    if (price == 0 && rec == 0) continue;
    table::WorkArea& p = *areas.area(s.priceArea);
    areas.select(s.priceArea);
    bool ok;
    if (rec) {
      p.goTo(rec);
      // Unchanged rows are written only where the dialog's currency or end date differs.
      const bool unchanged = !priceChanged && same(p.fieldGet(5), currency) && (s.priceFields <= 5 || same(p.fieldGet(6), until));
      if (unchanged) {
        areas.select(grid.area);
        continue;
      }
      ok = DB_IO(partar, DBIO_RLOCK);
    } else {
      ok = DB_IO(partar, DBIO_APPEND);
      if (ok) {
        p.fieldPut(1, who);
        p.fieldPut(2, w.fieldGet(1));
        p.fieldPut(4, Value(from));
      }
    }
    if (ok) {
      p.fieldPut(3, Value::number(price, 2));
      p.fieldPut(5, currency);
      if (s.priceFields > 5) p.fieldPut(6, until);
      DB_IO(partar, DBIO_COMMIT);
      DB_IO(partar, DBIO_UNLOCK);
    }
    areas.select(grid.area);
  }
  callIfExists("MOZIZ", {Value("U")});
}

void FARROGZ() {
  const Value agtor = var("agtor");
  if (!TableDesc::isDescriptor(agtor)) return;
  auto& areas = table::workAreas();
  const std::string kTitle = "Ártábla leválogatás";
  const Value fields = Value::array({Value(1), Value(8), Value(2)});
  const Value specs = Value::array(
      {Value::array({Value(true), blockOf([] { return Value(util::logicalIfExists("AGKOD_E", {}, true)); }), var("P_ASZAM_")}),
       Value::array({Value(), Value(rt::macroBlock("{|| ACsopEll(.T.)}")), Value("@!"), Value(), Value(), Value(), Value(true)}), Value()});
  Value order = Value::array();
  for (;;) {
    Value a;
    if (!DBSELECT(agtor, Value(false), Value(1), Value(), &a)) return;
    const int articleArea = static_cast<int>(a.numberOr(0));
    std::vector<Value> args{Value(0), agtor, Value::array({Value(7), Value(15), Value(12), Value(63), Value(), Value(true), Value(3), Value(1)}),
                            Value(kTitle), fields, specs, Value(15), Value(20), Value(), Value(), Value("")};
    const Value criteria = rt::functionExists("GENLEV") ? rt::callFunction("GENLEV", Args(std::span<Value>(args))) : Value();
    if (rt::isEmpty(criteria)) {
      callIfExists("ABLAKZAR");
      return;
    }
    std::string stamp = rt::clock::timeString().substr(0, 8);
    std::erase(stamp, ':');
    std::vector<Value> sortArgs{order, Value(static_cast<long long>(criteria.isArray() ? criteria.asArray()->size() : 0))};
    if (rt::functionExists("SORTBEKER")) {
      rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
      order = sortArgs[0];
    }
    std::vector<Value> tempArgs{order, criteria, Value(stamp), fields};
    const Value work = rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(tempArgs))) : Value();
    table::WorkArea* sel = work.isNumeric() ? areas.area(static_cast<int>(work.asNumber())) : nullptr;
    if (!sel || sel->lastRec() == 0) {
      callIfExists("MMG", {Value(2)});
    } else {
      PARTARROGZ(work);
      areas.select(articleArea);
    }
    // The article table itself is never closed with the selection.
    if (work.isNumeric() && static_cast<int>(work.asNumber()) != articleArea) callIfExists("WORKDEL", {tempArgs[2], work});
    callIfExists("ABLAKZAR");
  }
}

VAB_REGISTER(prices_partner_grid) {
  rt::registerEntryPoint("PARTARROGZ", [](Args a) {
    PARTARROGZ(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerEntryPoint("FARROGZ", [](Args) {
    FARROGZ();
    return Value();
  }, 0, 0);
}

}  // namespace vab::prices
