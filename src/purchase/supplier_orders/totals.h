// The arithmetic behind the supplier-order item form: the totals of one order per VAT rate, the
// values of the form's computed entries (the edited line and the order's running totals), the
// browse footers, the re-evaluation of computed entries, the unit price proposed from the
// article and the article fields of a line. The totals are kept by the item form that shows
// them: two item forms (two windows, or two threads) never share figures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// The totals of the order last summed.
struct OrderTotalsCache {
  rt::Value number;  // NIL before the first call
  bool offer = false;
  std::vector<std::string> codes;  // VAT codes in order of first appearance
  std::vector<double> nets, vats;  // parallel to codes
  double net = 0;
  bool domestic = true;
};

// What the form's computed entries remember of the line being edited and the order it is in.
struct LineValuesCache {
  rt::Value order;  // the order met last; kept when the line values are forgotten
  rt::Value item;   // aGet[2] of the line the start values belong to; NIL: none
  double startNet = 0, startGross = 0;
  bool totalsKept = false;
  double netTotal = 0, grossTotal = 0;
};

// The totals one item form keeps, and the routines that read and fill them.
class ItemTotals {
 public:
  // The order's totals (the item table of the order or offer current): with `vatCode` a text,
  // that code's net (`net`) or VAT; else the order's net or gross, rounded to the decimals of
  // forint or of currency totals. `refresh` sums the items again even for the order kept.
  double RENDOSSZ(const rt::Value& number, bool net, const rt::Value& vatCode, bool refresh);
  // A computed entry of the item form: "N", "A", "B" of the edited line, "SN", "SA", "SB" of the
  // order, corrected by the line's change in modes 1 and 2. Mode 0 forgets the line and the
  // totals (true).
  rt::Value TESZAM(const rt::Value& nJel, const rt::Value& order, const rt::Value& kind, const rt::Value& rate);
  // The footer of a browse column: 1 net (sums the order again), 2 VAT, 3 gross.
  std::string STETSUMSTR(const rt::Value& kind, const rt::Value& column);

  const OrderTotalsCache& totals() const { return totals_; }

 private:
  OrderTotalsCache totals_;
  LineValuesCache line_;
  double footerNet_ = 0, footerGross_ = 0;
};

// The totals of the item form open in this task (the innermost one); the task's own when none
// is open.
std::shared_ptr<ItemTotals> currentItemTotals();

// Makes `totals` the current task's item-form totals while it lives.
class ItemFormTotals {
 public:
  explicit ItemFormTotals(std::shared_ptr<ItemTotals> totals);
  ~ItemFormTotals();
  ItemFormTotals(const ItemFormTotals&) = delete;
  ItemFormTotals& operator=(const ItemFormTotals&) = delete;
};

// Computed entries of TBFldVez from `from` (default 1) to `to` (default the last) evaluated into
// aGet and shown; always true.
bool SKSTETSZAM(const rt::Value& from = {}, const rt::Value& to = {});
// The unit price proposed after the article entry: its last purchase price, else its
// settlement price, when the installation or "BSARSET.TXT" asks for it; always true.
bool SRARSET();
// Field `field` (6: the VAT code) of the article in aGet[3]; " 0" with a currency multiplier.
rt::Value STAGKIF(const rt::Value& field, const rt::Value& rate = {});
// The same for the article in field 3 of the current record.
rt::Value SAGKIF(const rt::Value& field, const rt::Value& rate = {});
// Field `field` of the alternate article table for field 3 of the current record; its VAT code
// as valid at the completion date.
rt::Value AGKIFB(const rt::Value& field);
// Supplier orders carry no header discount.
double STSZFENG();

namespace totals_detail {
// Forgets the price-default switch, as a new run would (tests).
void forgetPriceSwitch();
}  // namespace totals_detail

}  // namespace vab::purchase::supplier_orders
