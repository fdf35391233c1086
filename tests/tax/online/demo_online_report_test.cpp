// The demo firm as `vab --create-data DIR --demo` makes it: the two invoices it prints officially
// while it is made are registered for the online report ("Lezárt", this station's key) and their
// invoice data documents kept as issued: to the two domestic firms by transfer, the fitter's
// hours a service, every document one the schema in force accepts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "platform/rt/files.h"
#include "tax/online/issued_document.h"
#include "tax/online/print_hooks.h"
#include "tax/online/xml_schema.h"
#include "tools/demo/demo_firm.h"

namespace vab {
namespace {

namespace fs = std::filesystem;

// Every value of an element in document order (the kept documents write one element a line).
std::vector<std::string> values(const std::string& xml, const std::string& name) {
  std::vector<std::string> out;
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const size_t start = at + open.size(), end = xml.find(close, start);
    if (end == std::string::npos) break;
    out.push_back(xml.substr(start, end - start));
  }
  return out;
}

// The rows of a table of `dir`, field `key` by field `value`, read through the engine.
std::multimap<std::string, std::string> rowsOf(const fs::path& dir, const char* file, int key, int value) {
  std::multimap<std::string, std::string> out;
  table::OpenSpec spec;
  spec.file = (dir / file).string();
  spec.readOnly = true;
  const int area = table::workAreas().use(spec);
  table::WorkArea* w = table::workAreas().area(area);
  if (!w) return out;
  for (w->goTop(); !w->eof(); w->skip(1))
    out.emplace(std::string(rt::alltrim(w->fieldGet(key).stringOr(""))), std::string(rt::rtrim(w->fieldGet(value).stringOr(""))));
  table::workAreas().close(area);
  return out;
}

TEST(DemoOnlineReport, TheDemoFirmsPrintedInvoicesAreRegisteredAndKeptAsIssued) {
  gui::test::app();
  tax::print_hooks_detail::reset();  // the print hook settles its switch at its first call
  const fs::path dir = fs::temp_directory_path() / ("vab-demo-online-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  tools::createDemoDataDir({dir.string(), "Demo Kft.", 1});
  table::workAreas().closeAll();
  rt::publics::clearAll();
  rt::setTaskDataDir(dir.string());

  const auto invoices = rowsOf(dir, "SZLAFEJ.DBF", 1, 1);
  const auto log = rowsOf(dir, "OSSZAMLA.DBF", 1, 5);
  ASSERT_EQ(invoices.size(), 2u);
  const std::map<std::string, std::pair<std::string, std::vector<std::string>>> want = {
      {"Kovács és Társa Építőipari Kft.", {"TRANSFER", {"PRODUCT", "PRODUCT", "PRODUCT", "SERVICE"}}},
      {"Alföldi Barkácsáruház Bt.", {"TRANSFER", {"PRODUCT", "PRODUCT", "PRODUCT"}}}};
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> got;
  for (const auto& [number, unused] : invoices) {
    SCOPED_TRACE(number);
    const auto [from, to] = log.equal_range(number);
    ASSERT_EQ(std::distance(from, to), 1);
    EXPECT_EQ(from->second, "Lezárt");
    const std::optional<tax::online::IssuedDocument> kept = tax::online::issuedDocument(number);
    ASSERT_TRUE(kept);
    const tax::SchemaCheck check = tax::checkAgainstSchema(kept->xml, tax::OnlineSchema::InvoiceData3);
    EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages.front());
    const std::vector<std::string> names = values(kept->xml, "customerName");
    ASSERT_EQ(names.size(), 1u);
    got[names[0]] = {values(kept->xml, "paymentMethod").at(0), values(kept->xml, "lineNatureIndicator")};
  }
  EXPECT_EQ(got, want);

  table::workAreas().closeAll();
  rt::setTaskDataDir("");
  rt::setDefaultDataDir("");
  rt::publics::clearAll();
  fs::remove_all(dir);
  tax::print_hooks_detail::reset();
}

}  // namespace
}  // namespace vab
