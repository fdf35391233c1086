// What the document-print tests share: a new data directory, a PDF print object that writes
// down where each text, line and picture lands on the print grid (row and column, as the print
// routines give them), and the printout's variables (K_ROW, K_POS, aAdat, nTetelVeg).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_object.h"
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/variants.h"

namespace vab::testing {

// One text as the print routine placed it: row and column of the grid, text without trailing
// blanks, and whether it was bold.
struct GridText {
  double row, col;
  std::string text;
  bool bold;
  bool operator==(const GridText& o) const {
    return std::abs(row - o.row) < 0.01 && std::abs(col - o.col) < 0.01 && text == o.text && bold == o.bold;
  }
};
inline std::ostream& operator<<(std::ostream& os, const GridText& t) {
  return os << "(" << t.row << ", " << t.col << ", \"" << t.text << "\"" << (t.bold ? ", bold" : "") << ")";
}

// A line between two grid points.
struct GridLine {
  double row1, col1, row2, col2;
  bool operator==(const GridLine& o) const {
    return std::abs(row1 - o.row1) < 0.01 && std::abs(col1 - o.col1) < 0.01 && std::abs(row2 - o.row2) < 0.01 &&
           std::abs(col2 - o.col2) < 0.01;
  }
};
inline std::ostream& operator<<(std::ostream& os, const GridLine& l) {
  return os << "[" << l.row1 << "," << l.col1 << " - " << l.row2 << "," << l.col2 << "]";
}

class GridPdf : public QPdf {
 public:
  GridPdf() : QPdf("A4") {}
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upper(name);
    const double mx = PDFMARGOX(), my = PDFMARGOY();
    if (n == "DRAWTEXT") {
      const int font = static_cast<int>(QPdf::callMethod("SelectedFont", {}).numberOr(0));
      texts.push_back({std::round((a[2].numberOr(0) - my) / nBetuMag * 100) / 100,
                       std::round((a[1].numberOr(0) - mx) / nBetuSzel * 100) / 100,
                       std::string(rt::rtrim(a[3].stringOr(""))), font == kCourierB || font == kCourierIB});
    } else if (n == "DRAWLINE") {
      // The grid's lines stand 1.4 rows above the text baseline of their row number.
      auto row = [&](double y) { return std::round(((y - my) / nBetuMag + 1.4) * 100) / 100; };
      auto col = [&](double x) { return std::round((x - mx) / nBetuSzel * 100) / 100; };
      lines.push_back({row(a[2].numberOr(0)), col(a[1].numberOr(0)), row(a[4].numberOr(0)), col(a[3].numberOr(0))});
    } else if (n == "FITIMAGE") {
      ++pictures;
    } else if (n == "NEWPAGE") {
      ++newPages;
    }
    return QPdf::callMethod(name, a);
  }
  // The texts on a row, left to right as printed.
  std::vector<GridText> row(double r) const {
    std::vector<GridText> out;
    for (const auto& t : texts)
      if (std::abs(t.row - r) < 0.01) out.push_back(t);
    return out;
  }
  // The text on a row that starts at a column, "" when none does.
  std::string at(double r, double col) const {
    for (const auto& t : row(r))
      if (std::abs(t.col - col) < 0.01) return t.text;
    return {};
  }
  // The first text that reads `text`, every one, and whether `part` stands in any.
  const GridText* find(const std::string& text) const {
    for (const auto& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }
  std::vector<const GridText*> all(const std::string& text) const {
    std::vector<const GridText*> out;
    for (const auto& t : texts)
      if (t.text == text) out.push_back(&t);
    return out;
  }
  bool anywhere(const std::string& part) const {
    for (const auto& t : texts)
      if (t.text.find(part) != std::string::npos) return true;
    return false;
  }
  bool has(const GridText& t) const {
    for (const auto& x : texts)
      if (x == t) return true;
    return false;
  }
  bool hasLine(const GridLine& l) const {
    for (const auto& x : lines)
      if (x == l) return true;
    return false;
  }
  std::vector<GridText> texts;
  std::vector<GridLine> lines;
  int pictures = 0;
  int newPages = 0;  // pages begun after the first
};

// A text file's rows as its bytes split at the line feeds (a carriage return stays in its row).
inline std::vector<std::string> fileRows(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> rows{""};
  for (char c : bytes) {
    if (c == '\n') rows.emplace_back();
    else rows.back() += c;
  }
  return rows;
}

// The seller's site 2, "Eladó Kft.", with its postal address, phone, tax number, bank account and
// contact, as the documents' headers print it.
inline void seedSellerSite() {
  seedTable("tphely", std::vector<std::vector<std::pair<const char*, rt::Value>>>{
                          {{"TPSZAM", rt::Value(2)}, {"TPCEGNEV", rt::Value("Eladó Kft.")},
                           {"TPCIM", rt::Value("1111 Budapest, Fő u. 1.")}, {"TPPOSTCIM", rt::Value("1550 Budapest, Pf. 12.")},
                           {"TPTELEFON", rt::Value("Tel: 1-234")}, {"TPADOSZAM", rt::Value::number(12345678242.0)},
                           {"TPBANKSZ", rt::Value("11773016-11111018")}, {"TPUGYINT", rt::Value("Kiss Anna")}}});
}

class PrintGridTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("printgrid");
    openDataDir();
    sales::variants_detail::reset();
    rt::publics::set("SMGrafic", rt::Value(true));
    rt::publics::set("SMPdf", rt::Value(true));
    rt::publics::set("SMNoConv", rt::Value(true));
    rt::publics::set("TelepSzam", rt::Value(1));
    firm("Demo Kft");
    printState() = PrintTaskState{};
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("oPrint");
    scope_->declare("K_ROW", rt::Value(0));
    scope_->declare("K_POS", rt::Value(2));
    scope_->declare("nTetelVeg", rt::Value(0));
    scope_->declare("aAdat", rt::Value());
  }
  void TearDown() override {
    scope_.reset();
    printState() = PrintTaskState{};
    sales::variants_detail::reset();
    closeDataDir();
  }

  void firm(const char* name) {
    rt::publics::set("FelhNev", rt::Value(name));
    sales::variants_detail::reset();
  }
  // A fresh recording PDF as the print object of the job.
  std::shared_ptr<GridPdf> job() {
    auto p = std::make_shared<GridPdf>();
    rt::assignVar("oPrint", rt::Value(rt::ObjectPtr(p)));
    printState() = PrintTaskState{};
    return p;
  }
  // The export data, 40 characters each.
  void exportData(const std::vector<std::string>& items) {
    std::vector<rt::Value> v;
    for (size_t i = 0; i < 13; ++i) v.emplace_back(rt::padr(i < items.size() ? items[i] : std::string(), 40));
    rt::assignVar("aAdat", rt::Value::array(std::move(v)));
  }
  double var(const char* name) {
    rt::Value v;
    rt::findVar(name, v);
    return v.numberOr(-1);
  }
  void set(const char* name, const rt::Value& v) { rt::assignVar(name, v); }
  void fileInData(const std::string& name, const std::string& bytes) {
    std::ofstream(data_ / name, std::ios::binary) << bytes;
  }

 private:
  std::unique_ptr<rt::PrivateScope> scope_;
};

}  // namespace vab::testing
