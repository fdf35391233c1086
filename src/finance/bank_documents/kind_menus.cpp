// The kind menus that start the entry of new bank documents: the own-transfer menu (kind "-AT ")
// and the non-bank menu (a kind described "Nem banki"). Each either opens the bank document
// window for a document not linked to invoices or an invoice selection, which ends by opening
// the window with the chosen invoices.
#include "db/access/access.h"
#include "finance/bank_documents/kinds.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/bank_switches.h"
#include "finance/tables/record_keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::finance::bank {

using rt::Value;

namespace {

Value states(bool withZero) {
  std::vector<Value> s;
  if (withZero) s.emplace_back(0);
  for (int n : {2, 3, 5}) s.emplace_back(n);
  return Value::array(std::move(s));
}

Value winSpec(int right) {
  return Value::array({Value(6), Value(20), Value(16), Value(right), Value(), Value(true), Value(9), Value(1), Value(-1)});
}

int box(const Value& items, const Value& tips, const std::string& title, const Value& win) {
  const Value choice = util::callIfExists("BOXMENU", {items, tips, Value(title), Value(1), win, Value(2)});
  util::callIfExists("MENUZAR", {win});
  return static_cast<int>(choice.numberOr(0));
}

const char* const kSalesWhat = "A vevői számla választás";
const char* const kSupplierWhat = "A szállítói számla választás";

// The sales or the supplier selection by the kind's direction ("+" sales, else supplier); in
// credit-note mode the other side's selection and true as the fifth argument.
void selection(const std::string& kind, bool sales, bool credit, bool withZero) {
  std::vector<Value> args{states(withZero), Value(kind)};
  if (credit) args.insert(args.end(), {Value(), Value(), Value(true)});
  if (sales) util::callOrSay("SZLASEL", std::move(args), kSalesWhat);
  else util::callOrSay("BSZLASEL", std::move(args), kSupplierWhat);
}

// The invoice selections' work tables, shared by one menu run and dropped at its end.
struct SelectionTables {
  rt::PrivateScope scope;
  SelectionTables() {
    for (const char* n : {"nWorks", "cIds", "nWorksJ", "cIdsJ", "nWorkb", "cIdb", "nWorkbJ", "cIdbJ"}) scope.declare(n, Value());
  }
  ~SelectionTables() { SELWDEL("M"); }
};

}  // namespace

void BANKBIZK() {
  SelectionTables tables;
  const std::string kind = "-AT ";
  const Value items = Value::array({Value::array({Value("Szállítói számla teljesítése")}),
                                    Value::array({Value("Nem kapcsolódik számlához")}),
                                    Value::array({Value("Vevői jóváírás teljesítése")})});
  const Value tips = Value::array({Value("Lerögzített szállítói számla kiegyenlítése"),
                                   Value("Nem kapcsolódik számlához/még nem rögzítettük a számlát"),
                                   Value("Vevői jóváíró számla  kiegyenlítése")});
  for (;;) {
    const int choice = box(items, tips, "Saját átutalás", winSpec(60));
    if (choice == 1) {
      selection(kind, isReceipt(kind), false, !BBELLENORZ());
    } else if (choice == 2) {
      // Opened again as long as a document was saved.
      while (util::callOrSay("BBIZ_KARB", {Value(0), Value(1), Value::array({Value(kind)}), Value("S"), Value(false)},
                             "A bankbizonylat ablak")
                 .logicalOr(false)) {
      }
    } else if (choice == 3) {
      selection(kind, !isReceipt(kind), true, true);
    } else {
      break;
    }
  }
}

void BANKBIZNB() {
  if (!TableDesc::isDescriptor(bankbiz())) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A bankbizonylatok ebben a telepítésben nincsenek meg !")});
    return;
  }
  SelectionTables tables;
  const char* const pair[] = {"Értékesítési ", "Beérkező "};
  for (;;) {
    const Value picked = BANKBIZT(Value(std::string(kNemBanki)));
    if (!picked.isArray() || picked.asArray()->items.empty() || rt::isEmpty(picked.asArray()->at(1))) break;
    const std::string code = picked.asArray()->at(1).stringOr("");
    const int dir = code.starts_with("-") ? 2 : 1;
    const std::string title = std::string(dir == 2 ? "Kiadás" : "Bevétel") + " jellegű bizonylat";
    const std::string first = std::string(pair[dir - 1]) + "számlához kapcsolódik";
    const std::string second = std::string(pair[2 - dir]) + "jóváíráshoz kapcsolódik";
    const Value items = Value::array({Value::array({Value(first)}), Value::array({Value(second)})});
    const Value tips = Value::array({Value("Korábban rögzített számla kiegyenlítése"), Value("A bizonylat jóváírás kiegyenlítése")});
    const int choice = box(items, tips, title, winSpec(57));
    // The entry text decides the side: "Értékesítési " the sales invoices, "Beérkező " the
    // supplier ones.
    if (choice == 1) selection(code, first.starts_with("Értékesítési "), false, true);
    else if (choice == 2) selection(code, second.starts_with("Értékesítési "), true, true);
  }
}

VAB_REGISTER(finance_bank_kind_menus) {
  rt::registerEntryPoint("BANKBIZK", [](rt::Args) { BANKBIZK(); return Value(); }, 0, 0);
  rt::registerEntryPoint("BANKBIZNB", [](rt::Args) { BANKBIZNB(); return Value(); }, 0, 0);
}

}  // namespace vab::finance::bank
