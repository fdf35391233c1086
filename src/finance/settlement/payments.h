// The payments of one invoice: its link rows with the bank document or cash voucher each one
// names; for a foreign-currency invoice the forint value, rate difference and rate; with a due
// date the late-payment interest and days late.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::settle {

// SZFIZET(invoice number, "+"/"-", due date, payer): the window. Enter shows the row's voucher,
// F9 opens the voucher's linked documents to sever the link there, and when opened from the
// invoice list Ctrl+Up/Ctrl+Down step that list and open the window for its new invoice.
void SZFIZET(const rt::Value& number, const rt::Value& direction, const rt::Value& dueDate = {},
             const rt::Value& payer = {});

// SZFIZKIF(bank field, cash field) on the current link record: that field of its bank document
// (field 5: its settlement date) or of its cash voucher (field 6: plus its rounding items).
rt::Value SZFIZKIF(int bankField, int cashField);
// BBFTOSSZ(bank serial, value): value times the document's rate, not rounded.
double BBFTOSSZ(const rt::Value& serial, const rt::Value& value);
// BBTELJ(bank serial): its own date for an "NBM" kind, else its statement's date; empty without.
rt::Value BBTELJ(const rt::Value& serial);
// SZFKIVONAT(): the statement of the current link row's bank document.
void SZFKIVONAT();
// TELJBIZMOVE(browse data, key): closes this window, steps the invoice list, opens it again.
void TELJBIZMOVE(const rt::Value& callerData, const rt::Value& key);
// The row actions: the row's voucher read-only; the row's voucher's linked documents, setting
// @removed and @value (the linked value before) when a link went there.
void BP_BIZDISP();
void BP_KAPCSTOR(rt::Value& removed, const rt::Value& valueBlock, rt::Value& value);

}  // namespace vab::finance::settle
