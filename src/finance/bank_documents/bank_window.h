// The bank document window (BBIZ_KARB): one modal window that enters, changes, deletes, views or
// takes into a statement one bank document (one BANKBIZ record). This header is what the
// window's parts share: the window state that the form's WHEN and VALID blocks read, and the
// hand-over points to the parts of the window that live elsewhere (the save of a new document,
// the modify, view, delete and statement modes, the invoice settling on entry).
//
// aGet (a PRIVATE of the window): position n holds field n of BANKBIZ, as many positions as the
// bankbiz descriptor has field titles. Positions are always taken from the table's field map
// by field name (bank_tables.h), never as fixed numbers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "finance/bank_documents/entry_settling.h"
#include "finance/bank_posting/bank_tables.h"
#include "platform/rt/value.h"

namespace vab::finance::bank {

// The job-number entry's position in aGet: after every position of the field map (the table's
// BBTEMASZAM field, wherever it stands, is read and written through the map's `temaszam`).
inline constexpr int kJobPos = kExtraLast + 1;

// ---- Window state shared with the form's WHEN and VALID blocks ----

struct BankWindow {
  // The call (the nine arguments).
  rt::Value serial;            // 1: BBSORSZAM of the document to open, 0 for a new one
  int nJel = 4;                // 2: 1 new, 2 modify, 3 delete, 4 view, 5 take into a statement
  rt::Value data;              // 3: a new document's data, or mode 5's statement serial
  rt::Value where;             // 4: "S" for a new document outside a statement
  bool lSzaml = false;         // 5: the document settles invoices
  bool creditNotes = false;    // 6: the invoices settled are credit notes (sides reversed)
  rt::Value transferList;      // 7: the modify entry of the transfer-order list
  rt::Value* recordOut = nullptr;  // 8: receives the stored document's record number
  rt::Value* addedOut = nullptr;   // 9: receives whether the statement list's work file got it

  // The form values: the PRIVATE aGet of the window's scope (the same array).
  rt::Value aGet;
  int aGetLength = 0;   // the field titles of bankbiz (the array itself may hold more)
  BankFields map;       // the open BANKBIZ's field map

  // The field catalogue: catalogue[n] is the GetFieldSpec of position n (NIL where the
  // catalogue has none, kJobPos the job-number entry); altJobSpec the second position-20 entry.
  std::vector<rt::Value> catalogue;
  rt::Value altJobSpec;  // the second position-20 entry shown in its place
  rt::Value aFldVez;     // the entries shown, in form order (the catalogue's own arrays)

  // Window geometry and texts.
  rt::Value aWin;        // {top, left, bottom, right, NIL, .T., 3, 1}
  std::string title;
  std::string keyHelp;

  // The window's state of the set-up.
  bool jobNumbers = false;        // job-number flag
  bool temaExists = false;        // the memory variable tema exists
  std::string firstOwnAccount;    // field 1 of the first SBANK record
  bool severalOwnAccounts = false;
  int partnerCsekkPos = 0, partnerVevofPos = 0, partnerSzallfPos = 0;
  int nKeszlPos = 0;              // BBDKESZL position, 0: no currency stock kept
  int nFeljelPos = 0;             // BBFELJEL position
  int nTemaPos = 0;               // BBTEMASZAM position
  double nRo = 0;                 // the amount before editing (checked by OSSZELL)
  double nRDDBK = 0;              // the stored bank cost in the currency
  bool lMasodKell = false;        // the secondary account is needed (OTOSB)
  std::string accountMemoryFile = "BBBNKKTG.TXT";
  double OsszFt = 0;              // the forint total of the chosen invoices (settling on entry)

  // Settling on entry (the chosen invoices come in `data` or from the selection made) and the
  // cash-flow choice of a statement document.
  EntrySettling settling;         // side letter, invoice currency, rounding, the selection made
  CashFlow cashFlow;              // the cash-flow choice of a statement document
  std::string accountCurrency;    // BANKDEVNEM of position 12 before the list was built
  bool amountFromSelection = false;  // mode 2: the amount replaced by the caller's amounts
  rt::Value loadedStatement;      // mode 2: position 2 as loaded

  // The caller's state the window puts back on every exit.
  int callerArea = 0;
  rt::Value aSav;                 // DBSET save record of the switch to BANKBIZ
  bool areaSaved = false;
  rt::Value savedGetList;         // GetList at the call, when it was not empty
  bool getListTouched = false;
  rt::Value savedF5;              // the F5 block found before the form
  bool f5Set = false;
  rt::Value savedKeys;            // SAVSETK's save of F2..F10 (the other modes)
  bool keysSaved = false;
  bool locked = false;            // the document's record is locked (modes 2, 3, 5; after a new append)
  int lockedRecord = 0;
  int recordBeforeForm = 0;       // BANKBIZ RECNO() just before the form

  int formMode = 1;               // the mode handed to the form engine
  bool browseForm = false;        // AGETINP's browse flag
  bool refused = false;           // the layout refused the document (a closed statement)
  bool releaseFormState = true;   // AGETMEGJR at exit
  bool started = false;           // the form was read: the caller's list is refreshed at the end
  bool lMentve = false;           // the result: a document was stored
  int endKey = 0;                 // the key that ended the form (3 accepted, 27 Esc, 13 Enter)

  // aGet[n] (NIL out of range) and aGet[n] := v.
  rt::Value at(int n) const;
  void put(int n, const rt::Value& v) const;
  std::string kind() const;       // position of BBTIPUS as text
};

// The innermost bank document window open in the current task (nullptr when none): what the
// form's WHEN and VALID routines read.
BankWindow* currentWindow();

// BBIZ_KARB(serial, nJel, data, where, lSzaml, creditNotes, transferList, @record, @added): true
// when a document was stored. On every exit it puts back the BANKBIZ work area, the caller's
// area, its GetList, the form engine's state, the hot keys it replaced and any lock it took.
bool BBIZ_KARB(const rt::Value& serial, int nJel, const rt::Value& data = {}, const rt::Value& where = {},
               const rt::Value& lSzaml = {}, const rt::Value& creditNotes = {}, const rt::Value& transferList = {},
               rt::Value* record = nullptr, rt::Value* added = nullptr);

// The window's parts in other files: the save of an accepted form (document_save.h), the
// settling of invoices on entry (entry_settling.h); routines with names in the system (the
// coding BBIZ_KONT, KAPOCS, SZKESZALL, SZLASEL, BBTALLOZ, the currency stock) are called by name
// through the registry's exists test, a missing one named to the user.

// ---- Form field helpers (field_helpers.cpp; registered under their names) ----

// SETYESNOEDIT(entry, value): entry[7] := value (the entry description padded to 7 elements first).
void SETYESNOEDIT(const rt::Value& spec, const rt::Value& value);
// SETTAG(entry, mode): in modes above 2, entry[4] := "999,999,999.99".
void SETTAG(const rt::Value& spec, int mode);
// APOSSET(mode, shown, @wide): NIL for a list of at most 22 entries (mode 1) or 20 (other modes);
// else one element per entry ({0, 40} for the currency amounts and the installation field) and
// wide := true.
rt::Value APOSSET(int mode, const rt::Value& shown, rt::Value* wide = nullptr);
// The bank window's own amount check (kept apart from the document-total OSSZELL of the sales
// side): true when the new amount is at least the starting one, else a message and false.
bool bankOSSZELL(const rt::Value& amount, const rt::Value& start);
// KIVELL(stored, entered): a document may leave its statement (0) but not move to another.
bool KIVELL(const rt::Value& stored, const rt::Value& entered);
// BBMEGJELL(): an advance-payment code needs a remark of at least 5 characters.
bool BBMEGJELL();
// DEVVSZAM(value): the settlement rate := forint amount ÷ settlement amount; answers `value`.
rt::Value DEVVSZAM(const rt::Value& value);
// OTOSB(@lMasodKell, aGet): the secondary account is needed for the account typed. Always true.
bool OTOSB(rt::Value& lMasodKell, const rt::Value& aGet);
// BFTEDIT(): the guarded correction of the forint amount (at most 10 either way).
void BFTEDIT();
// BBI_WMG(code): the bank module's texts by code ("" for an unknown code).
std::string BBI_WMG(const std::string& code);

// ---- Partner, account and state checks (form_checks.cpp; registered under their names) ----

bool PARTELL(int mode, bool emptyAllowed);
bool BSZSET(int currencyPos, int ratePos);
bool BBFELADELL(int mode);
void BBNEMVALT(int mode);
void KIVNEMZART(const rt::Value& statement);
void JOVAHIBA();
bool BTDATNINCS(const rt::Value& specs);
int KBPGDN();
bool VANSCSEKK(const rt::Value& account);

// ---- The field catalogue and the layouts (document_form.cpp, form_layouts.cpp) ----

// Builds w.catalogue (one GetFieldSpec per position the open table has).
void buildCatalogue(BankWindow& w);
// The catalogue entry of a position (NIL when none).
rt::Value catalogueSpec(const BankWindow& w, int position);
// The aGet position a entry stands for (its element 1).
int specPosition(const rt::Value& spec);
// Builds w.aFldVez for a new document (outside or inside a statement) and moves the top row.
void buildNewDocumentLayout(BankWindow& w);
// Builds w.aFldVez for an existing document (modes 2 to 5) with its function keys.
void buildExistingLayout(BankWindow& w);

namespace form_detail {
// A block answering fn() (its text shown where blocks are listed).
rt::Value logicBlock(std::function<bool()> fn, const std::string& text);
rt::Value trueBlock();
rt::Value falseBlock();
// aFldVez += the catalogue entry of `position`, unless it is listed already or there is none.
void add(BankWindow& w, int position);
// WHEN (element 2) / VALID (element 3) of the catalogue entry of `position` (nothing when none).
void setWhen(BankWindow& w, int position, const rt::Value& block);
void setValid(BankWindow& w, int position, const rt::Value& block);
// Never editable: WHEN false and the edit mark; editable: WHEN true and no edit mark.
void readOnly(BankWindow& w, int position);
void editable(BankWindow& w, int position);
// aFldVez already lists `position`.
bool listed(const BankWindow& w, int position);
// A routine of another part by name: its answer, or NIL after naming it to the user.
rt::Value named(const char* name, std::vector<rt::Value> args);
}  // namespace form_detail

}  // namespace vab::finance::bank
