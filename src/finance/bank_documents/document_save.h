// Storing a bank document: the second half of the bank document window (BBIZ_KARB) once its
// form has closed, for a new document, a modified one, one taken into a statement and a deleted
// one.
//
// A new document is stored as one document write unit (kind "BBIZ"): under BANKBIZ's append
// lock its serial (UJKULCS's reserving form, KULCSELL without the counter table), its currency
// stock counted from the documents before its own record, the record itself, and in the
// finishing step the links to the invoices it settles (KAPOCS) and their settled state
// (SZKESZALL). A station stopped part way leaves the unit's journal, which the next start
// finishes: record, links and settled states each once. A save that needs KAPOCS or SZKESZALL
// while either is missing refuses before anything is appended.
//
// A modification, a deletion and the taking into a statement change the stored record in
// place, each as one change of the write unit (kind "BBIZMOD"): its journal names the record's
// values before and after, and a station stopped part way leaves it for the next start, which
// puts the record as it was changed and makes the links and settled states again from it.
//
// Field values travel by position of the open table's field map (position n is field n of the
// full BANKBIZ layout; a position the table lacks is never written).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rt/value.h"
#include "platform/rt/value_access.h"
#include "ui/dialog_words.h"

namespace vab::finance::bank {

inline constexpr const char* kBankDocumentKind = "BBIZ";
inline constexpr const char* kBankChangeKind = "BBIZMOD";

// What the window hands the save: its field array and what its caller passed.
struct DocumentInput {
  // The form's field array (aGet): element n is the value of field-map position n. A shorter
  // array leaves the missing positions as they are (new record: empty).
  rt::Value values;
  int mode = 1;               // nJel: 1 new, 2 modify, 3 delete, 4 view, 5 into a statement
  rt::Value serial;           // modes 2 to 5: the document's serial (BBSORSZAM)
  double statement = 0;       // mode 5: the statement serial (argument 3)
  int formResult = 3;         // the form's exit code: 3 accepted, 27 Esc, 13 Enter

  // The invoices the document settles.
  bool settles = false;       // lSzaml (argument 5)
  bool fromSelection = false; // argument 4 "S": chosen before the window was called
  bool creditNote = false;    // argument 6: the link direction is reversed
  std::string callerKind;     // the kind of argument 3 [1] (its first character is the direction)
  rt::Value invoices;         // invoice numbers (argument 3 [5] or the selection's [5])
  rt::Value amounts;          // the amounts parallel to them (argument 3 [4] or the selection's [4])
  rt::Value extraValues;      // argument 3 [6], NIL when none
  std::string side;           // "K" customer side, "B" supplier side, empty: from the direction
  // The selection's rounding difference (paid total minus the invoices' absolute sum); none
  // when no invoices were chosen.
  std::optional<double> roundingDifference;

  bool amountFromSelection = false;  // mode 2: the amount was replaced by the caller's amounts
  bool transferOrder = false;        // argument 7 not empty: the transfer-order variant
  bool askDelete = true;             // mode 3: ask "Valóban törölni akarja ?" first
  std::string invoiceCurrency;       // the currency of the settled invoices, blank when none

  // Set by the save.
  uint32_t record = 0;       // argument 8: the record of the stored document
  uint32_t roundingRecord = 0;  // a new document's rounding-difference record, 0 when none
  bool locked = false;       // the stored record is left locked for the window's end
};

// Finishes what stopped stations left of bank document saves and changes (each once). The
// save, change, deletion and taking into a statement run it first; the window may run it as it
// opens.
void finishStoppedSaves();

// Mode 1, the form accepted: stores the new document and what hangs on it (steps in the file
// comment) with its bank-cost and rounding lines in one write unit (whole or not at all, a stopped
// one ended at the next start), then their coding, its rounding-difference record and the print
// after saving. True once the document is in; false, said, when nothing was stored.
// `in.values` receives the drawn serial in position 1.
bool saveNewDocument(DocumentInput& in);

// The print after saving a new document ("BBIZPRNT.TXT" present, BBizPrint by name, silent when
// missing), for a form not left with Esc: saveNewDocument runs it for an accepted form; the
// window calls it for a form left otherwise.
void printAfterEntry(const DocumentInput& in);

// Modes 2 (and the store of modes 3 to 5 after an accepted form): the stored record changed in
// place, the invoices' settled state and, for a currency document, the account's stock after
// it and its generated lines made again. False, said, when refused (a linked amount or partner
// changed, the record not to be had) or not written.
bool saveChangedDocument(DocumentInput& in);

// Mode 3 after its form: the document deleted with its links and generated lines, the invoices'
// settled state and the account's currency stock made again, "T" on a handed-over one. False,
// said, when refused (a closed statement), answered no, or not written.
bool deleteDocument(DocumentInput& in);

// Mode 5 before the form: position 2 := the statement, and the remark begins with the linked
// invoices' numbers and the settlement word ("1021;1022 KJ telj. Átutalás"). Sets in.side.
void prepareForStatement(DocumentInput& in);

// Mode 5 after the form: the document taken into the statement (amount, statement, its date,
// the currency fields), its lines and the invoices' settled state. A form left with Enter opens
// the partial-payment list (RESZFIZF) until its total changes or it is left; Esc there puts
// the links back and keeps the amount. False, said, when nothing was taken in.
bool takeIntoStatement(DocumentInput& in);

}  // namespace vab::finance::bank

namespace vab::table {
class WorkArea;
}

namespace vab::finance::bank::save_detail {

// Field number in the open BANKBIZ of field-map position `pos` (0: the table lacks it).
int fieldOf(table::WorkArea& w, int pos);
// The field of the posting mark BBFELJEL and of the currency stock BBDKESZL (nKeszlPos, the
// stock's forint value in the field after it), each 0 when the table has none.
int markField(table::WorkArea& w);
int stockField(table::WorkArea& w);
// The record's values by field-map position (as many positions as `size`).
rt::Value recordValues(table::WorkArea& w, int size);
// Writes `values` by field-map position into the current record (positions the table lacks
// are left out; `from`..`to` limit the positions, `skipEmpty` keeps a field whose value is empty).
void putValues(table::WorkArea& w, const rt::Value& values, int from = 1, int to = 0, bool skipEmpty = false);
// The own account's currency (BANKDEVNEM by name): blank for a forint account.
std::string accountCurrency(const rt::Value& account);
// The decimals of the account's forint amounts (DKEREK by name, 2 without it).
int accountDecimals(const rt::Value& account);
using rt::at;
void setAt(const rt::Value& a, int n, const rt::Value& v);
using vab::say;
// The link direction of a kind, reversed for a credit-note settlement.
std::string directionOf(const std::string& kind, bool reversed);
// ITKeszSet after (or, deleting, before) a document's links to sales invoices change, in the
// KIGI installation only; silent when the installation has no such routine.
void afterInvoiceLinks(const rt::Value& invoices, const rt::Value& amounts, bool deleting);

}  // namespace vab::finance::bank::save_detail

namespace vab::finance::bank::save_detail {

// One change of a stored document, made under a change journal of kind "BBIZMOD" so that a
// station stopped part way leaves it for the next start, whose repair makes the same writes
// again (each so that making it twice changes nothing). `op`: 'M' the record's fields
// rewritten (modify, statement), 'D' the record deleted with its links on `direction`'s side
// and its generated lines. `after`: the record's values by field number. `invoices`: the
// invoices whose settled state is made again. `stock`: {account, stock position} when the
// account's currency stock is made again after it, else NIL.
bool changeRecord(uint32_t record, const rt::Value& serial, char op, const rt::Value& after, const std::string& direction,
                  const rt::Value& invoices, const rt::Value& stock);
// The currency stock field of the current document's table (stockField), 0 when its statement's
// account keeps no average (KESZETNEM).
int keptStockField(table::WorkArea& w);
// The currency stock of the account made again from the current document on (BBDEVKESZL, then
// BBDEVKUJRA) after it was changed in `mode`.
void restock(const rt::Value& account, int mode, int keszl);
// The open BANKBIZ area standing on the document `in` names (by record, else by serial); null,
// said "Nemlétező bankbizonylat", when there is none.
table::WorkArea* documentArea(DocumentInput& in);
// The statement `statement` is closed (field 8 of KIVONAT).
bool statementClosed(double statement);
// Field `field` of the statement's KIVONAT record, NIL when there is none.
rt::Value statementField(double statement, int field);

}  // namespace vab::finance::bank::save_detail
