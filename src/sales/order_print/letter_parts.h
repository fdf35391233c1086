// Small pieces the two order letters share: placing texts, the work area kept for the caller,
// the address lines of a partner and the terms-and-conditions texts of a header.
#pragma once

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/value.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/print_rows.h"
#include "util/value_text.h"

namespace vab::sales::order_print::letter_parts {

inline std::string trimmed(const rt::Value& v) {
  return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v)));
}
inline std::string trimmed(const std::string& s) { return std::string(rt::alltrim(s)); }
inline void say(double row, double col, const std::string& text) { R_SAY(row, col, rt::Value(text)); }
inline double row() { return R_P_ROW().numberOr(0); }
inline double col() { return R_P_COL().numberOr(0); }
inline void codes(int n) { PRINTCODES(PR_V(n)); }
inline double varNumber(const char* name) {
  rt::Value v;
  return rt::findVar(name, v) ? v.numberOr(0) : 0;
}
inline bool varTrue(const char* name) {
  rt::Value v;
  return rt::findVar(name, v) && v.logicalOr(false);
}
inline void selectArea(int area) {
  if (area > 0) table::workAreas().select(area);
}
inline bool sameCode(const rt::Value& a, const rt::Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return trimmed(a) == trimmed(b);
}
inline void closeTable(const char* desc) {
  const rt::Value d = rt::publics::get(desc);
  if (!TableDesc::isDescriptor(d)) return;
  if (table::workAreas().areaOf(TableDesc(d).alias()) > 0) DB_IO(d, DBIO_CLOSE);
}

// The caller's work area, its order and record, put back when the letter ends.
class AreaKeeper {
 public:
  AreaKeeper() {
    table::WorkAreas& a = table::workAreas();
    area_ = a.current();
    if (const table::WorkArea* w = a.area(area_)) {
      order_ = w->order();
      rec_ = w->recNo();
      open_ = true;
    }
  }
  ~AreaKeeper() {
    table::WorkAreas& a = table::workAreas();
    a.select(area_);
    if (table::WorkArea* w = open_ ? a.area(area_) : nullptr) {
      w->setOrder(order_);
      w->goTo(rec_);
    }
  }
  AreaKeeper(const AreaKeeper&) = delete;
  AreaKeeper& operator=(const AreaKeeper&) = delete;
  int area() const { return area_; }

 private:
  int area_ = 0, order_ = 0;
  uint32_t rec_ = 0;
  bool open_ = false;
};

// A partner's address: its "|"-separated lines as line breaks, wrapped at `width`.
inline std::vector<std::string> addressLines(const std::string& address, size_t width) {
  const std::string text = rt::strtran(trimmed(address), "|", "\r\n");
  return text.empty() ? std::vector<std::string>{} : rt::memoLines(text, width);
}

// The terms-and-conditions codes of a header: each two-character position of `codes` whose
// number is above 0, with whether `szerzkod` holds it and its text wrapped at `width`, trimmed
// lines. The work area `back` is selected again after the look-ups.
struct TermsCode {
  int code = 0;
  bool found = false;
  std::vector<std::string> lines;
};
inline std::vector<TermsCode> termsCodes(const std::string& codes, size_t width, int back) {
  std::vector<TermsCode> out;
  const rt::Value desc = rt::publics::get("szerzkod");
  for (int pos = 1; pos <= 9; pos += 2) {
    const int code = static_cast<int>(rt::val(rt::substr(codes, pos, 2)).value);
    if (code <= 0) continue;
    TermsCode t{code, false, {}};
    if (TableDesc::isDescriptor(desc) && DBSELECT(desc, rt::Value(false), rt::Value(1))) {
      table::WorkArea* w = table::workAreas().currentArea();
      if (w && w->seek(rt::Value(code)) && !w->eof()) {
        t.found = true;
        const std::string text = w->fieldGet(2).stringOr("");
        if (!trimmed(text).empty())
          for (const std::string& line : rt::memoLines(text, width)) t.lines.push_back(trimmed(line));
      }
    }
    selectArea(back);
    out.push_back(std::move(t));
  }
  return out;
}
inline std::vector<std::string> termsTexts(const std::string& codes, size_t width, int back) {
  std::vector<std::string> out;
  for (const TermsCode& t : termsCodes(codes, width, back)) out.insert(out.end(), t.lines.begin(), t.lines.end());
  return out;
}

}  // namespace vab::sales::order_print::letter_parts
