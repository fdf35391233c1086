#include "stock/movement_prints/delivery_rounds.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::stock {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kFont = "12.Courier New";
constexpr int kRule = 78;

double kRow() { return lookup::common::var("K_ROW").numberOr(6); }
double kPos() { return lookup::common::var("K_POS").numberOr(0); }
double nextRow() { return R_P_ROW().numberOr(0) + 1; }

void say(double row, double col, const std::string& text) { R_SAY(row, kPos() + col, Value(text)); }

// A text file of the data directory or the path list, as UTF-8 (the files are written in 852).
std::string fileText(const std::string& path) {
  std::string bytes;
  if (path.empty() || !rt::readFile(rt::resolveTaskPath(path), bytes)) return {};
  return rt::findInvalidUtf8(bytes) == std::string::npos ? bytes : rt::toUtf8(bytes, rt::CodePage::Cp852);
}

// The number a marker file's line holds; 0 when it holds none.
double lineNumber(const std::vector<std::string>& lines, size_t i) {
  if (i >= lines.size()) return 0;
  const std::string t(rt::alltrim(lines[i]));
  size_t used = 0;
  const double v = rt::parseNumber(t, &used);
  return used > 0 ? v : 0;
}

std::vector<std::string> fileLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

void singleRule() {
  if (graphicPrint()) {
    const double r = nextRow();
    RVONAL(Value(1), kRule, r, Value::number(kPos()));
    say(r, 0, "");
  } else {
    say(nextRow(), 0, rt::replicate("─", kRule));
  }
}

void codes(std::initializer_list<int> numbers) {
  std::string c;
  for (int n : numbers) c += PR_V(n);
  PRINTCODES(c);
}

}  // namespace

std::vector<std::pair<int, std::string>> deliveryRoundFiles() {
  std::vector<std::pair<int, std::string>> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(rt::taskDataDir(), ec)) {
    const std::string name = e.path().filename().string();
    const std::string u = rt::upper(name);
    if (u.size() <= 11 || u.rfind("TERIT_N", 0) != 0 || u.compare(u.size() - 4, 4, ".TXT") != 0) continue;
    const std::string digits = u.substr(7, u.size() - 11);
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    out.emplace_back(std::stoi(digits), name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void TJFEJNYOM(int& page, const std::string& roundFile) {
  rt::DateFormatScope dates("yyyy.mm.dd");
  ++page;
  if (page > 1 && graphicPrint()) {
    callIfExists("RSEGMENTCLOSE");
    RPAGECLOSE();
    RPAGEINIT(Value(page));
    ZTEGMENTINIT(Value(kFont));
  }
  codes({10, 2});
  const double r0 = kRow();
  if (page > 1) say(r0, 71, rt::padl(std::to_string(page), 3) + ".lap");
  std::string title = PR_V(5);
  title += PR_V(7);
  title += "Terítőjárat főösszesítő";
  title += PR_V(6);
  title += PR_V(8);
  say(r0 + 1, 28, title);
  const Value tphely = lookup::common::var("tphely");
  const Value site = lookup::common::var("TelepSzam");
  const auto siteField = [&](int f) {
    return std::string(rt::rtrim(lookup::KODKIF(tphely, site, Value(f), Value(false)).stringOr("")));
  };
  const rt::Date today = rt::clock::today();
  say(r0 + 3, 0, siteField(3));
  say(r0 + 3, 58, "Érvényes: " + rt::dtoc(today + 2));
  say(r0 + 4, 0, siteField(4));
  say(r0 + 4, 58, "Dátum   : " + rt::dtoc(today));
  say(r0 + 5, 0, "Telefon :" + siteField(6));
  if (!roundFile.empty()) {
    if (const auto found = rt::findInDir(rt::taskDataDir(), roundFile)) {
      for (const std::string& line : rt::memoLines(fileText(rt::taskDataDir() + "/" + *found), 79))
        if (!rt::alltrim(line).empty()) say(nextRow(), 0, line);
    }
  }
  if (graphicPrint()) {
    const double r = nextRow();
    RVONAL(Value(2), kRule, r, Value::number(kPos()));
    say(r, 0, "");
  } else {
    say(R_P_ROW().numberOr(0) + 2, 0, rt::replicate("═", kRule));
  }
  say(nextRow(), 0, "Sor-  Cikk-   Áru megnevezés" + std::string(41, ' ') + "Mennyiség");
  say(nextRow(), 0, "szám  szám");
  singleRule();
}

void TJNYOM() {
  VAB_PROC("TJNYOM");
  const std::string positions = FILEPATH("PRSZAMLA.TXT");
  const std::string warehouseFile = FILEPATH("TERITRAK.TXT");
  double warehouse = rt::parseNumber(std::string(rt::alltrim(lookup::common::var("cTphKod").stringOr(""))));
  if (const Value n = lookup::common::var("cTphKod"); n.isNumeric()) warehouse = n.asNumber();
  rt::PrivateScope scope;
  scope.declare("K_ROW", Value(6));
  scope.declare("K_POS", Value(0));
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");

  // The rounds offered are the files there are, by their own numbers.
  const auto rounds = deliveryRoundFiles();
  std::string roundFile;
  if (rounds.size() > 1) {
    std::vector<Value> items;
    for (const auto& [n, name] : rounds) items.emplace_back("Terítőjárat " + std::to_string(n));
    const Value win = Value::array({Value(9), Value(20), Value(14), Value(58), lookup::common::var("MENUSZIN"), Value(true), Value(3),
                                    Value(1), Value(-1)});
    const int choice = static_cast<int>(
        callIfExists("BOXMENU", {Value::array(std::move(items)), Value(), Value("Járat választás"), Value(1), win, Value(2)}).numberOr(0));
    callIfExists("ABLAKZAR");
    if (choice < 1 || choice > static_cast<int>(rounds.size())) return;
    roundFile = rounds[static_cast<size_t>(choice - 1)].second;
  } else if (rounds.size() == 1) {
    roundFile = rounds.front().second;
  }
  const Value answer = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az összesítő nyomatatás indítható ?"), Value(), Value("IN")});
  if (rt::upper(answer.stringOr("")) != "I") return;
  if (!warehouseFile.empty()) {
    const double n = lineNumber(fileLines(fileText(warehouseFile)), 0);
    if (n > 0) warehouse = n;
  }
  const bool graphic = graphicPrint();
  if (!callIfExists("PRINTTESZT").logicalOr(false)) return;
  if (!positions.empty()) {
    const auto lines = fileLines(fileText(positions));
    if (const double r = lineNumber(lines, 0); r > 0) rt::assignVar("K_ROW", Value::number(r));
    if (const double c = lineNumber(lines, 1); c > 0) rt::assignVar("K_POS", Value::number(c));
  }

  // Printer output, or a graphic job of its own: either ends however the run ends.
  struct Job {
    bool graphic, done = false;
    explicit Job(bool g) : graphic(g) {
      if (graphic) {
        rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
        RPRINTINIT();
        RPAGEINIT(Value(1));
        ZTEGMENTINIT(Value(kFont));
      } else {
        util::callOrSay("SETDEVICEP", {}, "A nyomtató kimenet");
      }
    }
    void finish() {
      done = true;
      if (graphic) {
        callIfExists("RSEGMENTCLOSE");
        RPAGECLOSE();
        callIfExists("ABLAKZAR");
        callIfExists("RPREVIEW");
        RPRINTCLOSE();
      } else {
        print::PrinterDevice::eject();
        codes({1, 9});
        callIfExists("SETDEVICES");
      }
    }
    ~Job() {
      if (done) return;
      try {
        if (graphic) {
          callIfExists("ABLAKZAR");
          RPRINTCLOSE();
        } else {
          callIfExists("SETDEVICES");
        }
      } catch (const std::exception&) {  // already unwinding
      }
    }
  } job(graphic);

  const Value agtor = lookup::common::var("agtor");
  const Value raktar = lookup::common::var("raktar");
  if (TableDesc::isDescriptor(agtor)) DBSELECT(agtor, Value(false), Value(1));
  table::WorkArea* w = nullptr;
  if (TableDesc::isDescriptor(raktar) && DBSELECT(raktar, Value(false), Value(2))) w = table::workAreas().currentArea();
  int page = 0, line = 0;
  const double rows = callIfExists("SORPERLAP").numberOr(60);
  if (w) {
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted() || w->fieldGet(1).numberOr(-1) != warehouse) continue;
      const double qty = rt::money::sub(rt::money::add(w->fieldGet(3).numberOr(0), w->fieldGet(6).numberOr(0)), w->fieldGet(8).numberOr(0));
      if (qty <= 0) continue;
      const Value article = w->fieldGet(2);
      const int area = table::workAreas().current();
      if (page == 0 || R_P_ROW().numberOr(0) > rows) TJFEJNYOM(page, roundFile);
      const std::string name = lookup::KODKIF(agtor, article, Value(2), Value(false)).stringOr("");
      table::workAreas().select(area);
      const double r = nextRow();
      say(r, 0, rt::padl(std::to_string(++line), 4));
      say(r, 6, std::string(rt::rtrim(article.stringOr(""))));
      say(r, 14, name);
      say(r, 64, rt::transform(Value::number(qty, 2), "999,999,999.99"));
    }
  }
  singleRule();
  job.finish();
}

VAB_REGISTER(stock_movement_prints_rounds) {
  rt::registerEntryPoint("TJNYOM", [](rt::Args) { TJNYOM(); return Value(); }, 0, 0);
  rt::registerFunction("TJFEJNYOM", [](rt::Args a) {
    int page = static_cast<int>(a[1].numberOr(0));
    TJFEJNYOM(page, a[2].stringOr(""));
    if (a.count() >= 1) a.ref(1) = Value(page);
    return Value();
  }, 0, 2);
}

}  // namespace vab::stock
