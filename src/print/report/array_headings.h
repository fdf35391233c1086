// An array report's column layout (AFEJLECGEN) and the typing of its text columns that hold
// dates or numbers (AVDATJAV), before the first row is printed or written.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::report {

struct ArrayHeadings {
  std::string line1, line2;   // the heading rows
  int width = 0;              // the list's width: the first row's length
  std::vector<int> colPos;    // per printed column, the print column (from 0) where its values start
  rt::Value colHeads;         // per printed column the heading, a line feed between its two parts
  bool abandoned = false;     // the paper check gave the list up
};

// The layout of the printed columns. xHead: the browse, or the headings by array column; rows:
// the data; printed: the paper check runs; colOrder: the array column of each printed column;
// numPic: the numeric picture (one text for all, an array per printed column, or empty).
ArrayHeadings arrayHeadings(const rt::Value& xHead, const rt::Value& rows, bool printed, const rt::Value& colOrder,
                            const rt::Value& numPic);

// AVDATJAV: types the text columns of `rows` (every column, or array column `column` alone)
// that hold dates ("yyyy.mm.dd") or numbers. On success `rows` becomes the converted copy and
// the rows as they were are returned; NIL (rows untouched) when nothing is converted or any value
// fails.
rt::Value AVDATJAV(rt::Value& rows, const rt::Value& column, const rt::Value& browse);

}  // namespace vab::report
