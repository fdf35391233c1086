// Posting the departments' count sheets against the newest frozen stock: department k is
// warehouse 10 + k, vouchers L<warehouse>_<year and month>, the marker names the departments and
// refuses a second posting; an import that brings nothing writes nothing.
#include <utime.h>

#include <ctime>

#include "stock/stocktaking/frozen_posting.h"
#include "stock/stocktaking/post/count_post_fixture.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class FrozenPostTest : public CountPostTest {
 protected:
  void extraTables() override {
    CountPostTest::extraTables();
    makeCatalogueTable("RAKTAR", path("RAK40101.DBF"));
  }
  void SetUp() override {
    CountPostTest::SetUp();
    prices("C-300", 7.5);
    frozen({{12, "A-100", 8, 80}, {1, "B-200", 4, 100}, {11, "C-300", 1, 5}});
    table::workAreas().closeAll();
    stamp("RAK40315.DBF", 2024, 3, 15);
    stamp("RAK40101.DBF", 2024, 1, 1);
    rt::registerFunction("LELTEXCOLV", [this](rt::Args) {
      ++imports;
      return sheets;
    });
  }
  void stamp(const char* file, int y, int m, int d) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const utimbuf times{std::mktime(&tm), std::mktime(&tm)};
    ASSERT_EQ(::utime((data_ / file).c_str(), &times), 0);
  }
  static Value line(const char* article, double qty) { return Value::array({Value(article), Value::number(qty), Value(0), Value(0)}); }
  Value sheets;
  int imports = 0;
};

TEST_F(FrozenPostTest, EachDepartmentIsPostedAgainstTheNewestFrozenStock) {
  // Department 1: B-200 has no stock there and is priced from warehouse 1; C-300 agrees with the
  // book. Department 2: a shortage of 3 of A-100 at 80 / 8.
  sheets = Value::array({Value::array({line("B-200", 2), line("C-300", 1)}), Value::array({line("A-100", 5)}), Value::array({})});
  answers = {"I"};
  rt::callFunction("FOGLELTOLV");
  EXPECT_TRUE(shown("Feldolgozza a leltár adatokat|az utoljára lefagyasztott|" + rt::dtoc(rt::Date::fromYmd(2024, 3, 15)) +
                    "-i állapothoz képest ?"));
  EXPECT_EQ(movements(), (std::vector<PostedCorrection>{{11, 12, 0, "20240315", "A-100", 3, 10, "L12_202403"},
                                            {10, 0, 11, "20240315", "B-200", 2, 25, "L11_202403"}}));
  EXPECT_EQ(live(12, "A-100"), 5);
  EXPECT_EQ(live(11, "B-200"), 2);
  EXPECT_EQ(text("LEL40315.TXT"), "Feldolgozva: " + rt::dtoc(rt::clock::today()) + "\r\n1 rendelo\r\n2 rendelo");
  // Refused again, and by the ordinary count posting as well.
  answers = {"I"};
  rt::callFunction("FOGLELTOLV");
  EXPECT_TRUE(shown("A feldolgozás már megtörtént,|nem ismételhető !"));
  post();
  EXPECT_TRUE(shown("A leltár adatok feldolgozása már megtörtént !"));
  EXPECT_EQ(movements().size(), 2u);
  EXPECT_EQ(imports, 1);
}

TEST_F(FrozenPostTest, NothingImportedNothingWritten) {
  sheets = Value();
  answers = {"I"};
  rt::callFunction("FOGLELTOLV");
  EXPECT_TRUE(movements().empty());
  EXPECT_FALSE(fs::exists(data_ / "LEL40315.TXT"));
  // Not confirmed: not even imported.
  answers = {"N"};
  rt::callFunction("FOGLELTOLV");
  EXPECT_EQ(imports, 1);
}

TEST_F(FrozenPostTest, OnlyFrozenCopiesOfThisCenturyCount) {
  stamp("RAK40315.DBF", 2000, 6, 1);
  stamp("RAK40101.DBF", 1999, 1, 1);
  rt::callFunction("FOGLELTOLV");
  EXPECT_TRUE(shown("Nincs lefagyasztott készlet állomány !"));
  EXPECT_EQ(imports, 0);
}

}  // namespace
}  // namespace vab::testing
