// The branch export: the tables new since the last transfer copied into the forwarding folder,
// packed into the branch's archive, sent to the head office and recorded in the transfer log.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::branch {

// The menu function; a non-empty argument sends the stock table alone, without asking.
void DATAEXPORT(const rt::Value& arg = {});

// Copies the table of `desc` into the forwarding folder from the start key on (empty: from the
// first record) and stores the last key copied into element `endField` of `endKeys`.
void TOVABBIT(const rt::Value& desc, const rt::Value& startKey = {}, rt::Value* endKeys = nullptr, int endField = 0);
// Hands on the events ahead of a key the clerk pressed while a table was copied, without a
// wait, so that TBEFEJ sees that key as the last one.
void takeWaitingKey();
// The next line of the copy window's status box; an empty text starts again at the top.
void TOVABBBOX(const std::string& text = {});
// "TOVABBIT/" + the table's file name (+ the branch id for the stock-taking table), no extension.
std::string forwardTarget(const std::string& file, const std::string& branchId);

}  // namespace vab::branch
