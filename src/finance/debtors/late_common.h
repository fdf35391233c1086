// What the late payers' lists and the own late payments' list share: the column blocks built
// from C++ code, the criteria the forms leave as PRIVATE variables, the partner sort key, the
// run's work table and keys given back however the list ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::finance::debtors::detail {

// Hot-key codes of the browse keys.
constexpr int kF4 = -3, kF5 = -4, kF6 = -5, kF9 = -8;

rt::Value block(std::function<rt::Value()> fn, std::string src);
// A computed column {heading, block, type}.
rt::Value computed(const std::string& heading, std::function<rt::Value()> fn, const char* type, std::string src);
rt::Value arr(std::vector<rt::Value> items);

// The PRIVATE (or PUBLIC) variable; NIL when there is none.
rt::Value var(const char* name);
// Row `row` of the criteria array, grown to hold it, set to {from, to}.
void setPair(const rt::Value& aFelt, size_t row, const rt::Value& from, const rt::Value& to = {});
// The caller's criteria `aFelt`, rows 1-11 made, with the rows both late lists share: 2 late,
// 3 the due dates, 4 the days late, 5 a non-zero amount, 6 the partners, 8 domestic or export
// (from `lBelf`), 9 countable, 10 below state 6. Row 11 is left to the caller.
rt::Value lateCriteria();

// The days between two dates (a - b); 0 when either is empty.
int dayDiff(const rt::Value& a, const rt::Value& b);
// Field n of the header area's current record (NIL past its fields).
rt::Value fieldOf(int area, int n);
// The sign of the header area's current record (ELOJEL).
int signOf(int area);
// `value` times the sign of the current record, to the fillér.
double signedAmount(int area, int field);

// The sort and group key of a partner: the short name, then the code, so that two partners of
// one short name never share a group, a letter or a subtotal.
std::string partnerKey(const rt::Value& code);

// The field's position in the table of a PUBLIC descriptor; 0 when the table has no such field
// or cannot be opened.
int fieldPosIn(const char* desc, const char* field);
// The business-line selection column of the header: the field itself when numeric, else its
// value read as a number (the codes are numbers).
rt::Value businessLineColumn(int area, int pos);
// The title suffix naming the business-line range: chr(255) + "Üzletág : " + names.
std::string businessLineSuffix(const rt::Value& from, const rt::Value& to);

// The routines a list cannot be right without; the first missing one is named to the user
// (once) and false returned.
bool routinesThere(const std::vector<std::pair<const char*, const char*>>& names);

// Three print choices handed by reference from one letter of a list to the next.
struct PrintChoices {
  rt::Value direct, pdf, folder;
};
// Calls a letter routine (work area, work-table record, partner, the three choices by
// reference); a missing one is named.
void letter(const char* name, const std::string& what, int work, const rt::Value& partner, PrintChoices& choices);

// One list run: the function keys saved and given back, the work table deleted, the header area
// selected again, whichever way the run ends.
class ListRun {
 public:
  ListRun();
  ~ListRun();
  ListRun(const ListRun&) = delete;
  ListRun& operator=(const ListRun&) = delete;
  void saveKeys();
  void setKey(int key, const rt::Value& blk);
  void work(const std::string& name, const rt::Value& area);
  int headerArea = 0;

 private:
  rt::Value keys_;
  bool keysSaved_ = false;
  std::string workName_;
  rt::Value workArea_;
};

// The query engine over the current table (the header), stem from the time of day.
rt::Value runQuery(const rt::Value& aSor, const rt::Value& aFelt, std::string& stem, const rt::Value& columns);
// The work area's table, null when the query gave none.
table::WorkArea* workTable(const rt::Value& area);

// Registers a list routine called by name as name(title, @value), the value given back to the
// caller by reference.
template <class List>
void registerTitledList(const char* name, List list) {
  rt::registerFunction(
      name,
      [list](rt::Args a) {
        rt::Value value = a[2];
        list(a[1].stringOr(""), value);
        if (a.count() >= 2) a.ref(2) = value;
        return rt::Value();
      },
      0, 2);
}

}  // namespace vab::finance::debtors::detail
