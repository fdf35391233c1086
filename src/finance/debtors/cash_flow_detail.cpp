// The documents behind one side of a cash-flow row, in a work table of the cash-flow window that
// the first detail makes and every later one empties; Enter opens a document, F5 the payments
// of an invoice.
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/common/helpers.h"
#include "finance/debtors/cash_flow.h"
#include "finance/debtors/doc_kinds.h"
#include "finance/settlement/invoice_total.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/work_table_files.h"
#include "util/workarea_save.h"

namespace vab::finance::debtors {

using rt::Value;
using util::callIfExists;

namespace {

Value block(std::function<Value()> fn, const char* text) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, text));
}

int numberWidth() { return util::varValue("lEv2000").logicalOr(true) ? 10 : 8; }

int partnerWidth() {
  const Value pic = util::varValue("cPart_Pic");
  const size_t n = pic.isString() ? rt::utf8Length(pic.asString()) : 0;
  return n > 0 ? static_cast<int>(n) : 4;
}

Value fieldTitles() {
  return Value::array({Value(txt("Bizonylattípus", "Beleg typ", "Voucher type")),
                       Value(txt("Bizonylat-;szám", "Beleg-;nr.", "Voucher-;nr.")),
                       Value(txt("Partner neve", "Kundenname", "Customer")), Value(txt("Fizetendő", "Zu bezahlen", "To pay")),
                       Value(txt("Bizonylat;összege", "Beleg;Wert", "Voucher;value")), Value(""),
                       Value(txt("Fizetési;határidő", "Zahlungs-;frist", "Due;date")), Value("Szállítói;számlaszám")});
}

// The work table's names as the cash-flow window keeps them; outside a window they are this
// call's own (`own` declares them and the files go when the call ends).
struct DetailVars {
  std::optional<rt::PrivateScope> own;
  std::optional<util::WorkTableFiles> ownFiles;

  DetailVars() {
    if (rt::varExists("cID")) return;
    own.emplace();
    for (const char* name : {"cID", "DbNev", "DBFile", "nWork", "cDrive"}) own->declare(name);
  }
  ~DetailVars() {
    if (!own) return;
    ownFiles.emplace();
    const Value id = util::varValue("cID");
    if (id.isString() && !id.asString().empty()) {
      ownFiles->path = util::varValue("cDrive").stringOr("") + id.asString();
      ownFiles->area = static_cast<int>(util::varValue("nWork").numberOr(0));
    }
    ownFiles.reset();  // closes and erases, before the names go
  }
};

// The work table made current and empty; false when it could not be made (said already).
bool prepareTable() {
  auto& areas = table::workAreas();
  const Value id = util::varValue("cID");
  if (id.isString() && !id.asString().empty()) {
    const int n = static_cast<int>(util::varValue("nWork").numberOr(0));
    if (table::WorkArea* w = areas.area(n)) {
      areas.select(n);
      w->zap();
      return true;
    }
  }
  try {
    const WorkName claimed = claimWorkName("WS");
    // Claimed: from here on the window's end erases it, whatever follows.
    rt::assignVar("cID", Value(claimed.id));
    rt::assignVar("DbNev", Value(claimed.id));
    rt::assignVar("cDrive", Value(claimed.path.substr(0, claimed.path.size() - claimed.id.size())));
    table::createTable(claimed.path + ".DBF",
                       {{"W1", 'C', 19, 0}, {"W2", 'C', numberWidth(), 0}, {"W3", 'N', partnerWidth(), 0}, {"W4", 'N', 13, 2},
                        {"W5", 'N', 13, 2}, {"W6", 'C', 2, 0}, {"W7", 'D', 8, 0}, {"W8", 'C', 15, 0}},
                       table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = claimed.path + ".DBF";
    spec.shared = false;
    spec.engine = table::Engine::DbfNtx;
    const int area = areas.use(spec, 0);
    if (area == 0) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "VFORG", "Open error", {Value(claimed.id)}));
    rt::assignVar("nWork", Value(area));
    const Value titles = fieldTitles();
    rt::assignVar("DBFile", makeDescriptor(TableHead{claimed.id, "", false, {}}, titles, titles));
    areas.select(area);
    return true;
  } catch (const rt::RuntimeError&) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A munkaállomány nem hozható létre !")});
    return false;
  }
}

}  // namespace

void VFORG(const Value& row, const Value& side) {
  const Value items = ELEME(row, 5);
  if (!items.isArray() || items.asArray()->items.empty()) {
    VNINCSADAT();
    return;
  }
  const bool expense = !rt::isEmpty(side);
  CurrentAreaBack areaBack;
  DetailVars vars;
  if (!prepareTable()) return;
  auto& areas = table::workAreas();
  const int area = static_cast<int>(util::varValue("nWork").numberOr(0));
  table::WorkArea& w = *areas.area(area);

  const Value savedKeys = callIfExists("SAVSETK");
  struct KeysBack {
    Value saved;
    ~KeysBack() { callIfExists("RESTSETK", {saved}); }
  } keysBack{savedKeys};

  const size_t width = static_cast<size_t>(numberWidth());
  for (const Value& it : items.asArray()->items) {
    if (!it.isArray()) continue;
    const std::string kind = ELEME(it, 1).stringOr("");
    if (kind.size() < 2 || kind[1] != (expense ? '-' : '+')) continue;
    if (!w.append()) break;
    w.fieldPut(1, Value(BIZNEV(Value(kind))));
    const Value number = ELEME(it, 2);
    const std::string text = number.isString() ? number.asString() : DATATOSTR(number);
    w.fieldPut(2, Value(rt::padr(rt::utf8Left(text, width), width)));
    w.fieldPut(3, Value::number(ELEME(it, 3).numberOr(0)));
    w.fieldPut(4, Value::number(ELEME(it, 4).numberOr(0), 2));
    if (const Value due = ELEME(it, 5); due.isDate()) w.fieldPut(7, due);
    {
      CurrentAreaBack keep;
      const double gross = settle::SZLAOSSZKIF(number);
      if (gross > 0) w.fieldPut(5, Value::number(gross, 2));
    }
    w.fieldPut(6, Value(kind));
  }
  w.goTop();
  w.commit();
  if (w.lastRec() == 0) {
    VNINCSADAT();
    return;
  }

  const Value desc = util::varValue("DBFile");
  const std::string label(rt::alltrim(ELEME(row, 1).stringOr("")));
  std::string title;
  if (!label.empty() && label[0] >= '0' && label[0] <= '9')
    title = txt("Várható ", "Hoffentlich ", "Expected ") +
            (expense ? txt("kiadások", "Ausgabe", "Expenses") : txt("bevételek", "Einnahme", "Incomings")) + " " + label + "-n";
  else
    title = " " + label;
  if (TableDesc::isDescriptor(desc)) TableDesc(desc).head().at(2) = Value(title);

  std::vector<Value> cols{Value(1), Value(7), Value(2),
                          Value::array({util::varValue("partner"), Value(3), Value(3)}), Value(4), Value(5)};
  if (expense) cols.emplace_back(8);
  const Value columns = Value::array(cols);
  const Value sums = Value::array({Value(4), Value(5)});

  const Value previousF5 = callIfExists("SETKEY_R", {Value(-4), block([area] {
                                                       table::WorkArea* c = table::workAreas().area(area);
                                                       if (c && !c->eof()) VPFORGLIST(c->fieldGet(2), c->fieldGet(6));
                                                       return Value();
                                                     }, "{||VPforgList(FieldGet(2),FieldGet(6))}")});
  Value grouping;
  const bool hasGrouping = rt::findVar("SMTagol", grouping);
  if (hasGrouping) rt::assignVar("SMTagol", Value(true));
  struct Back {
    Value f5, grouping;
    bool hasGrouping;
    ~Back() {
      callIfExists("SETKEY_R", {Value(-4), f5});
      if (hasGrouping) rt::assignVar("SMTagol", grouping);
    }
  } back{previousF5, grouping, hasGrouping};

  const std::string help = WMG("KSP") + ",F5:" + txt("Bankbiz./Pénztárbiz.", "Belege", "Vouchers");
  const Value window = Value::array({Value(2), Value(1), Value(23), Value(76), Value(), Value(true), Value(3), Value(1)});
  const Value colours = Value::array({block([] {
    table::WorkArea* c = table::workAreas().currentArea();
    return c && c->deleted() ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
  }, "{||if(Deleted(),{1,2},{3,4})}")});
  const Value enter = block([area] {
    table::WorkArea* c = table::workAreas().area(area);
    if (c && !c->eof()) VBIZDISP(c->fieldGet(2), c->fieldGet(6));
    return Value();
  }, "{||VBizDisp(FieldGet(2),FieldGet(6))}");
  areas.select(area);
  util::callOrSay("KODBROWSE",
                  {desc, window, Value::array({Value(title), Value(help)}), columns, sums, Value(), Value(), colours,
                   Value(false), Value(), Value(), enter, Value(), Value::array(std::vector<Value>(cols.size(), Value(false)))},
                  txt("A bizonylatok listája", "Die Belegliste", "The document list"));
}

void VPFORGLIST(const Value& number, const Value& kind) {
  CurrentAreaBack back;
  if (kind.stringOr("").starts_with("S"))
    util::callOrSay("SZFIZET", {number, Value("+")}, txt("A számla kifizetései", "Die Zahlungen der Rechnung", "The invoice's payments"));
}

VAB_REGISTER(finance_debtors_cash_flow_detail) {
  using rt::Args;
  rt::registerFunction("VFORG", [](Args a) {
    VFORG(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("VPFORGLIST", [](Args a) {
    VPFORGLIST(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::finance::debtors
