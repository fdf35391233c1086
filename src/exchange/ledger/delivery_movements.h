// Delivery notes taken out of stock in one run: the open delivery notes up to an end date are
// summed per article, each article gets a goods-movement document of its own (issue 12 from
// warehouse 1, or receipt 13 into it when credits outweigh deliveries), posted to stock, and the
// delivery notes are marked processed (status 8).
//
// One run at a time (a lock in the data directory). The run's journal (the end date, the
// delivery notes gathered, the article totals, where the movement table stood) is written before
// the first movement and goes once every note is marked: an interrupted run is finished by the
// next one, its movements written once and its notes marked, never posted twice.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::ledger {

// Per article the signed quantity, in order of first appearance.
struct ArticleTotal {
  std::string article;
  double quantity = 0;
};

// The default (and latest allowed) end date for a run on `today`: the last day of the previous
// month, from the 15th on; before the 15th the last day of the month before that.
rt::Date deliveryRunLatestDate(const rt::Date& today);

// Adds the lines of delivery note `number` to `totals` (the note's header current: a reference
// beginning with "Jóváír" counts the lines negative). The work area is left as it was.
void SZTERMGY(const rt::Value& number, std::vector<ArticleTotal>& totals);

enum class DeliveryRun {
  Done,     // movements written and notes marked (or nothing to take)
  Busy,     // another station runs it
  Failed,   // a movement could not be written: no note is marked, the journal is dropped
};

// The run for `end` (checked by the caller); `progress` shows the three progress windows. An
// interrupted run's journal is finished first.
DeliveryRun deliveryNotesToMovements(const rt::Date& end, bool progress);

// The menu function: asks the end date, checks it, runs.
void SZALLTOFORG();

namespace delivery_movements_detail {
// Called before each phase of a run ("movements", "mark" with the note's number in the run):
// tests stop a station there.
void setHook(std::function<void(const std::string& step, int n)> hook);
}  // namespace delivery_movements_detail

}  // namespace vab::ledger
