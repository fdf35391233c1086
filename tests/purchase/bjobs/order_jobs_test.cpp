// The work-in-progress list in text printing: the items of the selection in its order, or the
// whole order-item table, three rows each, the totals, the caller's rows kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/print/print_test_util.h"
#include "platform/print/printer_device.h"
#include "platform/print/raw_printer.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_object.h"
#include "purchase/supplies/order_jobs.h"

namespace vab::testing {
namespace {

namespace sup = purchase::supplies;
using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

class OrderJobs : public MasterTest {
 protected:
  void SetUp() override {
    rt::registerFunction("RIGEP", [](rt::Args) { return Value(true); });
    makeDataDir("luzrend");
    makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string(), {{"RTMEGJ", 'C', 60, 0}});
    makeCatalogueTable("UGYNOKOK", (data_ / "UGYNOKOK.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("FelhNev", Value("Demo Kft."));
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMSor_Lap", Value(60));
    for (const char* n : {"MOZIZ", "PRNTJELZ", "ABLAKZAR"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value("N"); });
    was_ = print::portResolver();
    print::setPortResolver([this](const std::string& port) -> std::optional<print::RawTarget> {
      if (port == "LPT1") return print::RawTarget::file((dir_ / "lpt1.prn").string());
      return std::nullopt;
    });
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Első Vevő Kereskedelmi Korlátolt Felelősségű Társaság")}},
                                          {{"PSZAM", Value(2)}, {"PNEV", Value("Második Bt.")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}},
                                        {{"ASZAM", Value("A2")}, {"ANEV", Value("Munkaóra")}, {"AMEE", Value("óra")}}});
    seedTable("ugynokok", std::vector<Row>{{{"UKOD", Value(7)}, {"UNEV", Value("Kiss Anna")}}});
    seedTable("rendfej", std::vector<Row>{
        {{"RRENDSZAM", Value(50)}, {"RRENDDAT", Value(rt::Date::fromYmd(2025, 3, 1))}, {"RVEVOKOD", Value(1)},
         {"RSZALLDAT", Value(rt::Date::fromYmd(2025, 4, 30))}, {"RUGYNOK", Value(7)}},
        {{"RRENDSZAM", Value(51)}, {"RRENDDAT", Value(rt::Date::fromYmd(2025, 3, 2))}, {"RVEVOKOD", Value(2)},
         {"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(400.5, 5)}}});
    const auto item = [](int order, int no, const char* article, double qty, double price, const char* remark, double invoiced) {
      return Row{{"RTRENDSZAM", Value(order)}, {"RTTETSZ", Value(no)}, {"RTCIKKSZAM", Value(article)}, {"RTMENNY", Value(qty, 2)},
                 {"RTEGYSAR", Value(price, 2)}, {"RTMEGJ", Value(remark)}, {"RTKISZAML", Value(invoiced, 0)}};
    };
    seedTable("rendtet", std::vector<Row>{item(50, 1, "A1", 2, 1500, "Tetőjavítás a keleti szárnyon, két ütemben", 3000),
                                          item(50, 2, "A2", 10, 4000, "Szerelés", 0),
                                          item(51, 1, "A1", 3, 2.5, "Export", 1000)});
    seedTable("rendtet", std::vector<Row>{item(51, 2, "A1", 1, 99, "Törölt", 5)}, true);
    table::workAreas().closeAll();
  }
  void TearDown() override {
    print::PrinterDevice::close();
    rt::currentTask().settings.device = "SCREEN";
    print::setPortResolver(was_);
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  // The order items current, the selection's work table (its first field a record number) in
  // the given order; its work area.
  int selection(const std::vector<uint32_t>& records) {
    const std::string path = (dir_ / "WDSEL.DBF").string();
    table::createTable(path, {{"REKSZAM", 'N', 6, 0}});
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "WDSEL";
    const int a = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(a);
    for (const uint32_t r : records) {
      w->append();
      w->fieldPut(1, Value::number(static_cast<double>(r)));
    }
    w->commit();
    return a;
  }
  int items() {
    Value area;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1), Value(), &area));
    return static_cast<int>(area.numberOr(0));
  }
  static std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
      const char ch = text[i];
      if (ch == '\x1b') {
        ++i;  // a printer code: ESC and its letter
        continue;
      }
      if (ch == '\n') {
        out.push_back(std::string(rt::rtrim(line)));
        line.clear();
      } else if (static_cast<unsigned char>(ch) >= 0x20) {
        line += ch;
      }
    }
    out.push_back(std::string(rt::rtrim(line)));
    return out;
  }
  // The printed lines, right blanks cut.
  std::vector<std::string> printed() {
    print::PrinterDevice::close();
    std::string bytes;
    rt::readFile((dir_ / "lpt1.prn").string(), bytes);
    return textLines(rt::cp852ToUtf8(bytes));
  }
  // The first row of each printed item (its order number at the margin).
  static std::vector<std::string> jobRows(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.size() > 20 && l.rfind("             5", 0) == 0) out.push_back(l);
    return out;
  }

  std::vector<std::string> boxes;
  print::PortResolver was_;
};

TEST_F(OrderJobs, TheSelectionInItsOrderWithForintValuesAndTotals) {
  const int itemArea = items();
  table::workAreas().area(itemArea)->goTo(2);
  const int work = selection({3, 4, 1});
  table::workAreas().area(work)->goTo(2);
  table::workAreas().select(itemArea);
  sup::LUZRENDPR(Value(work), rt::publics::get("rendfej"));
  EXPECT_TRUE(boxes.empty());
  const std::vector<std::string> lines = printed();
  ASSERT_GE(lines.size(), 12u);
  // The firm at the margin, the date ending at the line's end; the title centred.
  EXPECT_EQ(lines[0], "     Demo Kft." + std::string(88, ' ') + "2025.03.10");
  EXPECT_EQ(lines[1], std::string(47, ' ') + "Folyamatban lévő munkák");
  std::string rule;
  for (int i = 0; i < 107; ++i) rule += "═";
  EXPECT_EQ(lines[3], "     " + rule);
  EXPECT_EQ(lines[7], "     " + rule);
  EXPECT_EQ(lines[5], std::string("     ") + sup::kJobColumns);
  EXPECT_EQ(lines[6], std::string("     ") + sup::kJobColumns2);
  // Item 3 (order 51 in euros at 400.5: 2.5 gives 1001, three 3004), the deleted item 4 left
  // out, then item 1.
  const std::vector<std::string> rows = jobRows(lines);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "             51  2025.03.02  Export                              .  .          3.00  db       1,001      3,004");
  EXPECT_EQ(rows[1], "             50  2025.03.01  Tetőjavítás a keleti szárnyon,  2025.04.30        2.00  db       1,500      3,000");
  // The second row: customer (24), person in charge (30), the invoiced value under its heading,
  // blanks for a person not given; then an empty row.
  const size_t heading = std::string(sup::kJobColumns2).find("Kiszámlázott");
  std::vector<std::string> seconds;
  for (size_t i = 0; i + 2 < lines.size(); ++i)
    if (std::find(rows.begin(), rows.end(), lines[i]) != rows.end()) {
      seconds.push_back(lines[i + 1]);
      EXPECT_EQ(lines[i + 2], "");
    }
  ASSERT_EQ(seconds.size(), 2u);
  EXPECT_EQ(seconds[0], "     Második Bt." + std::string(13 + 1 + 30 + 38 + 6, ' ') + "1,000");
  EXPECT_EQ(seconds[1], "     Első Vevő Kereskedelmi K Kiss Anna" + std::string(21 + 38 + 6, ' ') + "3,000");
  EXPECT_GE(rt::utf8Length(seconds[1]), 5 + heading);
  EXPECT_LE(rt::utf8Length(seconds[1]), 5 + heading + 12);
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(77, ' ') + "Rendelés   összesen:          6,004"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(77, ' ') + "Számlázott összesen:          4,000"), lines.end());
  // The caller's rows as they were.
  EXPECT_EQ(table::workAreas().current(), itemArea);
  EXPECT_EQ(table::workAreas().area(itemArea)->recNo(), 2u);
  EXPECT_EQ(table::workAreas().area(work)->recNo(), 2u);
}

TEST_F(OrderJobs, WithoutASelectionTheWholeTableFromItsFirstItem) {
  for (const Value& area : {Value(), Value(0), Value(1)}) {
    SCOPED_TRACE(area.isNil() ? "NIL" : std::to_string(area.asInt()));
    std::filesystem::remove(dir_ / "lpt1.prn");
    const int itemArea = items();
    table::workAreas().area(itemArea)->goTo(3);
    sup::LUZRENDPR(area, rt::publics::get("rendfej"));
    const std::vector<std::string> rows = jobRows(printed());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 15), "             50");
    EXPECT_NE(rows[1].find("Szerelés"), std::string::npos);
    EXPECT_EQ(rows[2].substr(0, 15), "             51");
    EXPECT_EQ(table::workAreas().area(itemArea)->recNo(), 3u);
  }
}

TEST_F(OrderJobs, APageIsFullAtItsRowsLessThreeAndTheNextBeginsWithItsNumber) {
  rt::publics::set("SMSor_Lap", Value(14));
  items();
  sup::LUZRENDPR(Value(), rt::publics::get("rendfej"));
  print::PrinterDevice::close();
  std::string bytes;
  ASSERT_TRUE(rt::readFile((dir_ / "lpt1.prn").string(), bytes));
  // Rows 5, 8, 11: the second item fills the first page; the third and the totals on the next.
  const size_t feed = bytes.find('\f');
  ASSERT_NE(feed, std::string::npos);
  const std::string first = rt::cp852ToUtf8(bytes.substr(0, feed)), second = rt::cp852ToUtf8(bytes.substr(feed));
  EXPECT_EQ(jobRows(textLines(first)).size(), 2u);
  EXPECT_EQ(jobRows(textLines(second)).size(), 1u);
  EXPECT_NE(second.find(" 2.lap"), std::string::npos);
  EXPECT_NE(second.find("Folyamatban lévő munkák"), std::string::npos);
  EXPECT_NE(second.find("Rendelés   összesen:"), std::string::npos);
  EXPECT_EQ(first.find("összesen"), std::string::npos);
}

TEST_F(OrderJobs, GraphicPrintingDrawsTheSameList) {
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(true));
  const std::string file = (dir_ / "jobs.pdf").string();
  rt::registerFunction("QPdfN", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<QPdf>("A4"))); });
  rt::registerFunction("RPREVIEW", [file](rt::Args) {
    Value o;
    rt::findVar("oPrint", o);
    std::vector<Value> args{Value(file)};
    if (o.isObject()) o.asObject()->callMethod("SaveToFile", rt::Args(std::span<Value>(args)));
    return Value(true);
  });
  items();
  sup::LUZRENDPR(Value(1), rt::publics::get("rendfej"));
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string text = print::test::pdfText(file).toStdString();
  for (const char* want : {"Demo Kft.", "Folyamatban lévő munkák", "Munkaszám", "Kiszámlázott", "Tetőjavítás", "Szerelés", "Export",
                           "Kiss Anna", "40,000", "összesen:", "46,004", "4,000"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "lpt1.prn"));
}

TEST_F(OrderJobs, APrinterThatIsNotReadyEndsTheListBeforeAnything) {
  print::setPortResolver([](const std::string&) -> std::optional<print::RawTarget> { return std::nullopt; });
  const int itemArea = items();
  sup::LUZRENDPR(Value(0), rt::publics::get("rendfej"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Kapcsolja be a nyomtatót !");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "lpt1.prn"));
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  EXPECT_EQ(table::workAreas().current(), itemArea);
}

}  // namespace
}  // namespace vab::testing
