// Copy counts and the footer-line number read from the installation's marker files.
#include "sales/helpers/print_counts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "sales/helpers/variants.h"

namespace vab::sales::print_counts_test {

using rt::Value;

class PrintCounts : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    print_counts_detail::reset();
    variants_detail::reset();
  }
  // The counts are read once a run: what these tests had read goes, or the tests after them
  // would print the copies of their files.
  void TearDown() override {
    print_counts_detail::reset();
    variants_detail::reset();
    HelpersTest::TearDown();
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(root_ + "/" + name) << text; }
};

TEST_F(PrintCounts, InvoiceAndDeliveryNoteCopies) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    double invoice, delivery;
  } cases[] = {{{}, 1, 1},
               {{{"SZLAPLD.TXT", "0"}}, 0, 0},
               {{{"SZLAPLD.TXT", "2"}, {"SZLAPLDW.TXT", "3\r\n"}}, 3, 3},
               {{{"SZLAPLD.TXT", "2"}, {"SZALLPLW.TXT", "4"}}, 2, 2},
               {{{"SZALLPLD.TXT", "5"}, {"SZALLPLW.TXT", "4"}}, 1, 4},
               {{{"SZALLPLD.TXT", "x"}}, 1, 0}};
  for (const auto& c : cases) {
    for (const char* f : {"SZLAPLD.TXT", "SZLAPLDW.TXT", "SZALLPLD.TXT", "SZALLPLW.TXT"})
      std::filesystem::remove(root_ + "/" + f);
    for (const auto& [f, t] : c.files) write(f, t);
    EXPECT_EQ(SZLAPLD(), c.invoice) << c.files.size();
    EXPECT_EQ(rt::callFunction("SZLAPLD", {Value(true)}).numberOr(-1), c.delivery) << c.files.size();
  }
}

TEST_F(PrintCounts, OrderCopiesTakeOnlyOneToFourAndAreKept) {
  struct Case {
    const char* firm;
    bool graphic;
    const char* file;
    double want;
  } cases[] = {{"Demo", false, nullptr, 1}, {"Vozove-Ku Kft.", true, nullptr, 2}, {"Vozove-Ku Kft.", false, "3", 3},
               {"Demo", false, "5", 1},     {"Vozove-Ku Kft.", true, "0", 2},    {"Demo", true, "abc", 1},
               {"Demo", false, "4", 4}};
  for (const auto& c : cases) {
    print_counts_detail::reset();
    variants_detail::reset();
    rt::publics::set("FelhNev", Value(c.firm));
    rt::publics::set("SMGrafic", Value(c.graphic));
    std::filesystem::remove(root_ + "/RENDVPLD.TXT");
    if (c.file) write("RENDVPLD.TXT", c.file);
    EXPECT_EQ(RENDVPLD(), c.want) << c.firm << " " << (c.file ? c.file : "-");
  }
  write("RENDVPLD.TXT", "2");
  EXPECT_EQ(RENDVPLD(), 4);  // kept for the run
}

TEST_F(PrintCounts, FooterLineNumber) {
  EXPECT_EQ(MARSOR(), 0);
  write("MARVOSOR.TXT", "10");
  EXPECT_EQ(rt::callFunction("MARSOR").numberOr(-1), 10);
}

}  // namespace vab::sales::print_counts_test
