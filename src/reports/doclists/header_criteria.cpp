#include "reports/doclists/header_criteria.h"

#include <span>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;

namespace {

Value numbers(std::initializer_list<int> ns) {
  std::vector<Value> v;
  for (int n : ns) v.emplace_back(n);
  return Value::array(std::move(v));
}

Value windowOf(bool beside, int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true),
                       beside ? numbers({10, 0}) : Value(3), Value(1)});
}

void add(HeaderCriteriaPlan& p, int field, const Value& spec) {
  p.fields.asArray()->items.emplace_back(field);
  p.specs.asArray()->items.push_back(spec);
}

}  // namespace

HeaderCriteriaPlan headerCriteriaPlan(HeaderKind kind, double placement) {
  const bool beside = placement != 0;
  const table::WorkArea* wa = table::workAreas().currentArea();
  HeaderCriteriaPlan p;
  p.fields = Value::array();
  p.specs = Value::array();
  switch (kind) {
    case HeaderKind::Invoices: {
      p.table = "szlafej";
      p.title = txt("Számlafejek leválogatása", "Rechnungskopfselektion", "Invoice header selection");
      p.window = beside ? windowOf(true, 2, 20, 19, 77) : windowOf(false, 2, 1, 18, 57);
      p.distance = 15;
      p.width = 30;
      add(p, 23, lineSpec(true, siteCheck()));
      for (int f : {1, 2, 3, 4}) add(p, f, lineSpec(true));
      add(p, 5, lineSpec(false, partnerCheck(true)));
      add(p, 6, lineSpec(false, partnerCheck(true)));
      add(p, 7, Value());
      add(p, 8, lineSpec(false, bankCheck()));
      add(p, 9, Value());
      add(p, 10, lineSpec(false, paymentModeCheck(), Value("@!")));
      add(p, 12, lineSpec(true));
      add(p, 17, Value());
      add(p, 22, lineSpec(true));
      add(p, 19, lineSpec(false, currencyCheck(), Value("@!")));
      if (const int contract = wa ? wa->fieldPos("SZERZSZAM") : 0; contract > 0) add(p, contract, lineSpec(true));
      break;
    }
    case HeaderKind::Orders:
      p.table = "rendfej";
      p.title = txt("Rendelésfejek leválogatása", "Bestellungskopfselektion", "Order header selection");
      p.window = beside ? windowOf(true, 3, 20, 17, 77) : windowOf(false, 1, 1, 15, 58);
      p.distance = 15;
      p.width = 28;
      add(p, 1, lineSpec(true, siteCheck()));
      add(p, 2, lineSpec(true));
      add(p, 3, lineSpec(true));
      add(p, 4, Value());
      add(p, 5, Value());
      add(p, 6, lineSpec(false, partnerCheck(false)));
      add(p, 7, lineSpec(false, partnerCheck(false)));
      add(p, 8, lineSpec(true));
      add(p, 9, lineSpec(false, paymentModeCheck(), Value("@!")));
      add(p, 10, Value());
      add(p, 11, lineSpec(false, deliveryModeCheck()));
      add(p, 12, Value());
      add(p, 13, Value());
      add(p, 15, lineSpec(false, currencyCheck(), Value("@!")));
      break;
    case HeaderKind::Supplies: {
      p.table = "Bszfej";
      p.title = txt("Beszállító fejek leválogatása", "Einlieferungskopfselektion", "Incoming supplies header selection");
      p.window = beside ? windowOf(true, 3, 20, 14, 77) : windowOf(false, 1, 1, 12, 58);
      p.distance = 18;
      p.width = 35;
      add(p, 1, lineSpec(true, siteCheck()));
      for (int f : {2, 3, 4}) add(p, f, lineSpec(true));
      add(p, 5, lineSpec(false, partnerCheck(false)));
      add(p, 6, lineSpec(false, currencyCheck(), Value("@!")));
      for (int f : {7, 8, 9}) add(p, f, lineSpec(true));
      add(p, 10, Value());
      const int count = wa ? wa->fieldCount() : 0;
      if (count >= 14) add(p, 14, lineSpec(true));
      if (count >= 15) {
        add(p, 15, lineSpec(true));
        rt::Array& w = *p.window.asArray();
        w.at(1) = Value::number(w.at(1).numberOr(0) - 1);
      }
      break;
    }
    case HeaderKind::OwnOrders:
      p.table = "Srendfej";
      p.title = txt("Saját rendelésfejek leválogatása", "Eigene Bestellungskopfselektion", "Own orders header selection");
      p.window = beside ? windowOf(true, 3, 20, 15, 77) : windowOf(false, 1, 1, 13, 58);
      p.distance = 15;
      p.width = 20;
      add(p, 1, lineSpec(true, siteCheck()));
      add(p, 2, lineSpec(true));
      add(p, 3, lineSpec(true));
      add(p, 4, Value());
      add(p, 5, Value());
      add(p, 6, lineSpec(false, partnerCheck(false)));
      add(p, 7, lineSpec(true));
      add(p, 8, lineSpec(false, paymentModeCheck(), Value("@!")));
      add(p, 9, Value());
      add(p, 10, lineSpec(false, deliveryModeCheck()));
      add(p, 11, Value());
      break;
  }
  return p;
}

Value headerCriteria(HeaderKind kind, const Value& placement) {
  const CurrentAreaBack back;
  const char* names[] = {"szlafej", "rendfej", "Bszfej", "Srendfej"};
  const Value desc = util::varValue(names[static_cast<int>(kind)]);
  const double place = placement.numberOr(0);
  const bool opened = TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(1));
  HeaderCriteriaPlan p = headerCriteriaPlan(kind, place);
  Value rows;
  std::vector<Value> args{placement.isNumeric() ? placement : Value(0), desc, p.window, Value(p.title), p.fields, p.specs,
                          Value(p.distance), Value(p.width), Value(), Value(), Value("")};
  if (opened && rt::functionExists("GENLEV"))
    rows = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  else if (opened)
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A leválogatás nem érhető el ebben a változatban.")});
  if (!rows.isArray()) rows = Value::array();
  return Value::array({rows, p.fields, Value(p.title), args[10].isString() ? args[10] : Value("")});
}

VAB_REGISTER(doclists_header_criteria) {
  rt::registerFunction("SZLAF_LEV2", [](Args a) { return headerCriteria(HeaderKind::Invoices, a[1]); }, 0, 1);
  rt::registerFunction("RENDF_LEV2", [](Args a) { return headerCriteria(HeaderKind::Orders, a[1]); }, 0, 1);
  rt::registerFunction("BSZF_LEV2", [](Args a) { return headerCriteria(HeaderKind::Supplies, a[1]); }, 0, 1);
  rt::registerFunction("SRENDF_LEV2", [](Args a) { return headerCriteria(HeaderKind::OwnOrders, a[1]); }, 0, 1);
}

}  // namespace vab::doclists
