// Printer control strings: the printer table and the built-in list, the three back ends, the
// legacy numbers, the printer type browse, page lengths, codes out of band and the ready question.
#include <QPrinter>

#include <filesystem>

#include "platform/print/print_test_util.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/print/printer_device.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_object.h"
#include "print/text/printer_codes.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;
using print::PrinterDevice;

// ESC/P commands by their names, for the built-in list.
std::string escp(const std::string& spec) {
  std::string out;
  std::istringstream in(spec);
  std::string word;
  while (in >> word) {
    if (word == "ESC") out += '\x1b';
    else if (word == "SI") out += '\x0f';
    else if (word == "SO") out += '\x0e';
    else if (word == "DC2") out += '\x12';
    else if (word == "DC4") out += '\x14';
    else if (word == "0" || word == "1") out += static_cast<char>(word[0] - '0');
    else out += word;
  }
  return out;
}

// PRINTDEF.DBF as another program writes it: the key, then code fields 1 to 22.
const char* kMakePrintdef = R"(
import sys, dbf
fields = 'PRINTERTIP C(20); ' + '; '.join('K%d C(20)' % i for i in range(1, 23))
t = dbf.Table(sys.argv[1], fields, codepage='cp852', dbf_type='db3')
t.open(mode=dbf.READ_WRITE)
E = '\x1b'
def row(name, codes):
    vals = [name] + [codes.get(i, '') for i in range(1, 23)]
    t.append(tuple(vals))
row('EPSON LX-300+', {1: E+'P', 2: E+'M', 3: E+chr(15), 4: chr(18), 5: E+'E', 6: E+'F'})
row('NOCOND', {1: E+'P', 2: E+'M', 3: E+chr(15), 4: '   ', 5: E+'x{NULL}', 6: 'ab{NULL}cd{NULL}', 7: '{NULL}'})
row('HP LASERJET', {1: E+'(s10H', 22: E+'&l1O', 21: E+'&l0O'})
t.close()
)";

class PrinterCodesTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    detail::resetPrinterCodes();
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPRTIP", Value("EPSON FX"));
    out_ = file("out.prn");
    PrinterDevice::setPrintFile(out_);
  }
  void TearDown() override {
    PrinterDevice::close();
    detail::resetPrinterCodes();
    PrintTest::TearDown();
  }
  void makePrintdef() {
    ASSERT_EQ(table::testing::runPython(file("mk.py"), kMakePrintdef, {file("PRINTDEF.DBF")}), 0);
  }
  void useType(const char* type) {
    rt::publics::set("SMPRTIP", Value(type));
    PR_LOAD();
  }
  std::string written() {
    PrinterDevice::close();
    return print::test::readFile(out_);
  }
  std::string out_;
};

TEST_F(PrinterCodesTest, CellsDecoded) {
  struct Case {
    std::string cell, want;
  };
  for (const Case& c : {Case{"{NULL}", std::string(1, '\0')}, Case{"\x1bx{NULL}", std::string("\x1bx\0", 3)},
                        Case{"ab{NULL}cd{NULL}", std::string("ab\0", 3)}, Case{"    ", ""},
                        Case{" \x1b" "E ", "\x1b" "E"}})
    EXPECT_EQ(decodePrinterCode(c.cell), c.want) << c.cell;
}

TEST_F(PrinterCodesTest, BuiltInListIsEscP) {
  const char* reference[] = {"ESC P",     "ESC M",     "ESC SI",        "DC2",           "ESC E",
                             "ESC F",     "ESC - 1",   "ESC - 0",       "ESC x 0",       "ESC x 1 ESC k 0",
                             "ESC x 1 ESC k 1", "ESC 4", "ESC 5",       "ESC G",         "ESC H",
                             "ESC SO",    "DC4",       "ESC w 1",       "ESC w 0",       "ESC M ESC SI"};
  ASSERT_EQ(builtInPrinterCodes().size(), 20u);
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(builtInPrinterCodes()[k - 1], escp(reference[k - 1])) << k;
    EXPECT_EQ(PR_V(k), escp(reference[k - 1])) << k;  // no table: the built-in list
  }
  EXPECT_EQ(PR_V(21), "");
  EXPECT_EQ(PR_V(0), "");
  EXPECT_FALSE(VANLANDSCAPE());
}

TEST_F(PrinterCodesTest, TableRowsAndTheLx300Chain) {
  makePrintdef();
  useType("NOCOND");
  EXPECT_EQ(PR_V(5), std::string("\x1bx\0", 3));
  EXPECT_EQ(PR_V(6), std::string("ab\0", 3));
  EXPECT_EQ(PR_V(7), std::string(1, '\0'));
  EXPECT_EQ(PR_V(2), escp("ESC M"));
  EXPECT_EQ(PR_V(4), escp("ESC M"));  // no string of its own: the last pitch again
  EXPECT_EQ(PR_V(30), "");

  useType("EPSON LX-300");  // the row whose key begins with it
  EXPECT_EQ(PR_V(3), escp("ESC SI"));
  EXPECT_EQ(PR_V(5), "");  // no bold while condensed
  EXPECT_EQ(PR_V(4), escp("DC2"));
  EXPECT_EQ(PR_V(5), escp("ESC E"));
  EXPECT_EQ(PR_V(3), escp("ESC SI ESC F"));
  EXPECT_EQ(PR_V(4), escp("DC2 ESC E"));

  useType("HP LASERJET");
  EXPECT_EQ(PR_V(22), "\x1b&l1O");
  EXPECT_TRUE(VANLANDSCAPE());
  useType("NO SUCH PRINTER");
  EXPECT_EQ(PR_V(3), escp("ESC SI"));
  EXPECT_FALSE(VANLANDSCAPE());
  rt::publics::set("SMPRTIP", Value("HP 4"));
  EXPECT_TRUE(VANLANDSCAPE());
}

TEST_F(PrinterCodesTest, GraphicAndPdfBackEnds) {
  rt::publics::set("SMGrafic", Value(true));
  EXPECT_EQ(PR_V(5), "#| 5");
  EXPECT_EQ(PR_V(22), "#|22");
  EXPECT_TRUE(VANLANDSCAPE());
  EXPECT_EQ(PR_VEZ(3), "");
  auto pdf = std::make_shared<QPdf>("A4");
  rt::assignVar("oPrint", Value(rt::ObjectPtr(pdf)));
  // PDF: the codes travel as markers, applied where the line is written.
  const double pitch = pdf->nBetuSzel;
  const std::string line = PR_V(2) + PR_V(5) + "x";
  EXPECT_EQ(line, "#| 2#| 5x");
  EXPECT_EQ(pdf->nBetuSzel, pitch);
  KIIRPDF(0, 0, line);
  EXPECT_EQ(pdf->nBetuSzel, pdf->nBetuSzel0 / 1.2);
  EXPECT_EQ(pdf->callMethod("SelectedFont", {}).asNumber(), QPdf::kCourierB);
  rt::assignVar("oPrint", Value());
  // A graphic job: markers sent out of band switch the font at once.
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  PRINTCODES(PR_V(5) + PR_V(3) + "#|");
  EXPECT_TRUE(currentRPrinter()->lBold);
  EXPECT_TRUE(currentRPrinter()->lCondensed);
}

TEST_F(PrinterCodesTest, LegacyNumbersFollowThePort) {
  EXPECT_EQ(PR_VEZ(3), "");  // a file takes the output
  for (const char* port : {"LPT2.PRN", "lpt1", "", "COM3"}) {
    PrinterDevice::setPrintFile(port);
    EXPECT_EQ(PR_VEZ(3), escp("ESC P ESC SI")) << port;
    EXPECT_EQ(PR_VEZ(4), escp("ESC M ESC SI")) << port;
    EXPECT_EQ(PR_VEZ(9), escp("DC2")) << port;
  }
  PrinterDevice::setPrintFile(file("lista.txt"));
  EXPECT_EQ(PR_VEZ(1), "");
}

TEST_F(PrinterCodesTest, PageLengths) {
  std::ofstream(file("P_FELLAP.TXT")) << "66\r\n72\r\n";
  StandIn fp("FILEPATH", [this](rt::Args a) {
    return Value(std::filesystem::exists(file(a[1].stringOr(""))) ? file(a[1].stringOr("")) : std::string());
  });
  rt::publics::set("SMSor_Lap", Value(60));
  rt::publics::set("SMPRTIP", Value("HP LASERJET"));
  EXPECT_EQ(P_FELLAP(1), "");
  rt::publics::set("SMSor_Lap", Value(66));
  rt::publics::set("SMPRTIP", Value("EPSON FX"));
  P_FELLAP(2);
  EXPECT_EQ(rt::publics::get("SMSor_Lap").asNumber(), 60);
  P_FELLAP(3);  // no such line
  EXPECT_EQ(written(), "\x1b&l66P\x1b" "C" + std::string(1, 72));
}

TEST_F(PrinterCodesTest, CodesKeepThePrintPosition) {
  PrinterDevice::devPos(5, 10);
  PRINTCODES(escp("ESC E"));
  EXPECT_EQ(PrinterDevice::prow(), 5);
  EXPECT_EQ(PrinterDevice::pcol(), 10);
  PrinterDevice::devOut("X");
  EXPECT_EQ(PrinterDevice::pcol(), 11);
  const std::string bytes = written();
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\x1b" "EX");
}

TEST_F(PrinterCodesTest, PrinterTypeBrowse) {
  makePrintdef();
  std::vector<Value> seen;
  int saved = 0;
  StandIn parsav("PARSAV", [&](rt::Args) {
    ++saved;
    return Value();
  });
  StandIn browse("KODBROWSE", [&](rt::Args a) {
    seen.assign(a.span().begin(), a.span().end());
    table::workAreas().currentArea()->goTop();  // the user moves to the first row and presses Enter
    rt::evalBlock(a[12]);
    return Value();
  });
  rt::publics::set("SMPRTIP", Value("HP"));
  PR_DEF();
  ASSERT_EQ(seen.size(), 14u);
  EXPECT_EQ(rt::debugString(seen[1]), "{0, 3, 23, 74, NIL, .T., 3, 1}");
  EXPECT_EQ(seen[2].asArray()->at(1).stringOr(""), "Nyomtató kiválasztás");
  EXPECT_NE(seen[2].asArray()->at(2).stringOr("").find(",Enter:Beállít"), std::string::npos);
  EXPECT_EQ(rt::publics::get("SMPRTIP").stringOr(""), "EPSON LX-300+       ");
  EXPECT_EQ(saved, 1);
  PR_DEF(Value(1));
  EXPECT_EQ(seen[2].asArray()->at(2).stringOr("").find(",Enter"), std::string::npos);
}

// Without the DOS printers' table the item says so in plain words and opens nothing.
TEST_F(PrinterCodesTest, PrinterTypeBrowseWithoutTheTableSaysWhatIsMissing) {
  int browsed = 0;
  std::vector<std::string> said;
  StandIn browse("KODBROWSE", [&](rt::Args) {
    ++browsed;
    return Value();
  });
  StandIn box("RMESSAGEBOX", [&](rt::Args a) {
    said.push_back(a[3].stringOr(""));
    return Value();
  });
  PR_DEF();
  EXPECT_EQ(browsed, 0);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("PRINTDEF.DBF"), std::string::npos) << said[0];
  EXPECT_EQ(said[0].find("Tranzakció"), std::string::npos) << said[0];
}

TEST_F(PrinterCodesTest, ReadyQuestion) {
  bool ready = false;
  StandIn isPrinter("ISPRINTER", [&](rt::Args) { return Value(ready); });
  std::vector<std::string> asked;
  std::vector<std::string> answers;
  StandIn box("RMESSAGEBOX", [&](rt::Args a) {
    asked.push_back(a[4].stringOr("") + "|" + a[5].stringOr(""));
    std::string r = answers.empty() ? "" : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    if (r == "I" && answers.empty()) ready = true;  // switched on before the last retry
    return Value(r);
  });
  PrinterDevice::close();
  struct Case {
    const char* printer;
    Value net;
    std::vector<std::string> answers;
    bool want;
    size_t questions;
  };
  for (const Case& c : {Case{"lpt1", Value(), {"K"}, false, 1}, Case{"lpt1", Value(), {"I", "I"}, true, 2},
                        Case{"", Value(), {""}, false, 1}, Case{"LPT2", Value(), {}, true, 0},
                        Case{"lpt1", Value("Queue"), {}, true, 0}}) {
    ready = false;
    asked.clear();
    answers = c.answers;
    rt::publics::set("SMPrinter", Value(c.printer));
    rt::publics::set("SMNetPrinter", c.net);
    EXPECT_EQ(PRINTEROK(), c.want) << c.printer;
    EXPECT_EQ(asked.size(), c.questions) << c.printer;
  }
  EXPECT_EQ(asked.empty() ? "" : "x", "");
  rt::publics::set("SMNetPrinter", Value());
  rt::publics::set("SMPrinter", Value("LPT1"));
  StandIn edition("PROGNEV", [](rt::Args) { return Value("FURO"); });
  ready = false;
  asked.clear();
  answers = {"I", ""};  // Esc at the second question
  EXPECT_FALSE(PRINTEROK());
  EXPECT_EQ(asked, (std::vector<std::string>{"Ismét|I", "Ismét|I"}));
  rt::publics::set("SMGrafic", Value(true));
  EXPECT_TRUE(PRINTEROK());
}

TEST_F(PrinterCodesTest, StopQuestionAndSwitches) {
  std::string reply;
  StandIn box("RMESSAGEBOX", [&](rt::Args) { return Value(reply); });
  reply = "K";
  EXPECT_TRUE(FMEGALLIT());
  reply = "F";
  EXPECT_FALSE(FMEGALLIT());
  reply = "";
  EXPECT_FALSE(FMEGALLIT());

  StandIn kezdo("KEZDODIR", [this](rt::Args) { return Value(dir_.string() + "/"); });
  int choice = 2;
  Value start;
  StandIn menu("BOXMENU", [&](rt::Args a) {
    start = a[4];
    return Value(choice);
  });
  GPREGZAKT();
  EXPECT_TRUE(std::filesystem::exists(file("EGZ_IRAS.TXT")));
  choice = 0;
  GPREGZAKT();
  EXPECT_EQ(start.asNumber(), 2);
  EXPECT_TRUE(std::filesystem::exists(file("EGZ_IRAS.TXT")));
  choice = 1;
  GPREGZAKT();
  EXPECT_FALSE(std::filesystem::exists(file("EGZ_IRAS.TXT")));
}

// Two function threads printing at once: each keeps its own LX-300 switches and last pitch.
TEST_F(PrinterCodesTest, ThreadsKeepTheirOwnPrinterState) {
  makePrintdef();
  useType("EPSON LX-300");
  bool aCondensed = false, bDone = false;
  std::string aBold, bBold, bAfter4;
  auto a = gui::test::startThread([&] {
    PR_V(3);
    aCondensed = true;
    while (!gui::waitUntil([&] { return bDone; }, 10)) {
    }
    aBold = PR_V(5);  // still condensed here: no bold
  });
  auto b = gui::test::startThread([&] {
    while (!gui::waitUntil([&] { return aCondensed; }, 10)) {
    }
    bBold = PR_V(5);  // this thread never went condensed
    PR_V(2);
    bAfter4 = PR_V(4);
    bDone = true;
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*a));
  ASSERT_TRUE(gui::test::waitThreadEnd(*b));
  EXPECT_EQ(aBold, "");
  EXPECT_EQ(bBold, escp("ESC E"));
  EXPECT_EQ(bAfter4, escp("DC2"));
}

// A print run that declares SMGrafic PRIVATE for its own job prints graphic codes there alone:
// another function thread printing at the same time keeps the PUBLIC's character codes, and the
// run's own codes come back when its PRIVATE ends.
TEST_F(PrinterCodesTest, APrivateSmgraficSwitchesTheCodesOfItsOwnThreadAlone) {
  makePrintdef();
  useType("EPSON LX-300");
  rt::publics::set("SMGrafic", Value(false));
  bool declared = false, otherDone = false;
  std::string inRun, afterRun, other;
  auto run = gui::test::startThread([&] {
    {
      rt::PrivateScope scope;
      scope.declare("SMGrafic");
      rt::assignVar("SMGrafic", Value(true));
      declared = true;
      while (!gui::waitUntil([&] { return otherDone; }, 10)) {
      }
      inRun = PR_V(5);
    }
    afterRun = PR_V(5);
  });
  auto beside = gui::test::startThread([&] {
    while (!gui::waitUntil([&] { return declared; }, 10)) {
    }
    other = PR_V(5);
    otherDone = true;
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*run));
  ASSERT_TRUE(gui::test::waitThreadEnd(*beside));
  EXPECT_EQ(inRun, "#| 5");
  EXPECT_EQ(other, escp("ESC E"));
  EXPECT_EQ(afterRun, escp("ESC E"));
  EXPECT_FALSE(rt::publics::get("SMGrafic").logicalOr(true));
}

}  // namespace
}  // namespace vab::test
