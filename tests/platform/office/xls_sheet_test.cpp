#include "platform/office/xls_sheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/office/sheet_dir.h"
#include "platform/office/xls_fixture.h"

namespace vab::office {
namespace {

using Cells = std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell>;

// The first sheet's cells: accented texts in both of the format's text forms (Latin-1 and
// wider), numbers, logicals, an empty text (which the writer stores as a blank cell), gaps; the
// second sheet must not be read.
const char* const kSheets =
    "[('Árak', {(0,0):'árvíztűrő tükörfúrógép ŐŰ', (0,1):12.5, (0,3):25, (1,0):True, (1,1):False,"
    " (2,2):-800, (2,3):1234567.891, (3,1):'', (5,1):'Körte'}),"
    " ('Other', {(0,0):'nope', (9,9):1})]";

class XlsSheet : public testing::SheetDir {
 protected:
  void SetUp() override {
    SheetDir::SetUp();
    if (!testing::haveXlwt(dir_.string())) GTEST_SKIP() << "/usr/bin/python3 has no xlwt module (python3-xlwt)";
    // Named as the newer format: the content decides.
    good_ = file("list.xlsx");
    ASSERT_TRUE(testing::makeXls(good_, kSheets));
  }
  static std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream(file(name), std::ios::binary) << content;
    return file(name);
  }

  std::string good_;
};

TEST_F(XlsSheet, FirstSheetReadWhateverTheFileIsCalled) {
  EXPECT_TRUE(isXlsWorkbook(good_));
  SheetData s;
  ASSERT_EQ(readFirstSheet(good_, s), "");
  const Cells want = {
      {{0, 0}, SheetCell::str("árvíztűrő tükörfúrógép ŐŰ")},
      {{0, 1}, SheetCell::num(12.5)},
      {{0, 3}, SheetCell::num(25)},
      {{1, 0}, SheetCell::num(1)},
      {{1, 1}, SheetCell::num(0)},
      {{2, 2}, SheetCell::num(-800)},
      {{2, 3}, SheetCell::num(1234567.891)},
      {{5, 1}, SheetCell::str("Körte")},
  };
  ASSERT_EQ(s.cells.size(), want.size());
  for (const auto& [pos, cell] : want) {
    SCOPED_TRACE(std::to_string(pos.first) + "," + std::to_string(pos.second));
    EXPECT_EQ(s.at(pos.first, pos.second).kind, cell.kind);
    EXPECT_EQ(s.at(pos.first, pos.second).text, cell.text);
    EXPECT_DOUBLE_EQ(s.at(pos.first, pos.second).number, cell.number);
  }
  EXPECT_TRUE(s.at(0, 2).empty());
  EXPECT_TRUE(s.at(3, 1).empty());  // an empty text is no cell
  EXPECT_EQ(s.rows, 6u);
  EXPECT_EQ(s.columns, 4u);
  EXPECT_EQ(s.name, "Árak");
}

// The old format is read only: an update is refused and leaves the file; its sheet can be saved
// as a new .xlsx and reads back the same.
TEST_F(XlsSheet, NeverWrittenButItsSheetSavesAsXlsx) {
  const std::string before = bytes(good_);
  EXPECT_NE(updateFirstSheet(good_, {{{0, 0}, SheetCell::num(1)}}).find("cannot be written"), std::string::npos);
  EXPECT_EQ(bytes(good_), before);

  SheetData s, back;
  ASSERT_EQ(readFirstSheet(good_, s), "");
  const std::string copy = file("copy.xlsx");
  ASSERT_EQ(writeSheetWorkbook(copy, s), "");
  EXPECT_FALSE(isXlsWorkbook(copy));
  ASSERT_EQ(readFirstSheet(copy, back), "");
  EXPECT_EQ(back.name, "Árak");
  ASSERT_EQ(back.cells.size(), s.cells.size());
  for (const auto& [pos, cell] : s.cells) {
    EXPECT_EQ(back.at(pos.first, pos.second).kind, cell.kind);
    EXPECT_EQ(back.at(pos.first, pos.second).text, cell.text);
    EXPECT_EQ(back.at(pos.first, pos.second).number, cell.number);
  }
}

// Workbooks come from outside: each fault is a message and an empty result, never a crash.
TEST_F(XlsSheet, HostileFilesGiveAMessage) {
  const std::string good = bytes(good_);
  // The first sheet's bounds record (type 0x0200, 14 bytes) declaring 2^32-1 rows and 65535
  // columns; the writer's user-name record (0x005C, 112 bytes) turned into the password record.
  auto patched = [&good](const std::string& header, const std::string& record) {
    std::string b = good;
    const size_t at = b.find(header);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) b.replace(at, record.size(), record);
    return b;
  };
  const std::string huge = patched(std::string("\x00\x02\x0e\x00", 4),
                                   std::string("\x00\x02\x0e\x00\0\0\0\0\xff\xff\xff\xff\0\0\xff\xff\0\0", 18));
  const std::string password =
      patched(std::string("\x5c\x00\x70\x00", 4), std::string("\x2f\x00\x70\x00\x01\x00\x01\x00\x01\x00", 10));
  const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  SheetReadLimits twoCells;
  twoCells.maxCells = 2;
  SheetReadLimits fiveRows;
  fiveRows.maxRows = 5;
  struct Case {
    const char* name;
    std::string content;
    SheetReadLimits limits;
    const char* message;
  } cases[] = {
      {"signature_only", signature, {}, "damaged .xls"},
      {"garbage", signature + std::string(4000, '\x5a'), {}, "damaged .xls"},
      {"truncated", good.substr(0, good.size() / 2), {}, "damaged .xls"},
      {"header_only", good.substr(0, 600), {}, "damaged .xls"},
      {"huge_sheet", huge, {}, "has no sheet"},
      {"password", password, {}, "protected by a password"},
      {"too_many_cells", good, twoCells, "more cells than allowed"},
      {"too_many_rows", good, fiveRows, "more rows than allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused(write(std::string(c.name) + ".xls", c.content), c.limits, c.message);
  }
  expectRefused(file("missing.xls"), {}, "cannot open");
}

}  // namespace
}  // namespace vab::office
