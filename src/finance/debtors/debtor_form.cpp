// The debtor list's selection form: the criteria asked in a small modal window, kept in private
// variables that the list reads by name, and the list run when the form is accepted. Every run
// starts from the same empty criteria; the date format and the caller's entry fields come back
// however the form is left.
#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/debtors/debtor_list.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/rt/value_access.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::finance::debtors {

using rt::Value;
using util::callIfExists;
using lookup::common::block;
using lookup::common::blockArgs;
using lookup::common::check;

namespace {

constexpr const char* kTitle = "Tartozó cégek listája";

using util::arr;
using rt::text;
std::string tri(const char* hu, const char* de, const char* en) { return R_NYELV(hu, de, en); }
Value var(std::string_view name) { return util::varValue(name); }
bool beginsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// The value is one of the letters allowed (a blank among them).
bool oneOf(const Value& v, const std::string& allowed) {
  const std::string t = text(v);
  const std::string c = t.empty() ? std::string(" ") : t.substr(0, 1);
  return allowed.find(c) != std::string::npos && (t.size() <= 1 || rt::isEmpty(Value(t.substr(1))));
}

// A range's last value is empty or not below the first.
bool rangeFits(const Value& from, const Value& to) {
  if (rt::isEmpty(to)) return true;
  if (from.isNumeric() || to.isNumeric()) return from.numberOr(0) <= to.numberOr(0);
  return std::string(rt::rtrim(text(from))) <= std::string(rt::rtrim(text(to)));
}

bool codeCheck(std::vector<Value> args) { return util::logicalIfExists("KODELLEDIT", std::move(args), true); }

// What the form took, given back however it is left.
struct FormFrame {
  std::string dateFormat;
  Value getList;
  bool hadGetList = false;
  Value callerGets;
  bool windowOpen = false;
  bool closed = false;
  FormFrame() : dateFormat(rt::currentTask().settings.dateFormat) {}
  FormFrame(const FormFrame&) = delete;
  FormFrame& operator=(const FormFrame&) = delete;
  ~FormFrame() { close(); }
  void close() {
    if (closed) return;
    closed = true;
    if (windowOpen) {
      callIfExists("HELPCLOSE");
      if (getList.isArray()) getList.asArray()->items.clear();
    }
    if (hadGetList) rt::assignVar("GetList", callerGets);
    if (windowOpen) callIfExists("ABLAKZAR");
    rt::currentTask().settings.dateFormat = dateFormat;
  }
};

}  // namespace

void ADOS_BE(const Value& code, const Value& automatic) {
  Value spec = arr({Value(6), Value(10), Value(15), Value(67), Value(), Value(true), Value(3), Value(1)});
  rt::Array& w = *spec.asArray();
  auto grow = [&w](int at, int by) { w.at(at) = Value::number(w.at(at).numberOr(0) + by); };
  // 1, 2. The date format of the form; the switches.
  FormFrame frame;
  callIfExists("GDATFORMSET", {Value(1)});
  const bool lines = util::logicalIfExists("VANUZLETAG", {Value(true)}, false);
  const std::string firm = FELHNEV();
  const bool bido = beginsWith(firm, "BIDO"), dekopa = beginsWith(firm, "DEKOPA");
  const bool bube = util::logicalIfExists("BUBE", {}, false);
  // 3. The criteria as private variables of this run.
  rt::PrivateScope scope;
  scope.declare("dAlsD", Value(rt::Date()));
  scope.declare("dFelsD", Value(rt::Date()));
  scope.declare("also", Value(0));
  scope.declare("felso", Value(0));
  scope.declare("lForint");
  scope.declare("cElso", Value(" "));
  scope.declare("PartTol", Value(0));
  scope.declare("PartIg", Value(0));
  Value& b1 = scope.declare("nUzletagB1");
  Value& b2 = scope.declare("nUzletagB2");
  scope.declare("cDevNem", Value("   "));
  const int accountLen = static_cast<int>(var("nFokszLen").numberOr(9));
  scope.declare("cFokszam", Value(std::string(static_cast<size_t>(std::max(accountLen, 1)), ' ')));
  scope.declare("cSzlaKezd", Value(std::string(10, ' ')));
  scope.declare("cSzlaVeg", Value(std::string(10, ' ')));
  scope.declare("cKatTol");
  scope.declare("cKatIg");
  std::vector<Value> felt;
  for (int i = 0; i < 23; ++i) felt.push_back(arr({Value(), Value()}));
  scope.declare("aFelt", arr(felt));
  Value& devizas = scope.declare("SZ_DEVIZAS", Value(false));
  // 4. The currency rows while the article table carries export accounts.
  if (util::logicalIfExists("VABPRG", {}, false)) devizas = Value(var("lAgExport").logicalOr(false));
  const bool currencies = devizas.logicalOr(false);
  // 5. The window's size.
  if (var("SMEvezred").logicalOr(true)) {
    grow(2, -1);
    grow(4, 1);
  }
  if (lines) {
    grow(3, 1);
    b1 = Value(0);
    b2 = Value(0);
  }
  if (currencies) grow(3, 2);
  if (bube) grow(3, 1);
  if (dekopa) {
    grow(3, 2);
    b1 = Value(" ");
  }
  rt::assignVar("cKatTol", Value("    "));
  rt::assignVar("cKatIg", Value("    "));
  // 6, 7. The caller's entry fields kept, the window opened.
  frame.hadGetList = rt::findVar("GetList", frame.callerGets);
  frame.getList = Value::array();
  if (frame.hadGetList) rt::assignVar("GetList", frame.getList);
  callIfExists("ABLAKNYIT", {spec, arr({Value(kTitle), Value(WMG("Kk"))}), Value(), Value(), Value(2)});
  frame.windowOpen = true;

  // The layout.
  std::string forint = " ";
  const Value forintBlock = blockArgs([&forint](rt::Args a) {
    if (a.count() >= 1 && a[1].isString()) forint = a[1].asString();
    return Value(forint);
  }, "{|x|IIf(x==NIL,cForint,cForint:=x)}");
  auto say = [](int row, const std::string& label) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(label)});
  };
  auto get = [&frame](int row, int col, const Value& valid, const Value& data, const char* name, const Value& picture) {
    const Value g = callIfExists("GETGEN", {Value(), Value(), Value(), Value(row), Value(col), Value(), valid, data, Value(name), picture});
    frame.getList.asArray()->items.push_back(g);
    return g;
  };
  auto field = [&get](int row, int col, const Value& valid, const char* name, const Value& picture) {
    return get(row, col, valid, util::varBlock(name), name, picture);
  };
  // The partner codes are row 6 of the criteria: the entry engine reads the row from the field.
  auto criteriaRow = [](const Value& g, int row) {
    if (g.isObject()) g.asObject()->setMember("Subscript", Value::array({Value(row)}));
  };
  say(1, tri("Vizsgálandó időszak dátumhatárai", "Zeitraum der Analyse", "Examined time period"));
  field(1, 30, Value(), "dAlsD", Value());
  field(1, 45, Value(), "dFelsD", Value());
  say(2, tri("Határidő-túllépés (napokban)", "Fristüberschreitung (in Tage)", "Overdue (in days)"));
  field(2, 30, Value(), "also", Value("9999"));
  field(2, 45, Value(), "felso", Value("9999"));
  say(3, tri("Első/Második/További felszólítás", "Erste/Zweite/Weitere Aufforderung", "First/Second/Further notice"));
  field(3, 30, check([] { return oneOf(var("cElso"), " EMT"); }, "{||cElso$' EMT'}"), "cElso", Value("!"));
  if (bido) {
    say(4, tri("Fizető partner kategória kódja", "Bezahlende Kundenkategorie Kode", "Paying customer category code"));
    field(4, 30, Value(), "cKatTol", Value());
    field(4, 45, check([] { return rangeFits(var("cKatTol"), var("cKatIg")); }, "{||Empty(cKatIg).or.cKatTol<=cKatIg}"), "cKatIg",
          Value());
  } else {
    const Value pic = var("cPart_Pic");
    auto partnerArgs = [] {
      return std::vector<Value>{rt::publics::get("partner"), Value(false), Value(true), Value(), Value(2), var("PartFoSp"), Value(2)};
    };
    say(4, tri("Fizető partner kódja", "Bezahlende Kundennummer", "Paying customer code"));
    criteriaRow(field(4, 30, check([partnerArgs] { return codeCheck(partnerArgs()); }, "{||KODELLEDIT(partner,.F.,.T.,NIL,2,PartFoSp,2)}"),
                      "PartTol", pic),
                6);
    criteriaRow(field(4, 45, check([partnerArgs] { return codeCheck(partnerArgs()) && rangeFits(var("PartTol"), var("PartIg")); },
                                   "{||KODELLEDIT(partner,.F.,.T.,NIL,2,PartFoSp,2).and.(Empty(PartIg).or.PartTol<=PartIg)}"),
                      "PartIg", pic),
                6);
  }
  int row = 5;
  const Value uzletag = var("uzletag");
  const bool lineTable = TableDesc::isDescriptor(uzletag);
  if ((lines || dekopa) && lineTable) {
    say(row, tri("Üzletág kód", "Branchennr.", "Branch code"));
    const Value lineCheck = check([] { return codeCheck({var("uzletag"), Value(true), Value(true)}); }, "{||KODELLEDIT(uzletag,.T.,.T.)}");
    field(row, 30, lineCheck, "nUzletagB1", Value("99"));
    field(row, 45, lineCheck, "nUzletagB2", Value("99"));
    ++row;
  } else if (dekopa) {
    say(row, "Üzletág (számla 5.poz)");
    field(row++, 30, Value(), "nUzletagB1", Value("!"));
    say(row, tri("Fizető partner kategória kódja", "Bezahlende Kundenkategorie Kode", "Paying customer category code"));
    field(row++, 30, check([] { return codeCheck({var("pkatkod"), Value(true), Value(true), Value(true)}); },
                           "{||KODELLEDIT(pkatkod,.T.,.T.,.T.)}"),
          "cKatTol", Value("@!"));
  } else if (lines) {
    say(row, tri("Kirend. kód", "Aussenstelle", "Agency code"));
    field(row++, 30, Value(), "nUzletagB1", Value("99"));
  }
  if (currencies) {
    say(row, tri("Devizanem", "Währung", "Currency"));
    field(row++, 30, check([] { return util::logicalIfExists("V_DEVIZA", {Value(true), Value(true)}, true); }, "{||V_DEVIZA(.T.,.T.)}"),
          "cDevNem", Value("@!"));
    say(row, "Forintos (Igen/Nem)");
    get(row++, 30, check([&forint] { return oneOf(Value(forint), " IN"); }, "{||cForint$' IN'}"), forintBlock, "cForint", Value("!"));
  }
  if (bube) {
    say(row, "Főkönyvi szám");
    field(row++, 30, check([] {
      return util::logicalIfExists("KODELLOEDIT", {var("FOKSZ"), Value(true), Value(true), var("nFSzMezo")}, true);
    }, "{||KODELLOEDIT(FOKSZ,.T.,.T.,nFSzMezo)}"), "cFokszam", Value());
  }
  callIfExists("HELPCOLLECT", {frame.getList, Value(), Value(), Value(),
                               arr({Value("DATTOL"), Value("DATIG"), Value("NAPTOL"), Value("NAPIG"), Value("FIGYSORSZ")})});
  // The form read until it is accepted or left.
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    key = static_cast<int>(rt::callFunction("READMODALR", {frame.getList}).numberOr(27));
    if (key == 27 || key == 3) break;
  }
  if (!rt::functionExists("READMODALR")) util::callOrSay("READMODALR", {}, "A beviteli ablak (READMODALR)");
  // The end: the form closed, the date format back, then the list.
  if (!rt::isEmpty(Value(forint))) rt::assignVar("lForint", Value(rt::upper(forint).substr(0, 1) == "I"));
  frame.close();
  // By name: an installation may put a list of its own in its place.
  if (key == 3) rt::callFunction("ADOS_LEV", {Value(kTitle), code, Value(bido), automatic});
}

VAB_REGISTER(finance_debtors_form) {
  rt::registerEntryPoint("ADOS_BE", [](rt::Args a) { return ADOS_BE(a[1], a[2]), Value(); }, 0, 2);
}

}  // namespace vab::finance::debtors
