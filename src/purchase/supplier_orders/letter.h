// The supplier order letter in the graphic layout: the list "Saját megrendelések" it is printed
// from, and the letter of one order or request for quotation (on the graphic page, or on a text
// printer with control codes). The item rows, the totals and closing and the earlier open items
// are letter_items, letter_totals and earlier_items; they share the letter's values below.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "purchase/supplier_orders/letter_totals.h"

namespace vab::purchase::supplier_orders {

// The header and item table of the current supplier letter: the list points them at the order
// tables, the letter at the pair it prints. They belong to the task that prints, so a letter in
// one function thread never switches another thread's tables.
struct SupplierLetterTables {
  std::string header = "srendfej";
  std::string items = "srendtet";
};
SupplierLetterTables& supplierLetterTables();
// Points the current task's pair at the request (true) or order (false) tables.
void useSupplierLetterTables(bool request);

// The switch of compressed item rows of the supplier letters and their page head. It is this
// module's own (the invoice printing has a switch of the same name for its lines, which reads
// another marker file): the supplier print switches install it here at start-up
// (compressedSupplierRows); with none installed the rows are not compressed.
bool supplierRowsCompressed();
// Installs the switch (an empty one: rows never compressed); the one installed before.
std::function<bool()> setSupplierRowsCompressed(std::function<bool()> fn);

// What one letter works with, from its set-up to its last row.
struct SupplierLetter {
  bool request = false;
  bool graphic = false;
  int language = 1;       // 1 Hungarian, 2 German, 3 English, 4 Russian
  std::string letter;     // the language letter chosen, "" for Hungarian
  std::string currency;   // SDEVIZA, "" without the field
  bool local = true;      // no currency, or "HUF"
  bool domestic = true;   // the supplier is domestic
  int decimals = 0;       // of the amounts: 0 local, 2 otherwise
  double rows = 60;       // the row budget of a page
  bool compressed = false;
  bool whole = false;     // quantities as whole numbers
  bool makerNumbers = false;
  bool earlier = false;   // the earlier orders' open items are printed at the end
  bool fofado = false, busut = false, lkatoze = false;
  int running = 0;        // printed item number
  int posWidth = 2;       // width of the item number
  std::string pricePic, discountPic;
  int notePos = 0, discountPos = 0, tariffPos = 0, makerPos = 0;
  std::string articleTable = "agtor";
  rt::Value page = rt::Value(0);
  int headerArea = 0, itemArea = 0, articleArea = 0;
  VatGroups groups;
};

// The page break of the letter: the page header routine with the page counter, the language and
// the request flag (and the earlier-orders flag when asked) on the header table, then the item
// table again unless `backToItems` is false. Without the header routine the page still changes
// and is counted, the rows starting under the top margin.
void pageBreak(SupplierLetter& l, bool backToItems = true, bool earlierTitle = false);
// A fresh sheet for page `page`: on a graphic job the page closed and the next one opened in the
// letter's font; on a text printer a form feed.
void newLetterSheet(bool graphic, int page);

// SVISSZNYH: the list of the supplier order headers, newest last; Enter and F4 print the letter,
// F5 shows the order.
void SVISSZNYH();
// The browse of the supplier order headers `head` by number, on the newest, none editable in the
// cell, that the letter and the proforma lists open: `caption` and `help` over it, `enter` the
// record action, `planSeventh` the seventh element of the window plan.
void browseOrderHeaders(const rt::Value& head, const std::string& caption, const std::string& help, const rt::Value& enter,
                        int planSeventh);
// SLEVELPH(number, flag, request): prints the order (request for quotation) `number`. The flag
// is taken and not read: Enter and F4 print the same letter.
void SLEVELPH(const rt::Value& number, const rt::Value& flag, const rt::Value& request);

}  // namespace vab::purchase::supplier_orders
