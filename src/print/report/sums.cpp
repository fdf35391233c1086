#include "print/report/sums.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/list_helpers.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/report/keys.h"
#include "print/report/page_heading.h"
#include "print/report/report_util.h"
#include "print/report/run_context.h"
#include "print/report/setting_recovery.h"
#include "print/text/printer_codes.h"

namespace vab::report {

using rt::Value;

namespace {

using detail::elem, detail::len;
double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
bool graphic() { return graphicPrint(); }

void callPrint(const char* method, std::vector<Value> args) {
  const Value o = currentPrintObject();
  if (o.isObject()) o.asObject()->callMethod(method, rt::Args(std::span<Value>(args)));
}

// The bold or the regular font of graphic and PDF printing.
void graphicFont(bool bold) {
  const Value o = currentPrintObject();
  if (LPDF(o)) {
    std::vector<Value> flags(7);
    flags.push_back(Value(bold ? 1 : 0));
    callPrint("SetFontFlags", flags);
    callPrint("SelectFont", {o.asObject()->getMember(bold ? "nCourierB" : "nCourier")});
  } else {
    ZTEGMENTINIT(Value(SMPRFONT_G() + (bold ? " Bold" : "")));
  }
}

void setElem(const Value& sums, int64_t e, const Value& v) {
  if (sums.isArray() && e >= 1 && e <= static_cast<int64_t>(sums.asArray()->size())) sums.asArray()->at(e) = v;
}

}  // namespace

std::string T_P_GEN(int width, int decimals) {
  static const std::string pattern = "999,999,999,999,999";
  int nInt = width - (decimals != 0 ? decimals + 1 : 0);
  nInt = std::clamp(nInt, 0, static_cast<int>(pattern.size()));
  std::string picture = pattern.substr(pattern.size() - nInt);
  if (decimals != 0) picture += "." + std::string(static_cast<size_t>(std::max(decimals, 0)), '9');
  if (!picture.empty() && picture[0] == ',') picture[0] = '9';
  return picture;
}

std::string T_S_GEN(double value, int width, int decimals, bool force) {
  if (readRecoveredSetting("SMTagol").logicalOr(false) || force) {
    const std::string text = rt::transform(Value(value, decimals), T_P_GEN(width, decimals));
    // A value the picture cannot hold comes back as stars (between its separators).
    if (text.find('*') == std::string::npos) return text;
  }
  return rt::str(value, width, decimals);
}

bool S_ALAHUZ() { return readRecoveredSetting("SMAlaHuz").logicalOr(false); }

std::string KALAHUZ(const Value& flags, int i, const std::string& text) {
  if (elem(flags, i).logicalOr(false)) {
    flags.asArray()->at(i) = Value(false);
    return text;
  }
  return rt::space(len(text));
}

void LSTSUMIR(int nWork, bool lKeyTexts, const Value& lFinal, const Value& aColAlign, bool lOutPrint, int nTableArea,
              const Value& nSummaryKind, Value& nPage, const Value& lNoDetail) {
  VAB_PROC("LSTSUMIR");
  ReportContext& ctx = reportContext();
  ListColumnLayout& L = ctx.layout;
  ListKeyState& K = ctx.keys;
  const int levels = K.nKeyLevels;
  const bool grafic = graphic();
  // Rule characters of text printing, as bytes of the printer's code page.
  const std::vector<std::string> ruleChars = {printerChar(240), printerChar(205), printerChar(196), "-",
                                              printerChar(250), grafic ? "." : " "};
  const int ruleBase = levels < 4 ? 1 : 0;
  auto rule = [&](int n) { return ruleChars[static_cast<size_t>(std::clamp(n, 1, 6) - 1)]; };
  std::vector<bool> ended(static_cast<size_t>(levels) + 1, false);  // [0] stands for "no outer level"
  Value textOnce = Value::array(std::vector<Value>(static_cast<size_t>(levels), Value(false)));

  Value hook;
  if (rt::findVar("cSumProc", hook) && hook.isString() && !rt::alltrim(hook.asString()).empty()) {
    std::vector<Value> args = {Value(nWork),     Value(lKeyTexts), lFinal,           aColAlign,   Value(lOutPrint),
                               Value(nTableArea), nSummaryKind,    nPage,            lNoDetail,   L.aColSums,
                               L.aColWidth,       L.aColSumFlag,   K.aKeyValues,     K.aKeyTexts, ctx.nSumLevel,
                               Value(levels),     Value(L.nListWidth)};
    rt::callFunction(std::string(rt::alltrim(hook.asString())), rt::Args(std::span<Value>(args)));
    nPage = args[7];
  }
  const int nFirst = lKeyTexts ? levels + 1 : 1;
  const bool final = !rt::isEmpty(lFinal);
  const int ncols = L.aColSums.isArray() ? static_cast<int>(L.aColSums.asArray()->size()) : 0;
  auto sumsOf = [&](int i) { return elem(L.aColSums, i); };
  auto clearLevel = [&](int e) {
    for (int i = nFirst; i <= ncols; ++i)
      if (sumsOf(i).isArray()) setElem(sumsOf(i), e, Value(0));
  };
  Value spValt;
  const bool hasSpValt = rt::findVar("SPValtBlock", spValt) && spValt.isBlock();

  if (!lOutPrint) {
    const int kind = static_cast<int>(rt::isEmpty(nSummaryKind) ? 1 : nSummaryKind.numberOr(1));
    const int idx = final ? std::min(2, kind) : 1;
    table::WorkArea* out = table::workAreas().area(nTableArea);
    if (out && out->append()) {
      if (lKeyTexts && !final)
        for (int i = 1; i <= levels && i <= out->fieldCount(); ++i) out->fieldPut(i, elem(K.aKeyValues, i));
      for (int i = nFirst; i <= ncols; ++i) {
        const Value sums = sumsOf(i);
        if (!sums.isArray()) continue;
        if (i <= out->fieldCount()) out->fieldPut(i, elem(sums, idx));
        setElem(sums, idx, Value(0));
      }
    }
    if (levels > 0) KULCSGEN(nWork, lKeyTexts);
    if (hasSpValt) {
      std::vector<Value> a{Value(final), Value(nTableArea)};
      rt::evalBlock(spValt, std::span<Value>(a));
    }
    return;
  }

  if (grafic) graphicFont(true);
  auto bold = [&](bool on) {
    if (!grafic) PRINTCODES(PR_VEZ(on ? 5 : 6));
  };
  auto nextRow = [&] { R_SAY(row() + 1, 0, Value("")); };
  auto cells = [&](int e) {
    for (int i = nFirst; i <= ncols; ++i) {
      const Value w = elem(L.aColWidth, i), sums = sumsOf(i);
      if (sums.isArray() && w.isArray()) {
        R_SAY(row(), col(),
              Value(T_S_GEN(elem(sums, e).numberOr(0), static_cast<int>(elem(w, 1).numberOr(0)),
                            static_cast<int>(elem(w, 2).numberOr(0)), elem(L.aColSumFlag, i).logicalOr(false))));
      } else {
        const int n = static_cast<int>(w.numberOr(0));
        R_SAY(row(), col(), Value(rt::space(std::max(i == 1 ? n : n + 1, 0))));
      }
    }
  };
  auto extraColumns = [&] {
    if (!VANSEMICOLUMN()) return;
    Value extra;
    rt::findVar("aSemiColumn", extra);
    for (const Value& c : extra.asArray()->items) {
      const Value v = rt::evalBlock(elem(c, 2));
      R_SAY(row(), col(), v, Value("9" + elem(c, 4).stringOr("")));
    }
  };
  auto ruleRow = [&](int kindOrChar, bool single) {
    if (grafic) {
      nextRow();
      RVONAL(Value(single ? 1 : 2), L.nListWidth, row());
    } else {
      R_SAY(row() + 1, 0, Value(rt::replicate(rule(kindOrChar), L.nListWidth)));
    }
  };
  const int spacing = static_cast<int>(SOREMELL(rt::publics::get("SMnSorem")).numberOr(1));

  if (final) {
    setSumLevel(1);
    if (lKeyTexts) {
      R_SAY(row() + spacing, 0, Value(""));
      const Value fill(printerChar(205));
      for (int i = 1; i <= levels; ++i) {
        SPCGEN(1, elem(aColAlign, i), Value(), Value(), fill);
        SPCGEN(1, Value(len(elem(K.aKeyTexts, i).stringOr(""))), Value(), Value(), fill);
        SPCGEN(-1, elem(aColAlign, i), Value(i == levels), Value(), fill);
      }
    } else if (!lNoDetail.logicalOr(false)) {
      if (grafic) {
        ruleRow(0, false);
        nextRow();
      } else {
        ruleRow(ruleBase + 1, false);
        nextRow();
        bold(true);
      }
    } else {
      nextRow();
    }
    cells(1);
    if (!lKeyTexts) bold(false);
    else extraColumns();
    return;
  }

  if (levels > 1) {
    for (int j = 1; j <= levels; ++j) {
      const Value now = [&] {
        table::WorkArea* a = table::workAreas().area(nWork);
        return a && j + 1 <= a->fieldCount() ? a->fieldGet(j + 1) : Value();
      }();
      ended[j] = !rt::valuesEqual(now, elem(K.aKeyValues, j), true) || ended[j - 1];
    }
    for (int j = levels; j >= 1; --j) {
      if (j > 1 && ended[j] && ended[j - 1]) {
        bool same = true;
        for (int i = nFirst; i <= ncols && same; ++i) {
          const Value s = sumsOf(i);
          if (s.isArray()) same = rt::valuesEqual(elem(s, j + 1), elem(s, j), true);
        }
        // The inner row would repeat its parent's: only the parent's row is printed.
        if (same) {
          ended[j] = false;
          textOnce.asArray()->at(j) = Value(true);
        }
      }
    }
  } else if (levels == 1) {
    ended[1] = true;
  }

  for (int k = levels + 1; k >= 2; --k) {
    const int j = k - 1;
    if (ended[j]) {
      const bool noSums = k == levels + 1 && rt::varExists("SUMNEM");
      setSumLevel(k);
      if (lKeyTexts) {
        R_SAY(row() + spacing, 0, Value(""));
        for (int i = 1; i <= levels; ++i) {
          SPCGEN(1, elem(aColAlign, i), Value(), Value(i >= k - 1));
          const std::string text = elem(K.aKeyTexts, i).stringOr("");
          R_SAY(row(), col(), Value(i < k ? text : KALAHUZ(textOnce, i, text)));
          SPCGEN(-1, elem(aColAlign, i), Value(i == levels), Value(i >= k - 1));
        }
      } else {
        if (S_ALAHUZ()) ruleRow(k + ruleBase, true);
        nextRow();
        bold(true);
      }
      if (!noSums) cells(k);
      if (!lKeyTexts) {
        bold(false);
        if (!S_ALAHUZ()) ruleRow(k + ruleBase, true);
      } else {
        extraColumns();
      }
      clearLevel(k);
    } else {
      bool outerEnded = false;
      for (int i = 1; i <= k - 2; ++i) outerEnded = outerEnded || ended[i];
      if (outerEnded) clearLevel(k);  // the sums of a level whose own row was dropped
    }
  }

  if (levels > 0) KULCSGEN(nWork, lKeyTexts);
  if (hasSpValt) {
    std::vector<Value> a{Value(false)};
    rt::evalBlock(spValt, std::span<Value>(a));
  }
  if (grafic) graphicFont(false);
}

VAB_REGISTER(report_sums) {
  using rt::Args;
  rt::registerFunction("LSTSUMIR", [](Args a) {
    Value page = a[8];
    LSTSUMIR(static_cast<int>(a[1].numberOr(0)), a[2].logicalOr(false), a[3], a[4], a[5].logicalOr(true),
             static_cast<int>(a[6].numberOr(0)), a[7], page, a[9]);
    if (a.count() >= 8) a.ref(8) = page;
    return Value();
  }, 0, 9);
  rt::registerFunction("T_S_GEN", [](Args a) {
    return Value(T_S_GEN(a[1].numberOr(0), static_cast<int>(a[2].numberOr(10)), static_cast<int>(a[3].numberOr(0)),
                         a[4].logicalOr(false)));
  }, 1, 4);
  rt::registerFunction("T_P_GEN", [](Args a) {
    // The width only picks from the pattern; the decimals are built, so they pass the guard
    // (a negative count widens the whole part as before and adds a point without nines).
    const double w = a[1].numberOr(10), d = a[2].numberOr(0);
    const int width = std::isnan(w) ? 0 : static_cast<int>(std::clamp(w, -1000.0, 1000.0));
    const int decimals = d < 0 ? static_cast<int>(std::max(d, -1000.0)) : static_cast<int>(rt::guardedSize(d, "T_P_GEN"));
    return Value(T_P_GEN(width, decimals));
  }, 2, 2, true);
  rt::registerFunction("S_ALAHUZ", [](Args) { return Value(S_ALAHUZ()); }, 0, 0);
  rt::registerFunction("KALAHUZ", [](Args a) {
    return Value(KALAHUZ(a[1], static_cast<int>(a[2].numberOr(0)), a[3].stringOr("")));
  }, 3, 3);
}

}  // namespace vab::report
