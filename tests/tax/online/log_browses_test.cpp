// The report log browses as the clerk sees them, the real browse window driven offscreen in a
// function thread: the columns of a log with and without the station key, the token of a token
// row masked, the keys and their help line, the rows of one invoice under a title of that
// browse's own, and the technical users with their secrets masked.
#include <gtest/gtest.h>

#include "app/menu/dispatch.h"

#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "db/access/access.h"
#include "log_fixture.h"
#include "master/master_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/entry/xget.h"
#include "tax/online/log_browses.h"
#include "tax/online/log_tables.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;
namespace key = gui::key;

std::shared_ptr<gui::BrowseControl> gridOf(gui::Window& w) {
  for (auto& c : gui::test::controls(w))
    if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return g;
  return nullptr;
}

class TaxLogBrowseTest : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    tax::log_browses_detail::reset();
    rt::registerFunction("MEDIT", [this](rt::Args a) {
      viewed.push_back(a[3].stringOr(""));
      return Value();
    });
  }
  void TearDown() override {
    tax::log_browses_detail::reset();
    TaxLogTest::TearDown();
  }
  void open(bool withStationKey) {
    makeLog(withStationKey);
    openDataDir();
    ASSERT_TRUE(tax::OSSZLADBF());
    const char* rows[][3] = {{"2024000001", "Lezárt", "0"}, {"2024000002", "SECRETTOKEN-QWERTY", "5"},
                             {"2024000002", "DONE", "3"},   {"2024000003", "DONE", "3"}};
    for (const auto& r : rows)
      appendRecord("OSSZAMLA", std::vector<std::pair<const char*, Value>>{
                                   {"OSSZLASZAM", Value(r[0])}, {"OSALSZAM", Value(1)}, {"OSEREDM", Value(r[1])},
                                   {"OSVALASZ1", Value(std::stoi(r[2]))}});
    table::workAreas().closeAll();
  }
  // Runs `fn` in a function thread and hands its browse window to `look`, then leaves it.
  void inBrowse(std::function<void()> fn, const std::string& title, const std::function<void(gui::Window&, gui::Browse&)>& look) {
    auto t = gui::test::startThread(std::move(fn));
    auto w = gui::test::waitWindow(*t, title);
    ASSERT_TRUE(w) << title;
    ASSERT_TRUE(gui::test::pumpUntil([&] { return w->cargo.isObject(); }));
    auto grid = gridOf(*w);
    ASSERT_TRUE(grid);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() > 0; }));
    look(*w, grid->browse());
    for (int i = 0; i < 5 && !gui::test::waitThreadEnd(*t, 500); ++i) gui::test::sendKey(grid, key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  }
  // The visible rows' cells of a column.
  static std::vector<std::string> column(gui::Browse& b, int col) {
    std::vector<std::string> out;
    for (int r = 1; r <= b.filledRows(); ++r) out.emplace_back(rt::alltrim(b.cellText(r, col)));
    return out;
  }

  std::vector<std::string> viewed;
};

TEST_F(TaxLogBrowseTest, LogBrowseColumnsKeysAndMaskedToken) {
  for (const bool stationKey : {true, false}) {
    SCOPED_TRACE(stationKey);
    open(stationKey);
    // The validator can run here: its error list has a key of its own.
    rt::registerFunction("NETFRAMEWORK", [](rt::Args) { return Value(0); });
    std::string help;
    inBrowse([] { tax::OSSZLALST(); }, "Online számla jelentés napló", [&](gui::Window& w, gui::Browse& b) {
      EXPECT_EQ(b.colCount(), stationKey ? 9 : 8);
      EXPECT_EQ(b.filledRows(), 4);
      const std::vector<std::string> results = column(b, 5);
      EXPECT_EQ(results, (std::vector<std::string>{"Lezárt", "********", "DONE", "DONE"}));
      for (int c = 1; c <= b.colCount(); ++c)
        for (int r = 1; r <= b.filledRows(); ++r) EXPECT_EQ(b.cellText(r, c).find("SECRET"), std::string::npos);
      for (const std::string& t : gui::test::texts(w)) help += t + "|";
      // F4 on the first row: its answer file is missing, nothing is shown.
      gui::test::sendKey(gridOf(w), key::fn(4));
      gui::test::pump(100);
    });
    EXPECT_TRUE(viewed.empty());
    for (const char* k : {"F3", "F4", "F5", "F6", "F7"}) EXPECT_NE(help.find(k), std::string::npos) << k << " in " << help;
    closeDataDir();
    makeDataDir("tax");
    tax::log_browses_detail::reset();
  }
}

TEST_F(TaxLogBrowseTest, RowsOfOneInvoiceUnderTheirOwnTitle) {
  open(true);
  const Value desc = rt::publics::get("OSSZAMLA");
  std::string othersSee;
  inBrowse([] { tax::OSBEJELLST1(Value::array({Value("2024000002")})); }, "2024000002 bejelentés napló bejegyzései",
           [&](gui::Window&, gui::Browse& b) {
             EXPECT_EQ(column(b, 1), (std::vector<std::string>{"2024000002", "2024000002"}));
             EXPECT_EQ(column(b, 5), (std::vector<std::string>{"********", "DONE"}));
             othersSee = TableDesc(desc).title();
           });
  EXPECT_EQ(othersSee, "Online számla jelentés napló") << "another task keeps the log's title";
  EXPECT_EQ(TableDesc(desc).title(), "Online számla jelentés napló");

  // No row of the number: the no-data message, the caller's area, order and record as they were.
  int noData = 0;
  rt::registerFunction("MMG", [&](rt::Args a) { return noData += a[1].numberOr(0) == 2, Value(); });
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(3);
  const int area = table::workAreas().current();
  tax::OSBEJELLST1(Value::array({Value("2024000009")}));
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(w->recNo(), 3u);
  EXPECT_EQ(w->order(), 0);
}

TEST_F(TaxLogBrowseTest, TechnicalUsersWithMaskedSecrets) {
  makeLog(true);
  makeUsers();
  openDataDir();
  ASSERT_TRUE(tax::OSSZLADBF());
  appendRecord("OSUGYINT", std::vector<std::pair<const char*, Value>>{
                               {"OUKOD", Value("1")}, {"OUNEV", Value("Demo Kft.")}, {"OUADOSZAM", Value("12345678")},
                               {"OUFELHNEV", Value("techuser")}, {"OUJELSZO", Value(tax::scrambledSecret("Jelszo-123"))},
                               {"OUALAIRO", Value(tax::scrambledSecret("sign-key"))}, {"OUCSERE", Value("")}});
  table::workAreas().closeAll();
  inBrowse([] { tax::OSUGYINTLST(); }, "Technikai felhasználó", [&](gui::Window&, gui::Browse& b) {
    EXPECT_EQ(b.colCount(), 7);
    EXPECT_EQ(column(b, 4), std::vector<std::string>{"techuser"});
    EXPECT_EQ(column(b, 5), std::vector<std::string>{"********"});
    EXPECT_EQ(column(b, 6), std::vector<std::string>{"********"});
    EXPECT_EQ(column(b, 7), std::vector<std::string>{""});
  });
}

TEST_F(TaxLogBrowseTest, TechnicalUserFormTakesANewSecretAndNeverShowsOne) {
  makeLog(true);
  makeUsers();
  openDataDir();
  ASSERT_TRUE(tax::OSSZLADBF());
  const std::string password = tax::scrambledSecret("Jelszo-123"), sign = tax::scrambledSecret("sign-key");
  appendRecord("OSUGYINT", std::vector<std::pair<const char*, Value>>{
                               {"OUKOD", Value("1")}, {"OUADOSZAM", Value("12345678")}, {"OUFELHNEV", Value("techuser")},
                               {"OUJELSZO", Value(password)}, {"OUALAIRO", Value(sign)}});
  table::workAreas().closeAll();
  auto t = std::make_shared<THREAD_R>();
  t->start([] {
    if (!DBSELECT(rt::publics::get("OSUGYINT"), Value(false), Value(1))) return;
    table::workAreas().currentArea()->goTop();
    tax::OSUGYINTKARB(2);
  });
  auto w = gui::test::waitWindow(*t, "Technikai felhasználó");
  if (!w) {
    auto top = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    ADD_FAILURE() << "ended " << t->lastError() << !t->running() << " top " << (top ? top->title() : "none") << " msgs " << messages.size()
                  << (messages.empty() ? "" : messages.back());
  }
  ASSERT_TRUE(w);
  std::vector<std::shared_ptr<entry::TdcXget>> fields;
  for (auto& c : gui::test::controls(*w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) fields.push_back(x);
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(rt::alltrim(fields[3]->getEditBuffer()), "techuser");
  for (size_t i = 4; i < 7; ++i) EXPECT_EQ(rt::alltrim(fields[i]->getEditBuffer()), "") << i;
  for (const std::string& text : gui::test::texts(*w))
    for (const std::string& secret : {std::string("Jelszo"), std::string("sign-key"), password.substr(0, 6)})
      EXPECT_EQ(text.find(secret), std::string::npos) << text;
  // A new password typed in its entry; the keys left empty keep what they hold.
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[i]->hasFocus() && gui::test::readsInput(*t->task()); })) << i;
    gui::test::sendKey(fields[i], key::Down);
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[4]->hasFocus() && gui::test::readsInput(*t->task()); }));
  gui::test::sendKeys(fields[4], "Uj-jelszo");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[4]->getEditBuffer().find("Uj-jelszo") != std::string::npos; }));
  // The screen shows no typed character of a secret.
  for (size_t i = 4; i < 7; ++i) {
    auto* edit = qobject_cast<QLineEdit*>(fields[i]->widget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << i;
    EXPECT_EQ(edit->displayText().toStdString().find("Uj-jelszo"), std::string::npos) << i;
  }
  gui::test::sendKey(fields[4], key::PgDn);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  ASSERT_TRUE(DBSELECT(rt::publics::get("OSUGYINT"), Value(false), Value(1)));
  table::WorkArea* u = table::workAreas().currentArea();
  u->goTop();
  EXPECT_EQ(rt::rtrim(u->fieldGet(4).stringOr("")), "techuser");
  EXPECT_EQ(rt::rtrim(u->fieldGet(5).stringOr("")), tax::scrambledSecret("Uj-jelszo"));
  EXPECT_EQ(rt::rtrim(u->fieldGet(6).stringOr("")), sign);
  EXPECT_EQ(tax::technicalUserSecret(5).value_or(""), "Uj-jelszo");
}

}  // namespace
}  // namespace vab::testing
