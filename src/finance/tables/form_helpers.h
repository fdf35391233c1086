// Small helpers of the invoice, voucher and list forms that the document modules reach by name:
// advance-payment article codes, the customer credit check and debts window, the change test of
// finance documents, print offsets and ruled-line widths, the cash customer's name and address,
// list-window geometry, and the menu-rights browse, picture files, print font and save folder.
// Every routine below is registered under its own name.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance {

// ---- advance-payment codes ("ELOLEG.TXT", "ELOLEGM.TXT") ------------------------------------

// ELOLEGKOD(code, @account, selector, alternative): the code is an advance-payment article code.
// `account` (may be null) receives a ledger account of the code's "ELOLEG.TXT" line when a
// selector is given: true the first account; false the second (alternative true) or third,
// falling back on the first. The lists are read once per run; the first call's code fixes
// numeric or text comparison.
bool ELOLEGKOD(const rt::Value& code, rt::Value* account = nullptr, const rt::Value& selector = {},
               const rt::Value& alternative = {});

// ---- customer credit check (table KINTLEV) --------------------------------------------------

// KINTLEVELL(): colours the active entry field as a warning when the customer (aGet[5]) owes
// more than 500000 in value or 50000 outstanding. Always true.
bool KINTLEVELL();
// TILTJELZ(lBlocked): the blocked colour on the active entry field. Always true.
bool TILTJELZ(bool blocked);
// RESETFIGYJEL(): the normal background on the active entry field and on aGet[6]'s field.
bool RESETFIGYJEL();
// KSZPFORGT(x): the customer's open items (aGet[5]) in a browse with their totals.
void KSZPFORGT(const rt::Value& ignored = {});

// ---- document change test (change trace) ----------------------------------------------------

// BVALTMEZOK(table): the watched field numbers of a finance document table ("SZLAFEJ", ...).
std::vector<int> BVALTMEZOK(const std::string& table);
// FBIZMOD(aTable, key, date, @kind): the document was modified or deleted on `date` in a watched
// field (true while tracing is off). `kind` (may be null) receives the trace kind of that day.
bool FBIZMOD(const rt::Value& desc, const rt::Value& key, const rt::Value& date, rt::Value* kind = nullptr);

// ---- print and form helpers -----------------------------------------------------------------

// SETSZPRSOR(): the invoice print offsets from "PRSZAMLA.TXT" (KROWPOS by name).
void SETSZPRSOR();
// SZLALINEWIDTH(@width): the ruled-line width for graphic printing; "SZLALINE.TXT" found.
bool SZLALINEWIDTH(rt::Value& width);
// ORDKERES(aTable, key): the order number of the index whose key text is exactly `key`; 0.
int ORDKERES(const rt::Value& desc, const std::string& key);
// KENYER(): the finance edition's rounding switch: never on in this system.
bool KENYER();
// PSZSZAMIR(aGet): aGet[1] as text in the current form's first entry field. Always true.
bool PSZSZAMIR(const rt::Value& aGet);
// RTETHIBA(): the "lines missing or unreachable" error box.
void RTETHIBA();
// NEMATLAGAR(): the installation keeps no average rate (cached for the run).
bool NEMATLAGAR();

// ---- cash customer --------------------------------------------------------------------------

// KPVEVOELL(position): the cash-customer text of the header form is well formed (or not needed).
bool KPVEVOELL(const rt::Value& position = {});
// KPELLKELL(): the cash-customer check is in force ("KPVNELL.TXT" absent; cached).
bool KPELLKELL();
// KPVEVOADAT(text, part): part 1 the name, else the address of a cash-customer text.
std::string KPVEVOADAT(const std::string& text, int part);
// SCIMBONT(address): {town, postcode, rest}.
std::vector<std::string> SCIMBONT(const std::string& address);
// SZOVRESZ(text, @pos): the first word; pos the place of the first blank (0 none).
std::string SZOVRESZ(const std::string& text, int& pos);
// PARTNEVCIM(code, width): a partner's name and address in one line of `width` characters.
std::string PARTNEVCIM(const rt::Value& code, int width);
// SSZEKHELY(seat): the town name of a registered seat text.
std::string SSZEKHELY(const std::string& seat);
// LSTR(n): a whole number as text without leading blanks.
std::string LSTR(double n);

// ---- list-window geometry -------------------------------------------------------------------

// SETRMAXROW(): the bottom row of a document line editor's window.
double SETRMAXROW();
// RMAXROWS(): the bottom row of an invoice selection list's window.
double RMAXROWS();
// ABLAKVEGPOSY(n, @extra): where the line browse begins below its form (pixels, 0 without an
// owner window); `extra` (may be null) receives the rows that leaves.
double ABLAKVEGPOSY(double n, rt::Value* extra = nullptr);
// TEMASOR(): the index order of the topic-number picker (1 or 2).
int TEMASOR();

// ---- menu rights, pictures, fonts, save folder ----------------------------------------------

// MENUILLKARB(): the menu table's required rights in a browse (rights level 9).
void MENUILLKARB();
// KEPFILEKERES(base): the picture file base+".BMP"/".JPG"/".GIF" found first; "" none.
std::string KEPFILEKERES(const std::string& base);
// CIMSOR1(): the print font, "size.Courier New" by the COURIR6-11.TXT markers (cached).
std::string CIMSOR1();
// MENTDIRSET(proposed, @folder): the save dialog of an XML file; "" when cancelled.
std::string MENTDIRSET(const std::string& proposed, rt::Value& folder);

namespace testing {
// Forgets what the helpers read once per run (advance codes, ruled-line widths, the average-rate
// and cash-customer switches, the print font), for tests that change the marker files.
void resetFormHelperCaches();
}  // namespace testing

}  // namespace vab::finance
