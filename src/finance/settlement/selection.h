// The invoice selections of a payment: the open sales invoices (SZLASEL, over SZLAFEJ and the
// links of KSZAMBAN) or supplier invoices (BSZLASEL, over BSZLAFEJ and BSZAMBAN) of one payer,
// marked with "+", unmarked with "-", the amount to pay typed into the cell, and accepted with
// Ctrl+Enter. Both windows run on one core; the sides differ only in their tables, fields and
// texts.
//
// While an invoice is marked its working amount (SZLAFEJ field 16, BSZLAFEJ field 17) holds the
// amount to pay, written under the record lock; it goes back to 0 when the invoice is unmarked,
// on acceptance and on every way out of the window (an error included). The preset of a mark is
// read from the record and its links under that lock, never from the shown text; a lock refused,
// or a ceiling already reached, leaves the invoice unmarked and says so. Registered by name;
// the windows run under the frame names "SZLASEL" and "BSZLASEL".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/dates.h"
#include "platform/rt/value.h"
#include "util/array_values.h"

namespace vab::finance::settle {

// What an accepted selection hands over: the array {cFizkod, cVevo, dDat, aFizFt, aSelected}
// (the last two parallel, possibly ending with empty slots), read into its live entries.
struct MarkedInvoices {
  rt::Value kind;                  // cFizkod as given (NIL from the bank document form)
  rt::Value payer;                 // the payer code of the marked invoices
  rt::Date date;                   // the latest performance date among them (empty when none)
  std::vector<rt::Value> amounts;  // amounts to pay, in the invoices' currency
  std::vector<rt::Value> invoices;  // invoice numbers (own numbers on the supplier side)
};
// The marked invoices of a selection's result; false when it is no such array.
bool markedInvoices(const rt::Value& result, MarkedInvoices& out);

// SZLASEL(aKesz, cFizkod, lVissza, lSzkAll, lJova, cTip): the customer-invoice selection. NIL,
// or with lVissza the result array when the clerk accepts.
rt::Value SZLASEL(const rt::Value& aKesz, const rt::Value& cFizkod = {}, const rt::Value& lVissza = {},
                  const rt::Value& lSzkAll = {}, const rt::Value& lJova = {}, const rt::Value& cTip = {});

// BSZLASEL(aKesz, cFizkod, lVissza, lSzkAll, lJova, cTip, lVam): the supplier-invoice
// selection; without the supplier invoice table it says that supplier invoices are not kept
// here and answers NIL.
rt::Value BSZLASEL(const rt::Value& aKesz, const rt::Value& cFizkod = {}, const rt::Value& lVissza = {},
                   const rt::Value& lSzkAll = {}, const rt::Value& lJova = {}, const rt::Value& cTip = {},
                   const rt::Value& lVam = {});

// The menu's doors: PONOZO(cDir, cTip, lJova, xVam) with work tables of its own; BANKBIZKSB and
// BANKBIZBSB ask the direction of the money until Esc. Their work tables go on every way out.
void PONOZO(const rt::Value& dir, const rt::Value& type = {}, const rt::Value& credit = {}, const rt::Value& fourth = {});
void BANKBIZKSB();
void BANKBIZBSB();
// VANPBIZ(invoice, date, lSupplier): the cash voucher linked to exactly that invoice number whose
// date is the date (the first link written), NIL when none; VANBSBBIZ the bank document (BBFIZETH)
// of a supplier invoice, 0 when none, its statement into `statement`.
rt::Value VANPBIZ(const rt::Value& invoice, const rt::Value& date, const rt::Value& supplier = {});
rt::Value VANBSBBIZ(const rt::Value& invoice, const rt::Value& date, rt::Value* statement = nullptr);

// Companions of both windows, on the current record of the shown header table.
bool AKESZVIZSG(const rt::Value& aKesz, int field);      // the state is one of the first four
bool FIZMODVIZSG(const rt::Value& cFizkod, int field);   // payment mode begins with chars 2-3
bool NINCSSEL(const rt::Value& a);                       // empty, or only empty slots
void SZSELKEREK(const rt::Value& cDev);                  // forint total rounded to 0 or 5
void DEVHIBA(const rt::Value& cNew, const rt::Value& cOld);
void PARTHIBA();
// SKELLSZLA(lJova, nPartKodL) and KSZFIZFT() on the current SZLAFEJ record: the offer test and
// the amount in the invoice's currency less its advance part; BNEMUTALT on BSZLAFEJ.
bool SKELLSZLA(bool lJova, const rt::Value& nPartKodL);
double KSZFIZFT();
bool NEMUTALT(const rt::Value& invoice);
bool BNEMUTALT(const rt::Value& invoice);

// What the two windows differ in; each side's file fills one.
namespace selection_detail {

struct Call {
  rt::Value aKesz, cFizkod;
  bool lVissza = false, lSzkAll = false, lJova = false;
  std::string cTip = "B";
  rt::Value lVam;
};

struct Side {
  const char* frame;         // the routine's name, the frame it runs under
  const char* headVar;       // the header table's descriptor
  const char* dir;           // link direction: "+" sales, "-" supplier
  const char* kind;          // "K" sales, "B" supplier: invoice kind handed on, SELWDEL's letter
  const char* stateKey;      // the legacy key of the state index ("LKESZ", "BLKESZ")
  int stateField, workField, perfDateField, numberShownField;
  int stateNameField;        // field of SZAMLAL holding the state's name
  const char* payerField;    // found by name
  const char* worksVar, *idsVar, *worksJVar, *idsJVar, *resumeVar;
  const char* totalsHook;    // BOSSZIR / BBOSSZIR
  const char* formName;      // the header form, mode 4 view and mode 2 partner correction
  const char* missingText;   // said when the header table is not kept
  // The texts and columns of the side.
  std::function<std::string(const Call&)> title;
  std::function<std::string(const Call&)> paidTitle;  // the heading of the paid column
  std::function<rt::Value(const Call&, const rt::Value& nPartKodL)> filter;  // the offer block
  std::function<double()> amount;                     // invoice amount of the current record
  std::function<rt::Value()> currency;                // currency code of the current record (NIL: none)
  std::function<bool()> creditRow;                    // the current row is a credit note
  // Columns 5 onward and the sort keys with their names.
  std::function<std::vector<rt::Value>(const Call&)> tailColumns;
  std::function<void(const Call&, std::vector<rt::Value>& keys, std::vector<rt::Value>& names)> orders;
  std::function<int(const Call&)> startOrder;         // work-table order on a fresh start
  // Hot keys F5/F6/F9 with their key-help suffixes, set by the side.
  std::function<void(const Call&, std::vector<std::pair<int, rt::Value>>& keys, std::string& help,
                     const rt::Value& cDevRef)> sideKeys;
  // The hand-over of an accepted selection that does not go back to the caller.
  std::function<rt::Value(const Call&, const std::vector<rt::Value>& data, const rt::Value& cFizmod,
                          const rt::Value& aKellFt)> handOver;
};

rt::Value runSelection(const Side& side, const Call& call);

// The current record's field `n` of the current work area (NIL without one).
rt::Value field(int n);
rt::Value say(const std::string& text, const rt::Value& answers = {});
// The name of a settled state in SZAMLAL (field 2 sales, 3 supplier); "" where the table is not kept.
rt::Value stateName(const rt::Value& code, int nameField);
// "SZLASELM.TXT" is found (whatever it holds): the invoice column shows the reference too. Looked
// up once a run; the reset forgets it, as a new run would.
bool referenceColumn();
void resetSelectionMarker();

// The name of the partner whose code stands in field `codeField` of the current record (the
// partner table's field 3; "" where the table is not kept). The current work area stays.
rt::Value partnerName(int codeField);
// BANKVISZ(number, dir, , "M") by name: the invoice's link total of every kind (NIL without it).
rt::Value paidByLinks(const rt::Value& number, const char* dir);
// While one lives (the offer being copied into its work table, one pass over the open
// invoices), BANKVISZ is looked up once and each partner code's name is read once.
class OfferRun {
 public:
  OfferRun();
  ~OfferRun();
  OfferRun(const OfferRun&) = delete;
  OfferRun& operator=(const OfferRun&) = delete;

  struct State;

 private:
  State* outer_;
};

// "NBM" in characters 2-4 of the payment kind.
bool nbmKind(const rt::Value& cFizkod);
// Blocks and arrays of the sides' descriptions.
rt::Value blk(std::function<rt::Value(rt::Args)> fn);
using util::arr;

}  // namespace selection_detail

}  // namespace vab::finance::settle
