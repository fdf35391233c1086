// The recomputation of the currency stock check list's keys: from the voucher under the cursor
// on, the expense rates and the stocks (F5) or the stocks only (F6).
#include <string>

#include "finance/cash_closing/currency_stock.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/invoices/closed_period.h"
#include "util/byname.h"

namespace vab::finance::closing {

using rt::Value;

namespace {

constexpr int kDate = 3;          // PTDATUM
constexpr int kPostingMark = 20;  // the posting mark of the installation whose vouchers carry it there

void say(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

bool yes(const Value& answer) {
  const std::string a = answer.stringOr("");
  return !a.empty() && std::string_view("IJY").find(static_cast<char>(rt::upper(a.substr(0, 1))[0])) != std::string_view::npos;
}

}  // namespace

void PBDEVUSZ(const std::string& cDev, int nKeszlPos, const Value& lCsakKeszlArg, int nWork) {
  const bool stockOnly = !lCsakKeszlArg.isNil() && lCsakKeszlArg.logicalOr(true);
  const std::string question = std::string("Az adott pénztárbizonylattól|újraszámítja ") +
                               (stockOnly ? "a készleteket ?" : "az árfolyamot és a készleteket ?");
  if (!yes(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value("IN")}))) return;
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || t->eof()) return;
  bool allowed = true;
  if (util::logicalIfExists("LVOGAP", {}, false) && !stockOnly) {
    allowed = t->fieldCount() >= kPostingMark && rt::alltrim(t->fieldGet(kPostingMark).stringOr("")).empty();
  } else if (util::logicalIfExists("ONLFELAD", {}, false)) {
    allowed = true;
  } else if (!stockOnly) {
    const int back = table::workAreas().current();
    allowed = sales::NAPDELL(t->fieldGet(kDate));
    table::workAreas().select(back);
  }
  if (!allowed) {
    say("Feladott bizonylat nem értékelhető át !");
    return;
  }
  PTDEVKESZL(cDev, 2, nKeszlPos, Value(), true, stockOnly, nWork);
}

VAB_REGISTER(finance_closing_stock_check) {
  rt::registerFunction(
      "PBDEVUSZ",
      [](rt::Args a) {
        PBDEVUSZ(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0)), a[3], static_cast<int>(a[4].numberOr(0)));
        return Value();
      },
      2, 4);
}

}  // namespace vab::finance::closing
