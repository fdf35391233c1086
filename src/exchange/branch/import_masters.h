// The head office's merge of a branch's partners and articles, and the record helpers the
// partner, article, cash and stock sections share.
//
// Partners: a branch partner is stored under its code, converted into the branch's own range in
// the installations that number partners per branch; an existing central partner keeps its data
// unless its name is missing or too short, its tax number differs, or (one installation) its name
// or address differs. Articles: an existing article keeps its data unless a marker file or an
// installation asks for it; with per-branch numbering the clerk is asked about new and differing
// articles before anything is written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/branch/import_frame.h"
#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::branch {

// ---- record helpers of the sections ------------------------------------------------------------

namespace merge {

// Two field values differ: numbers, dates and logicals by value, texts without trailing blanks.
bool differs(const rt::Value& central, const rt::Value& received);
// The central table of the descriptor held by the variable `descName`, current, on index order 1:
// the work area the import already holds it in (its file lock stays), else opened shared.
table::WorkArea* central(std::string_view descName);
// Seeks `key` in the central table's order: whether a record stands under it.
bool seekFound(table::WorkArea& central, const rt::Value& key);
// Record lock and unlock that keep a file lock the import holds on the table.
bool lock(table::WorkArea& wa);
void unlock(table::WorkArea& wa);
// Appends a record (locked) through the access layer's retries; false when it cannot.
bool append(table::WorkArea& wa);
// The deleted flag of the central record made to agree with the received one (locked while it
// changes); a recall only when `mayRecall`.
void syncDeleted(table::WorkArea& wa, bool receivedDeleted, bool mayRecall = true);
// Fields `from` to `to` of the current central record := the received record's.
void copyFields(table::WorkArea& central, table::WorkArea& received, int from, int to);
// The received record written as a new central one: appended when none stood under the key
// (`found` false), else the one a stopped run appended, locked; `fill` writes its fields, then it
// takes the received deleted flag and is counted as copied. Nothing when no record can be appended.
void writeAsNew(RecordContext& ctx, bool found, const std::function<void()>& fill);
// The progress window of a section and its counters.
void progressOpen(ImportFrame& frame, const std::string& title, uint32_t records);
void progressStep(ImportFrame& frame);
void progressClose();
// Whether the number fits the central field at `pos` as it is (its width and decimals).
bool fits(table::WorkArea& central, int pos, double value);

}  // namespace merge

// ---- partners ------------------------------------------------------------------------------------

// The central code of a branch partner code: FEMPARTCONV under LFEMIR, then RPARTCSERE under the
// per-branch numbering.
rt::Value partnerKey(const ImportFrame& frame, const rt::Value& received);
// The rule for a received partner (central and received current, the key sought): appended when
// missing, written over from field 2 when the central one's name is short, its tax number or
// (LKIBAV) its name or address differs; then the deleted flag follows.
void mergePartner(RecordContext& ctx);

// ---- articles -------------------------------------------------------------------------------------

// How many leading positions of an article are copied: both layouts have them and their names
// agree up to there.
int articleCopyCount(table::WorkArea& central, table::WorkArea& received);
// The clerk's answers of the per-branch numbering, asked before the merge writes.
struct ArticleAnswers {
  std::vector<std::string> take;  // new articles to append (received numbers, trimmed)
  std::vector<std::string> fix;   // existing articles whose name and unit are corrected
};
// The two questions as the clerk sees them.
std::string newArticleQuestion(table::WorkArea& received);
std::string articleDifferenceQuestion(table::WorkArea& central, table::WorkArea& received);
// Whether an existing article is written over whole (central and received current).
bool articleOverwritten(const ImportFrame& frame, table::WorkArea& central, table::WorkArea& received);
void mergeArticle(RecordContext& ctx, const ArticleAnswers& answers);

}  // namespace vab::branch
