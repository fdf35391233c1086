// Which invoice must be reported (inclusive thresholds, a negative VAT content, "8" tax numbers,
// foreign payers, the start day), the clerk's send from the built invoice list's F2 with each of
// its refusals and its question, the test installation, queueing a row again with the marker
// of the earliest date, and whether a corrective or storno invoice refers to a reported one.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rt/dates.h"
#include "print_hooks_fixture.h"
#include "sales/invoices/invoice_list.h"
#include "tax/online/reportability.h"

namespace vab::testing {
namespace {

constexpr int kF2 = -1;

class OnlineRuleTest : public OnlineHookTest {
 protected:
  void SetUp() override {
    OnlineHookTest::SetUp();
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(a[5].isString() ? answer : "");
    });
    stand("ONLSZLAKULD", [this](rt::Args a) {
      sent.push_back(a[1].stringOr("") + (a.count() > 1 ? "+" : ""));
      return Value();
    });
  }
  // The invoice list in its mode 4 over the built browse's hot keys: the browse stands on
  // `number` and the clerk presses F2.
  void pressF2In(const std::string& number) {
    stand("KODBROWSE", [number](rt::Args) {
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip(1))
        if (rt::rtrim(w->fieldGet(1).stringOr("")) == number) break;
      const Value f2 = rt::callFunction("SETKEY_R", {Value(kF2)});
      EXPECT_TRUE(f2.isBlock());
      if (f2.isBlock()) f2.asBlock()->call(rt::Args());
      return Value::array();
    });
    sales::SZAMLALST(Value(4));
  }
  // A header field changed as the header form would store it.
  void setHeader(const char* number, const char* field, const Value& v) {
    table::WorkArea* h = standOn(number);
    ASSERT_TRUE(h->rlock());
    h->fieldPut(field, v);
    h->commit();
    h->unlockAll();
  }
  std::string answer = "I";
  std::vector<std::string> sent;
};

// The rule of 2018 at its edges (invoices dated before 2020.07.01), then the rules in force.
TEST_F(OnlineRuleTest, TheReportingRuleAtItsEdges) {
  const rt::Date old = rt::Date::fromYmd(2019, 3, 11);
  const struct {
    const char* number;
    int payer;
    double total, vat;
    rt::Date issued;
    bool due, payerLooked, domestic;
    double gross, vatOut;
  } cases[] = {
      {"2019000301", 2, 470000, 100000, old, true, true, true, 470000, 100000},   // both thresholds exactly
      {"2019000302", 2, 469999, 150000, old, false, true, true, 0, 0},            // a forint below the total
      {"2019000303", 2, 470000, 99999.99, old, false, true, true, 470000, 99999.99},
      {"2019000304", 2, 600000, -150000, old, true, true, true, 600000, -150000},  // negative VAT by its size
      {"2019000305", 3, 900000, 200000, old, false, true, true, 0, 0},             // "H " and an "8" tax number
      {"2019000306", 4, 900000, 200000, old, false, true, false, 0, 0},            // foreign payer
      {"2019000307", 5, 900000, 200000, old, false, true, true, 0, 0},             // no tax number
      {"2018000308", 2, 900000, 200000, rt::Date::fromYmd(2018, 6, 30), false, false, true, 0, 0},  // before the duty
      {"2018000309", 2, 900000, 200000, rt::Date::fromYmd(2018, 7, 1), true, true, true, 900000, 200000},
      {"2020000310", 2, 1270, 270, rt::Date::fromYmd(2020, 7, 1), true, true, true, 1270, 270},  // no value limit
      {"2020000311", 3, 900000, 200000, rt::Date::fromYmd(2020, 7, 1), false, true, true, 0, 0},  // domestic firms only
      {"2025000312", 3, 1270, 270, {}, true, true, true, 1270, 270},              // from 2021.01.04 every payer
      {"2025000313", 4, 1000, 0, {}, true, true, false, 1000, 0},
      {"2025000314", 5, 1270, 270, {}, true, true, true, 1270, 270},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    sale(c.number, 2, 2025, c.total, c.vat, "", c.issued);
    setHeader(c.number, "FIZETOKOD", Value(c.payer));
    const tax::ReportCheck r = tax::OSSZLAKULDENDO();
    EXPECT_EQ(r.due, c.due);
    EXPECT_EQ(r.payer.has_value(), c.payerLooked);
    EXPECT_EQ(r.domestic, c.domestic);
    EXPECT_EQ(r.gross, c.gross);
    EXPECT_EQ(r.vat, c.vatOut);
    // By name, the four values by reference.
    Value args[] = {Value(-1), Value(-1), Value(), Value()};
    EXPECT_EQ(rt::callFunction("OSSZLAKULDENDO", rt::Args(args)).logicalOr(!c.due), c.due);
    EXPECT_EQ(args[0].numberOr(-1), c.gross);
    EXPECT_EQ(args[1].numberOr(-1), c.vatOut);
    EXPECT_EQ(args[2].logicalOr(!c.domestic), c.domestic);
    EXPECT_EQ(args[3].isArray(), c.payerLooked);
    if (c.payer == 2 && c.payerLooked) {
      ASSERT_TRUE(args[3].isArray());
      EXPECT_EQ(rt::rtrim(args[3].asArray()->at(1).stringOr("")), "HU");
      EXPECT_EQ(rt::rtrim(args[3].asArray()->at(2).stringOr("")), "12345678-2-42");
      EXPECT_EQ(rt::rtrim(args[3].asArray()->at(3).stringOr("")), "Adós");
    }
  }
}

TEST_F(OnlineRuleTest, TheClerksSendFromTheInvoiceList) {
  logged("2025000402", "Lezárt");
  logged("2025000402", "DONE");
  logged("2025000403", "DONE.");
  logged("2025000404", "Lezárt");
  logged("2025000404", "ABORTED");
  const char* kReported = "Korábban már sikeresen bejelentett számla !";
  const char* kNoTax = "Nem adóalanynak kiállított számla !|Nem lehet bejelenteni !";
  const char* kForeign = "Külföldi partnernek kiállított számla !|Nem lehet bejelenteni !";
  const char* kBelow = "A bejelentési határ alatti adótartalmú számla !|Ennek ellenére bejelenti ?";
  const rt::Date old = rt::Date::fromYmd(2019, 3, 11);
  const struct {
    const char* number;
    int payer;
    double total, vat;
    rt::Date issued;
    const char* answer;
    std::vector<std::string> boxes;
    bool sent;
  } cases[] = {
      // Under the rule of 2018 (invoices dated before 2020.07.01), then one of each kind now.
      {"2025000401", 2, 500000, 100000, old, "I", {}, true},
      {"2025000402", 2, 500000, 100000, old, "I", {kReported}, false},
      {"2025000403", 2, 500000, 100000, old, "I", {kReported}, false},  // a settled duplicate's "DONE."
      {"2025000404", 2, 500000, 100000, old, "I", {}, true},            // aborted: sent again
      {"2025000405", 2, 469999, 100000, old, "I", {kBelow}, true},
      {"2025000406", 2, 469999, 100000, old, "N", {kBelow}, false},
      {"2025000407", 3, 500000, 100000, old, "I", {kBelow}, true},      // an "8" tax number: asked
      {"2025000408", 4, 5000000, 1000000, old, "I", {kForeign}, false},
      {"2025000409", 5, 500000, 100000, old, "I", {kNoTax}, false},
      {"2018000410", 2, 500000, 100000, rt::Date::fromYmd(2018, 6, 30), "I", {kNoTax}, false},
      {"2025000411", 3, 12700, 2700, {}, "N", {}, true},                 // now: sent, nothing asked
      {"2025000412", 4, 12700, 0, {}, "N", {}, true},
      {"2025000413", 5, 12700, 2700, {}, "N", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    sale(c.number, c.payer, 2025, c.total, c.vat, "", c.issued);
    answer = c.answer;
    boxes.clear();
    sent.clear();
    pressF2In(c.number);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(sent, c.sent ? std::vector<std::string>{c.number} : std::vector<std::string>{});
  }
  // Not on an invoice header table: nothing at all.
  boxes.clear();
  sent.clear();
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  tax::OSSZLALSTKULD("2025000401");
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(sent.empty());
  // Without the send module the clerk is told, nothing is sent quietly.
  stand("ONLSZLAKULD", [](rt::Args) { return Value(); });
  rt::unregisterFunction("ONLSZLAKULD");
  standOn("2025000401");
  tax::OSSZLALSTKULD("2025000401");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el"), std::string::npos) << boxes[0];
}

TEST_F(OnlineRuleTest, NoReportFromATestInstallation) {
  sale("2025000501", 2, 2025, 500000, 100000);
  const std::filesystem::path proba = dir_ / "proba_ceg";
  std::filesystem::create_directory_symlink(data_, proba);
  rt::setTaskDataDir(proba.string());
  standOn("2025000501");
  tax::OSSZLALSTKULD("2025000501");
  rt::setTaskDataDir(data_.string());
  EXPECT_EQ(boxes, std::vector<std::string>{"Próba környezetből nem lehet NAV bejelentést tenni !"});
  EXPECT_TRUE(sent.empty());
}

// A browse whose redraws are counted.
class CountedBrowse : public rt::Object {
 public:
  int redraws = 0;
  std::string className() const override { return "CountedBrowse"; }
  Value getMember(std::string_view) override { return {}; }
  void setMember(std::string_view, const Value&) override {}
  Value callMethod(std::string_view n, rt::Args) override {
    if (rt::upper(n) == "REFRESHALL") ++redraws;
    return {};
  }
};

TEST_F(OnlineRuleTest, QueueingARowAgainAndTheEarliestDateKept) {
  auto browse = std::make_shared<CountedBrowse>();
  const Value oBrowse{rt::ObjectPtr(browse)};
  auto screenRow = [](const char* number, const char* status, Value duplicates = Value::array()) {
    return Value::array({Value(number), Value("Adós"), Value(rt::Date::fromYmd(2025, 3, 10)), Value::number(500000),
                         Value::number(100000), Value(status), Value(std::string(10, ' ')), Value(std::string(8, ' ')),
                         duplicates});
  };
  auto queued = [this]() {
    std::ifstream in(data_ / "OSPOTLAS.TXT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return rt::ctod(rt::alltrim(s.str()));
  };
  auto write = [](const char* number, const char* result, rt::Date d) {
    ASSERT_TRUE(tax::writeLogRow({{1, Value(number)}, {2, Value(1)}, {3, Value(d)}, {4, Value("09:00:00")}, {5, Value(result)}}));
  };

  // Never logged: a new queued row of this station; no date to keep.
  Value row = screenRow("2025000601", "Küldendő ");
  tax::OSPOTBEJEL(row, oBrowse);
  EXPECT_EQ(logRows("2025000601"), (std::vector<HookLogRow>{{"2025000601", 1, "", "WS01", rt::clock::today(), "10:00:00"}}));
  EXPECT_EQ(row.asArray()->at(6).stringOr(""), "Pótbeküld");
  EXPECT_EQ(browse->redraws, 1);
  EXPECT_FALSE(std::filesystem::exists(data_ / "OSPOTLAS.TXT"));
  // Pressed again on the same row: refused.
  tax::OSPOTBEJEL(row, oBrowse);
  EXPECT_EQ(boxes, std::vector<std::string>{"Bejelentett számla, újraküldés nem lehetséges !"});
  EXPECT_EQ(logRows("2025000601").size(), 1u);
  EXPECT_EQ(browse->redraws, 1);

  // To send again: the invoice's last row takes the queue mark, its result stays; the file
  // gets that row's old date.
  write("2025000602", "Lezárt", rt::Date::fromYmd(2019, 6, 1));
  write("2025000602", "ABORTED", rt::Date::fromYmd(2019, 6, 5));
  row = screenRow("2025000602", "Újraküld.");
  rt::callFunction("OSPOTBEJEL", {row, oBrowse});
  const auto rows = logRows("2025000602");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].date, rt::Date::fromYmd(2019, 6, 1));
  EXPECT_EQ(rows[1], (HookLogRow{"2025000602", 1, "ABORTED", "WS01", rt::clock::today(), "10:00:00"}));
  EXPECT_EQ(queued(), rt::Date::fromYmd(2019, 6, 5));

  // The file keeps the earliest date: a later one leaves it, an earlier one replaces it.
  marker("OSPOTLAS.TXT", rt::dtoc(rt::Date::fromYmd(2019, 5, 10)));
  write("2025000603", "Lezárt", rt::Date::fromYmd(2019, 6, 1));
  tax::OSPOTBEJEL(screenRow("2025000603", "Küldendő "), oBrowse);
  EXPECT_EQ(queued(), rt::Date::fromYmd(2019, 5, 10));
  write("2025000604", "Lezárt", rt::Date::fromYmd(2019, 4, 2));
  tax::OSPOTBEJEL(screenRow("2025000604", "Küldendő "), oBrowse);
  EXPECT_EQ(queued(), rt::Date::fromYmd(2019, 4, 2));
  // An unreadable file is left as it is.
  marker("OSPOTLAS.TXT", "nem dátum");
  write("2025000605", "Lezárt", rt::Date::fromYmd(2019, 1, 2));
  tax::OSPOTBEJEL(screenRow("2025000605", "Küldendő "), oBrowse);
  EXPECT_TRUE(queued().empty());

  // Reported, duplicated, or queued with duplicates listed: refused, nothing written.
  boxes.clear();
  const size_t before = logRows().size();
  for (const Value& r : {screenRow("2025000606", "Beküldött"), screenRow("2025000606", "2x bejel."),
                         screenRow("2025000606", "Pótbeküld"), screenRow("2025000606", "Újraküld.", Value::array({Value(3)}))})
    tax::OSPOTBEJEL(r, oBrowse);
  EXPECT_EQ(boxes.size(), 4u);
  EXPECT_EQ(logRows().size(), before);
}

TEST_F(OnlineRuleTest, ACorrectionOfAReportedInvoice) {
  logged("2019000001", "Lezárt");
  logged("2019000001", "DONE");
  logged("2019000002", "Lezárt");
  logged("2019000003", "DONE.");
  const struct {
    const char* number;
    const char* note;
    rt::Date performed;
    bool answer;
  } cases[] = {
      {"2019000101", "H:2019000001", rt::Date::fromYmd(2019, 3, 31), false},  // the last day before: no
      {"2019000102", "H:2019000001", rt::Date::fromYmd(2019, 4, 1), true},
      {"2019000103", "S:2019000001", rt::Date::fromYmd(2019, 4, 1), true},
      {"2019000104", "S:2019000002", rt::Date::fromYmd(2019, 4, 1), false},   // logged, never accepted
      {"2019000105", "S:2019000003", rt::Date::fromYmd(2019, 4, 1), true},
      {"2019000106", "S:2019000009", rt::Date::fromYmd(2019, 4, 1), false},   // not logged
      {"2019000107", "2019000001", rt::Date::fromYmd(2019, 4, 1), false},     // an ordinary invoice
  };
  for (const auto& c : cases) {
    sale(c.number, 2, 2019, 100000, 27000, c.note);
    setHeader(c.number, "SZALLDAT", Value(c.performed));
    EXPECT_EQ(tax::ELOZMBEJEL(), c.answer) << c.number;
    EXPECT_EQ(rt::callFunction("ELOZMBEJEL").logicalOr(!c.answer), c.answer) << c.number;
  }
}

}  // namespace
}  // namespace vab::testing
