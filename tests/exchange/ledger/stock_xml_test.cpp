// The stock as XML: which records go, what their elements hold, and that the file is well formed.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "exchange/ledger/ledger_fixture.h"
#include "exchange/ledger/stock_xml.h"

extern char** environ;

namespace vab::testing {
namespace {

using rt::Value;

// xmllint's verdict on the file (0: well formed); -1 when xmllint is not installed.
int xmllint(const std::string& file) {
  pid_t pid = 0;
  std::string prog = "xmllint", opt = "--noout", f = file;
  char* argv[] = {prog.data(), opt.data(), f.data(), nullptr};
  if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class StockXml : public LedgerTest {
 protected:
  void stock(const std::vector<Named>& rows) {
    const auto fields = catalogueFields("RAKTAR");
    std::vector<std::vector<Value>> data;
    for (const auto& r : rows) data.push_back(row(fields, r));
    makeTable("RAKTAR", "raktar", fields, {"Str(RAKSZAM,3)+RASZAM"}, data);
  }
  static Named rec(int warehouse, const char* article, double openQ, double openV, double inQ, double inV, double outQ,
                   double outV) {
    return {{"RAKSZAM", Value(warehouse)},       {"RASZAM", Value(article)},        {"RNYITOKM", Value(openQ, 3)},
            {"RNYITOKE", Value(openV, 2)},       {"RNOVEKM", Value(inQ, 3)},        {"RNOVEKE", Value(inV, 2)},
            {"RCSOKKM", Value(outQ, 3)},         {"RCSOKKE", Value(outV, 2)}};
  }
  std::string file() const { return root_ + "/RAKTAR.XML"; }
};

TEST_F(StockXml, NonZeroQuantitiesInStockOrderEveryValueEscaped) {
  Named gone = rec(1, "GONE", 5, 50, 0, 0, 0, 0);
  gone.insert(gone.begin(), {"*", Value()});
  stock({rec(2, "B<&>\"'", 1, 10, 0, 0, 3, 30),       // negative: with its sign
         rec(1, "A1", 10, 1000.5, 2.5, 250, 0.5, 50.5),  // 12 and 1200
         rec(1, "ZERO", 1, 100, 0, 0, 1, 0),             // zero quantity, a value left: out
         rec(1, "Y\x01Ő", 0.1, 0.2, 0.2, 0.1, 0, 0),       // a control character dropped
         gone});
  ledger::RAKTOXML();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "A készlet a RAKTAR.XML állományba került: 3 tétel.");
  const std::string want =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RAKTAR>\r\n"
      "<TETEL><RAKSZAM>1</RAKSZAM><RASZAM>A1</RASZAM><RKESZLME>12.000</RKESZLME><RKESZLERT>1200.00</RKESZLERT></TETEL>\r\n"
      "<TETEL><RAKSZAM>1</RAKSZAM><RASZAM>YŐ</RASZAM><RKESZLME>0.300</RKESZLME><RKESZLERT>0.30</RKESZLERT></TETEL>\r\n"
      "<TETEL><RAKSZAM>2</RAKSZAM><RASZAM>B&lt;&amp;&gt;&quot;&apos;</RASZAM><RKESZLME>-2.000</RKESZLME>"
      "<RKESZLERT>-20.00</RKESZLERT></TETEL>\r\n"
      "</RAKTAR>\r\n";
  EXPECT_EQ(slurp(file()), want);
  const int lint = xmllint(file());
  if (lint >= 0) {
    EXPECT_EQ(lint, 0);
  }
  EXPECT_TRUE(workFiles("rakwork").empty()) << ::testing::PrintToString(workFiles("rakwork"));
}

TEST_F(StockXml, EmptyStockReplacesTheEarlierFileWithTheRootAlone) {
  stock({rec(1, "ZERO", 2, 20, 0, 0, 2, 0)});
  write("RAKTAR.XML", "<old/>");
  ledger::RAKTOXML();
  EXPECT_EQ(slurp(file()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RAKTAR>\r\n</RAKTAR>\r\n");
  ledger::RAKTOXML();
  EXPECT_EQ(slurp(file()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RAKTAR>\r\n</RAKTAR>\r\n");
  EXPECT_TRUE(workFiles("rakwork").empty());
}

TEST_F(StockXml, TextEscapes) {
  struct Case {
    std::string in, out;
  } const cases[] = {{"", ""}, {"a&b", "a&amp;b"}, {"<x>", "&lt;x&gt;"}, {"\t\r\n", "\t\r\n"},
                     {std::string("a\0b", 3), "ab"}, {"\x1f\x7f", ""}, {"árvíztűrő", "árvíztűrő"}};
  for (const auto& c : cases) EXPECT_EQ(ledger::xmlText(c.in), c.out) << c.in;
}

TEST_F(StockXml, PlantedFilesAreNeverWrittenThrough) {
  stock({rec(1, "A1", 1, 10, 0, 0, 0, 0)});
  // A link planted where the export writes, and a table of the work table's plain name.
  write("elsewhere.txt", "keep");
  std::filesystem::create_symlink(root_ + "/elsewhere.txt", file());
  write("rakwork.DBF", "not a table");
  ledger::RAKTOXML();
  EXPECT_EQ(slurp(root_ + "/elsewhere.txt"), "keep");
  EXPECT_EQ(slurp(root_ + "/rakwork.DBF"), "not a table");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("RAKTAR.XML"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].text.find("került"), std::string::npos) << boxes[0].text;  // no success told
}

}  // namespace
}  // namespace vab::testing
