// The list generator as a user meets it, over the processing log of a new data directory on
// 2024.03.31: the selection's criteria window with its numbered labels and date ranges, a
// reversed range refused, the sort-order dialog refusing a repeated level, the list sorted
// under its criteria and sort headings, the window offering the accepted criteria again with
// F3; Alt+F on the list saving it with its criteria, "Kimutatások" running it again with them
// and pinning it to the quick-start bar, whose button runs it; the start-up of a later day
// erasing the work files a run left behind. The criteria window, the sort dialog, the query, the
// list's browse and the message boxes are the program's own, driven as the clerk drives them.
// The article turnover card is shown in tests/master/articles/turnover_window_test.cpp.
#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

#include "app/menu/dispatch.h"
#include "app/menu/loglists.h"
#include "app/menu/proclog.h"
#include "app/menu/quickstart.h"
#include "app/screen/rootwin.h"
#include "app/shell/workdir.h"
#include "db/dict/catalogue.h"
#include "new_data_dir.h"
#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/lists/saved_lists.h"
#include "print/lists/saved_runs.h"
#include "print/lists/work_tables.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

const std::string kTitle = "Feldogozás napló leválogatás";

std::shared_ptr<gui::BrowseControl> gridOf(gui::Window& w) {
  for (auto& c : gui::test::controls(w))
    if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return g;
  return nullptr;
}

std::string fieldText(table::WorkArea& w, int n) {
  const Value v = w.fieldGet(n);
  return v.isDate() ? rt::callFunction("DTOS", {v}).stringOr("") : std::string(rt::rtrim(v.stringOr("")));
}

class ListGeneratorAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::clock::setFixedLocal(2024, 3, 31, 10, 0, 0);
    proclog_detail::reset();
    dispatch_detail::reset();
    loglists_detail::reset();
    dir_ = testing::startInNewDataDir("vab-listgen");
    // A work directory of the test's own: the next day's clean-up sweeps it whole, and no
    // other program's sweep of the shared one takes the files this test dates back.
    if (const char* t = std::getenv("TEMP")) keptTemp_ = t;
    fs::create_directories(dir_ / "tmp");
    ::setenv("TEMP", (dir_ / "tmp").c_str(), 1);
    workdir_detail::reset();
    std::vector<table::FieldDef> log;
    for (const auto& fd : db::Catalogue::builtin().table("FELDNAPL")->fields) log.push_back({fd.name, fd.type, fd.width, fd.decimals});
    table::createTable((dir_ / "FELDNAPL.DBF").string(), log);
    auto d = [](const char* s) { return rt::callFunction("STOD", {Value(s)}); };
    // Physical order differs from every sort order the test asks for.
    FLDNAPLOZ(Value());  // the log is found and described
    testing::seed(rt::publics::get("FeldNapl"),
                  {{Value("NAGY"), d("20240220"), Value("09:00:00"), Value("09:05:00"), Value("Szamla()")},
                   {Value("KOVACS"), d("20240115"), Value("08:00:00"), Value("08:10:00"), Value("Szamla()")},
                   {Value("BALOGH"), d("20240205"), Value("07:00:00"), Value(""), Value("Partner()")},
                   {Value("ABEL"), d("20240205"), Value("11:00:00"), Value("11:30:00"), Value("Szamla()")},
                   {Value("CSONKA"), d("20240310"), Value("10:00:00"), Value("10:01:00"), Value("Partner()")},
                   {Value("DEAK"), d("20240201"), Value("12:00:00"), Value("12:02:00"), Value("Szamla()")}});
  }
  // The message box the thread shows over `under`, once it reads: its message kept in `boxes`,
  // answered with the letter of one of its buttons (Enter, its default, when none is given).
  bool answerBox(const gui::FunctionThread& th, const std::shared_ptr<gui::Window>& under, const std::string& letter = "") {
    std::shared_ptr<gui::Window> box;
    if (!gui::test::pumpUntil([&] {
          box = th.task() ? gui::Window::topWindowOf(*th.task()) : nullptr;
          return box && box != under && box->isVisible() && !gridOf(*box) && gui::test::readsInput(*th.task());
        }))
      return false;
    std::string message;
    for (auto& c : gui::test::controls(*box))
      if (c->kind() != gui::ControlKind::PushButton)
        if (const std::string t(rt::alltrim(gui::test::textOf(*c))); !t.empty()) message += (message.empty() ? "" : "|") + t;
    boxes.push_back(message);
    if (letter.empty()) gui::test::sendKey(th, key::Enter);
    else gui::test::answer(th, letter);
    return gui::test::pumpUntil([&] { return !th.task() || gui::Window::topWindowOf(*th.task()) != box; });
  }
  // The list in the real browse, once the thread reads in it: its title, the users of its rows
  // in their order and the work files beside it; `whileOpen` run, then the list left with Esc.
  bool readList(const gui::FunctionThread& th, const std::function<void()>& whileOpen = {}) {
    std::shared_ptr<gui::Window> w;
    std::shared_ptr<gui::BrowseControl> grid;
    if (!gui::test::pumpUntil([&] {
          w = th.task() ? gui::Window::topWindowOf(*th.task()) : nullptr;
          grid = w && w->isVisible() ? gridOf(*w) : nullptr;
          return grid && w->title().starts_with(kTitle) && gui::test::readsInput(*th.task());
        }))
      return false;
    Listed l;
    l.title = w->title();
    gui::Browse& b = grid->browse();
    for (int r = 1; r <= b.filledRows(); ++r) l.users.emplace_back(rt::alltrim(b.cellText(r, 1)));
    l.files = runFiles();
    lists.push_back(l);
    if (whileOpen) whileOpen();
    gui::test::sendKey(th, key::Esc);
    return true;
  }
  // `fn` stands in for `name` until the test ends; what stood there is put back then.
  void standIn(const std::string& name, rt::NativeFn fn, bool entry = false) {
    const rt::FunctionInfo* was = rt::findFunction(name);
    saved_.push_back({name, was ? std::optional<rt::FunctionInfo>(*was) : std::nullopt});
    if (entry) rt::registerEntryPoint(name, std::move(fn), 0, 0);
    else rt::registerFunction(name, std::move(fn));
  }
  void TearDown() override {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      rt::unregisterFunction(it->first);
      if (it->second) rt::registerFunction(*it->second);
    }
    table::workAreas().closeAll();
    proclog_detail::reset();
    loglists_detail::reset();
    rt::clock::setFixed(std::nullopt);
    if (keptTemp_) ::setenv("TEMP", keptTemp_->c_str(), 1);
    else ::unsetenv("TEMP");
    workdir_detail::reset();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  struct Listed {
    std::string title;
    std::vector<std::string> users, files;
  };
  fs::path dir_;
  std::optional<std::string> keptTemp_;
  std::vector<std::string> boxes;
  std::vector<Listed> lists;
  std::vector<std::pair<std::string, std::optional<rt::FunctionInfo>>> saved_;

  // The work files in the test's own work directory (a work table "WD…", its indexes "W1…"/"WI…").
  std::vector<std::string> runFiles() const {
    std::vector<std::string> out;
    const fs::path work = RDRIVE().empty() ? dir_ : fs::path(RDRIVE());
    for (const auto& e : fs::directory_iterator(work)) {
      const std::string n = e.path().filename().string();
      if (n.size() > 2 && n[0] == 'W') out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::vector<std::shared_ptr<entry::TdcXget>> fieldsOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

TEST_F(ListGeneratorAcceptance, TheLogSelectionChecksSortsListsAndRepeats) {
  const std::string dir = dir_.string() + "/";
  auto th = std::make_shared<THREAD_R>();
  th->start([dir] {
    rt::setTaskDataDir(dir);
    FLDNAPLLEV();
  });
  auto top = [&] { return th->task() ? gui::Window::topWindowOf(*th->task()) : nullptr; };
  auto waitTop = [&](const std::string& title) {
    std::shared_ptr<gui::Window> w;
    if (!gui::test::pumpUntil([&] { return (w = top()) && w->title() == title && w->isVisible(); })) return std::shared_ptr<gui::Window>();
    return gui::test::waitReading(*th) ? w : nullptr;
  };
  auto focus = [](const std::shared_ptr<entry::TdcXget>& f) {
    f->setFocus();
    return gui::test::pumpUntil([&] { return f->hasFocus(); });
  };
  struct Finish {
    std::shared_ptr<THREAD_R> th;
    ~Finish() {
      for (int i = 0; i < 8 && th->running(); ++i)
        if (!gui::test::pumpUntil([&] { return !th->running(); }, 500)) gui::test::sendKey(*th, gui::key::Esc);
      EXPECT_TRUE(gui::test::waitThreadEnd(*th));
    }
  } finish{th};

  // The window's title is the system's own text as it stands.
  const std::string title = "Feldogozás napló leválogatás";
  auto win = waitTop(title);
  ASSERT_TRUE(win) << th->lastError() << ::testing::PrintToString(boxes);
  std::vector<std::string> labels;
  for (const std::string& s : gui::test::texts(win->drawingArea()))
    if (s.size() > 4 && s[2] == '.' && s[3] == ' ') labels.push_back(s.substr(0, 4));
  EXPECT_EQ(labels, (std::vector<std::string>{" 1. ", " 2. ", " 3. ", " 4. ", " 5. ", " 6. ", " 7. "}));
  // User; date, start and end as from-to ranges; call text, caption, finished flag.
  auto f = fieldsOf(*win);
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(f[1]->getEditBuffer(), "    .  .  ");
  EXPECT_EQ(f[2]->getEditBuffer(), "    .  .  ");

  ASSERT_TRUE(focus(f[1]));
  gui::test::sendKeys(f[1], "20240201");
  ASSERT_TRUE(focus(f[2]));
  gui::test::sendKeys(f[2], "20240131");
  gui::test::sendKey(f[2], key::Tab);
  ASSERT_TRUE(answerBox(*th, win)) << th->lastError();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !boxes.empty(); })) << th->lastError();
  EXPECT_EQ(boxes.front(), "Adatsorrend hiba !");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[2]->hasFocus(); }));
  gui::test::sendKey(f[2], key::Home);
  gui::test::sendKeys(f[2], "20240229");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[2]->getEditBuffer() == "2024.02.29"; })) << f[2]->getEditBuffer();
  gui::test::sendKey(f[2], key::PgDn);

  auto sort = waitTop("Rendezettség beállítás");
  ASSERT_TRUE(sort) << th->lastError() << ::testing::PrintToString(boxes);
  auto levels = fieldsOf(*sort);
  ASSERT_EQ(levels.size(), 3u);
  boxes.clear();
  gui::test::sendKeys(levels[0], "2");
  ASSERT_TRUE(focus(levels[1]));
  gui::test::sendKeys(levels[1], "2");
  gui::test::sendKey(levels[1], key::Tab);
  ASSERT_TRUE(answerBox(*th, sort)) << th->lastError();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !boxes.empty(); }));
  EXPECT_EQ(boxes.front(), "A rendezési sorrend száma nem ismétlődhet !");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return levels[1]->hasFocus(); }));
  gui::test::sendKey(levels[1], key::Home);
  gui::test::sendKeys(levels[1], "1");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::alltrim(levels[1]->getEditBuffer()) == "1"; }));
  gui::test::sendKey(levels[1], key::PgDn);

  // The list: February's rows by date, then user, under the range and the sort order.
  ASSERT_TRUE(readList(*th)) << th->lastError() << ::testing::PrintToString(boxes);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !lists.empty(); })) << th->lastError();
  EXPECT_EQ(lists[0].users, (std::vector<std::string>{"DEAK", "ABEL", "BALOGH", "NAGY"}));
  EXPECT_TRUE(lists[0].title.starts_with(title)) << lists[0].title;
  EXPECT_NE(lists[0].title.find("2024.02.01"), std::string::npos) << lists[0].title;
  EXPECT_NE(lists[0].title.find("2024.02.29"), std::string::npos) << lists[0].title;
  EXPECT_NE(lists[0].title.find("Rendezettség : "), std::string::npos) << lists[0].title;
  EXPECT_FALSE(lists[0].files.empty());

  // Closed, the list's work files are gone and the window comes again, empty, with F3.
  win = waitTop(title);
  ASSERT_TRUE(win) << th->lastError();
  EXPECT_TRUE(runFiles().empty()) << ::testing::PrintToString(runFiles());
  std::vector<std::string> captions;
  for (auto& c : gui::test::controls(*win)) captions.emplace_back(rt::alltrim(gui::test::textOf(*c)));
  EXPECT_NE(std::find(captions.begin(), captions.end(), "F3 : Előző ism."), captions.end()) << ::testing::PrintToString(captions);
  f = fieldsOf(*win);
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(f[1]->getEditBuffer(), "    .  .  ");
  gui::test::sendKey(f[0], key::fn(3));
  EXPECT_TRUE(gui::test::pumpUntil([&] { return f[1]->getEditBuffer() == "2024.02.01" && f[2]->getEditBuffer() == "2024.02.29"; }))
      << f[1]->getEditBuffer() << " / " << f[2]->getEditBuffer();
  gui::test::sendKey(f[0], key::Esc);
}

// A run whose workstation went down while its list was open leaves its work table behind (here
// its files as they were while the list was open, put back once the run's own clean-up has
// erased them); the start-up of the next day erases it, and a work file written that day stays.
TEST_F(ListGeneratorAcceptance, TheNextDaysStartUpErasesTheRunsWorkFiles) {
  const fs::path lost = dir_ / "lost";
  fs::create_directories(lost);
  std::vector<std::string> held;
  const std::string dir = dir_.string() + "/";
  auto th = std::make_shared<THREAD_R>();
  th->start([dir] {
    rt::setTaskDataDir(dir);
    FLDNAPLLEV();
  });
  auto win = gui::test::waitWindow(*th, "napló leválogatás");
  ASSERT_TRUE(win) << th->lastError();
  ASSERT_TRUE(gui::test::waitReading(*th));
  // Every log row of the year.
  auto f = fieldsOf(*win);
  ASSERT_EQ(f.size(), 10u);
  for (auto [at, day] : {std::pair{1, "20240101"}, std::pair{2, "20241231"}}) {
    f[at]->setFocus();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return f[at]->hasFocus(); }));
    gui::test::sendKeys(f[at], day);
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[2]->getEditBuffer() == "2024.12.31"; })) << f[2]->getEditBuffer();
  gui::test::sendKey(f[2], key::PgDn);
  ASSERT_TRUE(gui::test::waitWindow(*th, "Rendezettség beállítás")) << th->lastError();
  ASSERT_TRUE(gui::test::waitReading(*th));
  gui::test::sendKey(*th, key::PgDn);  // in the log's order
  ASSERT_TRUE(readList(*th, [&] {
    held = runFiles();
    for (const std::string& f : held) fs::copy_file(f, lost / fs::path(f).filename());
  })) << th->lastError() << ::testing::PrintToString(boxes);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !lists.empty(); })) << th->lastError();
  EXPECT_EQ(lists[0].users, (std::vector<std::string>{"NAGY", "KOVACS", "BALOGH", "ABEL", "CSONKA", "DEAK"}));
  ASSERT_TRUE(gui::test::waitWindow(*th, "napló leválogatás")) << th->lastError();
  ASSERT_TRUE(gui::test::waitReading(*th));
  gui::test::sendKey(*th, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th));
  EXPECT_EQ(th->lastError(), "");
  // The list's close erased its work files; the lost station's are those it had then.
  EXPECT_TRUE(runFiles().empty()) << ::testing::PrintToString(runFiles());
  for (const std::string& f : held) fs::copy_file(lost / fs::path(f).filename(), f);

  const std::vector<std::string> left = runFiles();
  ASSERT_FALSE(left.empty());
  ASSERT_TRUE(left.front().starts_with((dir_ / "tmp").string())) << left.front();
  // Written on the run's day, 2024.03.31; a work file of 2024.04.01 beside them.
  auto stamp = [](const std::string& path, int day) {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = day == 31 ? 2 : 3;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    struct utimbuf times{t, t};
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
  };
  for (const std::string& f : left) stamp(f, 31);
  Value fresh("W");
  Value freshArea = WORKGENA(fresh, Value::array({1, 2}));
  ASSERT_TRUE(freshArea.isNumeric());
  table::workAreas().close(static_cast<int>(freshArea.asInt()));
  std::vector<std::string> today;
  for (const std::string& f : runFiles())
    if (std::find(left.begin(), left.end(), f) == left.end()) today.push_back(f);
  ASSERT_FALSE(today.empty());
  for (const std::string& f : today) stamp(f, 1);

  rt::clock::setFixedLocal(2024, 4, 1, 8, 0, 0);
  rt::callFunction("WORKDELOLD");  // the start-up's housekeeping
  for (const std::string& f : left) EXPECT_FALSE(fs::exists(f)) << f;
  for (const std::string& f : today) EXPECT_TRUE(fs::exists(f)) << f;
  for (const std::string& f : today) fs::remove(f);
}

// The list started from the menu, in the real browse: Alt+F saves it with its criteria and sort
// order; from "Kimutatások" the saved list runs again in a thread of its own with only the kept
// criteria, filled, and the sort order pre-filled; "+" there pins it to the quick-start bar,
// whose button runs it with its criteria.
TEST_F(ListGeneratorAcceptance, SavedWithItsCriteriaAndRunAgain) {
  rt::publics::set("nIllKulcs", Value(9));
  std::vector<std::shared_ptr<gui::FunctionThread>> runs;
  standIn("FLDNAPLLEV", [&](rt::Args) {
    runs.push_back(gui::currentThread());
    FLDNAPLLEV();
    return Value();
  }, true);
  auto waitTop = [&](const std::shared_ptr<gui::FunctionThread>& th, const std::function<bool(const std::string&)>& title) {
    std::shared_ptr<gui::Window> w;
    if (!gui::test::pumpUntil([&] {
          w = th->task() ? gui::Window::topWindowOf(*th->task()) : nullptr;
          return w && title(w->title()) && w->isVisible();
        }))
      return std::shared_ptr<gui::Window>();
    return gui::test::waitReading(*th) ? w : nullptr;
  };
  auto titled = [](const std::string& t) { return [t](const std::string& s) { return s == t; }; };
  const std::string title = "Feldogozás napló leválogatás";
  auto isList = [&](const std::string& s) { return s != title && s.find("napló leválogatás") != std::string::npos; };
  auto finish = [&](const std::shared_ptr<gui::FunctionThread>& th) {
    for (int i = 0; i < 8 && th->running(); ++i)
      if (!gui::test::pumpUntil([&] { return !th->running(); }, 500)) gui::test::sendKey(*th, gui::key::Esc);
    return gui::test::waitThreadEnd(*th);
  };
  std::vector<std::shared_ptr<gui::FunctionThread>> others;
  std::shared_ptr<gui::Window> root;
  struct Finish {
    std::vector<std::shared_ptr<gui::FunctionThread>>& runs;
    std::vector<std::shared_ptr<gui::FunctionThread>>& others;
    std::shared_ptr<gui::Window>& root;
    std::function<bool(const std::shared_ptr<gui::FunctionThread>&)> finish;
    ~Finish() {
      for (auto* list : {&runs, &others})
        for (const auto& th : *list)
          if (th) {
            EXPECT_TRUE(finish(th));
          }
      if (root) root->destroy();
      ROOTWINDOW(nullptr);
      quickstart_detail::reset();
    }
  } finishAll{runs, others, root, finish};

  MDOPROC(Value("FldNaplLev()"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return runs.size() == 1; })) << ::testing::PrintToString(boxes);
  auto th = runs[0];
  auto win = waitTop(th, titled(title));
  ASSERT_TRUE(win) << th->lastError();
  auto f = fieldsOf(*win);
  ASSERT_EQ(f.size(), 10u);
  f[1]->setFocus();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[1]->hasFocus(); }));
  gui::test::sendKeys(f[1], "20240201");
  f[2]->setFocus();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[2]->hasFocus(); }));
  gui::test::sendKeys(f[2], "20240229");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[2]->getEditBuffer() == "2024.02.29"; }));
  gui::test::sendKey(f[2], key::PgDn);
  auto sort = waitTop(th, titled("Rendezettség beállítás"));
  ASSERT_TRUE(sort) << th->lastError();
  auto levels = fieldsOf(*sort);
  ASSERT_EQ(levels.size(), 3u);
  gui::test::sendKeys(levels[0], "2");
  levels[1]->setFocus();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return levels[1]->hasFocus(); }));
  gui::test::sendKeys(levels[1], "1");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::alltrim(levels[1]->getEditBuffer()) == "1"; }));
  gui::test::sendKey(levels[1], key::PgDn);

  auto list = waitTop(th, isList);
  ASSERT_TRUE(list) << th->lastError() << ::testing::PrintToString(boxes);
  EXPECT_NE(list->title().find("2024.02.01 - 2024.02.29"), std::string::npos) << list->title();
  gui::test::sendKey(*th, 327750);  // Alt+F
  // Saving a list whose columns are as they came is meant: "Igen".
  ASSERT_TRUE(answerBox(*th, list, "I")) << th->lastError();
  auto named = waitTop(th, titled("Kimutatás címe"));
  ASSERT_TRUE(named) << th->lastError() << ::testing::PrintToString(boxes);
  gui::test::sendKey(*th, key::PgDn);
  // What to keep: the date criterion is offered, marked; "Tovább" (Enter) keeps it.
  ASSERT_TRUE(waitTop(th, titled("Megőrzendő tartalmak"))) << th->lastError();
  gui::test::sendKey(*th, key::Enter);
  ASSERT_TRUE(waitTop(th, isList)) << th->lastError();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return boxes.size() == 1; }));  // saving the columns as they came
  EXPECT_TRUE(boxes[0].starts_with("Nem változtatott")) << boxes[0];
  gui::test::sendKey(*th, key::Esc);
  ASSERT_TRUE(waitTop(th, titled(title)));
  gui::test::sendKey(*th, key::Esc);
  ASSERT_TRUE(finish(th));
  EXPECT_EQ(th->lastError(), "");

  ASSERT_TRUE(DBSELECT(KIMUTFILE(), Value(false), Value(1)));
  table::WorkArea* saved = table::workAreas().currentArea();
  saved->goTop();
  ASSERT_FALSE(saved->eof());
  EXPECT_EQ(fieldText(*saved, 1), "7{||FldNaplLev()}");
  EXPECT_EQ(fieldText(*saved, 2), title);
  EXPECT_EQ(fieldText(*saved, 3), "FELDNAPL1,2");  // the sorted user and the filled, sorted date
  EXPECT_EQ(fieldText(*saved, 4), "1,2,3,4,5,6,7");
  EXPECT_EQ(fieldText(*saved, 6), "2:{STOD(\"20240201\"),STOD(\"20240229\")}\r\nS:{\"2 \",\"1 \",\"  \"}");

  table::workAreas().closeAll();

  // "Kimutatások" (the menu's item runs the browse of the saved reports; here in a thread of
  // the test's): "+" pins the entry for this workstation, Enter runs it in a new thread.
  auto lists = std::make_shared<THREAD_R>();
  others.push_back(lists);
  const std::string dir = dir_.string() + "/";
  lists->start([dir] {
    rt::setTaskDataDir(dir);
    KIMLST(Value(1));
  });
  auto browse = waitTop(lists, [](const std::string& t) { return t.find("Kimutatások") != std::string::npos; });
  ASSERT_TRUE(browse) << lists->lastError() << ::testing::PrintToString(boxes);
  gui::test::sendKey(*lists, '+');
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    if (!DBSELECT(KIMUTFILE(), Value(false), Value(1))) return false;
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    const bool pinned = fieldText(*w, 7).find('*') != std::string::npos;
    table::workAreas().closeAll();
    return pinned;
  }));
  ASSERT_TRUE(gui::test::waitReading(*lists));
  gui::test::sendKey(*lists, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return runs.size() == 2; })) << ::testing::PrintToString(boxes) << lists->lastError();
  th = runs[1];
  ASSERT_TRUE(th);  // a function thread, not the caller's
  win = waitTop(th, titled(title));
  ASSERT_TRUE(win) << th->lastError();
  // Only the kept criteria: the sorted user, empty, and the date range, filled.
  std::vector<std::string> labels;
  for (const std::string& s : gui::test::texts(win->drawingArea()))
    if (s.size() > 4 && s[2] == '.' && s[3] == ' ') labels.emplace_back(rt::rtrim(s));
  EXPECT_EQ(labels, (std::vector<std::string>{" 1. Felhaszn", " 2. Dátum"}));
  std::vector<std::string> shown;
  for (auto& x : fieldsOf(*win)) shown.push_back(x->getEditBuffer());
  EXPECT_EQ(shown, (std::vector<std::string>{std::string(30, ' '), "2024.02.01", "2024.02.29"}));
  gui::test::sendKey(*th, key::PgDn);
  sort = waitTop(th, titled("Rendezettség beállítás"));
  ASSERT_TRUE(sort) << th->lastError();
  shown.clear();
  for (auto& x : fieldsOf(*sort)) shown.push_back(x->getEditBuffer());
  EXPECT_EQ(shown, (std::vector<std::string>{" 2", " 1", "  "}));
  gui::test::sendKey(*th, key::PgDn);
  list = waitTop(th, isList);
  ASSERT_TRUE(list) << th->lastError() << ::testing::PrintToString(boxes);
  EXPECT_NE(list->title().find("2024.02.01 - 2024.02.29"), std::string::npos) << list->title();
  gui::test::sendKey(*th, key::Esc);
  ASSERT_TRUE(waitTop(th, titled(title)));
  gui::test::sendKey(*th, key::Esc);
  ASSERT_TRUE(finish(th));
  EXPECT_EQ(th->lastError(), "");
  // The quick-start bar: the pinned entry is a button, which runs the list with its criteria.
  root = gui::Window::createDialog("VAB", {0, 0}, {900, 600});
  root->show();
  ROOTWINDOW(root);
  Value items = Value::array();
  KIMUTFELD(items);
  ASSERT_EQ(items.asArray()->size(), 1u);
  EXPECT_EQ(items.asArray()->at(1).asArray()->at(2).stringOr(""), "KimProc(1)");
  BOOKMARKPUSHB(items);
  std::shared_ptr<gui::PushButton> button;
  for (auto& c : gui::test::controls(*root, gui::ControlKind::PushButton))
    if (c->caption().find("napló leválogatás") != std::string::npos) button = std::dynamic_pointer_cast<gui::PushButton>(c);
  ASSERT_TRUE(button);
  button->click();
  while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return runs.size() == 3; })) << ::testing::PrintToString(boxes);
  th = runs[2];
  ASSERT_TRUE(th);
  win = waitTop(th, titled(title));
  ASSERT_TRUE(win) << th->lastError();
  shown.clear();
  for (auto& x : fieldsOf(*win)) shown.push_back(x->getEditBuffer());
  EXPECT_EQ(shown, (std::vector<std::string>{std::string(30, ' '), "2024.02.01", "2024.02.29"}));
  gui::test::sendKey(*th, key::Esc);
  ASSERT_TRUE(finish(th));
  EXPECT_EQ(th->lastError(), "");
}

}  // namespace
}  // namespace vab
