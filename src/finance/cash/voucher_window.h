// The cash voucher window (PTAR_KARB): one modal window that shows one cash voucher (header
// PTARFEJ, items PTARTET) for a new voucher, modification, deletion or viewing. This header is
// what the window's parts share: the layout of the form value array aGet, the window state that
// the form's WHEN and VALID blocks read, and the hand-over points to the parts of the window that
// live in other files (item grid and rows, saving, desks and currency, browse mode, pre-fill).
//
// aGet (a PRIVATE of the window): P_FEJ_LEN() header elements (element n = PTARFEJ field n),
// then P_TET_DB() item rows of PT_ROVATDB() elements each (row r starts at rowStart(r); offsets
// below), then the two footer elements (the item total in the voucher's currency and its forint
// value).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance::cash {

// ---- Module-wide layout values (set by the cash-desk table set-up through P_ST_FELTOLT) ----

// P_ST_FELTOLT(nFejLen, nTetLen): nFejLen is always kept as P_FEJ_LEN; only a given, non-empty
// nTetLen is kept, and then PT_ROVATDB := nTetLen - 2 and the job-number width := 8.
void P_ST_FELTOLT(const rt::Value& nFejLen, const rt::Value& nTetLen = {});
// Number of PTARTET fields as the set-up gave it (0 before).
int itemFieldCount();
// Header elements of aGet (18 in the base layout); 18 before the set-up ran.
int P_FEJ_LEN();
// aGet elements per item row (5 in the base layout); 5 before the set-up ran.
int PT_ROVATDB();
// Width of the job-number entry field: 8 until the item loading sets the table's width.
int jobNumberWidth();
void setJobNumberWidth(int width);
// Item rows of the form: 8; 9 with "PAFAMEGJ.TXT"; the value of "PTARTTDB.TXT" when it lies in
// 6..20. Computed on the first call and kept for the program run.
int P_TET_DB();

// ---- aGet layout ----

// Header elements the window reads or fills (PTARFEJ field numbers).
enum HeaderElem : int {
  kNumber = 1,       // PTSZAM
  kKind = 2,         // PTKIBE "B"/"K"
  kDate = 3,         // PTDATUM
  kPartner = 4,      // PTPARKOD
  kPartnerName = 5,  // PTPARTNER
  kAmount = 6,       // PTOSSZEG
  kAttachments = 7,  // PTMELL
  kIssuer = 8,       // PTKIALL
  kChecker = 9,      // PTELLEN
  kAuthoriser = 10,  // PTUTAL
  kCashier = 11,     // PTPENZTAR
  kFulfilment = 12,  // PTTELJDAT
  kRecorded = 13,    // PTROGZDAT
  kRecorder = 14,    // PTROGZKOD
  kDesk = 15,        // PTPENZTKOD
  kLinkCode = 16,    // PTSZLAKOD
  kCurrency = 17,    // PTDEVNEM
  kRate = 18,        // PTDSZORZ
  kPostingMarkBase = 20,  // the posting field tested before a change when KOMPKONT is on
};

// Offsets of an item row's elements from rowStart(r).
enum RowOffset : int {
  kRowTitle = 0,      // legal title (PTTKPJOG)
  kRowAccount = 1,    // ledger account (PTTFOKSZ)
  kRowSecondary = 2,  // secondary account, or the job-number account (PTTMFOK)
  kRowText = 3,       // PTTSZOVEG
  kRowAmount = 4,     // PTTOSSZEG
  kRowJob = 5,        // PTTEMASZAM, where the item table has it
};
// First element of item row r (1-based).
inline int rowStart(int r) { return P_FEJ_LEN() + (r - 1) * PT_ROVATDB() + 1; }
// The customs tariff and weight are the row's last two elements where they are switched on.
inline int tariffOffset() { return PT_ROVATDB() - 2; }
inline int weightOffset() { return PT_ROVATDB() - 1; }
// The footer elements.
inline int totalElem() { return P_FEJ_LEN() + P_TET_DB() * PT_ROVATDB() + 1; }
inline int forintTotalElem() { return totalElem() + 1; }
inline int aGetSize() { return forintTotalElem(); }

// 1-based element of the window's aGet (the current task's PRIVATE): NIL out of range.
rt::Value aGetAt(const rt::Value& aGet, int n);
void aGetPut(const rt::Value& aGet, int n, const rt::Value& v);

// ---- Window state shared with the form's WHEN and VALID blocks ----

struct VoucherWindow {
  // The call.
  rt::Value xBizSzam;  // voucher number asked for (0 for a new one)
  int nJel = 1;        // 1 new, 2 modify, 3 delete, 4 view
  std::string cBeKi;   // "B" receipt, "K" expense (new voucher)
  rt::Value aAtad;     // invoice hand-over array or NIL
  rt::Value nPenztar;  // desk code (number) or NIL/0

  // The form values: the PRIVATE aGet of the window's scope (the same array).
  rt::Value aGet;

  bool lTemaSzam = false;    // job-number column on
  bool lPFAdo = false;       // customs-tariff and weight columns on ("PFORDADO.TXT")
  bool lDuplaEll = true;     // third argument of DATELL1
  bool lFokEllKell = false;  // ledger-account checks of the items on
  bool lFokKell = true;      // items need a ledger account (set by the entry form)
  bool lAtad = false;        // a new voucher opened with a hand-over array
  std::string cSzlaKod;      // the hand-over's default legal title (aKpJogCim), for PTSZLAKOD
  std::string cIrany = "+";  // link direction "+" sales, "-" supplier invoices
  std::string cDev;          // voucher currency
  std::vector<bool> alTet;   // per item row: the row has a legal title
  bool lFt = true;           // the voucher is in forints
  bool lValtasKell = false;  // a forint invoice total must be converted to the desk's currency
  double nSzlaOssz = 0;      // that forint invoice total
  bool lAzonEves = false;    // numbers carry the year (cPBiz_Pic longer than 6)
  bool lDatKell = true;      // the fulfilment date may be entered
  bool lDevMegad = true;     // the rate may be typed
  bool lNyomtat = false;     // ask to print after saving
  bool lSutu = false;        // the user firm begins with "SUTU"
  int nFeladPos = 0;         // PTFELJEL position, 0 when absent
  int nDKeszlPos = 0;        // PTDKESZL position
  int nAzonPos = 0;          // PTAZON position
  int nAfaKatPos = 0;        // PAFAKAT position
  int nUzlagPos = 0;         // PTUZLAG position
  int language = 1;          // R_Nyelv 1..3
  double buttonStep = 0;     // push-button step: DEF_FONTWIDTH x 13.5

  rt::Value aWin;      // {top, left, bottom, right, NIL, .T., 3, 1}
  double bottomRow = 0, rightColumn = 0;  // as the window planned them, before it opened
  rt::Value aPButton;  // push buttons of the form (array)
  rt::Value oWin;      // the window
  rt::Value oOldFocus;
  rt::Value aField;    // browse-mode field list (numbers, then the GETTOR and TETOLVASO blocks)
  rt::Value panel;     // the list-panel field list
  rt::Value cJogcPic;  // legal-title picture (JOGCPIC)
  rt::Value cPartPic;  // partner-code picture (from header field 4)

  // The caller's state the window puts back on every exit.
  std::string SavFilt;      // the calling area's filter text
  bool filterCleared = false;
  int callerArea = 0;       // the area current at the call
  rt::Value aSav;           // DBSET save record of the switch to PTARFEJ
  bool areaSaved = false;
  rt::Value savedGetList;   // GetList at the call, when it was not empty
  rt::Value cTphMent;       // cTphKod at the call
  int nTetArea = 0;         // the item table's area (0 when not open)
  int nTetRec = 0;          // its record when it was the current area at the call
  bool locked = false;      // the header record is locked (modes 2 and 3)
  int lockedRecord = 0;

  // Form set-up values (entry form and panel).
  double valueColumn = 0;   // LISTFIELDS' answer + 1
  double entryColumn = 0;   // valueColumn - 3
  int rowCounter = 1;
  rt::Value f6Handler;      // {65653, block} for the READ
  rt::Value savedKeys;      // SAVSETK's save of F2..F10
  rt::Value savedDateFormat;
  bool keysSaved = false;
  bool dateFormatSet = false;
  rt::Value savedRate;      // mode 2, foreign currency: the stored rate
  rt::Value savedTotal;     // and the items' total, for the save

  bool lMentve = false;     // the window's result
  int endKey = 0;           // the key that ended the form's read (3: accepted)

  // The voucher kind of the window's aGet ("B"/"K").
  std::string kind() const;
};

// The innermost voucher window open in the current task (nullptr when none): what the form's
// WHEN and VALID routines of the other files read.
VoucherWindow* currentWindow();

// ---- Entry points of this file ----

// PTAR_KARB(xBizSzam, nJel, cBeKi, aAtad, nPenztar): true when the window saved, deleted or wrote
// a voucher. Leaves the caller's work area, record, filter, GetList and cTphKod as they were.
bool PTAR_KARB(const rt::Value& xBizSzam, int nJel, const rt::Value& cBeKi = {}, const rt::Value& aAtad = {},
               const rt::Value& nPenztar = {});

// The menu entries (menu_entries.cpp). Each says so and opens nothing when no desk is set up.
// PTAR_FELV(cBeKi): new vouchers one after another until one is left unsaved; with
// "PTARBFEL.TXT" (or the firms MIPO, RUK) a choice box asks receipt or expense each time.
void PTAR_FELV(const rt::Value& cBeKi);
// PTAR_MOD(nKod): the voucher list PTAR_LST (2 modify, 3 delete, 4 view, 5 uncoded).
void PTAR_MOD(const rt::Value& nKod);
// PPK(side): a new voucher for invoices: "B" sales side, else the purchase side; the choice of
// invoice or credit note, then the invoice selection (SZLASEL/BSZLASEL) opens the window.
void PPK(const rt::Value& side);

// The window's form (voucher_form.cpp): the list panel and, in modes 1 and 2, the header and
// footer entry fields around the item grid; in the other modes the read-only panel.
void buildVoucherForm(VoucherWindow& w);
// FHELPGEN(nElem, cName, get, xItem, aKeys): registers an entry field of the form: its subscript
// {nElem} (GETSET finds it by it), its entry in the change-trace list aTrFldVez ({nElem}, or
// {{ptartet, -nElem, xItem}} for a total), its help text and tooltip when cName is given, and
// the hot keys aKeys. By name FHELPGEN(nElem, cName, xItem, aKeys) registers the last field of
// GetList, and FHELPGEN(get, nElem, cName, xItem, aKeys) the field given (the item grid's way).
void FHELPGEN(int nElem, const std::string& cName, const rt::Value& get, const rt::Value& xItem = {},
              const rt::Value& aKeys = {});
// The list-panel field list of the window (header fields 1, 12, 3, 4, a blank row, one row per
// item row labelled "1." .. "9.", "10" .., then fields 7 to 11).
rt::Value panelFieldList();
// The caption of an item row in the panel: "1." .. "9.", then "10", "11" ...
std::string rowLabel(int r);

// ---- Switches and print helpers (voucher_switches.cpp) ----
bool F6PBKAPCSOL();  // cached: "PBF6NSET.TXT" not found on the data path
bool TESZT();        // "PBIZPROB.TXT" not found on the data path
bool KESKENYPP();    // the plain file "KESKENYP.TXT" exists
bool PBNYOM();       // cached: print the voucher after saving
bool LRULAMUZ();     // "RulaMuz" exists and answers true
bool PLVOGAP();      // program code "P…" and firm "VOGAP…" or the current table has PTFELADSZ
std::string PBFEJLEC(int language, const std::string& kind);
rt::Value HOVEG();   // the 12 month lengths
namespace switches_detail {
void resetCachedSwitches();  // tests: forget the cached switches
void resetRowCount();        // tests: forget the item row count
}

// ---- Parts of the window in other files ----
//
// Routines with names in the system are called by name through the registry (they are
// registered by the files named here); a missing one is named to the user, never a silent
// success:
//   defined in the item files item_rows.cpp / item_names.cpp (h/cashgrid): GETTOR(lTemaSzam, lPFAdo), TETOLVASO(nJel),
//     PTETOSSZ(), PBTOSSZIR(nElem), PPSUM(), TETIRO(...), TETTOR(...)
//   defined with the legal titles (h/cashgrid): JOGCPIC()
//   defined in desks.cpp (h/cashsave): PENZTARBE(nPenztar, NIL, cBeKi), SORSZGEN(nPenztar, cBeKi),
//     BEKIKULON(), PZUTDAT(nPenztar), PDATELL(nPenztar), PDATATTESZ(lAtad)
//   defined in currency.cpp (h/cashsave): VANDEVPENZ([cDev]), PTFT(cDev), PTDEVTOFT(rate, amount),
//     PDEVFELT(cDev, nJel), PTDEVIR(lValtasKell, nSzlaOssz)
//   defined by the later checks (partner and signatory): PPPARTKI, PPPARTELL, V_SZEMN; the VAT
//     split AFAVSZ (F6); the cash lists: PTAR_LST, PTDEVKESZL
//
// Parts without a name of their own are handed the window through these hooks; each file sets
// its hook once at start-up (in its VAB_REGISTER block). An unset hook makes the window say
// that the part is not available and return false. After Entry, Delete or Browse return, the
// window itself releases the header lock and puts back the caller's state (filter, work area,
// GetList, cTphKod); the hooks set VoucherWindow::lMentve.
using WindowStep = std::function<bool(VoucherWindow&)>;
enum class Hook {
  ItemGrid,   // item_grid.cpp (h/cashgrid): builds the item grid in the entry form; row counter on 6 + N
  Entry,      // voucher_save.cpp (h/cashsave): buttons, the READ and the save (modes 1 and 2)
  Delete,     // voucher_save.cpp (h/cashsave): the delete question and deletion (mode 3)
  Browse,     // the browse mode (mode 4)
  PreFill,    // the new-voucher pre-fill from handed-over invoices (may refuse: false)
  HandOver,   // hand-over texts and accounts of item row 1 (every mode with a hand-over)
  AutoWrite,  // the automatic voucher written without the form (lAutoGen): its answer is the result
};
void setWindowHook(Hook which, WindowStep step);
// The hook, or an empty function.
WindowStep windowHook(Hook which);

}  // namespace vab::finance::cash
