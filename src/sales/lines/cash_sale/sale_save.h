// Storing one cash-sale invoice as a unit: before the first table write a journal file in the
// data directory names the invoice with everything that is to be written (header fields and
// lines); it goes after the last write. A save that stopped part way (a killed workstation, an
// append or lock given up) leaves its journal, and the next start of the cash sale finishes the
// invoice from its first missing line, posting stock only for the lines it writes itself, so
// every line is stored and posted once and no header stays without its lines.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales::cash_sale {

// One invoice line as it is to be stored.
struct SaleLine {
  int item = 0;           // field 2
  rt::Value article;      // field 3
  rt::Value quantity;     // field 4
  rt::Value price;        // field 5
  rt::Value discount;     // field 6, written when not empty
  rt::Value vatCode;      // SZTAFA, where the table has it
  double settlement = 0;  // field 8: the article's settlement price before any lot allocation
  bool stockKept = true;  // the article's stock is managed: lots and stock posting
};

struct SaleDocument {
  rt::Value number;                                 // field 1
  std::vector<std::pair<int, rt::Value>> header;    // further header fields by number
  std::vector<SaleLine> lines;
  rt::Value warehouse;                              // of the stock posting and the lots
  bool exactPrices = false;                         // lEgzaktAr at the sale
};

// The journal of one save; held (locked) by its writer until done() or destruction.
class SaleJournal {
 public:
  // Writes the journal of the document (complete and on disk before this returns); nullptr when
  // it cannot be written (the user is told, nothing is stored).
  static std::unique_ptr<SaleJournal> begin(const SaleDocument& doc);
  ~SaleJournal();
  SaleJournal(const SaleJournal&) = delete;
  SaleJournal& operator=(const SaleJournal&) = delete;
  // The last write is done: the journal goes.
  void done();

 private:
  SaleJournal(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// Writes what of the document is not in the tables yet: the header (its fields put again when it
// is there), each missing line with its lots and stock posting, then the header's total. The
// header stays locked from its append until its total is in. False when an append or a lock was
// given up: the rest is left for the next start. `total` receives the invoice total.
bool storeDocument(const SaleDocument& doc, double* total = nullptr);

// Finishes every save that a journal in the data directory names and nobody holds; the clerk is
// told which invoices were finished. The number finished.
int finishBrokenSales();

namespace sale_save_detail {
// The document a journal file holds; false when it cannot be read whole.
bool readJournal(const std::string& path, SaleDocument& doc);
}  // namespace sale_save_detail

}  // namespace vab::sales::cash_sale
