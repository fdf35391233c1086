// The kind of an invoice (ordinary, corrective, storno) from the markers of its note, the branch
// marker and short codes taken from an invoice, and the state printing raises an invoice to.
#include <string>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "finance/tables/money_common.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/lock_wait.h"

namespace vab::finance {

using rt::Value;
namespace mc = money_common;

namespace {

// "H:" or "S:" found at the note's first or second character (case-sensitive).
bool markerNearStart(std::string_view note, std::string_view marker) {
  const size_t at = rt::at(marker, note);
  return at == 1 || at == 2;
}

using rt::text;

// The record lock added to the caller's, with the table layer's patience: a second of tries,
// then its question whether to go on trying. Taking it re-reads the record.
bool lockRecord(table::WorkArea& w, uint32_t record) {
  return util::waitForLock([&] { return w.dbrlock(record); }, {900, 100, true, Value(w.number())});
}

}  // namespace

int SPECSZLA(bool* special, bool* chequeOrCredit) {
  bool second = false;
  int kind = 0;
  table::WorkArea* w = mc::current();
  const Value noteValue = mc::field(w, 17);
  if (noteValue.isString()) {
    const std::string& note = noteValue.asString();
    const std::string up = rt::upper(note);
    if (markerNearStart(note, "H:") || up.starts_with("HELYES") || note.starts_with("_")) {
      kind = 1;
    } else if (markerNearStart(note, "S:") || up.starts_with("SZTORN") || up.starts_with("STORN")) {
      kind = 2;
    } else if (const int cheque = w->fieldPos("CSEKK"); cheque > 0) {
      const std::string account = text(w->fieldGet(cheque));
      if (!rt::alltrim(account).empty() && account.starts_with(".")) second = true;
    }
    if (util::logicalIfExists("FUNKCIO", {}, false) && mc::startsWith(text(mc::field(w, 7)), "Jóváírás")) second = true;
  }
  if (chequeOrCredit) *chequeOrCredit = second;
  if (special) *special = kind > 0 || second;
  return kind;
}

std::string SZKIREND(const Value& number) {
  const std::string n = text(number);
  if (rt::utf8Length(rt::rtrim(n)) == 5) {
    table::WorkArea* w = mc::current();
    const int pos = w ? w->fieldPos("SZFUZLAG") : 0;
    // Without the field there is no marker to give: a blank, which lists show and compare.
    const Value v = pos > 0 ? w->fieldGet(pos) : Value();
    return v.isString() ? v.asString() : std::string(" ");
  }
  return rt::padr(rt::substr(rt::ltrim(n), 5, 1), 1);
}

std::string SZSZKIREND(const Value& number) { return std::string(rt::substr(text(number), 5, 1)); }

std::string SLEFT(const Value& mode) {
  // Every transfer mode, whatever due-day suffix it carries, counts as one payment mode.
  std::string m = text(mode);
  for (const char* marker : {"AT", "ĆT", "ÁT"})
    if (m.rfind(marker, 0) == 0) m = std::string(marker) + " ";
  return m;
}

int KSZLKESZ() { return 2; }

void KSZLKESZALL(int state) {
  table::WorkArea* w = mc::current();
  if (!w || w->eof() || w->fieldCount() < 13) return;
  const uint32_t record = w->recNo();
  // Decided on the stored state under the record's lock: another station may have raised it
  // since this one read the record, and its higher state must stay.
  const bool mine = !REKLOCKOLT(record);
  if (mine && !lockRecord(*w, record)) {
    mc::quietLog(w->alias() + " " + std::to_string(record) + ": the invoice state could not be raised to " +
                 std::to_string(state) + " (record lock refused)");
    return;
  }
  if (w->fieldGet(13).numberOr(0) < state) {
    FIELDPUT_R(13, Value(state));
    DB_IO(Value(w->number()), DBIO_COMMIT);
  }
  if (mine) w->dbrunlock(record);
}

VAB_REGISTER(finance_invoice_kind) {
  using rt::Args;
  rt::registerFunction("SPECSZLA", [](Args a) {
    bool special = false, second = false;
    const int kind = SPECSZLA(&special, &second);
    if (a.count() >= 1) a.ref(1) = Value(special);
    if (a.count() >= 2) a.ref(2) = Value(second);
    return Value(kind);
  }, 0, 2, true);
  rt::registerFunction("SZKIREND", [](Args a) { return Value(SZKIREND(a[1])); }, 1, 1, true);
  rt::registerFunction("SZSZKIREND", [](Args a) { return Value(SZSZKIREND(a[1])); }, 1, 1, true);
  rt::registerFunction("SLEFT", [](Args a) { return Value(SLEFT(a[1])); }, 1, 1, true);
  rt::registerFunction("KSZLKESZ", [](Args) { return Value(KSZLKESZ()); }, 0, 0, true);
  rt::registerFunction("KSZLKESZALL", [](Args a) {
    KSZLKESZALL(mc::smallInt(a[1], 0));
    return Value();
  }, 1, 1);
}

}  // namespace vab::finance
