// The deletion of old orders: which headers and items go on each side and kind (a case table),
// the end date, the questions in both languages, the safety copies (read back by python3-dbf,
// never written over), and a table another station holds: the run says so and deletes nothing.
#include "sales/order_intake/order_deletion.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include "other_workstation.h"
#include "platform/table/dbf.h"
#include "platform/table/python_reader.h"
#include "reports_fixture.h"

namespace vab::testing {
namespace {

struct Box {
  std::string title, text, buttons, letters;
};

class OrderDeletion : public ReportsTest {
 protected:
  void open(const char* firmName = nullptr) {
    openReports("odel", firmName);
    rt::clock::setFixedLocal(2025, 3, 15, 10);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back({a[2].stringOr(""), a[3].stringOr(""), a[4].stringOr(""), a[5].stringOr("")});
      if (answers.empty()) return Value("");
      const std::string r = answers.front();
      answers.pop_front();
      return Value(r);
    });
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) { return layerBoxes.push_back(a[3].stringOr("")), Value("N"); });
    rt::registerFunction("MHIBA", [this](rt::Args) { return ++failed, Value(); });
    rt::registerFunction("DATBEKER", [this](rt::Args a) {
      endDateAsked.push_back(a[1]);
      endDateTitle = a[2].stringOr("");
      return endDate;
    });
    for (const char* n : {"MOZIZ", "MUKJELZ"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  }

  // "number/item" of every record left in a table; deleted records fail the test (packed away)
  // unless the table may hold them still.
  std::set<std::string> left(const char* desc, bool packed = true) {
    std::set<std::string> out;
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (!packed && w->deleted()) continue;
      EXPECT_FALSE(w->deleted()) << desc;
      const bool header = rt::lower(desc).find("fej") != std::string::npos || rt::lower(desc).find("fja") != std::string::npos;
      out.insert(header ? shown(w->fieldGet(2)) : shown(w->fieldGet(1)) + "/" + shown(w->fieldGet(2)));
    }
    table::workAreas().closeAll();
    return out;
  }
  void header(const char* desc, int number, const Value& deadline, bool deleted = false) {
    const bool supplier = std::string(desc).starts_with("s");
    seedTable(desc, std::vector<Row>{{{supplier ? "SRENDSZAM" : "RRENDSZAM", Value(number)}, {supplier ? "SSZALLDAT" : "RSZALLDAT", deadline}}}, deleted);
  }
  void item(const char* desc, int number, int n, double ordered, double delivered) {
    const bool supplier = std::string(desc).starts_with("s");
    seedTable(desc, std::vector<Row>{{{supplier ? "STRENDSZAM" : "RTRENDSZAM", Value(number)}, {supplier ? "STTETSZ" : "RTTETSZ", Value(n)},
                                      {supplier ? "STMENNY" : "RTMENNY", Value::number(ordered)},
                                      {supplier ? "STSZMENNY" : "RTSZME", Value::number(delivered)}}});
  }
  // Customer orders or offers of the case table below.
  void customerCases(const char* h, const char* t) {
    header(h, 1, Value(ymd(2025, 2, 28)));  // on the end date
    item(t, 1, 1, 10, 10);
    item(t, 1, 2, 10, 0);
    header(h, 2, Value(ymd(2025, 3, 1)));  // the day after it
    item(t, 2, 1, 5, 5);
    header(h, 3, Value(ymd(2024, 1, 1)));  // long past: two delivered, one open
    item(t, 3, 1, 10, 10);
    item(t, 3, 2, 2.3, 2.3);
    item(t, 3, 3, 10, 3);
    header(h, 4, Value(rt::Date()));  // no deadline, no items
    header(h, 5, Value(ymd(2025, 2, 1)));  // past, no items
    header(h, 6, Value(ymd(2025, 2, 1)));  // past, more delivered than ordered
    item(t, 6, 1, 10, 12);
    header(h, 7, Value(ymd(2025, 2, 1)), true);  // marked before: passed over
    table::workAreas().closeAll();
  }
  std::string readByPython(const std::string& file) {
    const std::string out = (dir_ / "py.out").string();
    const int rc = table::testing::runPython((dir_ / "read.py").string(), R"PY(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
with open(sys.argv[2], 'w') as o:
    o.write(','.join(t.field_names[:2]) + '|' + ','.join(str(int(r[1])) if t.field_names[1] == 'rrendszam' else '%d/%d' % (int(r[0]), int(r[1])) for r in t if not dbf.is_deleted(r)))
)PY", {(data_ / file).string(), out});
    EXPECT_EQ(rc, 0) << file;
    std::ifstream in(out);
    std::string s;
    std::getline(in, s);
    return s;
  }

  std::vector<Box> boxes;
  std::deque<std::string> answers;
  std::vector<std::string> layerBoxes;
  int failed = 0;
  Value endDate;
  std::vector<Value> endDateAsked;
  std::string endDateTitle;
};

using Left = std::set<std::string>;

TEST_F(OrderDeletion, WhatGoesOnEachSideAndKind) {
  struct Case {
    const char* firm;
    bool supplier, offer;
    Left headers, items;
  } cases[] = {
      // Orders: an item goes when delivered in full (or beyond), at any date; the header when
      // it is due by the end of last month and keeps no item.
      {nullptr, false, false, {"1", "2", "3"}, {"1/2", "3/3"}},
      // Offers: due by the end date, with every item.
      {nullptr, false, true, {"2"}, {"2/1"}},
      // Where safety copies are made, orders go as offers do.
      {"VOZOVE-KU", false, false, {"2"}, {"2/1"}},
  };
  for (const Case& c : cases) {
    open(c.firm);
    endDate = Value(ymd(2025, 2, 28));
    const char* h = c.offer ? "rendfeja" : "rendfej";
    const char* t = c.offer ? "rendteta" : "rendtet";
    customerCases(h, t);
    sales::order_intake::VRENDTORL(c.offer, c.offer ? " ajánlatok " : " megrendelések ");
    EXPECT_EQ(left(h), c.headers) << h << " " << (c.firm ? c.firm : "");
    EXPECT_EQ(left(t), c.items) << t << " " << (c.firm ? c.firm : "");
    EXPECT_EQ(failed, 0);
    TearDown();
  }
}

TEST_F(OrderDeletion, SupplierOrdersGoWhenReceivedAndRequestsForOfferAfterAYear) {
  open();
  header("srendfej", 10, Value(ymd(2025, 9, 1)));  // all received, one beyond the order
  item("srendtet", 10, 1, 5, 5);
  item("srendtet", 10, 2, 5, 6);
  header("srendfej", 11, Value(ymd(2020, 1, 1)));  // one still open
  item("srendtet", 11, 1, 5, 5);
  item("srendtet", 11, 2, 5, 2);
  header("srendfej", 12, Value(ymd(2025, 9, 1)));  // no items
  header("srendfja", 20, Value(ymd(2024, 3, 14)));  // 366 days ago
  item("srendtta", 20, 1, 5, 0);
  header("srendfja", 21, Value(ymd(2024, 3, 15)));  // 365 days ago
  item("srendtta", 21, 1, 5, 5);
  table::workAreas().closeAll();
  sales::order_intake::MRENDTORL(false, " megrendelések ");
  sales::order_intake::MRENDTORL(true, " ajánlatok ");
  EXPECT_EQ(left("srendfej"), (Left{"11"}));
  EXPECT_EQ(left("srendtet"), (Left{"11/2"}));
  EXPECT_EQ(left("srendfja"), (Left{"21"}));
  EXPECT_EQ(left("srendtta"), (Left{"21/1"}));
}

TEST_F(OrderDeletion, TheEndDateIsAskedWhereCopiesAreKeptAndEscDeletesNothing) {
  open("VOZOVE-KU");
  customerCases("rendfej", "rendtet");
  endDate = Value();  // Esc
  sales::order_intake::VRENDTORL(false, " megrendelések ");
  ASSERT_EQ(endDateAsked.size(), 1u);
  EXPECT_EQ(endDateAsked[0].asDate(), ymd(2025, 2, 28));
  EXPECT_EQ(endDateTitle, "Törlés végdátuma");
  EXPECT_EQ(left("rendfej").size(), 6u);
  EXPECT_FALSE(std::filesystem::exists(data_ / "RT250315.DBF"));
  // A later end date takes the order due on 1 March too.
  endDate = Value(ymd(2025, 3, 1));
  sales::order_intake::VRENDTORL(false, " megrendelések ");
  EXPECT_TRUE(left("rendfej").empty());
  EXPECT_TRUE(left("rendtet").empty());
}

TEST_F(OrderDeletion, SafetyCopiesHoldTheTablesBeforeTheRunAndASecondRunKeepsTheFirst) {
  open("VOZOVE-KU");
  endDate = Value(ymd(2025, 2, 28));
  customerCases("rendfej", "rendtet");
  sales::order_intake::VRENDTORL(false, " megrendelések ");
  // Every record not marked deleted, in the tables' own layout.
  EXPECT_EQ(readByPython("RF250315.DBF"), "rtelepkod,rrendszam|1,2,3,4,5,6");
  EXPECT_EQ(readByPython("RT250315.DBF"), "rtrendszam,rttetsz|1/1,1/2,2/1,3/1,3/2,3/3,6/1");
  // The offers the same day: copies of their own beside the orders'.
  seedTable("rendfeja", std::vector<Row>{{{"RRENDSZAM", Value(70)}, {"RSZALLDAT", Value(ymd(2025, 2, 1))}}});
  table::workAreas().closeAll();
  sales::order_intake::VRENDTORL(true, " ajánlatok ");
  EXPECT_EQ(readByPython("RF250315A.DBF"), "rtelepkod,rrendszam|70");
  EXPECT_EQ(readByPython("RF250315.DBF"), "rtelepkod,rrendszam|1,2,3,4,5,6");
  EXPECT_EQ(readByPython("RT250315.DBF"), "rtrendszam,rttetsz|1/1,1/2,2/1,3/1,3/2,3/3,6/1");
  EXPECT_TRUE(left("rendfeja").empty());
  EXPECT_EQ(sales::order_intake::safetyCopySuffix(data_.string(), ymd(2025, 3, 15)), "250315B");
  // A name of either pair taken in any case is not free.
  std::ofstream(data_ / "rt250315b.dbf") << "";
  EXPECT_EQ(sales::order_intake::safetyCopySuffix(data_.string(), ymd(2025, 3, 15)), "250315C");
}

// Stopped before any write of the run (the copies, the marks, the packing), the tables hold
// nothing deleted unless both copies stand whole; the run made again ends where an unbroken
// one does, and keeps the broken run's copies.
TEST_F(OrderDeletion, StoppedBeforeEachWriteTheCopiesComeFirstAndARepeatFinishes) {
  auto prepare = [this] {
    open("VOZOVE-KU");
    endDate = Value(ymd(2025, 2, 28));
    customerCases("rendfej", "rendtet");
    for (const char* t : {"rendfej", "rendtet"}) EXPECT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1)));
    table::workAreas().closeAll();
  };
  prepare();
  int total = 0;
  table::DbfFile::setWriteHook([&total] { ++total; });
  sales::order_intake::VRENDTORL(false, " megrendelések ");
  table::DbfFile::setWriteHook({});
  const Left headers = left("rendfej"), items = left("rendtet");
  ASSERT_EQ(headers, (Left{"2"}));
  ASSERT_GT(total, 2);
  TearDown();
  const int step = std::max(1, total / 40);
  for (int stop = 1; stop <= total; stop += step) {
    SCOPED_TRACE(stop);
    prepare();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      int writes = 0;
      table::DbfFile::setWriteHook([&writes, stop] {
        if (++writes == stop) ::_exit(3);
      });
      sales::order_intake::VRENDTORL(false, " megrendelések ");
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const Left h = left("rendfej", false), t = left("rendtet", false);
    // A copy under its name stands whole; a mark means both stand.
    const bool marked = h.size() < 6 || t.size() < 7;
    if (marked || std::filesystem::exists(data_ / "RF250315.DBF")) {
      EXPECT_EQ(readByPython("RF250315.DBF"), "rtelepkod,rrendszam|1,2,3,4,5,6");
    }
    if (marked || std::filesystem::exists(data_ / "RT250315.DBF")) {
      EXPECT_EQ(readByPython("RT250315.DBF"), "rtrendszam,rttetsz|1/1,1/2,2/1,3/1,3/2,3/3,6/1");
    }
    sales::order_intake::VRENDTORL(false, " megrendelések ");
    EXPECT_EQ(left("rendfej"), headers);
    EXPECT_EQ(left("rendtet"), items);
    if (std::filesystem::exists(data_ / "RF250315.DBF") && h.size() < 6) {
      EXPECT_EQ(readByPython("RF250315.DBF"), "rtelepkod,rrendszam|1,2,3,4,5,6");
    }
    TearDown();
  }
}

TEST_F(OrderDeletion, ATableAnotherStationHoldsStopsTheRunWithNothingDeleted) {
  for (const char* file : {"RENDTET.DBF", "RENDFEJ.DBF"}) {
    open("VOZOVE-KU");
    endDate = Value(ymd(2025, 2, 28));
    customerCases("rendfej", "rendtet");
    const Left headers = left("rendfej"), items = left("rendtet");
    OtherWorkstation other(data_ / file, OtherWorkstation::Holds::Open);
    ASSERT_TRUE(other.took());
    sales::order_intake::VRENDTORL(false, " megrendelések ");
    other.release();
    ASSERT_FALSE(layerBoxes.empty()) << file;
    EXPECT_NE(layerBoxes[0].find("(" + std::string(file).substr(0, std::string(file).size() - 4) + ")"), std::string::npos) << layerBoxes[0];
    EXPECT_EQ(failed, 1) << file;
    EXPECT_FALSE(std::filesystem::exists(data_ / "RT250315.DBF")) << file;
    EXPECT_FALSE(std::filesystem::exists(data_ / "RF250315.DBF")) << file;
    EXPECT_EQ(left("rendfej"), headers) << file;
    EXPECT_EQ(left("rendtet"), items) << file;
    TearDown();
    layerBoxes.clear();
    failed = 0;
  }
}

TEST_F(OrderDeletion, TheQuestionsInEachLanguageAndWhichRunTheyStart) {
  struct Case {
    bool hungarian;
    Value supplier, offer;
    std::vector<std::string> answers;
    std::string title, text, buttons, letters;
    bool customerRan, supplierRan;
  } cases[] = {
      {true, Value(), Value(), {"N"}, "", "", "", "", false, false},
      {true, Value(""), Value(""), {"I", "N"}, "Vevői megrendelések törlése", "Folytatható ?", "", "IN", false, false},
      {true, Value(), Value(), {"I", "I"}, "Vevői megrendelések törlése", "Folytatható ?", "", "IN", true, false},
      {true, Value("X"), Value(true), {"I", "N"}, "Szállítói ajánlatok törlése", "Folytatható ?", "", "IN", false, false},
      {true, Value("X"), Value(), {"I", "I"}, "Szállítói megrendelések törlése", "Folytatható ?", "", "IN", false, true},
      {false, Value(), Value("X"), {"I", "N"}, "Kunden Bestellung löschen", "Fortsetzen Sie ?", "Ja/Nein", "JN", false, false},
      {false, Value(), Value(), {"I", "J"}, "Kunden Bestellung löschen", "Fortsetzen Sie ?", "Ja/Nein", "JN", true, false},
      {false, Value(1), Value(), {"I", "J"}, "Lieferanten Bestellung löschen", "Fortsetzen Sie ?", "Ja/Nein", "JN", false, true},
  };
  for (const Case& c : cases) {
    open();
    rt::publics::set("lHun", Value(c.hungarian));
    header("rendfej", 1, Value(ymd(2025, 1, 1)));
    header("srendfej", 1, Value(ymd(2025, 1, 1)));
    table::workAreas().closeAll();
    answers.assign(c.answers.begin(), c.answers.end());
    rt::callFunction("RENDTORL", {c.supplier, c.offer});
    ASSERT_EQ(boxes.size(), c.answers.size()) << c.title;
    EXPECT_EQ(boxes[0].text, "A program másik példányban nem lehet aktív a feldolgozás során !|Folytatható ?");
    EXPECT_EQ(boxes[0].letters, "IN");
    if (boxes.size() > 1) {
      EXPECT_EQ(boxes[1].title, c.title);
      EXPECT_EQ(boxes[1].text, c.text);
      EXPECT_EQ(boxes[1].buttons, c.buttons);
      EXPECT_EQ(boxes[1].letters, c.letters);
    }
    EXPECT_EQ(left("rendfej").empty(), c.customerRan) << c.title;
    EXPECT_EQ(left("srendfej").empty(), c.supplierRan) << c.title;
    TearDown();
    boxes.clear();
  }
}

}  // namespace
}  // namespace vab::testing
