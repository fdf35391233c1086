#include "ui/entry/memo_print.h"

#include <algorithm>
#include <cmath>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::entry {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kFont = "12.Courier New CE";

Value var(std::string_view name) {
  Value v;
  return rt::findVar(name, v) ? v : Value();
}

// The print engine's calls, by name: it lives above this layer.
Value engine(std::string_view name, std::vector<Value> args = {}) { return callIfExists(name, std::move(args)); }

struct Job {
  bool graphic = false;
  Value printObject;
  double margin = 0, headerWidth = 48;
  std::string title;
  int page = 1;
  int language = 1;

  void say(double row, double col, const std::string& text) {
    engine("R_SAY", {Value::number(row), Value::number(col), Value(text)});
  }
  // Pitch n: 2 twelve characters per inch, 3 condensed.
  void pitch(int n) {
    if (graphic) engine("VARYFONT", {printObject, Value(n)});
    else engine("PRINTCODES", {engine("PR_VEZ", {Value(n)})});
  }
  std::string date() const { return rt::dtoc(rt::clock::today()); }
  void titleRow() {
    const double free = std::max(0.0, headerWidth - static_cast<double>(rt::utf8Length(title)));
    say(1, margin + std::trunc(free / 2), title);
  }
};

}  // namespace

void MEMONYOMR(const Value& titleArg, const Value& textArg, const Value& previewArg, const Value& condensed,
               const Value& widestArg) {
  const Value savedGrafic = util::readSetting("SMGrafic");
  // The forwarding edition prints in characters for this job only.
  struct Restore {
    Value saved;
    bool changed = false;
    ~Restore() {
      if (changed) rt::assignVar("SMGrafic", saved);
    }
  } restore{savedGrafic};
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");

  Job job;
  job.language = std::clamp(util::languageIndex(), 1, 3);
  const Value finishHook = var("FUSPPRINTV");
  const bool hooks = finishHook.isBlock();
  const bool preview = !rt::isEmpty(previewArg);
  job.graphic = savedGrafic.logicalOr(false);
  if (callIfExists("PROGNEV").stringOr("") == "FURO") {
    job.graphic = false;
    restore.changed = true;
    rt::assignVar("SMGrafic", Value(false));
    if (hooks && rt::varExists("FuSpPrintK") && rt::functionExists("FUMEMIR")) {
      rt::callFunction("FuMemIr", {titleArg, textArg});
      return;
    }
  }
  job.title = titleArg.isArray() ? (titleArg.asArray()->size() ? titleArg.asArray()->at(1).stringOr("") : "")
                                 : titleArg.stringOr("");
  std::string& device = rt::currentTask().settings.device;
  if (job.graphic) {
    rt::assignVar("oWin", engine("PRNTJELZ", {Value(true)}));
    engine("RPRINTINIT");
    job.printObject = var("oPrint");
    engine("RPAGEINIT", {Value(job.page)});
    engine("RSEGMENTINIT", {Value(kFont)});
  } else {
    if (!callIfExists("PRINTTESZT").logicalOr(false)) return;
    device = "PRINTER";
  }

  size_t lineWidth = 80;
  const double widest = widestArg.numberOr(0);
  if (!rt::isEmpty(condensed)) {
    job.pitch(3);
    job.headerWidth = 120;
    lineWidth = 137;
  } else if (widest > 80) {
    lineWidth = static_cast<size_t>(widest) + 10;
    job.headerWidth = widest;
    if (widest > 136) {
      job.pitch(2);
      job.pitch(3);
    } else if (widest >= 97) {
      job.pitch(3);
    } else {
      job.pitch(2);
    }
  }
  double step = 1, lastRow = 9999;
  if (hooks) {
    if (Value k = var("FuSpPrintK"); k.isBlock()) rt::evalBlock(k);
  } else {
    step = util::readSetting("SMnSorem").numberOr(0);
    if (step == 0) step = 1;
    lastRow = util::readSetting("SMSor_Lap").numberOr(0);
    if (lastRow == 0) lastRow = 60;
    job.margin = util::readSetting("SMBalMargo").numberOr(0);
  }

  static const char* const kDate[] = {"Dátum", "Datum", "Date"};
  static const char* const kPage[] = {".lap", ".Seite", ".Page"};
  const Value fnev = var("FelhNev");
  const std::string firm = fnev.stringOr("");
  job.say(0, job.margin, firm);
  job.say(0, job.margin + job.headerWidth - 20, std::string(kDate[job.language - 1]) + " : " + job.date());
  job.titleRow();

  const std::string text = textArg.stringOr("");
  const std::vector<std::string> lines = text.empty() ? std::vector<std::string>{} : rt::memoLines(text, lineWidth);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line(rt::rtrim(lines[i]));
    for (size_t p; (p = line.find("\r\f")) != std::string::npos;) line.erase(p, 2);
    const double row = engine("R_P_ROW").numberOr(0) + (i == 0 ? 1 : step);
    if (hooks) {
      if (!rt::alltrim(line).empty()) job.say(row, 0, std::string(rt::ltrim(line)));
      continue;
    }
    job.say(row, job.margin, line);
    if (engine("R_P_ROW").numberOr(0) > lastRow) {
      ++job.page;
      if (job.graphic) {
        engine("RPAGECLOSE");
        engine("RPAGEINIT", {Value(job.page)});
        engine("RSEGMENTINIT", {Value(kFont)});
      } else {
        engine("EJECT");
      }
      job.say(0, job.margin, firm);
      job.say(0, job.margin + job.headerWidth - 30, rt::padl(std::to_string(job.page), 3) + kPage[job.language - 1]);
      job.say(0, job.margin + job.headerWidth - 20, "Dátum : " + job.date());
      job.titleRow();
      if (!rt::isEmpty(condensed)) job.pitch(3);
    }
  }

  if (job.graphic) {
    engine("RPAGECLOSE");
    engine("RPREVIEW", {Value(preview)});
    engine("ABLAKZAR");
    engine("RPRINTCLOSE");
  } else {
    if (hooks) {
      rt::evalBlock(finishHook);
    } else {
      engine("PRINTCODES", {Value(std::string("\x1b") + "P")});
      engine("EJECT");
    }
    device = "SCREEN";
  }
}

VAB_REGISTER(entry_memo_print) {
  rt::registerFunction("MEMONYOMR", [](rt::Args a) {
    MEMONYOMR(a[1], a[2], a[3], a[4], a[5]);
    return Value();
  }, 0, 5);
}

}  // namespace vab::entry
