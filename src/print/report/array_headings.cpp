#include "print/report/array_headings.h"

#include <algorithm>

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "print/text/paper.h"
#include "ui/browse/headings.h"
#include "util/files_paths.h"
#include "util/value_text.h"

namespace vab::report {

using rt::Value;

namespace {

int len(std::string_view s) { return static_cast<int>(rt::utf8Length(s)); }

Value elementOf(const Value& a, int i) {
  if (!a.isArray() || i < 1 || static_cast<size_t>(i) > a.asArray()->size()) return Value();
  return a.asArray()->at(static_cast<size_t>(i));
}

int sizeOf(const Value& a) { return a.isArray() ? static_cast<int>(a.asArray()->size()) : 0; }

// The heading of a browse column and its value on the browse's current row.
struct ColumnInfo {
  std::string heading;
  Value sample;
};

ColumnInfo browseColumn(gui::Browse& grid, int i) {
  ColumnInfo c;
  if (auto col = grid.getColumn(i)) {
    c.heading = col->heading;
    if (col->dataBlock) c.sample = (*col->dataBlock)();
  }
  return c;
}

// The heading of array column i when the caller has no browse: its text among the headings.
std::string headingText(const Value& headings, int i) {
  const Value h = elementOf(headings, i);
  return h.isString() ? h.asString() : std::string();
}

bool isDateText(const Value& v) {
  if (!v.isString()) return false;
  const std::string& s = v.asString();
  return len(s) == 10 && s.size() == 10 && s[4] == '.' && s[7] == '.';
}

}  // namespace

ArrayHeadings arrayHeadings(const Value& xHead, const Value& rows, bool printed, const Value& colOrder,
                            const Value& numPic) {
  ArrayHeadings h;
  gui::Browse* grid = xHead.isObject() ? browse::gridOf(xHead) : nullptr;
  const int count = grid ? grid->colCount() : sizeOf(colOrder);
  const Value firstRow = elementOf(rows, 1);
  std::vector<Value> heads;
  for (int i = 1; i <= count; ++i) {
    ColumnInfo c;
    if (grid) {
      c = browseColumn(*grid, i);
    } else {
      const int col = static_cast<int>(elementOf(colOrder, i).numberOr(0));
      c.heading = headingText(xHead, col);
      c.sample = elementOf(firstRow, col);
    }
    Value sample = c.sample;
    if (sample.isNumeric()) {
      std::string pic;
      if (numPic.isString()) pic = numPic.asString();
      else if (numPic.isArray() && elementOf(numPic, i).isString()) pic = elementOf(numPic, i).asString();
      if (!pic.empty()) sample = Value(rt::transform(sample, "9" + pic));
    }
    std::string first = c.heading, second;
    bool twoLines = false;
    if (const size_t semi = c.heading.find(';'); semi != std::string::npos) {
      first = c.heading.substr(0, semi);
      second = c.heading.substr(semi + 1);
      twoLines = true;
    }
    const int headWidth = std::max(len(first), len(second));
    const bool textColumn = c.sample.isString() || c.sample.isNil();  // a number keeps its side under a picture
    const std::string sampleText = sample.isString() ? sample.asString() : DATATOSTR(sample);
    const int excess = len(sampleText) - headWidth;
    if (twoLines) {
      std::string under = second;
      if (len(first) > len(second)) under = rt::padc(second, static_cast<size_t>(len(first)));
      const int width = std::max(len(sampleText), headWidth);
      h.line2 = rt::padr(h.line2, static_cast<size_t>(std::max(len(h.line1), len(h.line2))));
      h.line2 += textColumn ? rt::padr(under, static_cast<size_t>(width)) : rt::padl(under, static_cast<size_t>(width));
    }
    if (textColumn) {
      h.colPos.push_back(len(h.line1));
      h.line1 += first + rt::space(std::max(excess, 0) + 1);
    } else {
      h.colPos.push_back(len(h.line1) + std::max(-excess, 0));
      h.line1 += rt::space(std::max(excess, 0)) + first + " ";
    }
    heads.push_back(Value(twoLines ? first + "\n" + second : first));
  }
  if (!h.line1.empty()) h.line1 = std::string(rt::utf8Left(h.line1, rt::utf8Length(h.line1) - 1));
  h.width = len(h.line1);
  h.colHeads = Value::array(std::move(heads));
  if (printed && PAPIRSZEL(Value(h.line1))) {
    h.abandoned = true;
    h.colPos.clear();
  }
  return h;
}

Value AVDATJAV(Value& rows, const Value& column, const Value& browse) {
  const int nRows = sizeOf(rows);
  const Value firstRow = elementOf(rows, 1);
  const int nCols = sizeOf(firstRow);
  gui::Browse* grid = browse.isObject() ? browse::gridOf(browse) : nullptr;
  const int browseCols = grid ? grid->colCount() : sizeOf(browse);
  int from = 1, to = nCols;
  if (!column.isNil() && column.isNumeric()) from = to = static_cast<int>(column.asInt());
  std::vector<char> kind(static_cast<size_t>(std::max(nCols, 0) + 1), 0);
  bool any = false;
  for (int i = std::max(from, 1); i <= std::min(to, nCols); ++i) {
    const Value v = elementOf(firstRow, i);
    if (!v.isString()) continue;
    if (isDateText(v)) {
      bool all = true;
      for (int r = 1; r <= std::min(nRows, 5); ++r) {
        const Value x = elementOf(elementOf(rows, r), i);
        if (x.isString() && rt::alltrim(x.asString()).empty()) continue;
        if (!isDateText(x)) all = false;
      }
      if (all) kind[static_cast<size_t>(i)] = 'D';
    } else if (ISNUMCHARA(rows, i) && i <= browseCols) {
      const std::string heading = grid ? (grid->getColumn(i) ? grid->getColumn(i)->heading : std::string())
                                       : headingText(browse, i);
      if (heading.find(rt::chr(255)) == std::string::npos) kind[static_cast<size_t>(i)] = 'N';
    }
    any = any || kind[static_cast<size_t>(i)] != 0;
  }
  if (!any) return Value();
  // A value that does not fit its column's type leaves every row as it was.
  std::vector<Value> copy;
  for (int r = 1; r <= nRows; ++r) {
    const Value row = elementOf(rows, r);
    if (!row.isArray()) return Value();
    std::vector<Value> cells(row.asArray()->items.begin(), row.asArray()->items.end());
    for (int i = 1; i <= nCols; ++i) {
      const char k = kind[static_cast<size_t>(i)];
      if (!k) continue;
      if (static_cast<size_t>(i) > cells.size() || !cells[static_cast<size_t>(i - 1)].isString()) return Value();
      Value& cell = cells[static_cast<size_t>(i - 1)];
      if (k == 'D') {
        cell = Value(rt::ctod(cell.asString(), "yyyy.mm.dd", 1950));
      } else {
        const std::string digits = rt::strtran(cell.asString(), ",", "");
        const std::string_view t = rt::alltrim(digits);
        const size_t point = t.find('.');
        const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(t.size() - point - 1);
        cell = Value::number(rt::parseNumber(t), decimals);
      }
    }
    copy.push_back(Value::array(std::move(cells)));
  }
  Value original = rows;
  rows = Value::array(std::move(copy));
  return original;
}

}  // namespace vab::report
