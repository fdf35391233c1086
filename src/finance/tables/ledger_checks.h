// Finance edit guards, installation settings and the ledger-account checks of the cash and bank
// forms: the earlier-day guard of a cash voucher (RDATELL), the cash-voucher setting of cash
// invoices (SZPBVAL), the general-ledger account field check (FSZELL) and its secondary-chart
// counterpart (FSZELL_M), the silent account-usability tests, the date of the last closed journal
// period and the refusal of a posted document (PFELADVOLT), the completion-date guards of the
// invoice header and the error handler of an evaluated closing text (MAKRERR).
//
// Every routine is registered under its own name (side-effect-free ones as pure). The account
// checks work on the calling task's work areas and leave the selected work area selected, with
// its order and record. The ledger-account messages are Hungarian in every interface language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance {

// ---- edit guards and settings ----------------------------------------------------------------

// RDATELL: mode 2 (modify) or 3 (delete) of a cash voucher recorded on `date`. True: refused, the
// caller must not go on (a voucher of an earlier day below level 9, or the user said no); false:
// it may. A non-date or empty date, or another mode, allows the change.
bool RDATELL(int mode, const rt::Value& date);
// SZPBVAL: the choice whether a sales invoice paid in cash needs its cash voucher before it counts
// as paid (SMPBizKell, saved with the user settings; the marker "SZPBKELL.TXT" in the task's data
// directory follows the choice).
void SZPBVAL();
// The installation settings read from marker files (kept for the run where it says so).
bool KOMPKONT();     // "KOMPKONT.TXT" on the data path list (kept)
int JCINDEX();       // the number in "JCINDEX.TXT", 0 without it (kept)
int SZLASELLEN();    // the number in "SZLASLEN.TXT" when 10 < n < 60, else 0 (kept)
bool SZAFAKERD();    // "AFAKERD.TXT": asks "Áfás vagy áfa mentes számla ?"; true for "M"
int BMPELTOL();      // the number in "BMPELTOL.TXT" in the data directory, 0 without it
bool LMUNKASZAM();   // the PUBLIC lMunkaszam when there is one, else false
rt::Value MESSAGW(); // the window array of the finance modules' message boxes

// ---- general-ledger account fields -----------------------------------------------------------

// The well-formed account rule: empty, or only digits, no leading 0, not a 1 followed by zeros.
bool accountWellFormed(std::string_view text);

// FSZELL: the VALID of an account field. posting: in posting mode an account is required (with
// "UTOKONT.TXT" an unchanged field is not tested unless `force`); showText: the account's name is
// written beside the field; partnerSuffix: an account kept per partner may carry a partner number.
bool FSZELL(bool posting = false, bool showText = false, bool partnerSuffix = false, bool force = false);
// The code check of the active field against `foksz` (its error box and chooser).
bool R_FOKELL(bool emptyAllowed, bool showText);
// Empty, or an existing ledger-card account, or a ledger-card sub-account the clerk chose.
bool LEVELELL(const std::string& account);
// Not empty, exists and is a ledger-card account; silent.
bool LEVELELL1(const std::string& account);
// The account exists in `foksz` (sought exactly as passed); `ledgerCard` receives field 3.
bool VANFOK(const std::string& account, bool* ledgerCard = nullptr);
// The sub-account chooser from `account`; true when a choice went into the active field.
bool FSZRESZKERES(const std::string& account);
// Whether the field is to be tested again (always without "UTOKONT.TXT").
bool FVALTOZTAT(const rt::Value& field);
// The partner chooser for a bare category-3 account; always true.
bool FOLYO(const std::string& value, bool showText);
// The check of a partner number appended to a category-3 account.
bool PART_VAN(const std::string& partner, bool showText);
// The work area of `foksz` in this task (opened once).
int FOKHANDLE();

// ---- secondary chart -------------------------------------------------------------------------

// FSZELL_M: the VALID of a secondary-chart (`fokszm`) account field; the first argument is taken
// and not used.
bool FSZELL_M(bool unused = false, bool showText = false);
bool R_FOKELL_M(bool emptyAllowed, const rt::Value& showText);
bool LEVELELL_M(const std::string& account);
bool VANFOK_M(const std::string& account, bool* ledgerCard = nullptr);

// ---- account usability and posting state -----------------------------------------------------

// The coding of an item is usable: the account (its ledger part when partner accounts are
// allowed) is an existing ledger-card account, and the secondary account fits its class.
bool FOKSZJO(const std::string& account, const std::string& secondary, const rt::Value& partnerAllowed);
// The ledger part of a partner account, padded to 9.
std::string PVISZF(const std::string& account);
// The partner number of a partner account (0 when none); `ledgerPart` receives the account part.
double PVISZ(const std::string& account, std::string* ledgerPart = nullptr);
// The account is of category 3 (kept per partner).
bool FOLYBONT(const std::string& account);
// Field 2 of every `khkn` record whose field 1 begins the account.
std::vector<std::string> VAN_KK(const std::string& account);
// Position of "PVEVOF" (customer side) or "PSZALLF" in `partner`, 0 without it.
int PARTFOK(bool customer);
// The account is a VAT account of the rate table and begins with 466 or 467.
bool AFAFOKSZ(const std::string& account);
// The last day of the last closed journal period; 1997-01-01 without one.
rt::Value UTZARDAT();
// The current record's field at `pos` is filled.
bool VOLTFELAD(const rt::Value& pos);
// "A bizonylat főkönyvi feladása már megtörtént,|nem javítható !"
void PFELADVOLT();

// ---- completion-date guards and the closing-text error handler -------------------------------

// The open header form's invoice date more than 15 days after its completion date (from 2008 on):
// asks for approval; true when the header may be accepted.
bool SZDELTERELL();
// The completion-date variant is on at this installation (recomputed after a firm-name change).
bool MODTELJDATKELL();
// The completion-date variant applies to the current invoice header record.
bool PRMODTELJDAT();
// Evaluates an expression text read from a file in restricted mode under the MAKRERR handler: any
// error gives the empty text and one quiet error-log line.
std::string evaluateGuarded(std::string_view expression);

}  // namespace vab::finance
