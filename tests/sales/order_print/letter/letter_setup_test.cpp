// The destination and control text of the order letters' marker file: what each kind of file
// gives, what is refused (with a message naming the file), and that the letter's redirection
// ends with the letter whichever way it ends.
#include <gtest/gtest.h>

#include "letter_fixture.h"
#include "sales/order_print/letter_setup.h"

namespace vab::testing {
namespace {

using sales::order_print::LetterSetup;
using sales::order_print::readLetterSetup;

class LetterSetupTest : public LetterTest {};

TEST_F(LetterSetupTest, EachKindOfFile) {
  const std::string data = data_.string();
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    bool lPrinter;
    std::string destination;
    std::string control;
    bool message;
  } cases[] = {
      {"no file", nullptr, true, "", "", false},
      {"empty", "", true, "", "", false},
      {"positions of the dialog", "3\r\n4\r\n", true, "", "", false},
      {"positions, one line", " 5 ", true, "", "", false},
      {"bare file name", "out.prn", false, data + "/out.prn", "", false},
      {"port", "lpt2", false, "LPT2", "", false},
      {"control only", ",Chr(27)+\"@\"", false, "", "\x1b@", false},
      {"file and control", " out.prn , Chr(27)+'@'\r\n", false, data + "/out.prn", "\x1b@", false},
      {"a field read", ",Alltrim(Str(Len('abc')))", false, "", "3", false},
      {"parent step", "../x", false, "", "", true},
      {"absolute path", "/tmp/x.prn", false, "", "", true},
      {"device path", "/dev/null", false, "", "", true},
      {"Windows path", "C:\\x.prn", false, "", "", true},
      {"device name", "NUL", false, "", "", true},
      {"device name with extension", "con.txt", false, "", "", true},
      {"a port that is none", "LPT9", false, "", "", true},
      {"a table of the data directory", "PARTNER.DBF", false, "", "", true},
      {"not a text", ",1+1", false, "", "", true},
      {"does not compile", ",Chr(27", false, "", "", true},
      {"not allowed in a stored text", ",FERASE('x')", false, "", "", true},
      {"past the budget", ",Replicate('x', 20000000)", false, "", "", true},
      {"bad destination, good control", "../x,Chr(65)", false, "", "A", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data_ / "PRRENDAJ.TXT");
    if (c.text) marker("PRRENDAJ.TXT", c.text);
    marker("x", "keep");
    boxes.clear();
    const LetterSetup s = readLetterSetup("PRRENDAJ.TXT");
    EXPECT_EQ(s.lPrinter, c.lPrinter);
    EXPECT_EQ(s.destination, c.destination);
    EXPECT_EQ(s.control, c.control);
    ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_NE(boxes[0].find("PRRENDAJ.TXT"), std::string::npos) << boxes[0];
    }
    EXPECT_EQ(fileText("x"), "keep");
  }
}

// The file is looked for case-blind in the data directory, never along the path.
TEST_F(LetterSetupTest, FoundCaseBlindInTheDataDirectory) {
  marker("prrendaj.txt", "letter.prn");
  EXPECT_EQ(readLetterSetup("PRRENDAJ.TXT").destination, data_.string() + "/letter.prn");
}

// The letter goes into the named file, the control text first, and the printer's redirection
// ends with it: after a printed letter, after an order that is not there, and after a fault.
TEST_F(LetterSetupTest, TheRedirectionEndsWithTheLetter) {
  const std::string bytes = characters(50, false, "out.prn,Chr(27)+\"@\"");
  EXPECT_EQ(bytes.rfind("\x1b@", 0), 0u) << "the control text goes out first";
  EXPECT_NE(rt::cp852ToUtf8(bytes).find("Rendelés-visszaigazolás"), std::string::npos);
  EXPECT_EQ(print::PrinterDevice::printFile(), "");
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");

  std::filesystem::remove(data_ / "out.prn");
  letter(999);
  ASSERT_EQ(boxes, std::vector<std::string>{"Nincs ilyen rendelésszám !"});
  EXPECT_EQ(print::PrinterDevice::printFile(), "");
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");

  stand("RNYOM", [](rt::Args) -> Value { throw std::runtime_error("items failed"); });
  EXPECT_THROW(letter(50), std::runtime_error);
  EXPECT_EQ(print::PrinterDevice::printFile(), "");
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  EXPECT_EQ(table::workAreas().currentArea()->alias(), "RENDFEJ");
}

// A refused destination prints on the default printer, with the message before the letter.
TEST_F(LetterSetupTest, ARefusedDestinationPrintsOnTheDefaultPrinter) {
  std::string opened = "unset";
  rt::publics::set("SMPortLPT1", Value("/dev/null"));  // the default printer
  marker("PRRENDAJ.TXT", "../out.prn");
  stand("CEGFEJLEC", [&opened](rt::Args) {
    opened = print::PrinterDevice::printFile();
    return Value();
  });
  letter(50);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("../out.prn"), std::string::npos);
  EXPECT_EQ(opened, "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.prn"));
}

}  // namespace
}  // namespace vab::testing
