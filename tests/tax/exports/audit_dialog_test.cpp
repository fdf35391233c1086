// The selection dialog of the tax exports driven as a clerk drives it, in a function thread of
// its own: OK with only a start date keeps it open, dates or numbers accepted come back as typed,
// Esc returns nothing; the caller's date format and entry fields are back on every way out.
#include <gtest/gtest.h>

#include <memory>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "tax/exports/audit_export.h"
#include "tax/online/log_fixture.h"
#include "ui/entry/xget.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using rt::Date;
using rt::Value;

struct DialogSeen {
  bool answered = false;
  tax::exports::AuditRange range;
  std::string formatAfter, getListAfter;
};

class TaxAuditDialog : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    openDataDir();
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
  }
  void TearDown() override {
    for (int i = 0; thread_ && thread_->running() && i < 8; ++i)
      if (!gui::test::pumpUntil([&] { return !thread_->running(); }, 500)) gui::test::sendKey(*thread_, gui::key::Esc);
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    TaxLogTest::TearDown();
  }
  std::shared_ptr<gui::Window> open(DialogSeen& seen) {
    const std::string dir = data_.string();
    thread_ = std::make_shared<THREAD_R>();
    thread_->start([&seen, dir] {
      rt::setTaskDataDir(dir);
      rt::currentTask().settings.dateFormat = "dd/mm/yyyy";
      rt::PrivateScope scope;
      scope.declare("GetList", Value::array({Value("caller's entry")}));
      seen.answered = tax::exports::DATBEKERN("Adóhatósági ellenőrző szolgáltatás", seen.range);
      seen.formatAfter = rt::currentTask().settings.dateFormat;
      const Value gl = util::varValue("GetList");
      seen.getListAfter = gl.isArray() && gl.asArray()->size() == 1 ? gl.asArray()->at(1).stringOr("") : "?";
    });
    auto w = gui::test::waitWindow(*thread_, "Adóhatósági ellenőrző szolgáltatás", 10000);
    if (w) gui::test::waitReading(*thread_);
    return w;
  }
  // The dialog's entry of the named variable.
  static std::shared_ptr<entry::TdcXget> field(gui::Window& w, const char* name) {
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c))
        if (rt::upper(x->getMember("NAME").stringOr("")) == rt::upper(name)) return x;
    return nullptr;
  }
  void type(const std::shared_ptr<entry::TdcXget>& e, const Value& v) {
    ASSERT_TRUE(e);
    bool done = false;
    gui::postWork(*thread_->task(), [&] {
      e->setData(v);
      done = true;
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] { return done; }));
  }

  // The entry's own when or valid block, evaluated in the dialog's task.
  bool ask(const std::shared_ptr<entry::TdcXget>& e, const char* block) {
    bool done = false, result = false;
    gui::postWork(*thread_->task(), [&] {
      const Value b = e->getMember(block);
      result = b.isBlock() && rt::evalBlock(b).logicalOr(false);
      done = true;
    });
    EXPECT_TRUE(gui::test::pumpUntil([&] { return done; }));
    return result;
  }

  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
};

TEST_F(TaxAuditDialog, OkNeedsBothDatesOrBothNumbers) {
  DialogSeen seen;
  auto w = open(seen);
  ASSERT_TRUE(w) << thread_->lastError();
  for (const char* n : {"dDatTol", "dDatIg", "cSzlaTol", "cSzlaIg"}) ASSERT_TRUE(field(*w, n)) << n;
  type(field(*w, "dDatTol"), Value(Date::fromYmd(2019, 3, 1)));
  gui::test::sendKey(*thread_, gui::key::PgDn);
  // Only the start date: the dialog reads again.
  gui::test::pump(300);
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  EXPECT_TRUE(thread_->running());
  type(field(*w, "dDatIg"), Value(Date::fromYmd(2019, 3, 31)));
  gui::test::sendKey(*thread_, gui::key::PgDn);
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread_, 10000)) << thread_->lastError();
  EXPECT_TRUE(seen.answered);
  EXPECT_EQ(seen.range.from, Date::fromYmd(2019, 3, 1));
  EXPECT_EQ(seen.range.to, Date::fromYmd(2019, 3, 31));
  // The number limits untouched: ten blanks each in this edition.
  EXPECT_EQ(seen.range.firstNo, std::string(10, ' '));
  EXPECT_EQ(seen.range.lastNo, std::string(10, ' '));
  EXPECT_EQ(seen.formatAfter, "dd/mm/yyyy");
  EXPECT_EQ(seen.getListAfter, "caller's entry");
}

TEST_F(TaxAuditDialog, NumbersWithoutDatesAndEsc) {
  DialogSeen seen;
  auto w = open(seen);
  ASSERT_TRUE(w) << thread_->lastError();
  type(field(*w, "cSzlaTol"), Value("2019000001"));
  type(field(*w, "cSzlaIg"), Value("2019000009"));
  gui::test::sendKey(*thread_, gui::key::PgDn);
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread_, 10000)) << thread_->lastError();
  EXPECT_TRUE(seen.answered);
  EXPECT_TRUE(seen.range.from.empty());
  EXPECT_TRUE(seen.range.to.empty());
  EXPECT_EQ(seen.range.firstNo, "2019000001");
  EXPECT_EQ(seen.range.lastNo, "2019000009");

  DialogSeen esc;
  w = open(esc);
  ASSERT_TRUE(w) << thread_->lastError();
  type(field(*w, "dDatTol"), Value(Date::fromYmd(2019, 3, 1)));
  type(field(*w, "dDatIg"), Value(Date::fromYmd(2019, 3, 31)));
  gui::test::sendKey(*thread_, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread_, 10000)) << thread_->lastError();
  EXPECT_FALSE(esc.answered);
  EXPECT_EQ(esc.formatAfter, "dd/mm/yyyy");
  EXPECT_EQ(esc.getListAfter, "caller's entry");
}

// The end fields wait for their start and refuse a value before (below) it.
TEST_F(TaxAuditDialog, EndFieldsWaitForTheirStartAndRefuseAnEarlierValue) {
  DialogSeen seen;
  auto w = open(seen);
  ASSERT_TRUE(w) << thread_->lastError();
  auto endDate = field(*w, "dDatIg"), lastNo = field(*w, "cSzlaIg");
  ASSERT_TRUE(endDate && lastNo);
  EXPECT_FALSE(ask(endDate, "BWHEN"));
  EXPECT_FALSE(ask(lastNo, "BWHEN"));
  type(field(*w, "dDatTol"), Value(Date::fromYmd(2019, 3, 10)));
  type(field(*w, "cSzlaTol"), Value("2019000005"));
  EXPECT_TRUE(ask(endDate, "BWHEN"));
  EXPECT_TRUE(ask(lastNo, "BWHEN"));
  struct Case {
    Value end, last;
    bool ok;
  };
  for (const Case& c : {Case{Value(Date::fromYmd(2019, 3, 9)), Value("2019000004"), false},
                        Case{Value(Date::fromYmd(2019, 3, 10)), Value("2019000005"), true},
                        Case{Value(Date::fromYmd(2019, 4, 1)), Value("2019000010"), true}}) {
    type(endDate, c.end);
    type(lastNo, c.last);
    EXPECT_EQ(ask(endDate, "BVALID"), c.ok) << c.end.asDate().dtos();
    EXPECT_EQ(ask(lastNo, "BVALID"), c.ok) << c.last.stringOr("");
  }
  gui::test::sendKey(*thread_, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread_, 10000)) << thread_->lastError();
  EXPECT_FALSE(seen.answered);
}

// The menu entry: Esc in its dialog ends it without a question or a file.
TEST_F(TaxAuditDialog, MenuEntryEndsOnEsc) {
  ASSERT_TRUE(rt::functionExists("NAVSZLAJEL"));
  const std::string dir = data_.string();
  thread_ = std::make_shared<THREAD_R>();
  thread_->start([dir] {
    rt::setTaskDataDir(dir);
    rt::callFunction("NAVSZLAJEL", std::vector<Value>{});
  });
  ASSERT_TRUE(gui::test::waitWindow(*thread_, "Adóhatósági ellenőrző szolgáltatás", 10000)) << thread_->lastError();
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::test::sendKey(*thread_, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread_, 10000)) << thread_->lastError();
  EXPECT_TRUE(messages.empty());
  for (const auto& e : std::filesystem::directory_iterator(data_))
    EXPECT_EQ(e.path().filename().string().rfind("NAVSzlaJel", 0), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
