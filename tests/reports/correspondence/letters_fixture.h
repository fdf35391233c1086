// The letters' tests: partners and sales invoices of the settlement tests, a work table of the
// lists' shape (header record number, group key), the template engine, the address lines, the
// amount text, the output and language choices as small stand-ins that say what they were
// handed, and the output caught: a PDF that writes down where each text lands, or the bytes of
// a character printer's file. The clock stands on 2019.03.11.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/settlement/slink_fixture.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/task.h"
#include "print/job/print_state.h"
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "print/job/text_out.h"
#include "sales/helpers/print_grid.h"
#include "util/byname.h"

namespace vab::testing {

struct LettersTemplateCall {
  std::string name;
  bool formFeed = false;
  double left = -1;
  bool onWorkTable = false;  // the work table was the selected area
};

class LettersTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    rt::clock::setFixedLocal(2019, 3, 11, 10, 0, 0);
    today = rt::Date::fromYmd(2019, 3, 11);
    vab::detail::resetPrinterCodes();
    vab::detail::resetAccentFlag();
    printState() = PrintTaskState{};
    rt::publics::set("FelhNev", Value("Demo Kft."));
    rt::publics::set("FelhSzekh", Value("Budapest"));
    rt::publics::set("lEv2000", Value(true));
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(false));
    rt::publics::set("SMNoConv", Value(true));
    rt::publics::set("R_Nyelv", Value(1));
    rt::currentTask().settings.dateFormat = "yy.mm.dd";
    rt::registerFunction("QPdfN", [this](rt::Args) {
      pdfs.push_back(std::make_shared<GridPdf>());
      return Value(rt::ObjectPtr(pdfs.back()));
    });
    rt::registerFunction("PRNTJELZ", [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      const std::string q = a[3].stringOr("");
      asked.push_back(q);
      for (const auto& [part, letter] : answers)
        if (q.find(part) != std::string::npos) return Value(letter);
      return Value("");
    });
    rt::registerFunction("RPREVIEW", [this](rt::Args a) {
      previews.push_back(a[1]);
      return Value(previewAnswer);
    });
    rt::registerFunction("MEMKIIR", [this](rt::Args a) {
      LettersTemplateCall c{a[1].stringOr(""), a[3].logicalOr(false), a[4].numberOr(-1), table::workAreas().current() == work};
      templates.push_back(c);
      std::ifstream in(data_ / c.name, std::ios::binary);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // @name@ gives the variable's text: enough of the engine to show what the letter hands it.
        std::string out;
        for (size_t at = 0;;) {
          const size_t open = line.find('@', at);
          const size_t close = open == std::string::npos ? open : line.find('@', open + 1);
          if (close == std::string::npos) {
            out += line.substr(at);
            break;
          }
          out += line.substr(at, open - at) + util::varValue(line.substr(open + 1, close - open - 1)).stringOr("?");
          at = close + 1;
        }
        R_SAY(R_P_ROW().numberOr(0) + 1, c.left, Value(rt::strtran(out, "\r\n", " / ")));
      }
      return Value();
    });
    rt::registerFunction("TAG1", [](rt::Args a) {
      const std::string plain = rt::fixedText(a[1].numberOr(0), 2);
      std::string sign = plain[0] == '-' ? "-" : "", digits = plain.substr(sign.size(), plain.size() - sign.size() - 3);
      for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
      return Value(rt::padl(sign + digits + plain.substr(plain.size() - 3), 14));
    });
    rt::registerFunction("PARTCIM", [](rt::Args a) {
      return Value(a[1].numberOr(0) == 5 ? "Budapest\r\n1111\r\nFő u. 1." : "");
    });
    rt::registerFunction("KROWPOS", [](rt::Args a) {
      std::ifstream in(rt::resolveTaskPath(a[1].stringOr("")));
      const char* names[] = {"K_ROW", "K_POS", "nMaxSor"};
      int i = 0;
      for (std::string line; i < 3 && std::getline(in, line); ++i)
        if (!rt::alltrim(line).empty() && (i < 2 || rt::varExists(names[i]))) rt::assignVar(names[i], Value::number(rt::parseNumber(line)));
      return Value();
    });
    rt::registerFunction("KOZVNYOMTAT", [this](rt::Args a) {
      ++outputBoxes;
      if (a[1].isLogical()) return Value();
      a.ref(1) = Value(output == 1);
      if (output == 3 && a.count() >= 2) a.ref(2) = Value(true);
      return Value();
    });
    rt::registerFunction("NYELVMENU", [this](rt::Args a) {
      languageTitles.push_back(a[1].stringOr(""));
      return Value(language);
    });
    setSaveDialog([this](const SaveDialogRequest& r) -> std::optional<std::string> {
      proposed.push_back(r.name);
      if (!saveAs) return std::nullopt;
      return *saveAs;
    });
    add("partner", {{"PSZAM", Value(5)}, {"PNEV", Value("Alfa Kereskedelmi Kft.")}, {"PRNEV", Value("Alfa Kft.")}});
    add("partner", {{"PSZAM", Value(9)}, {"PNEV", Value("Zeta GmbH")}, {"PRNEV", Value("../Ze ta")}});
    table::workAreas().closeAll();
  }
  void TearDown() override {
    setSaveDialog(nullptr);
    print::PrinterDevice::close();
    printState() = PrintTaskState{};
    rt::currentTask().settings.device = "SCREEN";
    rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
    vab::detail::resetPrinterCodes();
    table::workAreas().closeAll();
    SlinkTest::TearDown();
  }

  // An invoice of partner 5 dated `day` (due ten days later), `amount` forints, with a mark.
  void bill(const char* number, rt::Date day, double amount, const char* mark = "", FinMoneyFields more = {}) {
    more.push_back({"SZAMLDAT", Value(day)});
    more.push_back({"FIZHAT", Value(day + 10)});
    more.push_back({"FIZETOKOD", Value(5)});
    more.push_back({"SZBANK", Value(mark)});
    salesInvoice(number, amount, 2, more);
  }
  // A work table of the invoices (record numbers in the header table), all under one key; the
  // header table stands on the row's invoice, the work table on `row`.
  void workOf(const std::vector<const char*>& numbers, uint32_t row = 1, const char* key = "Alfa      5") {
    std::vector<uint32_t> recs;
    for (const char* n : numbers) {
      table::WorkArea* w = onInvoice(n);
      ASSERT_TRUE(w) << n;
      recs.push_back(w->recNo());
    }
    if (work > 0 && table::workAreas().area(work)) table::workAreas().close(work);
    const std::string path = (data_ / "WDLETTER.DBF").string();
    table::createTable(path, {{"REKSZAM", 'N', 6, 0}, {"KULCS", 'C', 20, 0}});
    table::OpenSpec spec;
    spec.file = path;
    work = table::workAreas().use(spec);
    table::WorkArea* w = table::workAreas().area(work);
    for (uint32_t r : recs) {
      w->append();
      w->fieldPut(1, Value::number(r));
      w->fieldPut(2, Value(key));
    }
    w->commit();
    w->unlockAll();
    w->goTo(row);
    table::WorkArea* h = onInvoice(numbers.at(row - 1));
    ASSERT_TRUE(h);
    head = h->number();
  }
  // The letter as the debtor list calls it, with the run's variables kept here.
  void notice(const char* level, double partner = 5) {
    table::workAreas().select(head);
    std::vector<Value> args{Value(work), Value::number(table::workAreas().area(work)->recNo()), Value::number(partner), Value(level),
                            direct, expected, pdf, dir};
    rt::callFunction("FIZFEL", rt::Args(std::span<Value>(args)));
    direct = args[4];
    expected = args[5];
    pdf = args[6];
    dir = args[7];
  }
  void letter(const char* name, double partner = 5) {
    table::workAreas().select(head);
    std::vector<Value> args{Value(work), Value::number(table::workAreas().area(work)->recNo()), Value::number(partner), direct, pdf, dir};
    rt::callFunction(name, rt::Args(std::span<Value>(args)));
    direct = args[3];
    pdf = args[4];
    dir = args[5];
  }
  // Character printing into a file of the data directory.
  void characterPrinting() {
    rt::publics::set("SMGrafic", Value(false));
    print::PrinterDevice::setPrintFile((data_ / "PRN.TXT").string());
  }
  std::string printed() {
    print::PrinterDevice::close();
    std::ifstream in(data_ / "PRN.TXT", std::ios::binary);
    return rt::cp852ToUtf8(std::string((std::istreambuf_iterator<char>(in)), {}));
  }
  // PDF output chosen in the output box, saved as `file` of the data directory.
  void pdfTo(const std::string& file) {
    output = 3;
    saveAs = (data_ / file).string();
  }
  std::string markOf(const char* number) {
    CurrentAreaBack back;
    table::WorkArea* w = onInvoice(number);
    return w ? w->fieldGet(8).stringOr("?") : "no invoice";
  }
  void file(const std::string& name, const std::string& text) { std::ofstream(data_ / name, std::ios::binary) << text; }
  std::vector<std::string> templateNames() const {
    std::vector<std::string> out;
    for (const auto& t : templates) out.push_back(t.name);
    return out;
  }
  std::vector<std::string> pdfFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().extension().string()) == ".PDF") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  GridPdf& page() { return *pdfs.back(); }

  rt::Date today;
  int work = 0, head = 0;
  Value direct, expected, pdf, dir;
  int output = 2;        // the entry KOZVNYOMTAT takes: 1 printer, 2 screen, 3 PDF
  int language = 0;      // NYELVMENU's answer
  bool previewAnswer = true;
  int outputBoxes = 0;
  std::optional<std::string> saveAs;
  std::map<std::string, std::string> answers;
  std::vector<std::string> asked, proposed, languageTitles;
  std::vector<Value> previews;
  std::vector<LettersTemplateCall> templates;
  std::vector<std::shared_ptr<GridPdf>> pdfs;
};

}  // namespace vab::testing
