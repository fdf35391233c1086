// What the envelope, label and letter tests share: the partner data directory, a character
// printer writing into a file, the address routine of the address module stood in by one that
// splits the stored address at "|", and the entry windows read by a stand-in that types the next
// scripted answer into the entries.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "master/partners/partner_fixture.h"
#include "platform/print/printer_device.h"
#include "platform/rt/strings.h"
#include "print/text/printer_codes.h"

namespace vab::testing {

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CorrespondenceTest : public PartnerTest {
 protected:
  struct Answer {
    std::vector<Value> values;
    int key;
  };

  void SetUp() override {
    const char* h = std::getenv("HCIM");
    if (h) keptStation_ = h;
    ::setenv("HCIM", "ST01", 1);
    PartnerTest::SetUp();
    for (const char* n : kPrintSettings) keptSettings_.push_back(rt::publics::get(n));
    keptResolver_ = print::portResolver();
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPRTIP", Value("EPSON FX"));
    detail::resetPrinterCodes();
    out_ = (dir_ / "printer.prn").string();
    print::PrinterDevice::setPrintFile(out_);
    // The address module's routine: the stored address's five lines.
    rt::registerFunction("CIMGEN", [](rt::Args) {
      table::WorkArea* wa = table::workAreas().currentArea();
      const int pos = wa ? wa->fieldPos("PCIM") : 0;
      const std::string text = pos > 0 ? wa->fieldGet(pos).stringOr("") : std::string();
      Value lines = Value::array();
      size_t start = 0;
      for (int i = 0; i < 5; ++i) {
        const size_t bar = text.find('|', start);
        lines.asArray()->items.push_back(Value(std::string(rt::alltrim(
            start > text.size() ? std::string() : text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)))));
        start = bar == std::string::npos ? text.size() + 1 : bar + 1;
      }
      return lines;
    });
    for (const char* n : {"ABLAKNYIT", "ABLAKZAR", "SAYGEN"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      valids.push_back(a[7]);
      datas.push_back(a[8]);
      return a[8];
    });
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      const auto& gets = a[1].asArray()->items;
      std::vector<Value> seen;
      for (const Value& g : gets) seen.push_back(rt::evalBlock(g));
      shownValues.push_back(seen);
      const Answer ans = script.empty() ? Answer{{}, 27} : script.front();
      if (!script.empty()) script.pop_front();
      for (size_t i = 0; i < ans.values.size() && i < gets.size(); ++i) {
        if (ans.values[i].isNil()) continue;
        Value v = ans.values[i];
        rt::evalBlock(gets[i], std::span<Value>(&v, 1));
      }
      return Value(ans.key);
    });
  }

  void TearDown() override {
    print::PrinterDevice::close();
    print::setPortResolver(keptResolver_);
    for (size_t i = 0; i < std::size(kPrintSettings); ++i) rt::publics::set(kPrintSettings[i], keptSettings_[i]);
    detail::resetPrinterCodes();
    PartnerTest::TearDown();
    if (keptStation_) ::setenv("HCIM", keptStation_->c_str(), 1);
    else ::unsetenv("HCIM");
  }

  // Partners 1..n named "Partner <code>" with one address.
  void partners(int n) {
    std::vector<FieldValues> rows;
    for (int i = 1; i <= n; ++i)
      rows.push_back({{"PSZAM", Value(i)}, {"PNEV", Value("Partner " + std::to_string(i))}, {"PCIM", Value("Vac|2600|Fo u. 1.||")}});
    seed("partner", rows);
  }

  // What the printer received since the last call.
  std::string printed() {
    print::PrinterDevice::close();
    const std::string s = readWhole(out_);
    print::PrinterDevice::setPrintFile(out_);
    return s;
  }

  // Printed bytes as pages of lines, without the printer codes and trailing blanks.
  static std::vector<std::vector<std::string>> pages(std::string bytes) {
    for (const std::string& code :
         {std::string("\x1bx\x01\x1bk\x00", 6), std::string("\x1b-\x01"), std::string("\x1b-\x00", 3), std::string("\x1b" "E"),
          std::string("\x1b" "F"), std::string("\x1b@"), std::string("\x1b" "4"), std::string("\x1b" "5"), std::string("\x1bM"),
          std::string("\x1bP"), std::string("\x1bx\x00", 3)})
      for (size_t p; (p = bytes.find(code)) != std::string::npos;) bytes.erase(p, code.size());
    std::vector<std::vector<std::string>> out(1);
    std::string line;
    auto endLine = [&] {
      out.back().emplace_back(rt::rtrim(line));
      line.clear();
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\f') {
        endLine();
        out.emplace_back();
      } else if (bytes.compare(i, 2, "\r\n") == 0) {
        endLine();
        ++i;
      } else if (bytes[i] != '\r') {
        line += bytes[i];
      }
    }
    endLine();
    return out;
  }

  std::string file(const char* name) { return readWhole((data_ / name).string()); }

  std::string out_;
  std::deque<Answer> script;
  std::vector<Value> valids, datas;
  std::vector<std::vector<Value>> shownValues;  // the entries' values as each read began

 private:
  static constexpr const char* kPrintSettings[] = {"SMGrafic", "SMPdf", "SMPRTIP", "SMPRTIP_G", "FelhNev"};
  std::optional<std::string> keptStation_;
  std::vector<Value> keptSettings_;
  print::PortResolver keptResolver_;
};

}  // namespace vab::testing
