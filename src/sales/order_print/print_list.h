// The list from which the clerk prints customer orders or offers: the letter or the cost
// estimate, the delivery note, a look at the order, the print position, and where the mail
// library is installed the export into a word-processor or spreadsheet document and the order's
// document by e-mail. With the two template tests and the path of an order's document.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// VISSZNYOM(lAj): the browse of the order (false) or offer (true) headers, newest last.
void VISSZNYOM(const rt::Value& offer);
// VANWORDVI: a folder "renddoc" (any case) in the data directory. Found once per program run.
bool VANWORDVI();
// VANEXCELVI: a "*.xls" template in "_excel/minta" of the data directory. Found once per run.
bool VANEXCELVI();
// RENDOUTFILE: the path of the current record's word-processor document in "renddoc": the
// Hungarian one, else the German one, else the English one's name whether it exists or not.
std::string RENDOUTFILE();

namespace print_list_detail {
// Forgets the two template tests, so that a test starts as a fresh program does.
void resetTemplateTests();
}  // namespace print_list_detail

}  // namespace vab::sales::order_print
