// Money helpers of the finance area: the decimals of foreign-currency amounts and of own bank
// accounts, the domestic-invoice tests, cash rounding to 0 or 5 forints, the kind of an invoice
// and its number keys, the packed VAT breakdown text, the amounts already linked to a payment
// voucher and the guard of linked invoices, and the start of a partner's compensation.
//
// Every routine below is registered under its own name (the ones without side effects as pure),
// so call texts, columns and index keys reach them as well. Each works on the calling task's work
// areas and leaves the current work area as it found it unless it says otherwise. Amounts are
// summed and rounded on their decimal value (rt::money, rt::roundHalfAway), never on raw doubles.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance {

// ---- currency decimals and domestic-invoice tests -------------------------------------------

// DEVKEREK: the decimals of foreign-currency amounts, read once a run from "DEVKEREK.TXT" (2
// without the file). With a non-empty own bank account: that account's rounding decimals
// (SBANK field 4); an account SBANK lacks, or no SBANK at all, gives the general value.
int DEVKEREK(std::string_view account = {});
// DEVFTKEREK: the decimals of forint values of foreign amounts, from "DFTKEREK.TXT"; the general
// value without the file. Read once a run.
int DEVFTKEREK();
// SZBELF: the current sales-invoice header record is domestic (no currency fields, rate 0 or 1).
bool SZBELF();
// BSZBELF: the current supplier-invoice header record is domestic; the current work area stays.
bool BSZBELF();
// SZDEVNEM: the currency code of the sales invoice `number`; NIL without currency fields.
rt::Value SZDEVNEM(const rt::Value& number);
// SZFENG: the header discount of the invoice (delivery note when the current alias begins with
// "SZALL") `number`, and whether it is in a foreign currency. SZFENGF: the same on the current
// record.
double SZFENG(const rt::Value& number, bool& foreign);
double SZFENGF(bool& foreign);

// ---- cash rounding ---------------------------------------------------------------------------

// KEREKIT5: the amount (taken at 2 decimals) rounded to a multiple of 5 forints: units 0-2.49
// down, 2.5-7.49 to 5, 7.5 and up to the next ten; symmetric for negative amounts.
double KEREKIT5(double amount);
// KELLKEREK5: cash rounding is in force (from 2008-03-01, or "KEREKIT5.TXT" found); once a run.
bool KELLKEREK5();
// KELLKEREKFIZ: the payment mode takes cash rounding ("KP", "UT", "CS", "HKP"; not "KPB").
bool KELLKEREKFIZ(std::string_view mode);
// KPKEREK5: the amount cash-rounded when the current sales-invoice header was completed on or
// after 2008-03-01 and its payment mode (field 10) passes KELLKEREKFIZ; else unchanged.
double KPKEREK5(double amount);

// ---- invoice kind and invoice-number keys ----------------------------------------------------

// SPECSZLA: the kind of the current invoice header: 0 ordinary, 1 corrective, 2 storno (markers
// at the start of the note, field 17). `special` receives kind > 0 or the cheque / credit-note
// flag, which `chequeOrCredit` receives alone (a cheque account CSEKK beginning with "."; a
// "Jóváírás" reference while the FUNKCIO switch is on).
int SPECSZLA(bool* special = nullptr, bool* chequeOrCredit = nullptr);
// SZKIREND: the branch marker of the current header's invoice `number` (its fifth character;
// SZFUZLAG for a number of exactly 5 characters, " " without that field).
std::string SZKIREND(const rt::Value& number);
// SZSZKIREND: the fifth character of the number, leading blanks counted.
std::string SZSZKIREND(const rt::Value& number);
// SLEFT: a payment mode beginning with a transfer marker ("AT", "ĆT", "ÁT") becomes the marker and a
// blank ("AT "); any other mode is returned as it stands.
std::string SLEFT(const rt::Value& mode);
// KSZLKESZ: the state printing gives an invoice (2).
int KSZLKESZ();
// KSZLKESZALL: raises field 13 (state) of the current sales-invoice or delivery-note header to
// `state` under its record lock, re-reading the stored value first; never lowers it.
void KSZLKESZALL(int state);

// ---- VAT breakdown text and text-line sorting ------------------------------------------------

struct VatBreakdown {
  double total = 0;
  std::vector<std::string> codes;  // two-character rate codes (" 5", "27")
  std::vector<double> net, vat;
};
// AFAPACK: the breakdown as one line of text ("3000.00  0%1000.00;0.00 25%2000.00;500.00 ").
std::string AFAPACK(const VatBreakdown& b);
// AFAUNPACK: the text read back; every rate it holds.
VatBreakdown AFAUNPACK(std::string_view text);
// TEXTSORT: CR LF-ended lines sorted by columns 26-32 then 1-25; an unterminated last line is
// kept as a line.
std::string TEXTSORT(std::string_view text);

// AFASET: the installation's fixed VAT code from "AFASET.TXT" (its first two characters), read
// once and again after a reset. True when the file is there, `code` then replaced by the fixed
// code; NIL after a reset (nothing replaced).
rt::Value AFASET(rt::Value* code, bool reset = false);

// ---- payment-link amounts and guards ---------------------------------------------------------

// SZAMVISZ: how much of the payment voucher `key` is linked to invoices of `direction` ("+"
// KSZAMBAN, anything else BSZAMBAN); kind "B" (default) a bank document, "P" a cash voucher.
// Deleted links never count. With `currency` given and DEVIZAS on, each value is converted
// against the invoice's currency and rate. Summed in whole fillér.
double SZAMVISZ(const rt::Value& key, std::string_view direction, std::string_view kind = "B",
                const rt::Value& currency = {});
// SZAMVISZ with a mode: the linked invoice numbers (mode 1) or the linked values (any other).
std::vector<rt::Value> SZAMVISZLIST(const rt::Value& key, std::string_view direction, int mode,
                                    std::string_view kind = "B", const rt::Value& currency = {});
// VANKAPOCS: for mode 2 (modify) or 3 (delete), true with "Teljesítés adat van !" when the
// invoice has a non-deleted payment link; any other mode false at once. VANKAPOCS1: no message.
bool VANKAPOCS(const rt::Value& number, std::string_view direction, int mode);
bool VANKAPOCS1(const rt::Value& number, std::string_view direction, int mode);

// ---- compensation start ------------------------------------------------------------------------

// KOMPINDIT: starts KompKeres(partner) in a function thread of its own when JELOLELL allows it;
// without KompKeres it says that compensation is not available here.
void KOMPINDIT(const rt::Value& partner);
// JELOLELL: the current selection row carries no amount to pay (field 16); else says so.
bool JELOLELL();
// KOMPPROC: the block that calls KompKeres with the partner code, the name resolved when it runs.
rt::Value KOMPPROC(const rt::Value& partner);

namespace money_detail {
// Forgets the values read once a run (DEVKEREK, DEVFTKEREK, KELLKEREK5), as a new start would.
void forgetCaches();
}  // namespace money_detail

}  // namespace vab::finance
