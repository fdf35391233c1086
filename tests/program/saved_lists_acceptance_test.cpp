// Saved lists of a new data directory run through the real dispatcher: the list key's call runs
// in place (a quick-start button) or in a new function thread with the run context (the saved-list
// browse); an unknown function, a text that is not one call, or a function that is no entry point
// runs nothing and is reported.
#include <gtest/gtest.h>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "new_data_dir.h"
#include "platform/gui/fiber.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "ui/entry/xget.h"
#include "platform/rt/strings.h"
#include "print/lists/criteria_memory.h"
#include "print/lists/query_fields.h"
#include "print/lists/saved_lists.h"
#include "print/lists/saved_runs.h"
#include "print/lists/sort_dialog.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class SavedListsAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    // The processing log and the menu rights are found afresh in this data directory.
    proclog_detail::reset();
    dispatch_detail::reset();
    dir_ = testing::startInNewDataDir("vab-savedruns");
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("O");
    });
    rt::publics::set("nIllKulcs", Value(9));
    // The list function: what a saved run hands it.
    rt::registerEntryPoint("SAVEDLISTPROBE", [this](rt::Args a) {
      Probe p;
      p.arg = a[1].numberOr(0);
      p.thread = gui::threadNumber();
      Value v;
      p.spec = rt::findVar("cLekFldSpec", v) ? v.stringOr("?") : "absent";
      p.criteria = rt::findVar("cFeltSpec", v) ? rt::debugString(v) : "absent";
      p.context = rt::debugString(savedListRunContext());
      if (p.thread > 1) {
        // In a thread of its own the criteria window finds the values in the run context.
        rt::PrivateScope scope;
        takeOverSavedList(scope);
        p.spec = rt::findVar("cLekFldSpec", v) ? v.stringOr("?") : "absent";
        p.mode = savedListMode();
        p.offered = rt::debugString(LEVVEZSTR(Value("FLDNAPLO"), Value::array({1, 2, 3}), Value::array({Value()}), Value(0)));
      }
      probes.push_back(p);
      return Value();
    }, 0, 1);
    testing::seed(KIMUTFILE(), {
        {Value("12{||SavedListProbe(1)}"), Value("Jelentés"), Value("FLDNAPLO1,3"), Value("1,2"), Value(""),
         Value("1:{20240201,20240131}\r\nS:{1,0,0}")},
        {Value("123{||SavedListProbe(2)}"), Value("Lista"), Value(""), Value("1")},
        {Value("12{||Nincsilyen()}"), Value("Hiányzó"), Value(""), Value("1")},
        {Value("12{||SavedListProbe(1)+SavedListProbe(2)}"), Value("Kettő"), Value(""), Value("1")},
        {Value("12{||KimDoProc(1)}"), Value("Belső"), Value(""), Value("1")},
    });
  }
  void TearDown() override {
    table::workAreas().closeAll();
    proclog_detail::reset();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }
  struct Probe {
    double arg = 0;
    int thread = 0;
    std::string spec, criteria, context, offered;
    bool mode = false;
  };
  fs::path dir_;
  std::vector<std::string> boxes;
  std::vector<Probe> probes;
};

TEST_F(SavedListsAcceptance, QuickStartRunsInPlaceAndRefusesWhatIsNoCall) {
  KIMPROC(Value(1));
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].arg, 1);
  EXPECT_EQ(probes[0].spec, "FLDNAPLO1,3");
  EXPECT_EQ(probes[0].criteria, "\"1:{20240201,20240131}\"");
  KIMPROC(Value(2));  // a three-digit column count before "{||"
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[1].arg, 2);
  EXPECT_TRUE(boxes.empty());
  for (int rec : {3, 4, 5}) KIMPROC(Value(rec));
  EXPECT_EQ(probes.size(), 2u);
  EXPECT_EQ(boxes, (std::vector<std::string>(3, "A kívánt funkció nem aktivizálható !")));
}

TEST_F(SavedListsAcceptance, TheBrowsesRunStartsAThreadWithTheRunContext) {
  ASSERT_TRUE(DBSELECT(KIMUTFILE(), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  for (w->goTop(); !w->eof() && rt::rtrim(w->fieldGet(2).stringOr("")) != "Jelentés"; w->skip(1)) {
  }
  ASSERT_FALSE(w->eof());
  KIMDOPROC(Value(1));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !probes.empty(); }));
  const Probe& p = probes[0];
  EXPECT_GT(p.thread, 1);
  EXPECT_EQ(p.context, "{\"1,2\", \"FLDNAPLO1,3\", \"Jelentés\", {}, {1, 0, 0}, \"1:{20240201,20240131}\", 0}");
  EXPECT_EQ(p.spec, "FLDNAPLO1,3");
  EXPECT_TRUE(p.mode);
  EXPECT_EQ(p.offered, "{{1, 1, NIL}, {3, 3, NIL}}");
  // An entry whose function is missing starts no thread.
  for (w->goTop(); !w->eof() && rt::rtrim(w->fieldGet(2).stringOr("")) != "Hiányzó"; w->skip(1)) {
  }
  KIMDOPROC(Value());
  EXPECT_EQ(boxes, (std::vector<std::string>{"A kívánt funkció nem aktivizálható !"}));
  gui::test::pump(50);
  EXPECT_EQ(probes.size(), 1u);
}

// The sort-order dialog with the real entry fields: a repeated number is refused at once, PgDn
// accepts, Esc gives blank levels; the thread's query log gets the answer.
TEST_F(SavedListsAcceptance, SortOrderDialogWithRealEntryFields) {
  namespace key = gui::key;
  auto run = [&](const std::function<void(gui::Window&, std::vector<std::shared_ptr<entry::TdcXget>>&)>& keys) {
    Value sor, log;
    auto th = std::make_shared<THREAD_R>();
    th->aLekerd = Value::array();
    THREAD_R* self = th.get();
    th->start([&, self] {
      std::vector<Value> args{Value(), Value(12)};
      rt::callFunction("SORTBEKER", rt::Args(std::span<Value>(args)));
      sor = args[0];
      log = self->aLekerd;  // the thread's members go when it ends
    });
    std::shared_ptr<gui::Window> w;
    std::vector<std::shared_ptr<entry::TdcXget>> fields;
    const bool shown = gui::test::pumpUntil([&] {
      w = th->task() ? gui::Window::topWindowOf(*th->task()) : nullptr;
      if (!w || w->title() != "Rendezettség beállítás") return false;
      fields.clear();
      for (auto& c : gui::test::controls(*w))
        if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) fields.push_back(x);
      return fields.size() == 3 && fields[0]->hasFocus();
    });
    EXPECT_TRUE(shown && gui::test::waitReading(*th));
    if (shown) keys(*w, fields);
    for (int i = 0; i < 5 && th->running(); ++i) {
      if (!gui::test::pumpUntil([&] { return !th->running(); }, 1000)) gui::test::sendKey(*th, key::Esc);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*th));
    std::vector<std::string> out;
    if (sor.isArray())
      for (const Value& v : sor.asArray()->items) out.push_back(v.stringOr("?"));
    return std::make_pair(out, log);
  };

  auto [levels, log] = run([&](gui::Window&, std::vector<std::shared_ptr<entry::TdcXget>>& f) {
    gui::test::sendKeys(f[0], "5");
    gui::test::sendKey(f[0], key::Tab);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return f[1]->hasFocus(); }));
    gui::test::sendKeys(f[1], "5");
    gui::test::sendKey(f[1], key::Tab);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return boxes.size() == 1; }));
    EXPECT_EQ(boxes[0], "A rendezési sorrend száma nem ismétlődhet !");
    ASSERT_TRUE(gui::test::pumpUntil([&] { return f[1]->hasFocus(); }));
    for (int k : {key::Home, key::Del, key::Del}) gui::test::sendKey(f[1], k);
    gui::test::sendKeys(f[1], "3");
    gui::test::sendKey(f[1], key::PgDn);
  });
  EXPECT_EQ(rt::alltrim(levels.at(0)), "5");
  EXPECT_EQ(rt::alltrim(levels.at(1)), "3");
  EXPECT_EQ(rt::alltrim(levels.at(2)), "");
  ASSERT_TRUE(log.isArray());
  ASSERT_EQ(log.asArray()->size(), 1u);
  EXPECT_EQ(log.asArray()->at(1).asArray()->at(1).stringOr(""), "Sort");

  auto [blank, log2] = run([&](gui::Window&, std::vector<std::shared_ptr<entry::TdcXget>>& f) {
    gui::test::sendKeys(f[0], "2");
    gui::test::sendKey(f[0], key::Esc);
  });
  EXPECT_EQ(blank, (std::vector<std::string>{"  ", "  ", "  "}));
}

}  // namespace
}  // namespace vab
