// The payable block of a layout-1 print: after the totals, the advance deduction and the amount
// payable, the amount in words, and the totals written back into the document header.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sales/invoice_print/print_job.h"

namespace vab::sales {

// The advance invoice numbers of an advance reference ("E:" or "R:", then numbers of `length`
// characters each after a separator; the first may be one shorter, its last place not a digit,
// and then every later number is cut that short too). Numbers not above 10000000 are left out;
// `complete` fills each later number to full length (year prefix).
std::vector<std::string> advanceNumbers(const std::string& reference, size_t length,
                                        const std::function<std::string(const std::string&)>& complete);

// What the advance invoices of the reference take off each rate (ELOSZBONT): the advance VAT,
// net and rate list by advance slot. The job's rate sums are reduced by them.
struct AdvanceDeduction {
  rt::Value aElAfa = rt::Value::array();
  rt::Value aElNetto = rt::Value::array();
  rt::Value aElKulcs = rt::Value::array();
};
// Deducts the advance invoices the header's reference names; the header record stays. False when
// the deduction routine is not there (the clerk is told).
bool deductAdvances(PrintJob& job, AdvanceDeduction& out);
// The same for the header in work area `headerArea` over the rate sums as ELOSZBONT takes them:
// `rates` rows {percent, slot, code}, `vats` and `nets` by slot (reduced in place). Each advance
// is looked up among the invoice headers by its number (their order and record stay); a credited
// one ("Jóvá..." in field 7) counts with the sign -1. `ownSign`: every number has the sign of its
// own advance; otherwise the first credited one turns the sign for the rest of the reference.
bool splitAdvances(int headerArea, rt::Value& vats, rt::Value& nets, const rt::Value& rates, AdvanceDeduction& out,
                   bool ownSign);

// The final amount of line-VAT mode 2, bold, and under it the amount payable in cash rounded to
// 5; nothing for a pro-forma print or the RIZEVAZIT installation.
void printFinalAmount(PrintJob& job);

// "azaz " and the amount in words under the totals (`words`: the payable amount in the
// document's currency, in words); nothing for a pro-forma print.
void printInWords(const PrintJob& job, const std::string& words);
// A foreign-currency document: its exchange rate ("( 385.50000 HUF/EUR )") and the forint gross
// in words; not for the LSULAVA and RIZEVAZIT installations.
void printForeignRate(const PrintJob& job);
// The rate row of a document in `currency` ("( 325.12000 HUF/EUR )") and "azaz " with
// `forintTotal` in forint words under it.
void printForeignRate(double rate, const std::string& currency, double forintTotal);

// Writes the totals back into the header (the reference "Jóváírás" of a negative corrective
// invoice, the forint total, the value in a foreign currency), sets the amount payable on the
// job (in forints; a foreign advance is converted at the invoice's rate) and commits the header
// table. The header changes only while no official copy has been counted and the invoice has not
// been reported; a later print whose totals differ says so and writes nothing.
void writeBackPayable(PrintJob& job);

// The printed totals of a document as they go back into its header.
struct PrintedTotals {
  double total = 0;        // the document total in its currency
  double forintTotal = 0;  // the total in forints (a forint document: the total)
  double advance = 0;      // the advance deducted, in the document's currency
  double rate = 0;         // the exchange rate, 0 for a forint document
  bool forint = true;
  bool credit = false;     // a corrective invoice whose total is below 0
  bool lines = false;      // item lines were printed
};
// Writes them into the current record of the header in work area `headerArea` (field 7 the
// credit mark, 12 the forint total, 21 the value in a foreign currency, all as absolute values),
// under the rules of writeBackPayable, and commits the header's table; a write that the record
// lock refuses is left in the "XF" trace and told to the clerk. Returns the amount payable in
// forints: the total less the advance, a foreign advance taken at the document's rate.
double writeBackTotals(int headerArea, const PrintedTotals& totals);

// SZFIZNYOM(job): the payable block after the totals: the advance deduction with what remains
// to pay (one column in line-VAT modes 0 and 1, three in 2 and 3), the final amount, the amount
// in words (the export texts in the RIZEVAZIT installation), the totals written back into the
// header and the amount payable on the job, and a foreign document's rate and forint words.
void SZFIZNYOM(PrintJob& job);

}  // namespace vab::sales
