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

#include "platform/rt/value.h"

namespace vab::finance::bank {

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
  int aGetLength = 0;

  // The field catalogue: catalogue[n] is the GetFieldSpec of position n (NIL where the
  // catalogue has none); jobSpec and altJobSpec are the job-number specs.
  std::vector<rt::Value> catalogue;
  rt::Value jobSpec;     // the BBTEMASZAM spec, when added
  rt::Value altJobSpec;  // the second position-20 spec shown in its place
  rt::Value aFldVez;     // the specs shown, in form order (the catalogue's own arrays)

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

  // Settling on entry: the chosen invoices, their currency, the side letter, the cash-flow
  // choice (1, 2 or 3; no choice counts as 1).
  rt::Value amounts;              // element 4 of a settling call's data
  rt::Value invoiceNumbers;       // element 5
  std::string invoiceCurrency;    // blank: forint
  std::string sideLetter;         // "K" sales, "B" supplier invoices
  rt::Value partnerAccountField;  // partner field of the partner account (PVEVOF / PSZALLF)
  int cashFlowChoice = 1;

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

  bool releaseFormState = true;   // AGETMEGJR at exit
  bool lMentve = false;           // the result: a document was stored
  int endKey = 0;                 // the key that ended the form (3 accepted, 27 Esc, 13 Enter)

  // Position of a BANKBIZ field by name in the open table (0 when it lacks it).
  int pos(const char* field) const;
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

// ---- Parts of the window in other files ----
//
// Hooks set once at start-up by the files that supply them (in their VAB_REGISTER block); an
// unset hook makes the window say that the part is not available and return false (nothing is
// stored). The window itself releases its lock and puts back the caller's state after a hook.
//   SaveNew   the save of an accepted new document (mode 1, exit code 3): sets lMentve, *recordOut
//   Existing  modes 2 to 5 after the document was found, checked, locked and loaded: the mode's
//             list of fields, the form, and what is written after it; sets lMentve, endKey
//   PreLock   the checks of modes 2 and 3 before the lock (posted document, closed period):
//             false refuses; unset: no check beyond the lock
// Routines with names in the system (the invoice settling on entry, the coding BBIZ_KONT,
// KAPOCS, SZKESZALL, SZLASEL) are called by name through the registry's exists test.
using WindowStep = std::function<bool(BankWindow&)>;
enum class Hook { SaveNew, Existing, PreLock };
void setWindowHook(Hook which, WindowStep step);
WindowStep windowHook(Hook which);

// ---- Form field helpers (field_helpers.cpp; registered under their names) ----

// SETYESNOEDIT(spec, value): spec[7] := value (the spec padded to 7 elements first).
void SETYESNOEDIT(const rt::Value& spec, const rt::Value& value);
// SETTAG(spec, mode): in modes above 2, spec[4] := "999,999,999.99".
void SETTAG(const rt::Value& spec, int mode);
// APOSSET(mode, shown, @wide): NIL for a list of at most 22 specs (mode 1) or 20 (other modes);
// else one element per spec ({0, 40} for the currency amounts and the installation field) and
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

// ---- The form layouts of a new document (form_layouts.cpp) ----

// Builds w.aFldVez for a new document (outside or inside a statement) and moves the top row.
void buildNewDocumentLayout(BankWindow& w);
// The catalogue spec of a position (NIL when none).
rt::Value catalogueSpec(const BankWindow& w, int position);

}  // namespace vab::finance::bank
