// The revaluation list of the regeneration, "atertek.prn" in the data directory: one line per
// posting with the stock before, the change, the stock after and the values at the price used;
// and its print at the end of the run.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock::regen {

// One line of the list.
struct ListLine {
  std::string caption;   // movement kind
  std::string document;  // formatted document number
  rt::Value date;
  double warehouse = 0;
  double qtyBefore = 0, change = 0, qtyAfter = 0;
  double valueBefore = 0, price = 0, value = 0, valueAfter = 0;
};

// The document number as the list shows it: supplies and movements through the document-number
// picture ("99999999", ten digits with lEv2000), sales lines trimmed and padded on the left.
std::string listDocument(const rt::Value& number, bool salesLine);

// The list file's full path.
std::string listPath();
// Opens the list file (a new one) as the printer output and writes the heading and the first
// article.
void listOpen(const rt::Value& firstArticle);
// The article's code and name on a new line.
void listArticle(const rt::Value& article);
void listLine(const ListLine& l);
// Back to the screen, the file closed.
void listClose();

// The end-of-run question and the print of the list through the printer's raw output, between
// control strings 3 and 4 and followed by a page eject. Nothing when the run wrote no list.
void listPrint(bool written);

}  // namespace vab::stock::regen
