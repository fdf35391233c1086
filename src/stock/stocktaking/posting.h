// Posting a count: the counted quantities of the selected count against its frozen stock, every
// difference one correction movement (a receipt for a surplus, an issue for a shortage) posted
// to the live stock, then the processed marker that refuses a second posting.
//
// The posting survives a kill. The count's marker file says "Feldolgozás folyamatban" from the
// first change of the count on and holds what the run decided (the zeroing answer, the merge it
// is making, then every correction line with its voucher numbers); the corrections are stored
// as movement units. A run that finds the marker in progress goes on from there: it repeats the
// merge it was making, and posts only the correction lines that the movement table does not
// hold yet. "Feldolgozás OK. " + the date is written after the last posting.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock::count {

// LELTARFELD: posts the selected count. An empty flag is the menu call: the count is chosen here
// and the start is asked. A non-empty one: the caller has chosen the count (LELTFELDMIND); the
// stock regeneration passes its stock table's work area and gets the count chosen here, without
// the start question, and its replay posts the stored corrections to the stock.
void LELTARFELD(const rt::Value& automatic = {});
// KSZKESZLERT: the value of `quantity` of the article in the warehouse from its open supply
// batches in index order, the rest at the article's last purchase price.
double KSZKESZLERT(const rt::Value& warehouse, const rt::Value& article, double quantity);
// LELTFELDMIND: posts every sub-count LEL<code>_<warehouse>.DBF of the data directory under the
// count's main name, one after the other.
void LELTFELDMIND();

// ---- what the count postings share -----------------------------------------------------------

// The movement codes of corrections: LELTMKOD.TXT line 1 (surplus, default 10) and line 2
// (shortage, default 11), each only when above 0.
struct CorrectionCodes {
  double surplus = 10, shortage = 11;
};
CorrectionCodes correctionCodes();

// One correction line: surplus when `in` is set, shortage when `out` is.
struct Correction {
  double code = 0, out = 0, in = 0;
  rt::Date date;
  std::string article;
  double quantity = 0, price = 0;
  std::string voucher;
};

// The marker of a count in progress, as the postings write and read it.
struct CountProgress {
  std::string writer;   // the routine whose run it is
  bool zeroing = false;
  bool zeroKnown = false;
  std::vector<double> merge;  // the merge being made: first record, total, the others
  bool planned = false;       // the correction lines are fixed
  std::vector<Correction> lines;
  std::vector<std::string> notes;  // what the finished marker names besides the date
};
// The first words of a marker in progress.
extern const char* const kInProgress;
// The full path of a count's marker ("..\" of a sibling installation honoured).
std::string markerPath(const std::string& linesName);
// Reads a marker in progress; false when the file holds anything else (or nothing).
bool readProgress(const std::string& path, CountProgress& p);
// Writes the marker in progress whole (in place of the file).
bool writeProgress(const std::string& path, const CountProgress& p);

// Stores the correction lines as movement units and posts them to the stock (`post` false: the
// records only, for the stock regeneration whose replay posts them). With `resume` the lines the
// movement table already holds are passed over. False when a unit could not be stored: what is
// missing stays for the next run.
//
// Lines without a voucher get one from the "FORGBIZ" counter (dated by the line, `voucherSite`),
// one for the shortages and one for the surpluses, drawn by the unit that stores the first of
// them; `drawn` is told each voucher so drawn (shortage, voucher) for the caller to keep. On a
// resume a voucher an earlier run drew is found by its stored lines.
bool storeCorrections(const std::vector<Correction>& lines, bool resume, bool post, const rt::Value& voucherSite = {},
                      const std::function<void(bool, const std::string&)>& drawn = {});

namespace posting_detail {
// Called at each step of a posting ("merge", "zero", "diff", "plan", "post", "done" with a
// count): tests stop a station there.
void setStepHook(std::function<void(const std::string& step, int n)> hook);
void step(const char* name, int n);
}  // namespace posting_detail

}  // namespace vab::stock::count
