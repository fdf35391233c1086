// The quick cash sale from its start to its end: the work table and the browse it gets, the
// columns and footers of its lines, the barcode switch of its own task, and the closing: the
// question, the payable window or the header form, the stored invoice with its lines, lots and
// stock, the printing question, and the work table gone in every case.
#include "sales/lines/cash_sale/cash_sale.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "sales/lines/cash_sale/cash_sale_fixture.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using namespace sales::cash_sale;

class CashSale : public CashSaleTest {
 protected:
  struct Seen {
    std::string title, keyHelp, alias;
    size_t columns = 0;
    bool f6Bound = false, barcodes = true;
    std::string workPath;
    std::vector<std::vector<double>> cells;  // per line: columns 7, 8, 10, 12, 13
    std::vector<std::string> footers;        // columns 3, 7, 8, 10
  };

  void SetUp() override {
    CashSaleTest::SetUp();
    workDir_ = dir_ / "WORK";
    fs::create_directories(workDir_);
    ::setenv("VAB_WORK_DIR", workDir_.c_str(), 1);
    rt::publics::set("lVonalkod", Value(true));
    rt::publics::set("lHun", Value(true));
    answers = {{"Számlakészítés indítható ?", "K"}, {"Nyomtatás indítható ?", "N"}};
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      const std::string text = a[3].stringOr("");
      boxes.push_back(text);
      const auto it = answers.find(text);
      return Value(it == answers.end() ? std::string() : it->second);
    });
    rt::registerFunction("TETBROWSE", [this](rt::Args a) {
      ++browsed;
      Seen& s = seen;
      s.title = a[3].asArray()->at(1).stringOr("");
      s.keyHelp = a[3].asArray()->at(2).stringOr("");
      s.columns = a[4].asArray()->size();
      s.f6Bound = rt::callFunction("SETKEY_R", {Value(-5)}).isBlock();
      s.barcodes = util::varValue("lVonalkod").logicalOr(true);
      table::WorkArea* w = table::workAreas().currentArea();
      s.alias = w->alias();
      s.workPath = w->file().path();
      putLines(*w, lines);
      w->commit();
      const auto& cols = a[4].asArray()->items;
      for (w->goTop(); !w->eof(); w->skip(1)) {
        std::vector<double> row;
        for (size_t c : {7u, 8u, 10u, 12u, 13u}) row.push_back(rt::evalBlock(cols.at(c - 1).asArray()->at(2)).numberOr(-1));
        s.cells.push_back(row);
      }
      Value sums;
      rt::findVar("aTetSumBlock", sums);
      for (const Value& p : sums.asArray()->items) s.footers.push_back(rt::evalBlock(p.asArray()->at(2)).stringOr(""));
      if (inBrowse) inBrowse();
      return Value();
    });
    // The payable window: the clerk types the buyer's name and a remark, then PgDn.
    rt::registerFunction("ABLAKNYIT", [](rt::Args) { return Value("WIN"); });
    for (const char* n : {"ABLAKZAR", "SAYGEN", "AGETMEGJR"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("STATGEN", [this](rt::Args a) { return shown.push_back(a[4].stringOr("")), Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) { return gets.push_back(a[8]), Value(); });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      if (buyer.empty()) return Value(27);
      Value v(buyer), r(std::string("kérte"));
      rt::evalBlock(gets.at(gets.size() - 2), std::span<Value>(&v, 1));
      rt::evalBlock(gets.at(gets.size() - 1), std::span<Value>(&r, 1));
      return Value(3);
    });
    rt::registerFunction("INKEY", [this](rt::Args a) { return waits.push_back(a[1].numberOr(-1)), Value(0); });
    rt::registerFunction("SZLAOSSZIR", [this](rt::Args a) { return totalsBox.push_back(a[1].numberOr(0)), Value(); });
    rt::registerFunction("SZAMLANYOM", [this](rt::Args a) { return printed.push_back(a[1].stringOr("")), Value(); });
  }
  void TearDown() override {
    ::unsetenv("VAB_WORK_DIR");
    CashSaleTest::TearDown();
  }

  // The invoice headers stored, by number.
  std::vector<std::map<std::string, Value>> headers() {
    std::vector<std::map<std::string, Value>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::map<std::string, Value> h;
      for (int i = 1; i <= w->fieldCount(); ++i) h[w->fieldName(i)] = w->fieldGet(i);
      out.push_back(h);
    }
    return out;
  }
  // "item article quantity price discount settlement vat" of the invoice's lines.
  std::vector<std::string> linesOf(const Value& number) {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet(1).stringOr("") == number.stringOr("?"))
        out.push_back(std::to_string(w->fieldGet(2).asInt()) + " " + std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) + " " +
                      fill(w->fieldGet(4)) + " " + fill(w->fieldGet(5)) + " " + fill(w->fieldGet(6)) + " " + fill(w->fieldGet(8)) + " " +
                      w->fieldGet(7).stringOr("") + w->fieldGet("SZTAFA").stringOr(""));
    return out;
  }
  size_t workFiles() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(workDir_)) n += e.path().filename().string().rfind("WX", 0) == 0;
    return n;
  }

  std::vector<WorkLine> lines;
  std::map<std::string, std::string> answers;
  std::string buyer = "Vevő Béla";
  Seen seen;
  int browsed = 0;
  std::function<void()> inBrowse;
  std::vector<std::string> shown;
  std::vector<Value> gets;
  std::vector<double> waits, totalsBox;
  std::vector<std::string> printed;
  fs::path workDir_;
};

TEST_F(CashSale, TheBrowseOfTheSale) {
  const Value oldF6(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
  rt::callFunction("SETKEY_R", {Value(-5), oldF6});
  lines = {{"A27", 1, 105, 0}, {"A27", 1, 105, 0}, {"A27", 3, 99.99, 10}};
  answers.erase("Számlakészítés indítható ?");  // no invoice: nothing stored
  inBrowse = [this] { EXPECT_EQ(workFiles(), 1u); };
  EXPECT_FALSE(SZARUROGZ());
  ASSERT_EQ(browsed, 1);
  EXPECT_EQ(seen.title, "Egyszerűsített számla tételei");
  EXPECT_TRUE(seen.keyHelp.ends_with(",F6:Árak")) << seen.keyHelp;
  EXPECT_EQ(seen.alias.rfind("WX", 0), 0u);
  EXPECT_EQ(fs::path(seen.workPath).parent_path(), workDir_);
  // The article table has the barcode field: 14 columns, the last the barcode.
  EXPECT_EQ(seen.columns, 14u);
  EXPECT_TRUE(seen.f6Bound);
  EXPECT_FALSE(seen.barcodes);
  // Net, gross, VAT per line rounded to whole units, net again, and the net raised by VAT once.
  ASSERT_EQ(seen.cells.size(), 3u);
  EXPECT_EQ(seen.cells[0], (std::vector<double>{105, 133, 28, 105, 133.4}));
  EXPECT_EQ(seen.cells[2], (std::vector<double>{270, 343, 73, 270, 342.9}));
  // Footers: the quantity, then net, gross and VAT with the VAT once per code (130; per line 28 + 28 + 73).
  ASSERT_EQ(seen.footers.size(), 4u);
  EXPECT_EQ(seen.footers[0], "     5.00");
  EXPECT_EQ(seen.footers[1], "       480.00");
  EXPECT_EQ(seen.footers[2], "       610.00");
  EXPECT_EQ(seen.footers[3], "       130.00");
  // Afterwards: the work table is gone, barcodes as before, F6 back.
  EXPECT_EQ(workFiles(), 0u);
  EXPECT_TRUE(rt::publics::get("lVonalkod").logicalOr(false));
  EXPECT_TRUE(util::varValue("lVonalkod").logicalOr(false));
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(-5)}).asBlock().get(), oldF6.asBlock().get());
  EXPECT_TRUE(headers().empty());
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Számlakészítés indítható ?"), 1);
}

// The line form as the record editor runs it: the checks of each entry and the values the
// computed entries show one under the other.
TEST_F(CashSale, TheLineForm) {
  std::vector<std::string> refused;
  inBrowse = [&] {
    Value form, pos;
    rt::findVar("TBFldVez", form);
    rt::findVar("TBFldPos", pos);
    ASSERT_EQ(form.asArray()->size(), 11u);
    EXPECT_EQ(pos.asArray()->at(8).asArray()->at(1).numberOr(0), -3);
    EXPECT_EQ(pos.asArray()->at(11).asArray()->at(2).numberOr(0), 38);
    EXPECT_TRUE(pos.asArray()->at(7).isNil());
    // The line's own values, as the record editor makes them: the work fields and room after them.
    rt::PrivateScope line;
    Value& aGet = line.declare("aGet", Value::array(std::vector<Value>(6 + 25)));
    auto& v = aGet.asArray()->items;
    auto valid = [&](size_t entry) { return rt::evalBlock(form.asArray()->at(entry).asArray()->at(3)).logicalOr(false); };
    v[2] = Value("123");
    v[3] = Value(0.0, 2);
    EXPECT_FALSE(valid(3)) << "quantity 0";
    v[3] = Value(-1.0, 2);
    EXPECT_FALSE(valid(3)) << "a negative quantity";
    v[3] = Value(2.0, 2);
    EXPECT_TRUE(valid(3));
    v[4] = Value(0.0, 2);
    EXPECT_FALSE(valid(4)) << "price 0";
    v[4] = Value(1000.0, 2);
    EXPECT_TRUE(valid(4));
    for (const double d : {-1.0, 0.0, 10.0, 150.0}) {
      v[5] = Value(d, 1);
      EXPECT_EQ(valid(5), d >= 0) << d;
    }
    v[5] = Value(10.0, 1);
    EXPECT_TRUE(valid(5));
    // Entries 6 to 11 in the slots after the six work fields: unit, VAT code, the discounted unit
    // price headed "Brutto ár", net, VAT, gross.
    rt::evalBlock(form.asArray()->at(1).asArray()->at(5));
    EXPECT_EQ(std::string(rt::rtrim(v[6].stringOr(""))), "db");
    EXPECT_EQ(v[7].stringOr(""), "27");
    EXPECT_EQ(fill(v[8]), "900.00");
    EXPECT_EQ(fill(v[9]), "1800.00");
    EXPECT_EQ(fill(v[10]), "486.00");
    EXPECT_EQ(fill(v[11]), "2286.00");
    EXPECT_EQ(form.asArray()->at(8).asArray()->at(1).asArray()->at(1).stringOr(""), "Brutto ár");
    EXPECT_EQ(rt::evalBlock(form.asArray()->at(8).asArray()->at(1).asArray()->at(2)).numberOr(0), 900);
    // F6 during the browse without the price choice: the clerk is told.
    rt::unregisterFunction("ARVALASZT");
    boxes.clear();
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-5)}));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("nem érhető el ebben a változatban"), std::string::npos);
  };
  SZARUROGZ();
  EXPECT_EQ(browsed, 1);
}

TEST_F(CashSale, ThirteenColumnsWithoutBarcodes) {
  // An article table without AVONALKOD.
  std::vector<table::FieldDef> f;
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor")));
  for (const table::FieldDef& d : table::workAreas().currentArea()->structure())
    if (d.name != "AVONALKOD") f.push_back(d);
  table::workAreas().closeAll();
  for (const auto& e : fs::directory_iterator(data_))
    if (rt::upper(e.path().filename().string()).rfind("AGTOR", 0) == 0) fs::remove(e.path());
  table::createTable((data_ / "AGTOR.DBF").string(), f);
  Value agtor = rt::publics::get("agtor");
  while (agtor.asArray()->size() > 4) agtor.asArray()->items.pop_back();  // no barcode index
  EXPECT_FALSE(SZARUROGZ());
  EXPECT_EQ(seen.columns, 13u);
}

TEST_F(CashSale, NoBrowseWhenATableCannotBeOpened) {
  rt::publics::set("szlatet", makeDescriptor(TableHead{"NINCSTET", "Számla tételek", false, {}}));
  EXPECT_FALSE(SZARUROGZ());
  EXPECT_EQ(browsed, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("nem nyitható meg"), std::string::npos) << boxes.back();
  EXPECT_EQ(workFiles(), 0u);
}

TEST_F(CashSale, ACashInvoice) {
  marker("KPVEVO.TXT", "123");
  lines = {{"123", 3, 1000, 0}, {"A27", 0, 500, 0}, {"A27", 2, 99.99, 10}, {"K1", 1, 50, 0}};
  EXPECT_FALSE(SZARUROGZ());
  const auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  const Value number = h[0].at("SZAMLSZAM");
  EXPECT_FALSE(rt::isEmpty(number));
  EXPECT_EQ(h[0].at("VEVOKOD").numberOr(0), 123);
  EXPECT_EQ(h[0].at("FIZETOKOD").numberOr(0), 123);
  EXPECT_EQ(std::string(rt::rtrim(h[0].at("VRENDSZAM").stringOr(""))), "KP vásárlás");
  EXPECT_EQ(h[0].at("FIZETMOD").stringOr(""), "KP");
  EXPECT_EQ(std::string(rt::rtrim(h[0].at("SZKPVEVO").stringOr(""))), "Vevő Béla");
  EXPECT_EQ(std::string(rt::rtrim(h[0].at("SZMEGJ").stringOr(""))), "kérte");
  EXPECT_EQ(h[0].at("LKESZ").numberOr(0), 6);
  EXPECT_EQ(h[0].at("KTELEPKOD").numberOr(0), 1);
  for (const char* d : {"SZALLDAT", "SZAMLDAT", "FIZHAT"}) EXPECT_EQ(h[0].at(d).asDate(), rt::clock::today()) << d;
  // 3000 + 180 + 50 net, one VAT code: 872.1 rounds to 872.
  EXPECT_EQ(fill(h[0].at("SZOSSZEG")), "4102.00");
  // The second work line has no quantity: it is not stored but keeps its number.
  EXPECT_EQ(linesOf(number), (std::vector<std::string>{"1 123 3.00 1000.00 0.00 600.00 127", "3 A27 2.00 99.99 10.00 0.00 127",
                                                       "4 K1 1.00 50.00 0.00 0.00 127"}));
  EXPECT_EQ(stockOf("123"), 7);
  EXPECT_EQ(stockOf("A27"), 98);
  EXPECT_EQ(stockOf("K1"), 0);  // no stock kept: no record made either
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Fizetendő :        4,102 Ft"), shown.end());
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(workFiles(), 0u);
}

// The stock-keeping mark as the stock check reads it: "I" keeps stock, "N" does not.
TEST_F(CashSale, StockKeepingMarks) {
  lines = {{"KI", 2, 10, 0}, {"K1", 2, 10, 0}};
  SZARUROGZ();
  EXPECT_EQ(stockOf("KI"), 3);
  EXPECT_EQ(stockOf("K1"), 0);
  ASSERT_EQ(headers().size(), 1u);
}

TEST_F(CashSale, PrintingAnswers) {
  lines = {{"123", 1, 1000, 0}};
  rt::publics::set("SMPtarGep", Value(true));
  answers["Blokkot vagy számlát és blokkot is nyomtat ?"] = "B";
  SZARUROGZ();
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  // A receipt alone: the totals box, shown until a key or 5 seconds; the mode becomes a card's.
  EXPECT_EQ(h[0].at("FIZETMOD").stringOr(""), "BN");
  EXPECT_EQ(totalsBox, (std::vector<double>{1270}));
  EXPECT_EQ(waits.back(), 5);
  EXPECT_TRUE(printed.empty());
  answers["Blokkot vagy számlát és blokkot is nyomtat ?"] = "M";
  SZARUROGZ();
  h = headers();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(printed, (std::vector<std::string>{h[1].at("SZAMLSZAM").stringOr("")}));
  EXPECT_EQ(h[1].at("FIZETMOD").stringOr(""), "KP");
  EXPECT_NE(h[0].at("SZAMLSZAM").stringOr(""), h[1].at("SZAMLSZAM").stringOr(""));
  // Without a cash register the plain question; "I" prints.
  rt::publics::set("SMPtarGep", Value(false));
  answers["Nyomtatás indítható ?"] = "I";
  SZARUROGZ();
  EXPECT_EQ(printed.size(), 2u);
}

TEST_F(CashSale, AnInvoiceFromTheHeaderForm) {
  lines = {{"A27", 2, 1000, 0}};
  answers["Számlakészítés indítható ?"] = "S";
  const rt::Date formDate = rt::clock::today() - 3;
  rt::registerFunction("AGETINP", [&](rt::Args) {
    Value a = util::varValue("aGet");
    auto& v = a.asArray()->items;
    v[1] = Value(formDate);  // completion date: today is stored
    v[2] = Value(formDate);
    v[3] = Value(formDate + 8);
    v[4] = Value(1);
    v[5] = Value(1);
    v[9] = Value("ÁT");
    v[16] = Value("átutalással");
    return Value(3);
  });
  SZARUROGZ();
  const auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].at("SZALLDAT").asDate(), rt::clock::today());
  EXPECT_EQ(h[0].at("SZAMLDAT").asDate(), formDate);
  EXPECT_EQ(h[0].at("FIZHAT").asDate(), formDate + 8);
  EXPECT_EQ(h[0].at("VEVOKOD").numberOr(0), 1);
  // "N" to the printing question keeps the form's payment mode.
  EXPECT_EQ(h[0].at("FIZETMOD").stringOr(""), "ÁT");
  EXPECT_EQ(std::string(rt::rtrim(h[0].at("SZMEGJ").stringOr(""))), "átutalással");
  EXPECT_TRUE(rt::isEmpty(h[0].at("SZKPVEVO")));
  EXPECT_EQ(fill(h[0].at("SZOSSZEG")), "2540.00");
  EXPECT_EQ(linesOf(h[0].at("SZAMLSZAM")).size(), 1u);
}

TEST_F(CashSale, NothingStoredWhenLeft) {
  const struct {
    const char* name;
    std::vector<WorkLine> lines;
    const char* answer;
    const char* buyer;
    int questions;
  } cases[] = {
      {"no lines: no question", {}, "K", "Vevő", 0},
      {"no invoice", {{"A27", 1, 10, 0}}, "N", "Vevő", 1},
      {"Esc in the payable window", {{"A27", 1, 10, 0}}, "K", "", 1},
  };
  for (const auto& c : cases) {
    boxes.clear();
    lines = c.lines;
    answers["Számlakészítés indítható ?"] = c.answer;
    buyer = c.buyer;
    SZARUROGZ();
    EXPECT_TRUE(headers().empty()) << c.name;
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Számlakészítés indítható ?"), c.questions) << c.name;
    EXPECT_EQ(workFiles(), 0u) << c.name;
    EXPECT_EQ(stockOf("A27"), 100) << c.name;
  }
  // The header form left without PgDn.
  answers["Számlakészítés indítható ?"] = "S";
  rt::registerFunction("AGETINP", [](rt::Args) { return Value(27); });
  lines = {{"A27", 1, 10, 0}};
  SZARUROGZ();
  EXPECT_TRUE(headers().empty());
}

TEST_F(CashSale, LotValueGivesTheSettlementPrice) {
  rt::publics::set("lEgzaktAr", Value(true));
  double lotValue = 1000;
  rt::registerFunction("KSZALL", [&](rt::Args a) {
    a.ref(3) = Value::number(lotValue);
    return Value(true);
  });
  lines = {{"123", 3, 1000, 0}};
  SZARUROGZ();
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(linesOf(h[0].at("SZAMLSZAM")), (std::vector<std::string>{"1 123 3.00 1000.00 0.00 333.33 127"}));
  lotValue = 0;
  SZARUROGZ();
  h = headers();
  EXPECT_EQ(linesOf(h[1].at("SZAMLSZAM")), (std::vector<std::string>{"1 123 3.00 1000.00 0.00 600.00 127"}));
  EXPECT_EQ(stockOf("123"), 4);
}

// With lot tracking the sale draws on the article's lot: its cost is the line's settlement price,
// one link records the take, and nothing is said.
TEST_F(CashSale, ASaleDrawsOnItsLotWithNoMessage) {
  makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
  makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
  rt::publics::set("lEgzaktAr", Value(true));
  rt::callFunction("BSZFILES", {Value(), Value(10)});
  appendRecord("beszall", std::vector<std::pair<const char*, Value>>{{"BSZSORSZ", Value(1)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value("123")},
                                                                     {"BSZMENNY", Value::number(5)}, {"BSZBESZAR", Value::number(250)},
                                                                     {"BSZDESIGN", Value("20240101")}});
  lines = {{"123", 3, 1000, 0}};
  boxes.clear();
  SZARUROGZ();
  const auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(linesOf(h[0].at("SZAMLSZAM")), (std::vector<std::string>{"1 123 3.00 1000.00 0.00 250.00 127"}));
  for (const std::string& b : boxes) EXPECT_EQ(b.find("beszerzési"), std::string::npos) << b;
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(), Value(1)));
  table::workAreas().currentArea()->goTop();
  EXPECT_EQ(table::workAreas().currentArea()->fieldGet("BSZKMENNY").numberOr(-1), 3);
  ASSERT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(), Value(1)));
  table::workAreas().currentArea()->goTop();
  EXPECT_EQ(table::workAreas().currentArea()->fieldGet("KMENNY").numberOr(-1), 3);
}

// Two workstations close a sale of the same article at once: two invoices with their own
// numbers and lines, and the stock goes down by both.
TEST_F(CashSale, TwoWorkstationsAtOnce) {
  lines = {{"123", 2, 1000, 0}, {"A27", 1, 10, 0}};
  table::workAreas().closeAll();
  // A lock held longer than the access layer waits without asking (a loaded machine): the clerk
  // tries again, on both workstations, rather than giving the save up.
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  inBrowse = [&] {
    char c = 'r';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(go[0], &c, 1);
  };
  const pid_t child = ::fork();
  if (child == 0) {
    bool ok = false;
    try {
      SZARUROGZ();
      ok = true;
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Both release together: the child from its pipe, this one from the bytes it leaves.
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  SZARUROGZ();
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto h = headers();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_NE(h[0].at("SZAMLSZAM").stringOr(""), h[1].at("SZAMLSZAM").stringOr(""));
  for (const auto& one : h) EXPECT_EQ(linesOf(one.at("SZAMLSZAM")).size(), 2u);
  EXPECT_EQ(stockOf("123"), 6);
  EXPECT_EQ(stockOf("A27"), 98);
}

TEST_F(CashSale, StartedFromTheMenu) {
  EXPECT_TRUE(rt::isEntryPoint("SZARUROGZ"));
  lines = {};
  EXPECT_FALSE(rt::callFunction("SZARUROGZ").logicalOr(true));
}

}  // namespace
}  // namespace vab::testing
