// The label tests' data directory: an article table as the labels read it, the supply lines, the
// label printer's port written into a file, and stand-ins for the copies dialog, the browse, the
// message box and the print end point (which keeps the pages a job hands over).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "barcode_scan.h"
#include "platform/gui/testdriver.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "print/graphic/rprinter.h"
#include "print/job/print_state.h"
#include "sales/helpers/helpers_fixture.h"
#include "sales/helpers/variants.h"

namespace vab::testing {

using rt::Value;
namespace fs = std::filesystem;

class LabelsTest : public HelpersTest {
 protected:
  struct Job {
    print::RecordedDocument doc;
    Value direct, copies;
    std::string printer;
  };

  void SetUp() override {
    gui::test::app();
    HelpersTest::SetUp();
    sales::variants_detail::reset();
    if (const char* w = std::getenv("VAB_WORK_DIR")) oldWorkDir_ = w;
    ::setenv("VAB_WORK_DIR", (root_ + "/work").c_str(), 1);
    fs::create_directories(root_ + "/work");
    rt::publics::set("FelhNev", Value("Demo Kft."));
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(false));
    rt::publics::set("A_KULCS", Value("XXXXXXXXXXXXXX"));
    rt::publics::set("P_ASZAM_", Value("XXXXXXXXXXXXXX"));
    keptProvider_ = printerProvider();
    keptPorts_ = print::portResolver();
    printState() = PrintTaskState{};
    PrinterProvider none;
    none.names = [this] { return printers; };
    none.defaultName = [] { return std::string(); };
    none.open = [this](const std::string& name) {
      opened.push_back(name);
      return std::unique_ptr<QPrinter>();
    };
    setPrinterProvider(none);
    // LPT1 is a file of the test; other ports are mapped to nothing.
    print::setPortResolver([this](const std::string& port) -> std::optional<print::RawTarget> {
      if (port != "LPT1" || !portMapped) return std::nullopt;
      return print::RawTarget::file(root_ + "/LPT1.OUT", true);
    });
    for (const char* f : {"ABLAKNYIT", "WMG", "SAYGEN", "ABLAKZAR", "PRNTJELZ"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      fields_.push_back(a[8]);
      return Value();
    });
    // The copies dialog: each read types its values into the fields in order, then Page Down.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const std::vector<Value> typed = reads.empty() ? std::vector<Value>{} : reads.front();
      if (!reads.empty()) reads.erase(reads.begin());
      for (size_t i = 0; i < fields_.size() && i < typed.size(); ++i) {
        Value v = typed[i];
        rt::evalBlock(fields_[i], std::span<Value>(&v, 1));
      }
      fields_.clear();
      return Value(typed.empty() ? 27 : 3);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      said.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(table::workAreas().areaOf(TableDesc(a[1]).alias()));
      if (w && browseEdit) browseEdit(*w);
      browsed = w != nullptr;
      return Value();
    });
    rt::registerFunction("RPREVIEW", [this](rt::Args a) {
      Job j;
      j.direct = a[1];
      j.copies = a[2];
      if (auto p = currentRPrinter()) {
        j.doc = p->document();
        j.printer = p->devName();
      }
      jobs.push_back(j);
      return Value(true);
    });
  }
  void TearDown() override {
    setPrinterProvider(keptProvider_);
    print::setPortResolver(keptPorts_);
    printState() = PrintTaskState{};
    if (oldWorkDir_) ::setenv("VAB_WORK_DIR", oldWorkDir_->c_str(), 1);
    else ::unsetenv("VAB_WORK_DIR");
    sales::variants_detail::reset();
    HelpersTest::TearDown();
  }

  // The article table in the field positions the labels read (1 number, 2 name, 3 unit, 6 VAT
  // code, 7 and 15 to 17 the sale prices, 8 the group), with the barcode and the alternative
  // unit fields.
  Value articles(const std::vector<std::vector<Value>>& rows, bool alternativeUnit = true) {
    std::vector<table::FieldDef> f{{"ASZAM", 'C', 14, 0}, {"ANEV", 'C', 40, 0}, {"AMEE", 'C', 3, 0}, {"AFOKSZ", 'C', 9, 0},
                                   {"AITJ", 'C', 10, 0},  {"AAFA", 'C', 2, 0},  {"AAR1", 'N', 12, 2}, {"ACSOP", 'C', 4, 0}};
    for (int i = 9; i <= 14; ++i) f.push_back({"F" + std::to_string(i), 'N', 6, 0});
    for (const char* p : {"AAR2", "AAR3", "AAR4"}) f.push_back({p, 'N', 12, 2});
    f.push_back({"AVONALKOD", 'N', 13, 0});
    if (alternativeUnit) {
      f.push_back({"AMESZORZ", 'N', 10, 3});
      f.push_back({"AALTME", 'C', 3, 0});
    }
    std::vector<std::vector<Value>> cut = rows;
    for (auto& r : cut) r.resize(f.size());
    return makeTable("AGTOR", "agtor", f, {"ASZAM"}, cut);
  }
  // One article row: number, name, unit, VAT code, price I, group, barcode, multiplier, unit.
  static std::vector<Value> article(const char* number, const char* name, double price, double barcode = 0,
                                    const char* vat = "27", const char* group = "1", double multi = 0,
                                    const char* altUnit = "") {
    std::vector<Value> r(20);
    r[0] = Value(number), r[1] = Value(name), r[2] = Value("db"), r[5] = Value(vat), r[6] = Value::number(price);
    r[7] = Value(group), r[14] = Value::number(price * 2), r[17] = Value::number(barcode);
    r[18] = Value::number(multi), r[19] = Value(altUnit);
    return r;
  }
  Value supply(const std::vector<std::vector<Value>>& rows) {
    return makeTable("BSZTET", "bsztet",
                     {{"BSZLSZM", 'N', 10, 0}, {"BTETSZ", 'N', 2, 0}, {"BCIKKSZAM", 'C', 14, 0}, {"BEMENNY", 'N', 10, 2}},
                     {"BSZLSZM"}, rows);
  }
  void marker(const std::string& name, const std::string& text) { std::ofstream(root_ + "/" + name, std::ios::binary) << text; }
  std::string port() const {
    std::ifstream in(root_ + "/LPT1.OUT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Positions the article table on an article (opened in its first order).
  void onArticle(const char* number) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(number)));
  }
  void useFirm(const char* firm) {
    sales::variants_detail::reset();
    rt::publics::set("FelhNev", Value(firm));
  }
  // Every Text command of a page: text and its point in tenths of a millimetre from the lower left.
  struct TextAt {
    std::string text;
    double x, y;
  };
  static std::vector<TextAt> texts(const print::RecordedDocument& doc, size_t page) {
    std::vector<TextAt> out;
    const double h = doc.setup.printablePoints().height();
    for (const auto& c : doc.pages.at(page).commands)
      if (auto t = std::get_if<print::cmd::Text>(&c); t && !t->text.isEmpty())
        out.push_back({t->text.toStdString(), t->baseline.x() * 254 / 72, (h - t->baseline.y()) * 254 / 72});
    return out;
  }
  // The lower left corner of the first bar of a page, in tenths of a millimetre.
  static std::optional<std::pair<double, double>> firstBar(const print::RecordedDocument& doc, size_t page) {
    const double h = doc.setup.printablePoints().height();
    for (const auto& c : doc.pages.at(page).commands)
      if (auto b = std::get_if<print::cmd::Box>(&c))
        return std::make_pair(b->rect.left() * 254 / 72, (h - b->rect.bottom()) * 254 / 72);
    return std::nullopt;
  }
  std::vector<std::string> scan(const Job& j, size_t page) {
    return scanPage(j.doc, static_cast<int>(page), fs::path(root_) / ("scan" + std::to_string(scans_++) + ".png"));
  }

  // The port mapping the program installed, before the test's own.
  print::PortResolver keptPortResolver() const { return keptPorts_; }

  std::vector<std::vector<Value>> reads;
  std::vector<std::string> said;
  std::vector<Job> jobs;
  std::vector<std::string> printers, opened;
  std::function<void(table::WorkArea&)> browseEdit;
  std::string answer = "I";
  bool browsed = false, portMapped = true;

 private:
  std::vector<Value> fields_;
  std::optional<std::string> oldWorkDir_;
  PrinterProvider keptProvider_;
  print::PortResolver keptPorts_;
  int scans_ = 0;
};

}  // namespace vab::testing
