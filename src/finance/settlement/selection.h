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

#include <vector>

#include "platform/rt/dates.h"
#include "platform/rt/value.h"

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

}  // namespace vab::finance::settle
