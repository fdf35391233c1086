// What the voucher price and item-line tests share: a data directory whose movement table has
// the fixed sale price, remark, sale price and serial number fields and whose article table has
// the gross decimals, unit weight, pieces per carton and positions; movement kinds 1 ("-"),
// 2 ("+") and 5 (from a mix, "+"); a run filled as the voucher print fills it before its first
// item; the items of a document printed in text mode into a file and read back row by row.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "master/master_fixture.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/dbf.h"
#include "print/job/print_state.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/named_stand_in.h"

#include "stock/movement_prints/voucher_prices.h"
#include "stock/movement_prints/voucher_run.h"

namespace vab::testing {

using rt::Value;
using VlFields = std::vector<std::pair<const char*, Value>>;

class VlVoucherTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("vlines");
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if ((n.starts_with("FORG") || n.starts_with("AGTOR")) && (n.ends_with(".NTX") || n.ends_with(".CDX")))
        std::filesystem::remove(e.path());
    }
    makeCatalogueTable("FORG", (data_ / "FORG.DBF").string(),
                       {{"FKIEGYSAR", 'N', 12, 2}, {"FMEGJ", 'C', 40, 0}, {"FELADAR", 'N', 12, 2}, {"FGYARISZAM", 'C', 10, 0}});
    makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(),
                       {{"AKEREKIT", 'N', 1, 0}, {"ATOMEG", 'N', 10, 3}, {"ACSOMAGDB", 'N', 8, 2}, {"ARAKPOS", 'M', 10, 0}});
    openDataDir();
    rt::clock::setFixedLocal(2019, 3, 4, 10);
    printState() = PrintTaskState{};
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("FelhNev", Value("Demo Kft."));
    seedTable("mozgas", std::vector<VlFields>{{{"MOZGKOD", Value(1)}, {"MOZGNEV", Value("Kiadás")}, {"MOZGJELL", Value("-")}},
                                              {{"MOZGKOD", Value(2)}, {"MOZGNEV", Value("Bevét")}, {"MOZGJELL", Value("+")}},
                                              {{"MOZGKOD", Value(5)}, {"MOZGNEV", Value("Keverékből")}, {"MOZGJELL", Value("+")}}});
    seedTable("agtor", std::vector<VlFields>{
                           {{"ASZAM", Value("A")}, {"ANEV", Value("Alma")}, {"AMEE", Value("db")}, {"AITJ", Value("0808")},
                            {"AAFA", Value("27")}, {"AAR1", Value(200.0, 2)}, {"AAR2", Value(150.0, 2)}, {"AELSZAR", Value(90.0, 2)},
                            {"ACSOMAGDB", Value(4.0, 2)}, {"ATOMEG", Value(0.5, 3)}, {"ARAKPOS", Value("P-12")}},
                           {{"ASZAM", Value("B")}, {"ANEV", Value("Bor")}, {"AMEE", Value("l")}, {"AITJ", Value("2204")},
                            {"AAFA", Value("5")}, {"AAR1", Value(1000.0, 2)}}});
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      captions.push_back(a[4].stringOr(""));
      return Value(answer);
    });
    stand("MESSAGEBOX", [this](rt::Args a) {
      lockQuestions.push_back(a[3].stringOr(""));
      return Value("N");
    });
    stand("BOXMENU", [this](rt::Args a) {
      ++positionBoxes;
      positionTitle = a[3].stringOr("");
      return Value(positionAnswer);
    });
  }
  void TearDown() override {
    while (!standIns_.empty()) standIns_.pop_back();
    print::PrinterDevice::close();
    printState() = PrintTaskState{};
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  void stand(std::string name, rt::NativeFn fn) {
    standIns_.push_back(std::make_unique<NamedStandIn>(std::move(name), std::move(fn)));
  }
  void marker(const char* name, const std::string& text = "") { std::ofstream(data_ / name, std::ios::binary) << text; }

  // A movement line of document `doc`.
  void move(int doc, const char* article, double qty, double price, VlFields more = {}, int kind = 1) {
    VlFields f{{"FSZAM", Value(doc)}, {"FMOZGAS", Value(kind)}, {"FKIRAKTAR", Value(1)}, {"FBERAKTAR", Value(2)},
               {"FDATUM", Value(rt::Date::fromYmd(2019, 3, 4))}, {"FCIKK", Value(article)}, {"FMENNY", Value(qty, 2)},
               {"FAR", Value(price, 2)}};
    f.insert(f.end(), more.begin(), more.end());
    appendRecord("forg", f);
  }

  // The run as the voucher print leaves it before the first item of document `doc`.
  stock::VoucherRun runFor(int doc) {
    stock::VoucherRun run;
    run.xKulcs = Value(doc);
    run.nSorLap = 1000;
    run.cMennyPic = "9999999.99";
    run.nMozg = 1;
    run.nKiRakt = 1;
    run.nBeRakt = 2;
    run.dDatum = Value(rt::Date::fromYmd(2019, 3, 4));
    run.cMozgTip = "-";
    table::WorkArea* f = forgOn(doc);
    run.nKiegysarPos = f->fieldPos("FKIEGYSAR");
    run.nGyariszamPos = f->fieldPos("FGYARISZAM");
    return run;
  }
  // The run's price settlement, in the order the voucher print makes it.
  void settle(stock::VoucherRun& run) {
    stock::voucherPriceOwners(run);
    stock::voucherPriceFiles(run);
    forgOn(run.xKulcs.asInt());
    stock::voucherPriceChoice(run);
  }
  table::WorkArea* forgOn(int64_t doc) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* f = table::workAreas().currentArea();
    EXPECT_TRUE(f->seek(Value(static_cast<double>(doc), 0), false)) << doc;
    return f;
  }

  // The items of document `doc` printed in text mode; the rows of the page, as the printer puts
  // them (bold and condensed codes shown as <5> <6> <3> <4>).
  std::vector<std::string> printItems(stock::VoucherRun& run) {
    const std::string out = (dir_ / "items.prn").string();
    print::PrinterDevice::setPrintFile(out);
    {
      rt::PrivateScope scope;
      scope.declare("K_ROW", Value(3));
      scope.declare("K_POS", Value(kPos));
      table::WorkArea* f = forgOn(run.xKulcs.asInt());
      while (!f->eof() && f->fieldGet("FSZAM").numberOr(-1) == run.xKulcs.numberOr(0)) {
        stock::voucherItem(run);
        f = table::workAreas().currentArea();
      }
      stock::voucherClosingRule(run);
    }
    print::PrinterDevice::close();
    std::ifstream in(out, std::ios::binary);
    raw = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text = table::cp852ToUtf8(raw);
    for (int code : {3, 4, 5, 6})
      if (const std::string c = PR_V(code); !c.empty()) text = rt::strtran(text, c, "");
    // As the printer puts it on paper: a carriage return goes back to the row's start, and what
    // follows prints over it (a blank leaves the character under it).
    std::vector<std::string> rows;
    std::u32string cur;
    size_t at = 0;
    auto done = [&] {
      std::string r;
      for (char32_t c : cur) rt::utf8Append(r, c);
      rows.push_back(std::string(rt::rtrim(r)));
      cur.clear();
      at = 0;
    };
    for (size_t i = 0; i < text.size();) {
      const char ch = text[i];
      if (ch == '\n' || ch == '\f') {
        done();
        ++i;
        continue;
      }
      if (ch == '\r') {
        at = 0;
        ++i;
        continue;
      }
      const char32_t c = rt::utf8Decode(text, i);
      if (at >= cur.size()) cur.resize(at + 1, U' ');
      if (c != U' ') cur[at] = c;
      ++at;
    }
    if (!cur.empty()) done();
    while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
    return rows;
  }

  std::string answer = "N";  // the price question's answer
  int positionAnswer = 1, positionBoxes = 0;
  std::string positionTitle;
  int kPos = 4;
  std::vector<std::string> boxes, captions, lockQuestions;
  std::string raw;

 private:
  std::vector<std::unique_ptr<NamedStandIn>> standIns_;
};

}  // namespace vab::testing
