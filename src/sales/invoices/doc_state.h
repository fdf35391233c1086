// What the document edit module keeps between its routines while one document is entered: the
// customer's open orders and the collected order lines, the text slots of the header window,
// the credit-note mark and the header's row count. It belongs to the task that edits the
// document, so two document windows open at once never see each other's orders or lines.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

struct DocState {
  rt::Value aVevoRendek;                 // {order number, delivery deadline, open quantity} per order
  rt::Value aRendTet = rt::Value::array();     // collected order lines
  rt::Value aRendTetRec = rt::Value::array();  // their record numbers, index for index
  int nCikkSzPos = 0;                    // position of the article code in an aRendTet entry
  rt::Value nRendSay;                    // text slot of the open-order notice
  rt::Value nMegjSay;                    // text slot of the partner remark line
  rt::Value nKatSay;                     // text slot of the partner category
  int nFejSor = 0;                       // minus the screen rows of the header form
};

// The current task's state, made on first use and dropped when the task ends.
DocState& docState();
// Forgets the current task's state (the task's document work is over).
void dropDocState();

// The credit-note mark at the start of a header's reference field.
inline constexpr const char* kJovairJel = "Jóváírás";

}  // namespace vab::sales
