// F5 of the order-item report prints the work-in-progress list of the rows the report shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/printer_device.h"
#include "platform/print/raw_printer.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/task.h"
#include "sales/order_intake/reports/reports_fixture.h"

namespace vab::testing {
namespace {

using OrderJobsFromTheReport = ReportsTest;

TEST_F(OrderJobsFromTheReport, F5PrintsTheReportsRowsInItsOrder) {
  openReports("luzcall");
  seedOrders();
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("FelhNev", Value("Demo Kft."));
  for (const char* n : {"PRNTJELZ", "MOZIZ"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  const print::PortResolver was = print::portResolver();
  const std::string out = (dir_ / "lpt1.prn").string();
  print::setPortResolver([out](const std::string& port) -> std::optional<print::RawTarget> {
    if (port == "LPT1") return print::RawTarget::file(out);
    return std::nullopt;
  });
  // Orders 51 and 52 only, by order number descending through the sort the report asks.
  criteria = {rows(11, {{1, from(Value(51), Value(52))}})};
  sortOrder = Value::array({Value("1"), Value(""), Value("")});
  std::vector<std::string> shownOrders;
  during = [&](BrowseShown& b) {
    for (const auto& r : b.rows) shownOrders.push_back(r[0]);
    const Value f5 = rt::callFunction("SETKEY_R", {Value(-4)});
    ASSERT_TRUE(f5.isBlock());
    f5.asBlock()->call(rt::Args());
  };
  rt::callFunction("REND_KIMT", {Value(false)});
  print::PrinterDevice::close();
  rt::currentTask().settings.device = "SCREEN";
  print::setPortResolver(was);
  ASSERT_EQ(browses.size(), 1u);
  ASSERT_EQ(shownOrders, (std::vector<std::string>{"51", "51", "52"}));

  std::string bytes;
  ASSERT_TRUE(rt::readFile(out, bytes));
  const std::string text = rt::cp852ToUtf8(bytes);
  EXPECT_NE(text.find("Folyamatban lévő munkák"), std::string::npos);
  // One job per row of the report, in its order; order 50 is not among them.
  std::vector<std::string> jobs;
  size_t at = 0;
  while ((at = text.find("\r\n             5", at)) != std::string::npos) {
    at += 2;
    jobs.push_back(text.substr(at + 13, 2));
  }
  EXPECT_EQ(jobs, (std::vector<std::string>{"51", "51", "52"}));
  EXPECT_EQ(text.find("             50 "), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
