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

// The final amount of line-VAT mode 2, bold, and under it the amount payable in cash rounded to
// 5; nothing for a pro-forma print or the RIZEVAZIT installation.
void printFinalAmount(PrintJob& job);

// "azaz " and the amount in words under the totals (`words`: the payable amount in the
// document's currency, in words); nothing for a pro-forma print.
void printInWords(const PrintJob& job, const std::string& words);
// A foreign-currency document: its exchange rate ("( 385.50000 HUF/EUR )") and the forint gross
// in words; not for the LSULAVA and RIZEVAZIT installations.
void printForeignRate(const PrintJob& job);

// Writes the totals back into the header (the reference "Jóváírás" of a negative corrective
// invoice, the forint total, the value in a foreign currency), sets the amount payable on the
// job (in forints; a foreign advance is converted at the invoice's rate) and commits the header
// table. The header changes only while no official copy has been counted and the invoice has not
// been reported; a later print whose totals differ says so and writes nothing.
void writeBackPayable(PrintJob& job);

// SZFIZNYOM(job): the payable block after the totals: the advance deduction with what remains
// to pay (one column in line-VAT modes 0 and 1, three in 2 and 3), the final amount, the amount
// in words (the export texts in the RIZEVAZIT installation), the totals written back into the
// header and the amount payable on the job, and a foreign document's rate and forint words.
void SZFIZNYOM(PrintJob& job);

}  // namespace vab::sales
