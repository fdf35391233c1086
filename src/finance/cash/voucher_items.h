// The item rows of the cash voucher window: the item grid of the entry form and its entry rules,
// loading, clearing, writing and deleting the items (PTARTET), the voucher total, the legal
// titles and ledger accounts of the items, and the cash rounding item.
//
// Every routine works on the window's form value array aGet (1-based elements, layout in
// voucher_window.h) through an explicit ItemLayout, so the cash-book print and the tests can hand
// their own array; the window's own layout is windowLayout(). The routines with names in the
// system are registered under them and work on the current task's PRIVATE aGet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "docstore/write_unit.h"

namespace vab::finance::cash {

// ---- layout of the item rows -----------------------------------------------------------------

struct ItemLayout {
  int fejLen = 18;   // header elements (P_FEJ_LEN)
  int rovatDb = 5;   // elements per row (PT_ROVATDB: PTARTET's field count - 2)
  int rows = 8;      // item rows (P_TET_DB)
  bool temaSzam = false;  // job-number column on (element +5, PTTEMASZAM field 8)
  bool pfAdo = false;     // customs tariff and weight on (the row's last two elements, the
                          // table's last two fields)
  int rowStart(int r) const { return fejLen + (r - 1) * rovatDb + 1; }
  int totalElem() const { return fejLen + rows * rovatDb + 1; }
  int size() const { return totalElem() + 1; }
  int tariffOffset() const { return rovatDb - 2; }
  int weightOffset() const { return rovatDb - 1; }
  int itemFields() const { return rovatDb + 2; }
  int tariffField() const { return itemFields() - 1; }  // PTTVTAR
  int weightField() const { return itemFields(); }      // PTTTOMEG
};
// The window's layout: P_FEJ_LEN, PT_ROVATDB, P_TET_DB and the open window's lTemaSzam/lPFAdo
// (without a window: the columns the item table's width gives).
ItemLayout windowLayout();

// The highest item number PTTTETEL holds (9 for its one digit; 99 for a wider field).
int itemNumberLimit(int itemNumberWidth = 1);
// The width of PTTTETEL in the item table as it stands (1, the layout's own, when the table is
// not described or cannot be opened).
int itemNumberWidth();

// The index order 2 key of item `item` of voucher `number`: PTIND(number*100+item) for numeric
// voucher numbers, the number followed by the item as a right-aligned two-character number for
// character ones.
rt::Value itemKey(const rt::Value& number, int item);

// ---- item rows: clear, load, write, delete, totals -------------------------------------------

// GETTOR: blanks every item row (title 3, accounts 9, text 35 blanks, amount 0; the job number,
// tariff and weight only when their columns are on).
void GETTOR(const rt::Value& aGet, const ItemLayout& l);

// TETOLVASO: loads the items of voucher aGet[1] (index order 1) into consecutive rows from row 1;
// a deleted header's items with deleted ones included. `extra` rows are made room for in aGet.
// Returns the number of items found; items beyond the rows are not placed (the window shows such
// a voucher for viewing only).
int TETOLVASO(const rt::Value& aGet, const ItemLayout& l, int extra = 0);

// The filled rows (non-empty legal title) as the document write unit's lines of a new voucher:
// per line its values by PTARTET field number (1 left to the unit, 2 the running item number
// 1, 2, 3 ... in row order, gaps closed). NIL, said to the user, when more rows are filled than
// PTTTETEL can number (itemNumberLimit(itemNumberWidth())): the save must refuse then.
rt::Value itemLines(const rt::Value& aGet, const ItemLayout& l);

// TETIRO: writes the rows of a stored voucher back: row k's record is found by the key of item k,
// filled rows are renumbered 1, 2, 3 ... in row order, emptied rows' records and those of row
// positions beyond the filled rows are deleted. Every record to rewrite or delete is locked, and
// every new item's record appended, before the first value is written; a failed lock or append
// is named to the user, the blank records of the save are deleted again, the locks are let go
// and the result is false: the voucher's items stay as they were.
// A save that writes the header in between takes the records first (takeItemRecords: the
// appends before any lock, as an append lets go every record lock of the work area; false:
// said, nothing left) and hands them to TETIRO, which keeps every lock to its last write;
// dropItemRecords gives them back unwritten. The item table stays open meanwhile.
struct ItemRecords {
  std::vector<uint32_t> recs;      // per row position (1-based), 0: none
  std::vector<uint32_t> held;      // locked by this rewrite
  std::vector<uint32_t> appended;  // blank records of this rewrite
  bool taken = false;
};
bool takeItemRecords(const rt::Value& aGet, const ItemLayout& l, ItemRecords& r);
void dropItemRecords(ItemRecords& r);
bool TETIRO(const rt::Value& aGet, const ItemLayout& l, ItemRecords* taken = nullptr);
// The writes TETIRO would make with the records taken, as the ops of a change that can be made
// again after a kill: per taken record {record, values by PTARTET field number (the voucher's
// number in 1, the running item number in 2) or NIL, delete}.
rt::Value itemChangeOps(const rt::Value& aGet, const ItemLayout& l, const ItemRecords& r);
// Makes the ops on the item table, each so that making it again changes nothing; a record not
// held yet is locked first (and named in `locked`, to be let go by the caller). False when a
// record could not be had or written.
bool applyItemOps(const rt::Value& ops, std::vector<uint32_t>& locked);
// Lets go the locks of records taken and written (nothing is deleted).
void releaseItemRecords(ItemRecords& r);
void releaseItemLocks(const std::vector<uint32_t>& records);
// TETTOR: deletes every item of the voucher; every item locked first. False (named) when a lock
// fails: nothing deleted then.
bool TETTOR(const rt::Value& number);

// PTETOSSZ: the sum of all rows' amounts (exact to the fillér).
double PTETOSSZ(const rt::Value& aGet, const ItemLayout& l);
// PPSUM: the total element takes the sum (through GETSET when the form has the field).
bool PPSUM(const rt::Value& aGet, const ItemLayout& l);
// PBTOSSZIR: 13 blanks for 0, else the amount as "99,999,999.99".
std::string PBTOSSZIR(const rt::Value& aGet, int p);

// The item values of the change trace: {field, old, new, "PTARTET"} for every row element that
// differs from the original, each element under its own PTARTET field (title 3, account 4,
// secondary 7, text 5, amount 6, job number 8, tariff and weight the last two fields).
std::vector<rt::Value> itemTraceChanges(const rt::Value& aGet, const rt::Value& original, const ItemLayout& l);

// ---- the item grid ---------------------------------------------------------------------------

// The window's grid: item row 1 and PENZTARSOR for rows 2..n from screen row `row`, column `col`;
// the entry fields are appended to the task's GetList. The screen row after the grid.
int buildItemGrid(int row, int col);
// PENZTARSOR: the entry fields of item row nTet (2..n) on screen row `row`.
void PENZTARSOR(double row, double col, int nJcPos, int nTet, const rt::Value& titlePic, const rt::Value& f6Pair,
                bool tema, bool fado);

// Entry rules of the grid (the WHEN and VALID steps, exposed for the form and the tests).
bool PTVANJOGC(const rt::Value& aGet, int pos, const ItemLayout& l);
// WHEN of a row's (2..n) legal title: with lAtad only row 2 while its title is filled; the
// previous row or this one has a title.
bool titleOpen(const rt::Value& aGet, int nJcPos, bool lAtad, const ItemLayout& l);
// PTERTELL: row 1's amount: > 0, or non-zero where negatives are allowed.
bool PTERTELL(const rt::Value& aGet, int p);
// PTTOELL: rows 2..n: " 0%" texts and VAT rows whose rate is 0 need exactly 0.
bool PTTOELL(const rt::Value& aGet, int p);
// Negative item amounts are allowed (cash rounding in force or "PTMINUSZ.TXT"): kept for the run.
bool negativeItemsAllowed();
// PBFADOKELL: the row's text begins with "FA%"; sets its amount to 0, or clears a stale tariff
// and weight of another row when `fadoPos` (the weight offset) is given.
bool PBFADOKELL(const rt::Value& aGet, int nJcPos, int fadoPos = 0);
// SETPB: the F6 button (aPButton[4]) lit below a non-VAT row, darkened after a valid title.
bool SETPB(const rt::Value& aPButton, const rt::Value& aGet, int p, bool afterTitle, const ItemLayout& l);

// ---- legal titles and ledger accounts --------------------------------------------------------

bool V_KPJC(bool emptyAccepted, bool noDirectionFilter = false);
bool KPJCSZUR();
std::string JOGCPIC();
bool VANCHAR();
// KPJBEIR: fills text, ledger account and secondary account of the row whose title is aGet[p];
// `hasTitle` (may be null) receives whether the title is filled. Always true.
bool KPJBEIR(const rt::Value& aGet, int p, bool* hasTitle, bool lAtad, const ItemLayout& l);
bool KPJBEIR1(const rt::Value& aGet);
bool PMASODKELL(const std::string& account);
bool PMASODL(const rt::Value& aGet, int accountPos, bool codingLayout = false);
bool FSZELL_P(const rt::Value& aGet, bool lFokEllKell, int accountPos);
bool OTOSE(const rt::Value& aGet, const rt::Value& account, const rt::Value& secondary = {},
           const rt::Value& checkFlag = {});

// ---- cash rounding item ----------------------------------------------------------------------

// KERJCKERES: the rounding title {code, ledger account, text} for the kind ("B" money in) and
// the difference (rounded minus unrounded).
rt::Value KERJCKERES(const std::string& kind, double difference);
// PBKEREKIT: rounds the items' sum with KEREKIT5 and books the difference in the first row
// without a legal title (titled rows of amount 0 are passed over, never overwritten); sets the
// total and `lVoltKerek`. Nothing when the sum needs no rounding or no row is free.
void PBKEREKIT(const rt::Value& aGet, bool& lVoltKerek, const ItemLayout& l);
// POST_F7: posts F7 to the active entry field.
void POST_F7();

namespace items_detail {
// Tests: forget the kept flags (negatives allowed, direction field, non-digit codes, the
// rounding titles).
void resetCaches();
}  // namespace items_detail

}  // namespace vab::finance::cash
