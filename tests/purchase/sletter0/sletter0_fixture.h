// What the fixed-pitch supplier letter tests share: the supplier-letter data directory (domestic
// and foreign suppliers, articles with VAT codes, orders 10 to 13 and request 70), payment and
// delivery modes, the message boxes noted with their titles, and the letter run into "out.prn"
// of the data directory (named in "PRRENDAJ.TXT") or into the default printer's port file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/print/raw_printer.h"
#include "platform/rt/codepage.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "purchase/sletter/sletter_fixture.h"
#include "purchase/supplier_orders/letter0.h"

namespace vab::testing {

class Sletter0Test : public SletterTest {
 protected:
  void SetUp() override {
    SletterTest::SetUp();
    // The default printer writes into a file of the test's folder.
    oldResolver_ = print::portResolver();
    print::setPortResolver([this](const std::string& port) -> std::optional<print::RawTarget> {
      if (port == "LPT1") return print::RawTarget::file((dir_ / "lpt1.prn").string());
      return oldResolver_ ? oldResolver_(port) : std::nullopt;
    });
    stand("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr("")), Value("I"); });
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("K")}, {"FINEV", Value("Készpénz")}, {"FINEVN", Value("Bar")}}});
    seedTable("szallmod", std::vector<Row>{{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}}});
    site(Row{{"TPUGYINT", Value("Kovács Anna")}, {"TPPOSTCIM", Value("1550 Budapest Pf. 1")}, {"TPTELEFON", Value("1-222")}});
    header(13, "SUGYINT", Value("Nagy Péter"));
    header(13, "SFIZETMOD", Value("K"));
    header(13, "SSZALLMOD", Value(1));
    header(13, "SPARITAS", Value("Győr"));
    table::workAreas().closeAll();
  }
  void TearDown() override {
    print::PrinterDevice::close();
    print::setPortResolver(oldResolver_);
    SletterTest::TearDown();
  }

  // SLEVELPH0 on the header table of its kind, as a list leaves it.
  void letter0(const Value& number, bool hungarian = true, bool request = false) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(request ? "srendfja" : "srendfej"), Value(false), Value(1)));
    purchase::supplier_orders::SLEVELPH0(number, Value(hungarian), Value(request));
  }
  // The letter's bytes: with `setup` as "PRRENDAJ.TXT" (nullptr: no file) from "out.prn", or from
  // the default printer's port file when the setup names no file.
  std::string bytes0(double number, bool hungarian = true, const char* setup = "out.prn", bool request = false) {
    std::filesystem::remove(data_ / "PRRENDAJ.TXT");
    if (setup) marker("PRRENDAJ.TXT", setup);
    std::filesystem::remove(data_ / "out.prn");
    std::filesystem::remove(dir_ / "lpt1.prn");
    letter0(Value::number(number), hungarian, request);
    const std::string file = fileText("out.prn");
    return file.empty() ? portText() : file;
  }
  std::string portText() {
    std::ifstream in(dir_ / "lpt1.prn", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The letter as UTF-8 lines without the printer's codes.
  std::vector<std::string> lines0(double number, bool hungarian = true, const char* setup = "out.prn", bool request = false) {
    return sletterLines(plain(rt::cp852ToUtf8(bytes0(number, hungarian, setup, request))));
  }
  // The character column where `part` begins on its first line, -1 when no line has it.
  static int column(const std::vector<std::string>& ls, const std::string& part) {
    const std::string l = sletterLine(ls, part);
    if (l.empty()) return -1;
    return static_cast<int>(rt::utf8Length(l.substr(0, l.find(part))));
  }
  // The index of the first line holding `part`, -1 when none.
  static int lineNo(const std::vector<std::string>& ls, const std::string& part, size_t from = 0) {
    for (size_t i = from; i < ls.size(); ++i)
      if (sletterHas(ls[i], part)) return static_cast<int>(i);
    return -1;
  }
  static int count(const std::vector<std::string>& ls, const std::string& part) {
    int n = 0;
    for (const std::string& l : ls) n += sletterHas(l, part) ? 1 : 0;
    return n;
  }
  // The installation: the user firm name, its switches asked afresh.
  static void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    sales::variants_detail::reset();
  }
  // The part of a printed row after its last carriage return (a column left of the head makes
  // the printer go back to the margin and space out again).
  static std::string lastPass(const std::string& row) {
    const size_t cr = row.rfind('\r');
    return cr == std::string::npos ? row : row.substr(cr + 1);
  }
  static std::string firstPass(const std::string& row) { return row.substr(0, row.find('\r')); }

 private:
  print::PortResolver oldResolver_;
};

}  // namespace vab::testing
