// What the supplier-order print tests share: a data directory with site 1, a supplier, three
// articles and two units, order 123 with a remark and order 124 with none of the optional
// values; the message boxes noted, the printer always ready; the character letter run into a
// file of the data directory (named in "PRRENDAJ.TXT") or into the default printer's port file.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/print/printer_device.h"
#include "platform/print/raw_printer.h"
#include "platform/rt/codepage.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "print/job/print_state.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/order_print/letter_output.h"
#include "sales/order_print/print_tables.h"
#include "sales/order_print/supplier_letter_text.h"

namespace vab::testing {

using rt::Value;

class StextPrintTest : public ConversionTest {
 protected:
  void SetUp() override {
    open("stext");
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("FelhNev", Value("Demo Kft."));
    // The default printer writes into a file of the test's folder.
    oldResolver_ = print::portResolver();
    print::setPortResolver([this](const std::string& port) -> std::optional<print::RawTarget> {
      if (port == "LPT1") return print::RawTarget::file((dir_ / "lpt1.prn").string());
      return oldResolver_ ? oldResolver_(port) : std::nullopt;
    });
    site(Row{{"TPCEGNEV", Value("Demo Kft.")}, {"TPCIM", Value("1111 Budapest, Fő u. 9")}, {"TPPOSTCIM", Value("1550 Budapest Pf. 1")},
             {"TPTELEFON", Value("1-222")}, {"TPUGYINT", Value("Kovács Anna")}});
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(7)}, {"PNEV", Value("Szállító Kft.")}, {"PRNEV", Value("Szállító")},
                                           {"PCIM", Value("Győr|9021 Fő u. 1")}, {"PTEL", Value("96-222")}}});
    seedTable("szallmod", std::vector<Row>{{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("DB")}},
                                        {{"ASZAM", Value("A2")}, {"ANEV", Value("Anya")}, {"AMEE", Value("KG")}},
                                        {{"ASZAM", Value("A3")}, {"ANEV", Value("Alátét")}, {"AMEE", Value("XX")}}});
    seedTable("meegys", std::vector<Row>{{{"KOD", Value("DB")}, {"NEV", Value("darab")}, {"NEVN", Value("Stück")}},
                                         {{"KOD", Value("KG")}, {"NEV", Value("kilogramm")}, {"NEVN", Value("")}}});
    seedTable("srendfej", std::vector<Row>{
        {{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(123)}, {"SRENDDAT", Value(ymd(2025, 3, 5))}, {"SUGYINT", Value("Nagy Péter")},
         {"SSZALLKOD", Value(7)}, {"SSZALLDAT", Value(ymd(2025, 3, 20))}, {"SPARITAS", Value("Győr")}, {"SSZALLMOD", Value(1)},
         {"SMEGJ", Value("Kérjük, hívjon.")}},
        {{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(124)}, {"SSZALLKOD", Value(7)}}});
    items(123, {{"A1", 5, 100}, {"A2", 0, 50}, {"A2", 2.5, 40}});
    items(124, {{"A3", 1, 10}});
    table::workAreas().closeAll();
    stand("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr("")), Value("I"); });
    stand("PRINTTESZT", [](rt::Args) { return Value(true); });
    stand("PRNTJELZ", [](rt::Args) { return Value(); });
  }
  void TearDown() override {
    while (!standIns_.empty()) standIns_.pop_back();
    print::PrinterDevice::close();
    printState() = PrintTaskState{};
    rt::currentTask().settings.device = "SCREEN";
    print::setPortResolver(oldResolver_);
    ConversionTest::TearDown();
  }

  struct Item {
    const char* article;
    double qty, price;
    int week = 0;
  };
  void items(double number, const std::vector<Item>& rows) {
    int n = 0;
    for (const Item& i : rows)
      appendRecord("srendtet", Row{{"STRENDSZAM", Value::number(number)}, {"STTETSZ", Value(++n)}, {"STCIKKSZAM", Value(i.article)},
                                   {"STMENNY", Value::number(i.qty)}, {"STEGYSAR", Value::number(i.price)}, {"STHET", Value(i.week)}});
  }

  void stand(std::string name, rt::NativeFn fn) { standIns_.push_back(std::make_unique<NamedStandIn>(std::move(name), std::move(fn))); }

  void site(const Row& fields) { siteFields(fields); }

  void marker(const std::string& name, const std::string& text) { std::ofstream(data_ / name, std::ios::binary) << text; }
  static std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // SLEVELP on the supplier order headers as the print list leaves them.
  void letter(double number, bool hungarian = true) {
    sales::order_print::useSupplierPrintTables(false);
    ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
    sales::order_print::SLEVELP(Value::number(number), Value(hungarian));
  }
  // The letter's bytes: with `setup` as "PRRENDAJ.TXT" (nullptr: no file) from "out.prn" of the
  // data directory, or from the default printer's port file when the setup names none.
  std::string characters(double number, bool hungarian = true, const char* setup = "out.prn") {
    std::filesystem::remove(data_ / "PRRENDAJ.TXT");
    if (setup) marker("PRRENDAJ.TXT", setup);
    std::filesystem::remove(data_ / "out.prn");
    std::filesystem::remove(dir_ / "lpt1.prn");
    letter(number, hungarian);
    const std::string file = fileBytes(data_ / "out.prn");
    return file.empty() ? fileBytes(dir_ / "lpt1.prn") : file;
  }
  // The printed text in UTF-8, the printer's control codes (ESC and the byte after it, other
  // control bytes but the line ends) left out.
  static std::string plain(const std::string& bytes) {
    const std::string text = rt::cp852ToUtf8(bytes);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == 0x1b) {
        ++i;
        continue;
      }
      if (c < 0x20 && c != '\n' && c != '\f') continue;
      out += text[i];
    }
    return out;
  }
  // Lines with their trailing blanks cut; a form feed ends a line too and stands alone.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
      if (c == '\n' || c == '\f') {
        while (!cur.empty() && cur.back() == ' ') cur.pop_back();
        out.push_back(cur);
        if (c == '\f') out.push_back("\f");
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // The line holding `part`, or "".
  static std::string lineWith(const std::vector<std::string>& ls, const std::string& part) {
    for (const std::string& l : ls)
      if (has(l, part)) return l;
    return {};
  }
  // The character column (0-based) where `part` begins on its line, -1 when no line has it.
  static int columnOf(const std::vector<std::string>& ls, const std::string& part) {
    const std::string l = lineWith(ls, part);
    if (l.empty()) return -1;
    return static_cast<int>(rt::utf8Length(l.substr(0, l.find(part))));
  }

  std::vector<std::string> boxes;

 private:
  std::vector<std::unique_ptr<NamedStandIn>> standIns_;
  print::PortResolver oldResolver_;
};

}  // namespace vab::testing
