// The documents tied to one document through invoice-payment links: the linked-documents view of
// an invoice (its bank documents and cash vouchers) or of a voucher (its sales and supplier
// invoices), with the removal of one link; the invoices a voucher pays; opening a listed
// document read-only; and the look-ups these views read other documents with.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::settle {

// SZKAPCSTOR(cBizTip, xBizSzam, xSzlaSzam): cBizTip "K"/"S" shows the vouchers paying that sales
// or supplier invoice; "B" a bank document's invoices, anything else a cash voucher's; xSzlaSzam
// (voucher mode) the invoice to highlight and start on. The rows go into a work table of this
// call only ("WD" + time of day, claimed exclusively), erased on every way out. Enter opens the
// row's document read-only, F9 removes the row's link (KAPOCS mode 3) and re-runs the invoice's
// settled state (SZKESZALL). True when the last F9 removed a link.
bool SZKAPCSTOR(const rt::Value& cBizTip, const rt::Value& xBizSzam, const rt::Value& xSzlaSzam = {});

// SZLAGYUJT(kind 1 sales / 2 supplier, invoice number, @summary): fills {performance date, due
// date, value, currency}; true for a credit note, false for an invoice, NIL when not found.
rt::Value SZLAGYUJT(int kind, const rt::Value& number, rt::Value& summary);
// BIZGYUJT(@summary, invoice currency) on the current link record: fills {"B"/"P", number text,
// date, value, currency}; true for an outgoing voucher, false for an incoming one, NIL when not
// found.
rt::Value BIZGYUJT(rt::Value& summary, const rt::Value& currency);
// The live linked totals of the current view row: of the row's invoice over all its links
// (voucher mode), of the row's voucher over both link tables (invoice mode).
double KAPCSERTEK();
double SKAPCSERTEK();
// KAPCSTOR1(sales?, invoice number, voucher number, voucher kind, linked value): asks, removes the
// link and re-runs the invoice's settled state; false when declined or the removal failed.
bool KAPCSTOR1(bool sales, const rt::Value& invoice, const rt::Value& voucher, const rt::Value& kind,
               const rt::Value& value);

// SZMEGNEZ(kind text, number, numeric cash number?): opens the document read-only ("Sz" supplier
// invoice, "Ér" sales invoice, "B" bank document, else cash voucher); the caller's keys, area and
// record come back.
void SZMEGNEZ(const rt::Value& kind, const rt::Value& number, const rt::Value& numericCash = {});
// BSZLAKARTON(): the invoice card of the current view row (an outside routine, named when absent).
void BSZLAKARTON();

// KODKIFBS / KODKIFKS(number, field): a field of the supplier / sales invoice header.
rt::Value KODKIFBS(const rt::Value& number, const rt::Value& field);
rt::Value KODKIFKS(const rt::Value& number, const rt::Value& field);
// BBDEVOSSZD(currency): the current bank document's amount in that currency (BBDEVERTEK when its
// currency is that one, BBSZDEVERT when its invoice currency is, else BBOSSZEG in forints).
double BBDEVOSSZD(const rt::Value& currency);

// BSZAMLA(voucher number, kind "B"/"P", key help): the sales invoices a voucher pays.
void BSZAMLA(const rt::Value& voucher, const rt::Value& kind = {}, const rt::Value& keyHelp = {});
// SZLABIZMOVE(browse data, key): closes the invoice list and steps the calling voucher list up
// (65574) or down, then opens the list again for the voucher now current.
void SZLABIZMOVE(const rt::Value& callerData, const rt::Value& key);
// COLSUMSTRP(value, picture): the value as a totals cell shows it ("999,999,999" without picture).
std::string COLSUMSTRP(const rt::Value& value, const rt::Value& picture);

}  // namespace vab::finance::settle
