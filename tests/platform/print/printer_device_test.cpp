// The character printer's head: control codes inside a text take no column, so what is positioned
// after them on the row lands at its own column.
#include "platform/print/printer_device.h"

#include <gtest/gtest.h>

#include "print_test_util.h"

namespace vab::print {
namespace {

using test::readFile;
using test::TempDir;

class PrinterDeviceColumns : public ::testing::Test {
 protected:
  void TearDown() override {
    PrinterDevice::close();
    setControlStrings({});
  }
  TempDir dir_;
};

TEST_F(PrinterDeviceColumns, ControlCodesTakeNoColumn) {
  struct Case {
    const char* name;
    std::string text;
    int columns;
  } cases[] = {
      {"plain, accented", "Fő út", 5},
      {"code at the start", "\x1b" "E" "11", 2},
      {"code in the middle", "ab\x1b" "-\x01" "cd", 4},
      {"two codes", std::string("\x1bx\x01\x1bk\0" "Név", 10), 3},
      {"one-byte codes around", "\x0f" "keskeny\x12", 7},
      {"double size, NUL parameters", std::string("\x1bw\x01\x1bW\x01" "Cím" "\x1bW\0\x1bw\0", 16), 3},
      {"ESC last", "ab\x1b", 2},
      {"ESC before an accented letter", "\x1b" "őx", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printedColumns(c.text), c.columns) << c.name;
    PrinterDevice::setPrintFile(dir_.file("case.prn"));
    PrinterDevice::devPos(0, 3);
    PrinterDevice::devOut(c.text);
    EXPECT_EQ(PrinterDevice::pcol(), 3 + c.columns) << c.name;
    PrinterDevice::close();
  }
}

// A printer type's own string longer than ESC and one byte is taken whole once it is installed.
TEST_F(PrinterDeviceColumns, ThePrinterTypesOwnStringsTakeNoColumn) {
  const std::string bold = "\x1b(s3B", plain = "\x1b(s0B";
  EXPECT_EQ(printedColumns(bold + "Fett" + plain), 10);
  setControlStrings({plain, "x", "", bold});  // one not starting with a control byte is no code
  EXPECT_EQ(printedColumns(bold + "Fett" + plain), 4);
  EXPECT_EQ(printedColumns("xx"), 2);
}

// A bold value, the off code sent where the head stands, then a caption at column 20 of the row:
// the caption has exactly 20 printed characters before it.
TEST_F(PrinterDeviceColumns, TextPositionedAfterACodedValueKeepsItsColumn) {
  const std::string f = dir_.file("row.prn");
  PrinterDevice::setPrintFile(f);
  PrinterDevice::devPos(1, 10);
  PrinterDevice::devOut("\x1b" "E" "11");
  PrinterDevice::writeRaw("\x1b" "F");
  PrinterDevice::devPos(1, 20);
  PrinterDevice::devOut("Kért");
  EXPECT_EQ(PrinterDevice::pcol(), 24);
  PrinterDevice::close();
  EXPECT_EQ(readFile(f), "\r\n" + std::string(10, ' ') + "\x1b" "E11\x1b" "F" + std::string(8, ' ') + "K\x82rt");
}

}  // namespace
}  // namespace vab::print
