// The cash book of one closing period of a cash desk ("Időszaki pénztárjelentés"): every voucher
// of the desk in the period with its item lines, the day totals and balances, the average of the
// daily balances, the period's opening cash, turnover and closing cash, and the cash-check sheet.
// A period is a date range or a range of voucher numbers, as the closing register stores it.
// Printed graphically (printer, PDF, preview) or to a character printer with control codes.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance::closing {

// PKONYV(from, to, desk, separator): the current work area must be PNAPLO positioned on the
// closing record of the period (PNNY is read at the start, PNNY..PNE in the summary).
//  - from, to: two dates, or two voucher numbers;
//  - desk: desk code; empty (NIL or 0): every voucher, no desk name, a forint desk;
//  - separator: NIL asks "A bizonylatok között legyen elválasztó vonal ?", follows SMGrafic,
//    prints the cash-check sheet and lets the clerk choose at the end; a logical is the separator
//    flag itself, prints graphically whatever SMGrafic says, leaves the sheet out and ends
//    unattended (the closing of all desks by voucher ranges passes it).
// Called by name ("PKONYV") by the closings and the closing register.
void PKONYV(const rt::Value& from, const rt::Value& to, const rt::Value& desk = {},
            const rt::Value& separator = {});

// ZARASFEJ(page, from, to, deskName, currency, noHeadings, printDate): the head of a cash book
// page (firm, date and page, title, period, desk, and unless noHeadings the column headings
// between two double rules). The page has been started and the date format is "yyyy.mm.dd".
void ZARASFEJ(const rt::Value& page, const rt::Value& from, const rt::Value& to, const rt::Value& deskName,
              const rt::Value& currency, const rt::Value& noHeadings, const rt::Value& printDate);

// A denomination entry of the cash-check sheet: shorter than 6 characters gets one blank
// appended, then it is padded on the left to 7 ("500" -> "   500 ", the
// seven columns of the sheet's "címlet").
std::string denominationText(const std::string& entry);

// The denominations of a desk: PTCIMLET split at ";" and trimmed, or the twelve defaults.
std::vector<std::string> denominations(const std::string& stored);

// The average of the daily balances: element 1 the opening balance, element d - from + 2 the
// balance at the end of day d (NIL for a day that was not closed: it takes the day before's).
// Sum of elements 2..n divided by n - 1 (0 when n < 2), not yet rounded.
double dailyAverage(const std::vector<rt::Value>& balances);

}  // namespace vab::finance::closing
