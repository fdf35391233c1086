// The goods movements' document write unit: a document that is a set of movement records of
// the movement table ("forg"), without a header, stored whole or not at all beside other
// stations and after a kill.
//
// - Numbers. Holding the movement table's append lock for the whole save, the unit first
//   finishes what stopped saves left, then draws the records' numbers (the "FORG" counter, or
//   the next number after the highest record) and, where asked, the voucher number; no number
//   that a record or an open journal holds is drawn. The journal naming them is in place before
//   the counters pass them, so a kill leaves no gap and no number twice: the finisher of a
//   stopped save passes them then.
// - The journal. The unit's image (every record added with its values, every record changed or
//   removed with its values before) goes to a journal of the document write unit's family
//   ("WUFORG_…JRN", the same layout, the steps appended to it), synced and held locked by the
//   writer, before the first write.
// - Writes. A record is appended with all its values in one write (an append stays hidden until
//   its values are in), then posted; a record whose posting is refused is not kept.
// - After a kill. The next movement save, or the program's start (with the documents' units),
//   finishes an orphaned journal: the records it names are made as the journal says (added
//   where missing, removed where it removes them), and every stock key they touch is made again
//   from the stored documents, so stock = documents whatever part of a posting was written.
// - On a database server (the movement table there): the whole save, its numbers drawn, its
//   records with their postings, is one transaction of the task's session, without a journal:
//   a unit that stores nothing, a runtime error or a killed station leaves nothing of it and the
//   counters where they stood. Inside a transaction already begun (a unit within another
//   document's), what a refused unit wrote is taken back within it instead.
//
// The stock postings come from the stock area, installed at its start (registerMovementPosting).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::docstore {

// One write of a movement unit.
struct MovementOp {
  enum class Kind { Add, Change, Remove };
  Kind kind = Kind::Add;
  // Add: the record's values by field number (field 1 is drawn by the unit, field 9 is the
  // drawn voucher where one is drawn); NIL elements stay empty. Change: the new values.
  rt::Value values;
  // Puts the values into the record instead (an entry form's fields): the values then are read
  // back from the record. Not in the journal: a record filled so is taken back when a kill
  // came before it was written.
  std::function<void(table::WorkArea&)> fill;
  // Runs between a record's issue and its receipt posting, the record current.
  std::function<void(table::WorkArea&)> beforeReceipt;
  rt::Value number;  // Change, Remove: the record's number; Add: set by the unit
  rt::Value before;  // set by the unit: a changed or removed record's values as they stood
  bool refused = false;  // set by the unit: its posting was refused, the record is not kept
  uint32_t record = 0;   // set by the unit: the record written
};

struct MovementUnit {
  std::string kind;  // the writer, named in the processing log after a kill
  std::vector<MovementOp> ops;
  // A voucher number drawn from the "FORGBIZ" counter for every record (field 9), named in the
  // journal before the counter passes it.
  bool drawVoucher = false;
  rt::Value voucherDate, voucherSite;
  bool voucherNumeric = false;
  // The counter's form of the number as UJSORSZ takes it; NIL: "N" when voucherNumeric, else "C".
  rt::Value voucherForm;
  rt::Value voucher;  // set by the unit: the voucher number as written
  // A record whose posting is refused is left out and the others kept; otherwise the whole unit
  // is taken back.
  bool keepOthers = false;
  // False: the records are stored without their stock postings (the stock regeneration, whose
  // replay posts every stored movement, stores some in the middle of its run).
  bool postStock = true;
};

enum class MovementOutcome {
  Written,   // every record kept is stored and posted
  Refused,   // nothing was written (a posting refused, a record changed meanwhile)
  Left,      // stopped part way; its journal finishes it at the next start
  NoNumber,  // the lock wait or the counter was given up: nothing written
};

// What a movement record posts, from the stock area.
struct MovementPosting {
  // Posts the current record of the movement table: `fresh` a new record (code and date
  // posted), else a changed one. `price` comes back as the issue left it; `beforeReceipt` runs
  // between the issue and the receipt. False: refused, nothing of it left posted.
  std::function<bool(table::WorkArea&, bool fresh, rt::Value& price, const std::function<void()>& beforeReceipt)> post;
  // Takes back exactly what the current record posted. False: refused, nothing taken back.
  std::function<bool(table::WorkArea&)> reverse;
  // The stock keys of a record's values (by field number) made again from the stored
  // documents; `done` names the keys made already.
  std::function<void(const rt::Value& values, std::set<std::string>& done)> restock;
};
void registerMovementPosting(MovementPosting posting);

MovementOutcome writeMovementUnit(MovementUnit& unit);
// Finishes the movement units that stopped saves left; the number finished or taken back.
int movementUnitsFinish();

// The number of one movement record that a writer appends outside a unit, under the movement
// table's append lock that it holds (the table current): no record and no journal holds it, and
// the counter passes it. 0 when none could be had.
double drawMovementNumber(table::WorkArea& wa);

// The values of the current record, by field number.
rt::Value recordValues(table::WorkArea& wa);

// The tests' stop before each write ("record" / "post" with the op's number) is the write
// unit's (write_unit_detail::setWriteHook).

}  // namespace vab::docstore
