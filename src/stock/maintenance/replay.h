// The replay of the recorded documents that the stock rebuild and the stock correction share:
// which lines count, into which warehouse, from which date on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "db/access/run_tables.h"
#include "platform/rt/dates.h"
#include "platform/rt/value.h"
#include "stock/rules/line_rule.h"

namespace vab::stock {

// One line to post again.
struct ReplayedLine {
  int area = 0;  // the line's work area, its record current
  rt::Value warehouse, article;
  double quantity = 0, price = 0;
  bool in = true;
  rt::Value partner;  // the storage warehouse's records are per partner
  std::string what;   // table and document, to name the line
};

// Walks the incoming-supply lines, invoice lines, delivery-note lines and other movements that the
// line rule counts, as the selected tables open in this task (`agtorArea`: the article table), and
// hands each line that moves stock to `post`. `fillPrices`: an invoice line without a settlement
// price gets the article's.
void replayDocuments(int agtorArea, const OpeningDates& opening, bool fillPrices, const std::function<void(const ReplayedLine&)>& post);

// The article table's answers for one article.
struct ArticleFacts {
  bool noStock = false;  // stock handling switched off
  std::string name;
  double price = 0;  // settlement price
};
ArticleFacts articleFacts(int agtorArea, const rt::Value& code);

// The progress window of a run's phase, refreshed about 200 times a phase.
class Progress {
 public:
  Progress(const std::string& text, int area, uint32_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void count();

 private:
  uint32_t step_;
  uint32_t n_ = 0;
};

// Takes the stock and article tables and every document table the replay reads, before the
// run changes anything; false when one is held elsewhere (the run must end, nothing changed).
bool takeRebuildTables(RunTables& held);

// Selects a table for a run by the name of its descriptor; its work area, 0 when it cannot be had.
int openForRun(const char* name, int order = 1);

}  // namespace vab::stock
