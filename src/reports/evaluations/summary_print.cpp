#include "reports/evaluations/summary_print.h"

#include <vector>

#include "platform/rt/task.h"
#include "util/byname.h"

namespace vab::evaluations::summary_print {

using rt::Value;
using util::callIfExists;

double row() { return callIfExists("R_P_ROW").numberOr(0); }
double col() { return callIfExists("R_P_COL").numberOr(0); }

void say(double r, double c, const Value& v, const char* picture) {
  std::vector<Value> args{Value::number(r), Value::number(c), v};
  if (picture) args.emplace_back(picture);
  callIfExists("R_SAY", std::move(args));
}

void code(int n) { callIfExists("PRINTCODES", {callIfExists("PR_V", {Value(n)})}); }
std::string codeText(int n) { return callIfExists("PR_V", {Value(n)}).stringOr(""); }

std::string repeat(const char* ch, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ch;
  return s;
}

bool graphicChosen() { return util::readSetting("SMGrafic").logicalOr(false); }

void nextPage(bool graphic, int page, bool codes) {
  if (graphic) {
    callIfExists("RPAGECLOSE");
    callIfExists("RPAGEINIT", {Value(page)});
    callIfExists("RSEGMENTINIT", {Value(kFont)});
    if (codes) code(2);
  } else {
    callIfExists("EJECT");
  }
}

void finish(bool graphic) {
  if (graphic) {
    callIfExists("RPAGECLOSE");
    callIfExists("ABLAKZAR");
    callIfExists("RPREVIEW", {Value(!util::markerFileFound("SZLAPROB.TXT"))});
    callIfExists("RPRINTCLOSE");
  } else {
    callIfExists("EJECT");
    code(9);
    code(1);
    rt::currentTask().settings.device = "SCREEN";
  }
}

}  // namespace vab::evaluations::summary_print
