// Stock as the clerk meets it, over a data directory made as `vab --create-data` makes it, with
// the article "A-100" (stock kept, settlement price 100), a customer order for it and a supply
// of 10 into warehouse 1. The real stock posting, browse, choice dialog, record form, message
// boxes and stock rebuild run offscreen in function threads of the program. Invoice lines are
// written as fixtures (their entry is not part of the program yet) and posted as the invoice
// editor posts them; a second process plays the other workstation, python3-dbf an outside tool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/menu/dispatch.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "stock/posting/stock_query.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FieldValues;

const char* kSetIncrease = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_WRITE)
for r in t:
    if r.rakszam == 1 and r.raszam.strip() == 'A-100':
        with r:
            r.rnovekm = float(sys.argv[2])
t.close()
)PY";

class StockAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::clock::setFixedLocal(2024, 6, 30, 12);
    dir_ = testing::freshDir("vab-accept-stock");
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    // The document tables of an installation that has them, and the purchase batches.
    testing::addCatalogueTables(dir_, {"BSZFEJ", "BSZTET", "SZLAFEJ", "SZLATET", "RENDTET", "FORG", "BESZALL", "KGYKSZL"});
    testing::startIn(dir_);
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    testing::seedFields("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"AELSZAR", Value::number(100)}, {"AKESZLKEZ", Value("0")}}});
    testing::seedFields("rendtet", {{{"RTRENDSZAM", Value(500)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A-100")}, {"RTMENNY", Value::number(5)}}});
    testing::seedFields("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(1)}, {"BSZLDAT", Value(rt::Date::fromYmd(2024, 6, 1))}}});
    testing::seedFields("bsztet", {{{"BSZLSZM", Value(1)}, {"BTETSZ", Value(1)}, {"BCIKKSZAM", Value("A-100")}, {"BEMENNY", Value::number(10)},
                                    {"BEEGYSAR", Value::number(80)}, {"BEELSZAR", Value::number(100)}, {"BTRAKTAR", Value(1)}}});
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("2024/00001")}, {"SZALLDAT", Value(rt::clock::today())}, {"KTELEPKOD", Value(1)}},
                                    {{"SZAMLSZAM", Value("2024/00002")}, {"SZALLDAT", Value(rt::clock::today())}, {"KTELEPKOD", Value(1)}}});
    // The document lines' test whether an order row belongs to a line (the rows carry the
    // line's item number last), until the line editor is part of the program.
    rt::registerFunction("SZLATETPOS", [](rt::Args a) {
      const rt::Array& row = *a[1].asArray();
      return Value(row.at(static_cast<int64_t>(row.size())).numberOr(0) == a[2].numberOr(-1));
    });
  }

  void TearDown() override {
    if (thread_ && thread_->running())
      for (int i = 0; i < 5 && thread_->running(); ++i) {
        gui::test::sendKey(*thread_, key::Esc);
        gui::test::pump(50);
      }
    for (const char* n : {"SZLATETPOS", "KSZALL"}) rt::unregisterFunction(n);
    testing::leaveDataDir(dir_);
  }

  // A field of a record of a table, read through the access layer.
  static Value field(const char* table, uint32_t rec, const char* name) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTo(rec);
    return wa->fieldGet(name);
  }

  // Starts `fn` in a function thread of the program on the data directory.
  void start(std::function<void()> fn) {
    thread_ = std::make_shared<THREAD_R>();
    const std::string dataDir = dir_.string();
    thread_->start([dataDir, fn = std::move(fn)] {
      rt::setTaskDataDir(dataDir);
      fn();
    });
  }

  // The thread's next window that reads input, other than those in `seen`.
  std::shared_ptr<gui::Window> nextWindow(int timeoutMs = 20000) {
    std::shared_ptr<gui::Window> w;
    gui::test::pumpUntil([&] {
      if (!thread_->running()) return true;
      w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      return w && !seen_.count(w) && gui::test::readsInput(*thread_->task());
    }, timeoutMs);
    if (!thread_->running() || !w || seen_.count(w)) return nullptr;
    seen_.insert(w);
    return w;
  }
  static std::vector<std::shared_ptr<entry::TdcXget>> entries(gui::Window& w) {
    std::vector<std::shared_ptr<entry::TdcXget>> out;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
    return out;
  }
  static std::string allTexts(gui::Window& w) {
    std::string all = w.title();
    for (const std::string& t : gui::test::texts(w)) all += "|" + t;
    return all;
  }
  // Answers every box the thread shows until it ends: `decide` picks the letter from the box's
  // texts. The texts of the boxes, in order.
  std::vector<std::string> answerBoxes(const std::function<std::string(const std::string&)>& decide) {
    std::vector<std::string> shown;
    while (auto w = nextWindow()) {
      shown.push_back(allTexts(*w));
      gui::test::answer(*thread_, decide(shown.back()));
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*thread_, 60000));
    return shown;
  }

  // Posts the invoice's lines from record `first` on (1) or takes them back (-1), as the
  // invoice editor does: its picked order rows in the privates it keeps them in.
  static void postInvoice(const char* number, int direction, uint32_t first, const Value& picked) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(first);
    rt::PrivateScope scope;
    scope.declare("aRendTet", picked);
    scope.declare("aRendRec", Value::array({Value(1)}));
    scope.declare("nCikkSzPos", Value(3));
    scope.declare("lJovair", Value(false));
    rt::callFunction("KESZLETMOD", {Value(number), Value(direction), Value(static_cast<long long>(first)), Value(), Value(1)});
  }

  static stock::StockFigure stockOf() { return stock::AKTKESZ(Value(1), Value("A-100")); }

  fs::path dir_;
  std::shared_ptr<THREAD_R> thread_;
  std::set<std::shared_ptr<gui::Window>> seen_;  // kept alive: no address comes back
};

TEST_F(StockAcceptance, SupplyInvoiceTakeBackBusyRecordExactPriceOpeningAndRebuild) {
  // The supply of 10 at the settlement price 100, posted from its line.
  ASSERT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(1);
  EXPECT_TRUE(rt::callFunction("KESZALL", {Value(1), Value("A-100"), Value::number(10), Value::number(100), Value("+"), Value("u")})
                  .logicalOr(false));
  table::workAreas().closeAll();

  // The stock browse of the article: 10 pieces worth 1,000 in warehouse 1.
  start([] { rt::callFunction("RAKT_LST", {Value(0), Value("A-100"), Value(4)}); });
  auto browse = nextWindow();
  ASSERT_TRUE(browse) << thread_->lastError();
  EXPECT_NE(browse->title().find("Csavar készlete (Cikkszám:A-100)"), std::string::npos) << browse->title();
  gui::BrowseControl* grid = nullptr;
  for (auto& c : gui::test::controls(*browse))
    if (auto* b = dynamic_cast<gui::BrowseControl*>(c.get())) grid = b;
  ASSERT_NE(grid, nullptr);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 1; }));
  b.forceStable();
  std::map<std::string, std::string> cells;
  for (int c = 1; c <= b.colCount(); ++c) cells[std::string(rt::alltrim(b.headingText(c)))] = rt::alltrim(b.cellText(1, c));
  ASSERT_TRUE(cells.count("Akt.menny.")) << ::testing::PrintToString(cells);
  ASSERT_TRUE(cells.count("Akt.érték")) << ::testing::PrintToString(cells);
  const auto number = [](std::string t) {
    std::erase(t, ',');
    std::erase(t, ' ');
    return rt::parseNumber(t);
  };
  EXPECT_EQ(number(cells["Akt.menny."]), 10) << cells["Akt.menny."];
  EXPECT_EQ(number(cells["Akt.érték"]), 1000) << cells["Akt.érték"];
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread_, 20000));
  table::workAreas().closeAll();

  // An invoice of 3 from the order: 7 pieces worth 700 left, the line priced and marked, the
  // order line delivered.
  testing::seedFields("szlatet", {{{"SZAMLSZM", Value("2024/00001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(3)},
                                   {"ELEGYSAR", Value::number(150)}, {"STRAKTAR", Value(1)}}});
  const Value picked = Value::array({Value::array({Value(500), Value(), Value("A-100"), Value(), Value("      5.00"), Value(), Value(),
                                                   Value(1), Value(), Value(1), Value(1)})});
  postInvoice("2024/00001", 1, 1, picked);
  EXPECT_EQ(stockOf().quantity, 7);
  EXPECT_EQ(stockOf().value, 700);
  EXPECT_EQ(field("szlatet", 1, "ELSZAMAR").numberOr(0), 100);
  EXPECT_EQ(field("szlatet", 1, "CFAJTA").stringOr(""), "1");
  EXPECT_EQ(field("szlatet", 1, "RENDSZM").numberOr(0), 500);
  EXPECT_EQ(field("rendtet", 1, "RTSZME").numberOr(0), 3);
  // Taken back: the stock and the order line as before, the line gone.
  postInvoice("2024/00001", -1, 1, Value::array());
  EXPECT_EQ(stockOf().quantity, 10);
  EXPECT_EQ(stockOf().value, 1000);
  EXPECT_EQ(field("rendtet", 1, "RTSZME").numberOr(-1), 0);
  table::workAreas().closeAll();

  // Another workstation holds the stock record: the clerk is told and gives the posting up.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    table::OpenSpec spec;
    spec.file = (dir_ / "RAKTAR.DBF").string();
    spec.alias = "OTHER";
    table::workAreas().use(spec);
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTop();
    char c = wa->rlock() ? 'L' : 'F';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  bool posted = true;
  start([&posted] {
    posted = rt::callFunction("KESZALL", {Value(1), Value("A-100"), Value::number(1), Value::number(100), Value("+"), Value("u")})
                 .logicalOr(true);
  });
  const auto boxes = answerBoxes([](const std::string& text) { return text.find("Raktár adat foglalt !") != std::string::npos ? "I" : "N"; });
  (void)!::write(done[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_FALSE(posted);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("Raktár adat foglalt !"), std::string::npos) << boxes.back();
  EXPECT_NE(boxes.back().find("adat-karbantartási hiba !"), std::string::npos) << boxes.back();
  EXPECT_EQ(stockOf().quantity, 10);
  table::workAreas().closeAll();

  // Exact-price mode: the line's settlement price is what its batches cost a piece.
  std::ofstream(dir_ / "EGZAKTAR.TXT") << "";
  rt::callFunction("FILES");
  ASSERT_TRUE(rt::publics::get("lEgzaktAr").logicalOr(false));
  rt::registerFunction("KSZALL", [](rt::Args a) {
    table::WorkArea* wa = table::workAreas().currentArea();
    a.ref(3) = Value::number(wa->fieldGet("ELMENNY").numberOr(0) * 90 * a[2].numberOr(0));
    return Value();
  });
  testing::seedFields("szlatet", {{{"SZAMLSZM", Value("2024/00002")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(3)},
                                   {"ELEGYSAR", Value::number(150)}, {"STRAKTAR", Value(1)}}});
  postInvoice("2024/00002", 1, 2, Value::array());
  EXPECT_EQ(field("szlatet", 2, "ELSZAMAR").numberOr(0), 90);
  EXPECT_EQ(stockOf().quantity, 7);
  EXPECT_EQ(stockOf().value, 730);
  postInvoice("2024/00002", -1, 2, Value::array());
  EXPECT_EQ(stockOf().quantity, 10);
  EXPECT_EQ(stockOf().value, 1000);
  rt::unregisterFunction("KSZALL");
  table::workAreas().closeAll();
  fs::remove(dir_ / "EGZAKTAR.TXT");
  rt::callFunction("FILES");
  ASSERT_FALSE(rt::publics::get("lEgzaktAr").logicalOr(true));

  // By hand (the menu's modify item): warehouse 1, article A-100, opening quantity 5, no date.
  start([] { rt::callFunction("RAKT_MOD", {Value(2)}); });
  auto dialog = nextWindow();
  ASSERT_TRUE(dialog) << thread_->lastError();
  auto typed = entries(*dialog);
  ASSERT_GE(typed.size(), 2u);
  typed[0]->setFocus();
  gui::test::sendKey(typed[0], key::Home);
  for (int i = 0; i < 3; ++i) gui::test::sendKey(typed[0], key::Del);
  gui::test::sendKeys(typed[0], "1");
  gui::test::sendKey(typed[0], key::Enter);
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  typed[1]->setFocus();
  gui::test::sendKeys(typed[1], "A-100");
  gui::test::sendKey(typed[1], key::PgDn);
  auto form = nextWindow();
  ASSERT_TRUE(form) << thread_->lastError();
  EXPECT_NE(form->title().find("Készlet adat"), std::string::npos) << form->title();
  auto fields = entries(*form);
  ASSERT_GE(fields.size(), 7u) << allTexts(*form);
  // The record of warehouse 1 and A-100, with its turnover.
  EXPECT_EQ(rt::alltrim(fields[0]->getEditBuffer()), "1");
  EXPECT_EQ(rt::alltrim(fields[1]->getEditBuffer()), "A-100");
  EXPECT_EQ(rt::alltrim(fields[5]->getEditBuffer()), "10.000");
  EXPECT_EQ(rt::alltrim(fields[6]->getEditBuffer()), "1000.00");
  auto opening = fields[2];
  opening->setFocus();
  gui::test::sendKey(opening, key::Home);
  for (int i = 0; i < 14; ++i) gui::test::sendKey(opening, key::Del);
  gui::test::sendKeys(opening, "5");
  gui::test::sendKey(opening, key::PgDn);
  auto again = nextWindow();
  ASSERT_TRUE(again) << thread_->lastError();
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread_, 20000));
  EXPECT_EQ(field("raktar", 1, "RNYITOKM").numberOr(0), 5);
  EXPECT_TRUE(rt::isEmpty(field("raktar", 1, "RNYITODAT")));
  EXPECT_EQ(stockOf().quantity, 15);
  table::workAreas().closeAll();

  // An outside tool writes an increase of 99 into the record; the rebuild puts it right and
  // reports the record.
  ASSERT_EQ(table::testing::runPython((dir_ / "set.py").string(), kSetIncrease, {(dir_ / "RAKTAR.DBF").string(), "99"}), 0);
  EXPECT_EQ(stockOf().quantity, 104);
  table::workAreas().closeAll();
  start([] { rt::callFunction("KESZLREG"); });
  const auto asked = answerBoxes([](const std::string& text) {
    return text.find("átértékeli") != std::string::npos || text.find("Megtekinti") != std::string::npos ? "N" : "I";
  });
  EXPECT_EQ(thread_->lastError(), "");
  ASSERT_FALSE(asked.empty());
  EXPECT_NE(asked.front().find("Indítható ?"), std::string::npos) << asked.front();
  EXPECT_NE(asked.back().find("REGENHIB.TXT"), std::string::npos) << asked.back();
  std::ifstream in(dir_ / "REGENHIB.TXT", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string report = rt::toUtf8(s.str(), rt::CodePage::Cp852);
  EXPECT_NE(report.find("  1 A-100          Csavar"), std::string::npos) << report;
  EXPECT_NE(report.find("104.00 ->    15.00"), std::string::npos) << report;
  EXPECT_EQ(stockOf().quantity, 15);
  EXPECT_FALSE(fs::exists(dir_ / "KESZLFUT.TXT"));
}

}  // namespace
}  // namespace vab
