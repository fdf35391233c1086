// Printing a chosen set of invoices or delivery notes in one run: the criteria window of the list
// generator picks them, each is printed through the print entry as a single print would be, with
// a pause between two documents; afterwards, where switched on, the CSV list of the paying
// partners of the printed invoices with their postal addresses, for the post.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// SZLA_NY(xList, lSzall): the batch print; xList is handed on to the criteria window.
void SZLA_NY(const rt::Value& list = {}, const rt::Value& delivery = {});

// The picker columns of the document-number criterion: `set` (SzlafFoSp) with the copy counter
// (field `counterPos`) put second, unless the set shows it among its first two columns already
// or the table has no counter (0). `ownEdition`: this program's code, whose picker also leaves
// out the set's first column.
rt::Value batchPickerColumns(const rt::Value& set, int counterPos, bool ownEdition);

// NYOMTATVAR(): the pause between two documents of a batch in hundredths of a second:
// "SZNYVIDO.TXT" above 0 and below 500, else 0. Read once for the run.
double NYOMTATVAR();

// POSTAKNYOM(aNumbers, aTable): writes the postal address list of the printed documents, looked
// up in `table` (szlafej when not given): "PK" + yymmdd + ".CSV" in the data directory. A file
// that cannot be written is named in a message.
void POSTAKNYOM(const std::vector<std::string>& numbers, const rt::Value& table = {});
// The list's file name for a date.
std::string postalListName(const rt::Date& day);

// Csv(xValue, nWidth, nDec, lLast): one field of a CSV line: a text in double quotes with its
// quotes doubled, a number as its digits (in nWidth and nDec when given, without blanks), then
// ";" unless it is the last field of the line.
std::string Csv(const rt::Value& value, const rt::Value& width = {}, const rt::Value& decimals = {},
                const rt::Value& last = {});

// SZFEJPOS(cField): the position of the field in the invoice header table, 0 without it; the
// work area, its order and record stay as they were.
int SZFEJPOS(const rt::Value& field);

namespace batch_print_detail {
// Forgets the pause kept for the run (tests).
void reset();
}  // namespace batch_print_detail

}  // namespace vab::sales
