// The expected cash flow ("Várható pénzmozgások"): the open sales invoices placed by due date
// into a day table (income, expense, running balance, the documents behind each row), shown as
// a list from which a row's invoices are listed in a detail browse.
//
// A row of the table (CashFlowRow) is {key, income, expense, balance, items}; an item
// (CashFlowItem) is {kind "S+"/"S-", invoice number, payer code, amount, due date}.
// Every routine is registered under its name; VARHATO as an entry point.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// The day table of the open sales invoices (states below 6), formatted for the list: the
// receivables row, the debts row, the day rows by date, a separator of single blanks and the
// totals row; numbers as text in "99,999,999,999". `withReceivables` (lTartozIs): the overdue
// receivables count in the running balance. Runs with deleted records hidden.
rt::Value cashFlowRows(bool withReceivables);

// VARHATO(lTartozIs): builds the table and shows it (F4 income, F5 expense, a double click the
// clicked column's documents). Without an argument the overdue receivables stay out of the
// balance. The detail's work table is removed when the list closes, however it closes.
void VARHATO(const rt::Value& withReceivables = {});

// FELDMOZI(nStep, @nCount): adds the step and moves the open progress window when the count
// reached a whole number.
void FELDMOZI(double step, double& count);

// XVFORG(aRow, oBrowse): the detail of the double-clicked column: income (2) or expense (3)
// when its cell is not empty, else the no-detail message.
void XVFORG(const rt::Value& row, const rt::Value& browse);

// VFORG(aRow, xSide): the documents of one side of a row (empty side: receipts, any other:
// expenses) in a browse; Enter opens a document, F5 the payments of the invoice. The work table
// ("WS" + time of day, claimed by an exclusive create) belongs to the cash-flow window through
// its PRIVATEs cID, cDrive, DBFile, nWork: made at the first call, emptied and reused by later
// ones. Called outside a cash-flow window, the table is this call's own and goes at its end.
void VFORG(const rt::Value& row, const rt::Value& side = {});

// VPFORGLIST(cNumber, cKind): the payments of the sales invoice of a detail line ("S" kinds).
void VPFORGLIST(const rt::Value& number, const rt::Value& kind);

}  // namespace vab::finance::debtors
