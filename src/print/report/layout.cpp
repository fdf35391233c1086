#include "print/report/layout.h"

#include <algorithm>
#include <string>

#include "db/access/access.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/list_helpers.h"
#include "print/report/report_util.h"
#include "print/report/run_context.h"
#include "print/text/paper.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/browse/tetbrowse.h"
#include "ui/lookup/column_text.h"
#include "util/codepage_conv.h"

namespace vab::report {

using rt::Value;

namespace {

using detail::elem, detail::len, detail::isSumColumn;

void push(Value& a, const Value& v) { a.asArray()->items.push_back(v); }

// The file name of a descriptor (the first element of its first element).
std::string tableFile(const Value& aDataBase) { return elem(elem(aDataBase, 1), 1).stringOr(""); }

// The alias the engine gives a table of that file name.
std::string aliasOf(const std::string& file) {
  std::string name = file;
  if (const size_t p = name.find_last_of("\\/:"); p != std::string::npos) name = name.substr(p + 1);
  if (const size_t p = name.rfind('.'); p != std::string::npos) name.resize(p);
  return rt::upper(name);
}

// A browse of the current thread that shows the listed table, or NIL.
Value browseOf(const Value& aDataBase) {
  const std::string file = tableFile(aDataBase);
  for (const Value& b : {browse::GETKBROWS(), browse::GETTBROWS()}) {
    if (!b.isObject()) continue;
    const Value shown = elem(b.asObject()->getMember("CARGO"), 3);
    if (shown.isString() && !file.empty() && rt::upper(rt::alltrim(shown.asString())) == rt::upper(file)) return b;
  }
  return {};
}

Value columnOf(const Value& browse, int i) {
  if (!browse.isObject()) return {};
  std::vector<Value> arg{Value(i)};
  return browse.asObject()->callMethod("GETCOLUMN", rt::Args(std::span<Value>(arg)));
}

std::string footingOf(const Value& browse, int i) {
  const Value col = columnOf(browse, i);
  return col.isObject() ? col.asObject()->getMember("FOOTING").stringOr("") : std::string();
}

// The delimiter of delimited text: SMTabChar when set, else the tab.
std::string delimiter() {
  Value v;
  if (rt::findVar("SMTabChar", v) && v.isString() && !v.asString().empty()) return v.asString();
  return "\t";
}

void writeLine(const Value& handle, const std::string& line) {
  const std::string bytes = rt::fromUtf8Subst(TO_WIN(line), rt::CodePage::Cp1250) + "\r\n";
  rt::writeAll(static_cast<int>(handle.numberOr(-1)), bytes);
}

// One column's heading parts, sample text and type placed into the heading rows (the steps the
// list's columns and the extra columns share).
struct Placed {
  int nDiff = 0;
  int nW = 0;
};

Placed place(ListColumnLayout& L, std::string& cHead, std::string& cHead2, std::string& cVal, const std::string& cType) {
  const bool text = cType == "C" || cType == "M";
  Placed p;
  p.nW = std::max(len(cHead), len(cHead2));
  if (cType == "M") cVal = rt::padr(cVal, p.nW);
  p.nDiff = len(cVal) - p.nW;
  const int nPad = std::min(p.nDiff, 0);
  if (!cHead2.empty()) {
    if (len(cHead) > len(cHead2)) cHead2 = rt::padc(cHead2, len(cHead));
    else cHead = rt::padr(cHead, len(cHead2));
    const int w = std::max(len(cVal), p.nW);
    L.cHeadLine2 = rt::padr(L.cHeadLine2, std::max(len(L.cHeadLine2), len(L.cHeadLine1))) +
                   (text ? rt::padr(cHead2, w) : rt::padl(cHead2, w));
  }
  if (text) {
    L.cHeadLine1 += cHead + rt::space(std::max(p.nDiff, 0) + 1);
    push(L.aColAlign, cType == "M" ? Value(std::to_string(p.nW)) : Value(nPad));
  } else {
    L.cHeadLine1 += rt::space(std::max(p.nDiff, 0)) + cHead + " ";
    push(L.aColAlign, Value(-nPad));
  }
  return p;
}

void splitHead(std::string& cHead, std::string& cHead2) {
  cHead2.clear();
  if (const size_t p = cHead.find(';'); p != std::string::npos) {
    cHead2 = cHead.substr(p + 1);
    cHead.resize(p);
  }
}

}  // namespace

Value FEJLECGEN(const Value& aDataBase, const Value& aSum, bool lKeyTexts, const Value& lOutPrint, const Value& aPicture,
                Value* aColHeads, const Value& nHandle, Value* oBrowse, Value* lFooting) {
  VAB_PROC("FEJLECGEN");
  ReportContext& ctx = reportContext();
  ListColumnLayout& L = ctx.layout;
  table::WorkAreas& areas = table::workAreas();
  const int selected = areas.current();
  struct Reselect {
    table::WorkAreas& a;
    int n;
    ~Reselect() { a.select(n); }
  } reselect{areas, selected};

  if (aDataBase.isArray() && !tableFile(aDataBase).empty() && areas.areaOf(aliasOf(tableFile(aDataBase))) == 0)
    DBSELECT(aDataBase, Value(false), Value(1));

  L.cHeadLine1.clear();
  L.cHeadLine2.clear();
  L.aColWidth = Value::array();
  L.aColSums = Value::array();
  L.aColSumFlag = Value::array();
  L.aColHeads = Value::array();
  L.aColAlign = Value::array();

  const Value browse = browseOf(aDataBase);
  bool footing = false;
  if (browse.isObject()) {
    const int cols = static_cast<int>(browse.asObject()->callMethod("COLCOUNT", rt::Args()).numberOr(0));
    for (int i = 1; i <= cols && !footing; ++i) footing = !rt::alltrim(footingOf(browse, i)).empty();
  }
  if (oBrowse) *oBrowse = browse;
  if (lFooting) *lFooting = Value(footing);
  ctx.run.oBrowse = browse;
  ctx.run.lFooting = footing;

  Value noTab;
  const bool lNoTab = rt::findVar("SMNoTab", noTab) && noTab.logicalOr(false);
  const bool lFile = !rt::isEmpty(nHandle);
  const bool delimited = lFile && !lNoTab;
  std::string fileHead;
  const std::string delim = delimiter();

  const Value fields = L.aFields.isArray() ? L.aFields : Value::array();
  const int n = static_cast<int>(fields.asArray()->size());
  bool sumSeen = false;
  for (int i = 1; i <= n; ++i) {
    const Value spec = fields.asArray()->at(i);
    std::string cHead = lookup::FEJGEN(aDataBase, spec);
    push(L.aColHeads, Value(rt::strtran(cHead, ";", "\n")));
    if (delimited) {
      fileHead += rt::strtran(std::string(rt::alltrim(cHead)), ";", " ") + delim;
      continue;
    }
    std::string cHead2;
    splitHead(cHead, cHead2);

    std::string cVal, cType;
    const Value picture = elem(aPicture, i);
    if (picture.isString() && !picture.asString().empty()) {
      const Value v = lookup::ADATGEN(spec);
      cType = std::string(1, rt::valType(v));
      cVal = rt::transform(v, picture.asString());
    } else {
      Value t;
      cVal = lookup::CADATGEN(spec, &t);
      cType = t.stringOr("C");
    }
    const bool text = cType == "C" || cType == "M";
    if (footing) {
      const std::string foot(rt::alltrim(footingOf(browse, i)));
      if (len(foot) > len(cHead)) cHead = text ? rt::padr(cHead, len(foot)) : rt::padl(cHead, len(foot));
    }
    const Placed p = place(L, cHead, cHead2, cVal, cType);

    if (cType == "N" && isSumColumn(spec, aSum)) {
      const std::string cSum = rt::space(std::max(-p.nDiff, 0) + 1) + cVal;
      if (!lKeyTexts && !sumSeen) L.nFirstSumPos = len(L.cHeadLine1) - len(cSum);
      sumSeen = true;
      const size_t dot = cSum.find('.');
      const int decimals = dot == std::string::npos ? 0 : len(cSum) - len(cSum.substr(0, dot + 1));
      push(L.aColWidth, Value::array({Value(len(cSum)), Value(decimals)}));
      std::vector<Value> zeros(ctx.keys.nKeyLevels + 1, Value(0));
      push(L.aColSums, Value::array(std::move(zeros)));
    } else {
      push(L.aColWidth, Value(std::max(len(cVal), len(cHead))));
      push(L.aColSums, Value());
    }
    push(L.aColSumFlag, Value(false));
  }
  if (aColHeads) *aColHeads = L.aColHeads;

  if (lFile) {
    if (lNoTab) {
      writeLine(nHandle, L.cHeadLine1);
      if (!L.cHeadLine2.empty()) writeLine(nHandle, L.cHeadLine2);
      return L.aColAlign;
    }
    writeLine(nHandle, fileHead);
    return Value::array({Value(1)});
  }

  if (VANSEMICOLUMN()) {
    Value extra;
    rt::findVar("aSemiColumn", extra);
    for (const Value& col : extra.asArray()->items) {
      std::string cHead = elem(col, 1).stringOr(""), cHead2;
      splitHead(cHead, cHead2);
      const Value block = elem(col, 2);
      const Value v = block.isBlock() ? (*block.asBlock())() : Value();
      const Value pic = elem(col, 4);
      std::string cVal = pic.isString() && !pic.asString().empty() ? rt::transform(v, pic.asString()) : rt::transform(v, "");
      place(L, cHead, cHead2, cVal, elem(col, 3).stringOr("C"));
    }
  }

  if (!L.cHeadLine1.empty()) L.cHeadLine1 = std::string(rt::utf8Left(L.cHeadLine1, len(L.cHeadLine1) - 1));
  L.nListWidth = len(L.cHeadLine1);
  if (lOutPrint.logicalOr(true) && PAPIRSZEL(Value(L.cHeadLine1))) return Value::array();
  return L.aColAlign;
}

int LCIMLEN() { return len(reportContext().layout.cHeadLine1); }

std::string LCIMGET(const Value& second) {
  const ListColumnLayout& L = reportContext().layout;
  return rt::isEmpty(second) ? L.cHeadLine1 : L.cHeadLine2;
}

VAB_REGISTER(report_layout) {
  using rt::Args;
  rt::registerFunction("FEJLECGEN", [](Args a) {
    Value heads = a[6], browse = a[8], footing = a[9];
    Value r = FEJLECGEN(a[1], a[2], a[3].logicalOr(false), a[4], a[5], &heads, a[7], &browse, &footing);
    if (a.count() >= 6) a.ref(6) = heads;
    if (a.count() >= 8) a.ref(8) = browse;
    if (a.count() >= 9) a.ref(9) = footing;
    return r;
  }, 0, 9);
  rt::registerFunction("LCIMLEN", [](Args) { return Value(LCIMLEN()); }, 0, 0);
  rt::registerFunction("LCIMGET", [](Args a) { return Value(LCIMGET(a[1])); }, 0, 1);
}

}  // namespace vab::report
