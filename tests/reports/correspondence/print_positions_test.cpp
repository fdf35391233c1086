// The offsets of printouts on pre-printed forms, read from their position files by the forms
// that print them, and the marker-file settings the dictionary builds its keys and indexes from.
#include "reports/correspondence/print_positions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "db/dict/dict_fixture.h"
#include "finance/tables/form_helpers.h"
#include "platform/rt/memvar.h"
#include "sales/helpers/print_rows.h"

namespace vab::testing {
namespace {

using correspondence::KROWPOS;
using rt::Value;

class CorrPositions : public DictTest {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    correspondence::print_positions_detail::reset();
  }
  void TearDown() override {
    correspondence::print_positions_detail::reset();
    DictTest::TearDown();
  }
  std::string path(const char* name) { return (std::filesystem::path(root_) / name).string(); }
  static double var(const char* name) {
    Value v;
    return rt::findVar(name, v) ? v.numberOr(-99) : -100;
  }
};

TEST_F(CorrPositions, ThePositionFileSetsTheOffsetsItAccepts) {
  const struct {
    const char* text;  // nullptr: no file
    double row, col;
  } cases[] = {
      {"3\r\n10\r\n", 3, 10}, {"0\r\n-2", 0, 4},  {"2.5", 2.5, 4},         {"x5\r\n6", 1, 6},     {"007", 7, 4},
      {" 12 sor\r\n 8 ", 12, 8}, {"", 1, 4},     {"\r\n\r\n", 1, 4},       {nullptr, 1, 4},       {"-1\n0\n", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    std::filesystem::remove(path("PRPOS.TXT"));
    if (c.text) marker("PRPOS.TXT", c.text);
    rt::PrivateScope scope;
    scope.declare("K_ROW", Value(1));
    scope.declare("K_POS", Value(4));
    KROWPOS(path("PRPOS.TXT"));
    EXPECT_EQ(var("K_ROW"), c.row);
    EXPECT_EQ(var("K_POS"), c.col);
  }
  rt::PrivateScope scope;
  scope.declare("K_ROW", Value(1));
  KROWPOS("");
  EXPECT_EQ(var("K_ROW"), 1);
}

TEST_F(CorrPositions, TheThirdLineReachesOnlyAPrintoutThatHasItsRowLimit) {
  marker("FIZFELSP.TXT", "2\r\n5\r\n48\r\n7\r\n");
  {
    rt::PrivateScope scope;  // the payment reminder's variables
    scope.declare("K_ROW", Value(0));
    scope.declare("K_POS", Value(0));
    scope.declare("nMaxSor", Value(60));
    rt::callFunction("KROWPOS", {Value(path("FIZFELSP.TXT"))});
    EXPECT_EQ(var("nMaxSor"), 48);
    EXPECT_EQ(var("K_ROW"), 2);
  }
  {
    rt::PrivateScope scope;  // a printout with every optional variable
    for (const char* v : {"K_ROW", "K_POS", "nVevoEltol", "nMaxSor", "nLefeleTol"}) scope.declare(v, Value(-1));
    KROWPOS(path("FIZFELSP.TXT"));
    EXPECT_EQ(var("nVevoEltol"), 48);
    EXPECT_EQ(var("nMaxSor"), 48);
    EXPECT_EQ(var("nLefeleTol"), 7);
  }
  // Without the printout's variables nothing of the file outlives the call.
  KROWPOS(path("FIZFELSP.TXT"));
  for (const char* v : {"K_ROW", "K_POS", "nVevoEltol", "nMaxSor", "nLefeleTol"}) {
    EXPECT_FALSE(rt::varExists(v)) << v;
    EXPECT_FALSE(rt::publics::exists(v)) << v;
  }
}

TEST_F(CorrPositions, EachFormShiftsByItsOwnFile) {
  const struct {
    void (*fn)();
    const char* file;
  } forms[] = {{sales::SETRVPRSOR, "PRRENDAJ.TXT"},  {sales::SETSRVPRSOR, "PRSRENDV.TXT"},
               {sales::SETBSZPRSOR, "PRBSZALL.TXT"}, {sales::SETFORGPRSOR, "PRFSZALL.TXT"},
               {finance::SETSZPRSOR, "PRSZAMLA.TXT"}};
  const char* all[] = {"PRRENDAJ.TXT", "PRSRENDV.TXT", "PRBSZALL.TXT", "PRFSZALL.TXT", "PRSZAMLA.TXT"};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.file);
    for (const char* other : all) marker(other, "9\r\n9\r\n");
    marker(f.file, "3\r\n10\r\nout.prn\r\n");  // a destination line is no offset
    rt::PrivateScope scope;
    scope.declare("K_ROW", Value(1));
    scope.declare("K_POS", Value(4));
    scope.declare("nMaxSor", Value(60));
    f.fn();
    EXPECT_EQ(var("K_ROW"), 3);
    EXPECT_EQ(var("K_POS"), 10);
    EXPECT_EQ(var("nMaxSor"), 60);
    std::filesystem::remove(path(f.file));
    f.fn();  // no file: nothing moves
    EXPECT_EQ(var("K_ROW"), 3);
  }
}

TEST_F(CorrPositions, NameKeyLengthsAndTheInvoiceRowCount) {
  const struct {
    const char* file;
    const char* text;  // nullptr: no file
    const char* answer;
  } names[] = {
      {"PNEVILEN.TXT", "20", "20"},   {"PNEVILEN.TXT", "20.6\r\n", "21"}, {"PNEVILEN.TXT", "40", "15"},
      {"PNEVILEN.TXT", "5", "15"},    {"PNEVILEN.TXT", "5.4", "5"},       {"PNEVILEN.TXT", "35", "35"},
      {"PNEVILEN.TXT", "8", "8"},     {"PNEVILEN.TXT", nullptr, "15"},    {"PNEVILEN.TXT", "húsz", "15"},
      {"ANEVILEN.TXT", "50", "50"},   {"ANEVILEN.TXT", "51", "25"},       {"ANEVILEN.TXT", nullptr, "25"},
      {"ANEVILEN.TXT", " 36 \r\n7", "36"},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(std::string(c.file) + ": " + (c.text ? c.text : "no file"));
    std::filesystem::remove(path(c.file));
    if (c.text) marker(c.file, c.text);
    const char* fn = c.file[0] == 'P' ? "PNEVILEN" : "ANEVILEN";
    EXPECT_EQ(rt::callFunction(fn).stringOr("?"), c.answer);
  }
  const struct {
    const char* text;
    double rows;
  } counts[] = {{"20", 0}, {"21", 21}, {"69", 69}, {"70", 0}, {nullptr, 0}, {" 30\r\n", 30}, {"20.5", 20.5}, {"sok", 0}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    std::filesystem::remove(path("SZPSORDB.TXT"));
    if (c.text) marker("SZPSORDB.TXT", c.text);
    EXPECT_EQ(rt::callFunction("SZLASORDB").numberOr(-1), c.rows);
  }
}

TEST_F(CorrPositions, TheDictionaryBuildsTheNameKeysWithTheseLengths) {
  const struct {
    const char* pnevilen;  // nullptr: no file
    const char* anevilen;
    const char* partnerKey;
    const char* articleKey;
  } cases[] = {
      {"20.6", "50", "HUpper(Left(PNEV,21))", "HUpper(Left(ANEV,50))"},
      {"40", "51", "HUpper(Left(PNEV,15))", "HUpper(Left(ANEV,25))"},
      {nullptr, nullptr, "HUpper(Left(PNEV,5))", "Hupper(Left(ANEV,25))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.partnerKey);
    for (const char* f : {"PNEVILEN.TXT", "ANEVILEN.TXT"}) std::filesystem::remove(path(f));
    if (c.pnevilen) marker("PNEVILEN.TXT", c.pnevilen);
    if (c.anevilen) marker("ANEVILEN.TXT", c.anevilen);
    runAll();
    EXPECT_EQ(TableDesc(pub("partner")).index(2).key, c.partnerKey);
    EXPECT_EQ(TableDesc(pub("agtor")).index(2).key, c.articleKey);
  }
}

TEST_F(CorrPositions, OnlinePostingKeepsItsFirstAnswerForTheRun) {
  remake("SZLAFEJ", catalogueFields("SZLAFEJ"));
  EXPECT_FALSE(correspondence::ONLFELAD());
  marker("ONLFELAD.TXT");
  EXPECT_FALSE(rt::callFunction("ONLFELAD").logicalOr(true));  // created after the first answer
  runAll();
  EXPECT_EQ(TableDesc(pub("szlafej")).indexCount(), 6);
  correspondence::print_positions_detail::reset();  // the next start
  runAll();
  ASSERT_EQ(TableDesc(pub("szlafej")).indexCount(), 7);
  EXPECT_EQ(TableDesc(pub("szlafej")).index(7).key, "SZFELJEL");
  std::filesystem::remove(path("ONLFELAD.TXT"));
  EXPECT_TRUE(correspondence::ONLFELAD());
  runAll();
  EXPECT_EQ(TableDesc(pub("szlafej")).indexCount(), 7);
}

TEST_F(CorrPositions, ABinaryOrOversizedFileIsNamedAndChangesNothing) {
  std::vector<std::string> told;
  stand("RMESSAGEBOX", [&told](rt::Args a) { return told.push_back(a[3].stringOr("")), Value(); });
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a binary file", std::string("3\r\n10\0\x01\x02", 8)},
      {"an oversized file", "3\r\n10\r\n" + std::string(70000, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    marker("PRSZAMLA.TXT", c.bytes);
    rt::PrivateScope scope;
    scope.declare("K_ROW", Value(1));
    scope.declare("K_POS", Value(4));
    finance::SETSZPRSOR();
    EXPECT_EQ(var("K_ROW"), 1);
    EXPECT_EQ(var("K_POS"), 4);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("PRSZAMLA.TXT"), std::string::npos) << told[0];
  }
  told.clear();
  marker("SZPSORDB.TXT", std::string("30\0", 3));
  EXPECT_EQ(correspondence::SZLASORDB(), 0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("SZPSORDB.TXT"), std::string::npos) << told[0];
}

}  // namespace
}  // namespace vab::testing
