// Memo printing through a recording stand-in of the print engine: page breaks and the header of
// a following page, the pitch and cut width chosen by the widest line, the character printer's
// closing codes and eject, a printer that is not ready.
#include "ui/entry/memo_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab::entry::memo_print_test {
namespace {

using rt::Value;

class MemoPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::publics::create("FelhNev", Value("Próba Kft."));
    rt::publics::create("SMSor_Lap", Value(60));
    stand("R_SAY", [this](rt::Args a) {
      row = a[1].numberOr(0);
      said.push_back({row, a[2].numberOr(0), a[3].stringOr("")});
      return Value();
    });
    stand("R_P_ROW", [this](rt::Args) { return Value::number(row); });
    stand("RPAGEINIT", [this](rt::Args a) {
      row = 0;
      log.push_back("page " + std::to_string(a[1].asInt()));
      return Value();
    });
    stand("EJECT", [this](rt::Args) {
      row = 0;
      log.push_back("eject");
      return Value();
    });
    for (const char* name : {"RPAGECLOSE", "RSEGMENTINIT", "RPRINTINIT", "RPRINTCLOSE", "PRNTJELZ", "ABLAKZAR"})
      stand(name, [this, name](rt::Args) {
        log.push_back(name);
        return Value();
      });
    stand("RPREVIEW", [this](rt::Args a) {
      log.push_back(std::string("preview ") + (a[1].logicalOr(false) ? "T" : "F"));
      return Value();
    });
    stand("VARYFONT", [this](rt::Args a) {
      log.push_back("font " + std::to_string(a[2].asInt()));
      return Value();
    });
    stand("PR_VEZ", [](rt::Args a) { return Value("<" + std::to_string(a[1].asInt()) + ">"); });
    stand("PRINTCODES", [this](rt::Args a) {
      log.push_back("codes " + a[1].stringOr(""));
      device.push_back(rt::currentTask().settings.device);
      return Value("");
    });
    stand("PRINTTESZT", [this](rt::Args) { return Value(ready); });
  }
  void TearDown() override {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      rt::unregisterFunction(it->first);
      if (it->second) rt::registerFunction(it->first, it->second->fn, it->second->minArgs, it->second->maxArgs);
    }
    rt::publics::clearAll();
    rt::currentTask().settings.device = "SCREEN";
  }
  void stand(const std::string& name, rt::NativeFn fn) {
    const rt::FunctionInfo* f = rt::findFunction(name);
    saved.emplace_back(name, f ? std::optional<rt::FunctionInfo>(*f) : std::nullopt);
    rt::registerFunction(name, std::move(fn));
  }
  static std::string lines(int n) {
    std::string t;
    for (int i = 1; i <= n; ++i) t += "sor " + std::to_string(i) + (i < n ? "\r\n" : "");
    return t;
  }
  // The texts said on a row of the page that starts at the n-th "page"/"eject" mark.
  struct Said {
    double row, col;
    std::string text;
  };
  std::vector<Said> said;
  std::vector<std::string> log, device;
  std::vector<std::pair<std::string, std::optional<rt::FunctionInfo>>> saved;
  double row = 0;
  bool ready = true;
};

TEST_F(MemoPrint, AHundredLinesMakeTwoPages) {
  rt::publics::create("SMGrafic", Value(true));
  MEMONYOMR(Value::array({Value("Megjegyzés")}), Value(lines(100)), Value(true));
  const std::string today = rt::dtoc(rt::clock::today());
  // Page 1 runs to row 61: the title takes row 1, so its last line is "sor 60".
  size_t second = 0;
  for (size_t i = 0; i < said.size(); ++i)
    if (said[i].text == "sor 60") {
      EXPECT_EQ(said[i].row, 61);
      second = i + 1;
    }
  ASSERT_GT(second, 0u);
  ASSERT_LT(second + 4, said.size());
  EXPECT_EQ(said[second].text, "Próba Kft.");
  EXPECT_EQ(said[second + 1].text, "  2.lap");
  EXPECT_EQ(said[second + 1].col, 48 - 30);
  EXPECT_EQ(said[second + 2].text, "Dátum : " + today);
  EXPECT_EQ(said[second + 3].text, "Megjegyzés");
  EXPECT_EQ(said[second + 3].col, 19);  // (48 - 10) / 2
  EXPECT_EQ(said[second + 4].text, "sor 61");
  EXPECT_EQ(said[second + 4].row, 2);
  EXPECT_EQ(said.back().text, "sor 100");
  EXPECT_EQ(log.front(), "PRNTJELZ");
  EXPECT_EQ(std::count(log.begin(), log.end(), "page 2"), 1);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"RPAGECLOSE", "preview T", "ABLAKZAR", "RPRINTCLOSE"}));
}

TEST_F(MemoPrint, PitchAndCutByTheWidestLine) {
  rt::publics::create("SMGrafic", Value(true));
  const std::string longLine(170, 'x');
  struct Case {
    Value condensed, widest;
    std::vector<std::string> fonts;
    size_t cut;
  } cases[] = {
      {{}, Value(90), {"font 2"}, 100},
      {{}, Value(120), {"font 3"}, 130},
      {{}, Value(150), {"font 2", "font 3"}, 160},
      {Value(true), Value(150), {"font 3"}, 137},  // condensed ignores the widest line
      {{}, Value(60), {}, 80},
  };
  for (const Case& c : cases) {
    said.clear();
    log.clear();
    MEMONYOMR(Value("T"), Value(longLine), {}, c.condensed, c.widest);
    std::vector<std::string> fonts;
    for (auto& l : log)
      if (l.starts_with("font")) fonts.push_back(l);
    EXPECT_EQ(fonts, c.fonts) << rt::debugString(c.widest);
    ASSERT_GE(said.size(), 4u);
    EXPECT_EQ(said[3].text.size(), c.cut) << rt::debugString(c.widest);
  }
}

TEST_F(MemoPrint, CharacterPrinterClosesWithItsCodes) {
  rt::publics::create("SMGrafic", Value(false));
  MEMONYOMR(Value("Lista"), Value(""), {}, Value(true));
  // Only the header: firm, date and title.
  EXPECT_EQ(said.size(), 3u);
  EXPECT_EQ(log, (std::vector<std::string>{"codes <3>", "codes \x1bP", "eject"}));
  EXPECT_EQ(device, (std::vector<std::string>{"PRINTER", "PRINTER"}));
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");

  said.clear();
  log.clear();
  ready = false;
  MEMONYOMR(Value("Lista"), Value(lines(3)));
  EXPECT_TRUE(said.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
}

}  // namespace
}  // namespace vab::entry::memo_print_test
