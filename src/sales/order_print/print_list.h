// The list from which the clerk prints customer orders or offers: the letter or the cost
// estimate, the delivery note, a look at the order, the print position, and where the mail
// library is installed the export into a word-processor or spreadsheet document and the order's
// document by e-mail. With the two template tests and the path of an order's document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "platform/table/table.h"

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

// The key actions the print lists of orders, offers and supplier orders share.
// F6: the print-position window "Nyomtatás pozícionálása" over "PRRENDAJ.TXT", showing the
// file's row and column or, while there is no file, `row` and `col` (NIL: 0).
void printPositionKey(const rt::Value& row = {}, const rt::Value& col = {});
// The mail library ("TOLMEK") when it and the runtime's internet library are both there: its
// handle, loaded; 0 otherwise (the export and mail keys are then not offered).
int64_t exportLibrary();
// F7: an export routine with no body in this system ("WordVNyom", "ExcVNyom") is offered only
// when it exists by name, in the function registry or in the loaded mail library; called the
// same way when the key is pressed.
bool exportRoutineThere(const std::string& name, int64_t library);
rt::Value callExportRoutine(const std::string& name, int64_t library, std::vector<rt::Value> args);
// F9: the document of the current header (RENDOUTFILE) and its number (field 2) handed to
// "MailAdat" by name; a missing document is named instead, a missing mail routine said.
rt::Value mailDocumentKey();

// A browse column shown from another table: {the PUBLIC descriptor named `table`, the field of
// the list's table that is the code, the looked-up table's field shown}.
rt::Value lookupCol(const char* table, int here, int there);

// The task's current work area comes back however the list ends.
struct AreaBack {
  int area = table::workAreas().current();
  ~AreaBack() { table::workAreas().select(area); }
  AreaBack() = default;
  AreaBack(const AreaBack&) = delete;
  AreaBack& operator=(const AreaBack&) = delete;
};

namespace print_list_detail {
// Forgets the two template tests, so that a test starts as a fresh program does.
void resetTemplateTests();
}  // namespace print_list_detail

}  // namespace vab::sales::order_print
