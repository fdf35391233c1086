// What the settlement routines share inside this folder: key conversion for the link tables,
// the live links of one invoice, the bank document of a link and exact sums in fillér.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "finance/settlement/run_open.h"
#include "platform/rt/value.h"
#include "util/workarea_save.h"

namespace vab::table {
class WorkArea;
}

namespace vab::finance::settle::detail {

// A read-only visit to a table: as TableVisit, and a table this visit had to open is closed
// again, so that a routine that only reads leaves the task's work areas as it found them.
class ReadVisit {
 public:
  ReadVisit(const char* desc, int order);
  ~ReadVisit();
  ReadVisit(const ReadVisit&) = delete;
  ReadVisit& operator=(const ReadVisit&) = delete;
  table::WorkArea* w() const { return visit_ ? visit_->w() : nullptr; }

 private:
  std::string alias_;
  bool wasOpen_ = true;
  std::optional<TableVisit> visit_;
};

using settle::RunOpen;

// "+" (first character) is the sales side.
bool salesDir(const rt::Value& dir);
// The key in the type and width of field `pos` of the table (a number for a character field
// right-aligned as the numbering stores it, a text padded, a text for a numeric field its value).
rt::Value keyFor(table::WorkArea& w, int pos, const rt::Value& key);
// Exact equality of a stored key and a sought one (trailing blanks aside): "12" never is "123".
bool sameKey(const rt::Value& stored, const rt::Value& key);

struct Link {
  rt::Value bank, cash;
  double value = 0;
};
// The live links of one invoice in index order.
std::vector<Link> invoiceLinks(const rt::Value& invoice, bool sales);

struct BankDoc {
  bool found = false;
  double statement = 0;
  std::string kind;
  rt::Date date;
  double amount = 0;
};
BankDoc bankDoc(const rt::Value& serial);
// The kind without its sign is "NBM": settles without a movement on the account.
bool noMovement(const std::string& kind);

int64_t cents(double v);
double fromCents(int64_t u);

}  // namespace vab::finance::settle::detail

namespace vab::finance::settle::detail {

// The record lock of `record` added to the caller's, with the table layer's patience (a second
// of tries, then its question whether to go on). `taken` tells whether this call took it (and
// so must give it back); a lock the caller holds already counts as held.
bool holdRecord(table::WorkArea& w, uint32_t record, bool& taken);

// The open amount of the invoice header that is the current record of `w` (`sales` side):
// ABS(amount due) less ABS(paid), in fillér, under the cover tolerance `tolCents`.
struct OpenAmount {
  int64_t due = 0, paid = 0, open = 0;
  double tolCents = 50;
  std::string currency;
};
OpenAmount openOf(table::WorkArea& w, bool sales);

}  // namespace vab::finance::settle::detail
