// The customer credit check of the invoice header form over the receivables table KINTLEV (kept
// by installations that fill it from outside): the warning colours of the customer-code field and
// the customer's debts window.
#include <cstdint>
#include <functional>
#include <string>

#include "finance/tables/form_detail.h"
#include "finance/tables/form_helpers.h"
#include "platform/gui/focus.h"
#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/msgbox.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr long kOverLimit = 7, kBlocked = 3, kNormal = gui::colour::White;

Value formValue(int n) {
  Value aGet;
  if (!rt::findVar("aGet", aGet) || !aGet.isArray() || aGet.asArray()->size() < static_cast<size_t>(n)) return {};
  return aGet.asArray()->at(n);
}

// The entry-field control of a GET object (its cargo), null when it has none.
gui::Control* controlOfGet(const Value& get) {
  if (!get.isObject()) return nullptr;
  const Value cargo = form::objMember(get, "cargo");
  return cargo.isObject() ? dynamic_cast<gui::Control*>(cargo.asObject().get()) : nullptr;
}

gui::Control* activeControl() { return controlOfGet(callIfExists("XGETACTIVE")); }

// The customer's value and outstanding totals, summed in whole fillér; seated on the first of
// his records (found false: none). The caller stands in the receivables table.
struct FfDebts {
  bool found = false;
  double value = 0, outstanding = 0;
};

FfDebts sumDebts(table::WorkArea& w, const Value& customer) {
  FfDebts d;
  if (!w.seek(customer, false)) return d;
  d.found = true;
  int64_t value = 0, outstanding = 0;
  while (!w.eof() && rt::valuesEqual(w.fieldGet(2), customer, true)) {
    value += rt::money::units(w.fieldGet(3).numberOr(0), 2);
    outstanding += rt::money::units(w.fieldGet(4).numberOr(0), 2);
    w.skip(1);
  }
  d.value = rt::money::value(value, 2);
  d.outstanding = rt::money::value(outstanding, 2);
  return d;
}

bool overLimits(const FfDebts& d) { return rt::money::compare(d.value, 500000) > 0 || rt::money::compare(d.outstanding, 50000) > 0; }

Value blockOf(std::function<Value()> fn, std::string text = {}) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }, std::move(text)));
}

Value sumFooter(double total) {
  return Value(rt::CodeBlock::fromFunction([total](Args a) { return Value(detail::financeColSumText(total, a[1])); }));
}

}  // namespace

bool KINTLEVELL() {
  if (!rt::varExists("KINTLEV")) return true;
  bool warn = false;
  const Value customer = formValue(5);
  if (!rt::isEmpty(customer)) {
    Value save, area;
    if (DBSET(rt::publics::get("kintlev"), save, Value(1), &area)) {
      {
        DeletedHidden hidden;
        if (table::WorkArea* w = table::workAreas().currentArea()) warn = overLimits(sumDebts(*w, customer));
      }
      DBREST(save);
    }
  }
  if (gui::Control* c = activeControl(); c && warn) c->setColorBG(kOverLimit);
  return true;
}

bool TILTJELZ(bool blocked) {
  if (gui::Control* c = activeControl(); c && blocked) c->setColorBG(kBlocked);
  return true;
}

bool RESETFIGYJEL() {
  if (gui::Control* c = activeControl(); c && c->colorBG() != kNormal) c->setColorBG(kNormal);
  if (gui::Control* c = controlOfGet(callIfExists("GETPOS", {Value(6)})); c && c->colorBG() != kNormal) c->setColorBG(kNormal);
  return true;
}

void KSZPFORGT(const Value&) {
  const Value active = callIfExists("XGETACTIVE");
  const Value credit = util::varValue("lJovair");
  rt::PrivateScope scope;
  scope.declare("aTetSumBlock");
  const Value customer = formValue(5);
  if (rt::isEmpty(customer)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A vevőkód mező még nincs kitöltve !")});
  } else {
    const Value kintlev = rt::publics::get("kintlev");
    Value save, area;
    if (DBSET(kintlev, save, Value(1), &area)) {
      {
        DeletedHidden hidden;
        table::WorkArea* w = table::workAreas().currentArea();
        const FfDebts d = w ? sumDebts(*w, customer) : FfDebts{};
        if (!d.found) {
          util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs tartozása a vevőnek !")});
        } else {
          w->seek(customer, false);
          const int areaNo = w->number();
          const Value top = blockOf([areaNo, customer] {
            table::WorkArea* a = table::workAreas().area(areaNo);
            return Value(!a || a->bof() || rt::compareValues(a->fieldGet(2), customer) < 0);
          });
          const Value bottom = blockOf([areaNo, customer] {
            table::WorkArea* a = table::workAreas().area(areaNo);
            return Value(!a || a->eof() || rt::compareValues(a->fieldGet(2), customer) > 0);
          });
          // The customer's name heads this window only: the shared descriptor keeps its title,
          // so another window showing the receivables meanwhile is not retitled.
          const std::string title = std::string(rt::rtrim(lookup::KODKIF(rt::publics::get("partner"), customer, Value(2), Value(false)).stringOr(""))) +
                                    " tartozásai";
          Value desc = kintlev;
          if (kintlev.isArray() && kintlev.asArray()->size() > 0 && kintlev.asArray()->at(1).isArray()) {
            auto copy = std::make_shared<rt::Array>(*kintlev.asArray());
            auto head = std::make_shared<rt::Array>(*copy->at(1).asArray());
            if (head->size() >= 2) head->at(2) = Value(title);
            copy->at(1) = Value(head);
            desc = Value(copy);
          }
          const Value keys = callIfExists("SAVSETK");
          const Value enter = blockOf([areaNo] {
            table::WorkArea* a = table::workAreas().area(areaNo);
            if (!a || a->eof()) return Value();
            return util::callOrSay("SZAMLAKARB", {a->fieldGet(1), Value(4)}, "A számla karbantartása");
          });
          std::vector<Value> cols;
          if (w->fieldCount() > 4) {
            cols = {Value(1), Value(5), Value(6), Value(3), Value(4)};
          } else {
            auto lookupCol = [areaNo](int field, const char* heading) {
              return Value::array({Value(heading), blockOf([areaNo, field] {
                                     table::WorkArea* a = table::workAreas().area(areaNo);
                                     if (!a || a->eof()) return Value();
                                     return lookup::KODKIF(rt::publics::get("szlafej"), a->fieldGet(1), Value(field), Value(false));
                                   }),
                                   Value("D")});
            };
            cols = {Value(1), lookupCol(2, "Szállítás;dátuma"), lookupCol(4, "Fizetési;határidő"), Value(3), Value(4)};
          }
          rt::assignVar("aTetSumBlock", Value::array({Value::array({Value(4), sumFooter(d.value)}),
                                                      Value::array({Value(5), sumFooter(d.outstanding)})}));
          Value browse;
          std::vector<Value> args{desc,
                                  Value::array({Value(2), Value(13), Value(17), Value(76), Value(), Value(true), Value(3), Value(1)}),
                                  Value::array({Value(title), callIfExists("WMG", {Value("KS")})}),
                                  Value::array(std::move(cols)),
                                  browse,
                                  Value(),
                                  Value(false),
                                  Value(),
                                  Value(false),
                                  top,
                                  bottom,
                                  enter,
                                  Value(),
                                  Value::array(std::vector<Value>(5, Value(false)))};
          util::callOrSay("TETBROWSE", std::move(args), "A tartozások listája");
          callIfExists("RESTSETK", {keys});
        }
      }
      DBREST(save);
    }
  }
  if (active.isObject()) {
    const Value cargo = form::objMember(active, "cargo");
    if (cargo.isObject())
      if (auto c = std::dynamic_pointer_cast<gui::Control>(cargo.asObject())) gui::setAppFocus(c);
  }
  if (rt::varExists("lJovair")) rt::assignVar("lJovair", credit);
}

VAB_REGISTER(finance_credit_check) {
  rt::registerFunction("KINTLEVELL", [](Args) { return Value(KINTLEVELL()); }, 0, 0);
  rt::registerFunction("TILTJELZ", [](Args a) { return Value(TILTJELZ(a[1].logicalOr(false))); }, 0, 1);
  rt::registerFunction("RESETFIGYJEL", [](Args) { return Value(RESETFIGYJEL()); }, 0, 0);
  rt::registerFunction("KSZPFORGT", [](Args a) {
    KSZPFORGT(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::finance
