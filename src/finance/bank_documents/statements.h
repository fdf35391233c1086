// Bank statements as the bank documents see them: opening and releasing a statement through the
// statement window (supplied outside the system; without it the user is told it is not available
// in this version), taking a document out of its statement, linking a non-bank receipt to a marked
// statement afterwards and taking that back, a document's value date and the days to its due date.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::finance::bank {

// The task's open work area of the bank documents (descriptor `bankbiz`); null when the table is
// not open in this task.
table::WorkArea* bankArea();
// Position `pos` of the field map (BankPos) of the current bank document; NIL when the table
// lacks it or stands at its end.
rt::Value bankField(int pos);
// Writes position `pos` into the current (locked) bank document through the field map.
bool putBankField(int pos, const rt::Value& v);

// The key of an invoice in the type of its header's first field (`h` the header's work area): a
// number given as text to a header keyed by a number, or the other way round, is sought as that
// type, never compared across types.
rt::Value invoiceKey(table::WorkArea& h, const rt::Value& number);

// BKIVON(serial[, mode = 4]): the statement window on the statement; a pending document (serial
// 0) is told that it belongs to no statement.
void BKIVON(const rt::Value& serial, const rt::Value& mode = {});
// KIVFELOLD(serial): the statement window in release mode (5) when the statement is found.
void KIVFELOLD(const rt::Value& serial);
// BBVISSZALL: the current document taken out of its statement after the question, its invoices'
// settled state recomputed.
void BBVISSZALL();

// KIVKERES(@aKivadat): the statement picker, F9 marks the statement under the cursor.
void KIVKERES(rt::Value& aKivadat);
// KIVADATGY(@aKivadat): {serial, date, own account} of the current statement record.
void KIVADATGY(rt::Value& aKivadat);
// KIVRAKOT(@aKivadat, @aElozo): links the current "+NBM" document to the marked statement (as an
// incoming transfer "+AT" on the statement's day and account); aElozo keeps what it was, with the
// document's serial so that only that document can be restored.
void KIVRAKOT(rt::Value& aKivadat, rt::Value& aElozo);
// KIVVISSZA(@aElozo): the last linking taken back, on the document it was made on only.
void KIVVISSZA(rt::Value& aElozo);

// BANKBIZDAT: the value date of the current document: its statement's date when it is in one
// that is found, else its own date.
rt::Value BANKBIZDAT();
// HATNAP(direction): the days from today to the latest due date of the invoices linked to the
// current document (its own due date without links), right-aligned in 4; "────" without a date.
std::string HATNAP(const std::string& direction);

}  // namespace vab::finance::bank
