// The letters reached from the lists that print them: the debtor list's first-notice key, the
// late payers' interest-note key and the own late payments' balance-letter key, each printing
// through the letter itself on a character printer (the template engine, the address lines and
// the amount text as small stand-ins).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "finance/debtors/dados_fixture.h"
#include "finance/debtors/dkes_fixture.h"
#include "finance/debtors/late_payers.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "print/job/job.h"
#include "print/job/text_out.h"

namespace vab::testing {
namespace {

// The template's lines as they stand, at the next rows; the address in three lines; amounts
// with thousands separators.
void letterStandIns(const std::filesystem::path& data) {
  rt::registerFunction("MEMKIIR", [data](rt::Args a) {
    std::ifstream in(data / a[1].stringOr(""), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      R_SAY(R_P_ROW().numberOr(0) + 1, a[4].numberOr(0), Value(line));
    }
    return Value();
  });
  rt::registerFunction("TAG1", [](rt::Args a) { return Value(rt::padl(rt::fixedText(a[1].numberOr(0), 2), 14)); });
  rt::registerFunction("PARTCIM", [](rt::Args) { return Value("Szeged\r\n6720\r\nKárász u. 2."); });
}

std::string printerFile(const std::filesystem::path& file) {
  print::PrinterDevice::close();
  std::ifstream in(file, std::ios::binary);
  return rt::cp852ToUtf8(std::string((std::istreambuf_iterator<char>(in)), {}));
}

class LettersDebtorRoad : public DadosTest {
 protected:
  void SetUp() override {
    const rt::FunctionInfo real = *rt::findFunction("FIZFEL");
    DadosTest::SetUp();
    rt::registerFunction(real);
    letterStandIns(data_);
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("FelhSzekh", Value("Szeged"));
    print::PrinterDevice::setPrintFile((data_ / "PRN.TXT").string());
  }
  void TearDown() override {
    print::PrinterDevice::close();
    rt::currentTask().settings.device = "SCREEN";
    DadosTest::TearDown();
  }
};

TEST_F(LettersDebtorRoad, TheFirstNoticeKeyPrintsThePartnersInvoicesAndTheListShowsTheirMarks) {
  owed("A-1", 5, 30, 1200);
  owed("A-2", 5, 5, 800.5);
  owed("K7-1", 7, 20);
  answers = {{"Csak a lejárt", "I"}};
  std::ofstream(data_ / "FIZFELSZ.TXT", std::ios::binary) << "Fizetesi felszolitas\r\n";
  presses = {{1, kF5}};
  runList();
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].numbers.front(), "A-1");
  const std::string text = printerFile(data_ / "PRN.TXT");
  EXPECT_NE(text.find("Fizetesi felszolitas"), std::string::npos);
  EXPECT_NE(text.find("A-1"), std::string::npos);
  EXPECT_NE(text.find("A-2"), std::string::npos);
  EXPECT_EQ(text.find("K7-1"), std::string::npos) << "the letter covers its partner's rows only";
  EXPECT_NE(text.find("Hátralék összesen              2000.50"), std::string::npos) << text;
  // The list again: both of Alfa's invoices carry a first notice of today.
  presses.clear();
  runList();
  const int level = columnOf("F.;sz");
  ASSERT_GE(level, 0);
  const auto& s = shown.back();
  for (size_t i = 0; i < s.numbers.size(); ++i)
    EXPECT_EQ(s.rows[i][static_cast<size_t>(level)].stringOr(""), s.numbers[i].starts_with("A") ? "1" : " ") << s.numbers[i];
}

class LettersLateRoad : public DkesTest {
 protected:
  void SetUp() override {
    DkesTest::SetUp();
    restore("KAMATTER");
    restore("SZEGYENL");
    letterStandIns(data_);
    // The interest lines of the note; the list's column reads the total.
    replace("KKAMAT", [](rt::Args a) {
      if (!a[1].logicalOr(false)) return Value(4.25, 2);
      return Value::array({Value::array({Value(date(2023, 10, 20)), Value(8), Value(1000.0, 2), Value(4.25, 2), Value("2023.10.12-2023.10.20: 19 %")})});
    });
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("FelhSzekh", Value("Szeged"));
    rt::publics::set("lEv2000", Value(true));
    print::PrinterDevice::setPrintFile((data_ / "PRN.TXT").string());
  }
  void TearDown() override {
    print::PrinterDevice::close();
    rt::currentTask().settings.device = "SCREEN";
    DkesTest::TearDown();
  }
};

TEST_F(LettersLateRoad, TheLatePayersKeyPrintsTheInterestNote) {
  sale({"S-A3", date(2023, 10, 2), date(2023, 10, 12), 3});
  std::ofstream(data_ / "KAMATERL.TXT", std::ios::binary) << "Kamatterhelo level\r\n";
  pressed = {-4};
  runList({}, finance::debtors::KESES_LEV);
  ASSERT_EQ(browses.size(), 1u);
  const std::string text = printerFile(data_ / "PRN.TXT");
  EXPECT_NE(text.find("Kamatterhelo level"), std::string::npos);
  EXPECT_NE(text.find("S-A3"), std::string::npos);
  EXPECT_NE(text.find("2023.10.20     8       1000.00          4.25"), std::string::npos) << text;
  EXPECT_NE(text.find("2023.10.12-2023.10.20: 19 %"), std::string::npos);
  EXPECT_NE(text.find("────────────"), std::string::npos);
}

TEST_F(LettersLateRoad, TheOwnLatePaymentsKeyPrintsTheBalanceLetter) {
  purchase({101, date(2023, 10, 2), date(2023, 10, 12), 1});
  std::ofstream(data_ / "SZEGYENL.TXT", std::ios::binary) << "Egyenlegkero level\r\n";
  pressed = {-4};
  runList({.rows = 10}, finance::debtors::BKESES_LEV);
  ASSERT_EQ(browses.size(), 1u);
  const std::string text = printerFile(data_ / "PRN.TXT");
  EXPECT_NE(text.find("Egyenlegkero level"), std::string::npos) << text;
}

}  // namespace
}  // namespace vab::testing
