// The movement voucher run: which lines form a voucher, a number that finds none, the copies of
// one installation, the installation layouts handed over by name, and the callers' roads.
#include <gtest/gtest.h>

#include "platform/print/print_test_util.h"
#include "print/pdf/pdf_object.h"
#include "stock/movement_prints/movement_voucher.h"
#include "stock/movement_prints/voucher_print_fixture.h"
#include "stock/movements/movement_entry.h"
#include "stock/movements/movement_transfer.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

using stock::FNYOM;
using stock::FORGNYOM;

class VhVoucherTest : public VoucherPrintTest {
 protected:
  void SetUp() override {
    VoucherPrintTest::SetUp();
    rt::registerFunction("PRINTTESZT", [this](rt::Args) {
      ++jobs;
      return Value(true);
    }, 0, 0);
    rt::registerFunction("SORPERLAP", [](rt::Args) { return Value(60); }, 0, 0);
    rt::registerFunction("ARSZOVEG", [](rt::Args) { return Value(); });
    seed("agtor", {{{"ASZAM", Value("D-400")}, {"ANEV", Value("Szeg")}, {"ACSOP", Value("VAS")}}});
    // 1-3: document 1..3 — two transfers of one date and warehouses, then another kind;
    // 4-5: voucher "V-1" over two kinds; 6: "V-12"; 7-8: "GY-1" and "GY-2".
    const Value d(rt::Date::fromYmd(2024, 5, 15));
    seed("forg", {line(1, 3, 1, 2, d, "A-100", 5, ""), line(2, 3, 1, 2, d, "B-200", 2, ""),
                  line(3, 1, 1, 0, d, "C-300", 1, ""), line(4, 3, 1, 2, d, "A-100", 1, "V-1"),
                  line(5, 2, 0, 2, d, "B-200", 3, "V-1"), line(6, 3, 1, 2, d, "C-300", 4, "V-12"),
                  line(7, 3, 1, 2, d, "D-400", 6, "GY-1"), line(8, 3, 1, 2, d, "A-100", 7, "GY-2")});
  }
  static FieldValues line(int no, int kind, int from, int to, const Value& date, const char* article, double qty,
                          const char* voucher) {
    return {{"FSZAM", Value(no)},       {"FMOZGAS", Value(kind)},   {"FKIRAKTAR", Value(from)},
            {"FBERAKTAR", Value(to)},   {"FDATUM", date},           {"FCIKK", Value(article)},
            {"FMENNY", Value::number(qty, 2)}, {"FAR", Value::number(100, 2)}, {"FBIZSZAM", Value(voucher)}};
  }
  // The article names printed as items, in order.
  static std::vector<std::string> items(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      for (const char* name : {"Csavar", "Anya", "Alátét", "Szeg"})
        if (l.find(name) != std::string::npos && l.find("Vevő") == std::string::npos) out.push_back(name);
    return out;
  }
  int jobs = 0;
};

TEST_F(VhVoucherTest, WhichLinesFormTheVoucher) {
  struct Case {
    Value key, byVoucher;
    std::vector<std::string> shown;
  } cases[] = {
      // A document run stops at the first line of another kind.
      {Value(1), Value(), {"Csavar", "Anya"}},
      {Value(3), Value(), {"Alátét"}},
      // A voucher number spans kinds and warehouses, and takes its own number only.
      {Value("V-1"), Value(true), {"Csavar", "Anya"}},
      {Value("V-12"), Value(true), {"Alátét"}},
      // A "GY" voucher prints its own number only.
      {Value("GY-1"), Value(true), {"Szeg"}},
  };
  for (const Case& c : cases) {
    const auto lines = printed([&] { FNYOM(c.key, c.byVoucher); });
    EXPECT_EQ(items(lines), c.shown) << c.key.stringOr(std::to_string(c.key.asInt()));
    EXPECT_TRUE(boxes.empty() || boxes.back() != "Hibás bizonylatszám !");
  }
}

// A number that finds no line opens no print job: the message, nothing printed.
TEST_F(VhVoucherTest, WrongNumberPrintsNothing) {
  int windows = 0;
  rt::registerFunction("PRNTJELZ", [&](rt::Args) {
    ++windows;
    return Value();
  });
  for (const auto& [key, byVoucher] : std::vector<std::pair<Value, Value>>{
           {Value(99), Value()}, {Value("V-"), Value(true)}, {Value("V-123"), Value(true)}}) {
    boxes.clear();
    const auto lines = printed([&] { FNYOM(key, byVoucher); });
    EXPECT_EQ(boxes, (std::vector<std::string>{"Hibás bizonylatszám !"}));
    EXPECT_TRUE(raw.empty()) << raw.size();
  }
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(jobs, 0);
}

TEST_F(VhVoucherTest, FiveCopiesEachItsOwnJobLabelOnFirstPage) {
  sw("LVOGAP");
  const auto lines = printed([&] { FORGNYOM(Value(1)); });
  EXPECT_EQ(jobs, 5);
  std::vector<std::string> labels;
  for (const auto& l : lines)
    for (const char* name : {"Raktár példánya", "Megrendelő példánya", "Kapujegy", "Átvevő példánya",
                             "Környezetvédelem példánya"})
      if (l.find(name) != std::string::npos) labels.push_back(name);
  EXPECT_EQ(labels, (std::vector<std::string>{"Raktár példánya", "Megrendelő példánya", "Kapujegy", "Átvevő példánya",
                                              "Környezetvédelem példánya"}));
  EXPECT_EQ(colOf(lines[0], "Raktár példánya"), 55u);
  EXPECT_EQ(items(lines).size(), 10u);
}

TEST_F(VhVoucherTest, LayoutsHandedOverByName) {
  std::vector<std::string> called;
  auto standIn = [&](const char* name) {
    rt::registerFunction(name, [&called, name](rt::Args a) {
      called.push_back(std::string(name) + ":" + std::string(rt::alltrim(DATATOSTR(a[1]))));
      return Value();
    });
  };
  // The work file hands the voucher to its routine; the standard voucher is never printed.
  marker("SZLAWORK.DBF");
  standIn("FNyom1");
  auto lines = printed([&] { FORGNYOM(Value(1)); });
  EXPECT_EQ(called, (std::vector<std::string>{"FNyom1:1"}));
  EXPECT_TRUE(items(lines).empty());
  // Without the routine the message names it and the standard voucher prints.
  rt::unregisterFunction("FNyom1");
  boxes.clear();
  lines = printed([&] { FORGNYOM(Value(1)); });
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("FNyom1"), std::string::npos) << boxes[0];
  EXPECT_EQ(items(lines), (std::vector<std::string>{"Csavar", "Anya"}));
  std::filesystem::remove(data_ / "SZLAWORK.DBF");

  // DMERLEG.TXT in text printing: the scale voucher by name, with the voucher number.
  called.clear();
  marker("DMERLEG.TXT");
  standIn("KBeszallNyom");
  onMovement(4);
  lines = printed([&] { FNYOM(Value("V-1"), Value(true)); });
  EXPECT_EQ(called, (std::vector<std::string>{"KBeszallNyom:V-1"}));
  EXPECT_TRUE(items(lines).empty());
}

// The movement entry's "Bizonylatot nyomtat ?" prints the saved movement's voucher.
TEST_F(VhVoucherTest, MovementEntryPrintsItsVoucher) {
  seed("raktar", {opening(1, "A-100", 10, 1000)});
  typing = {{3, {{2, Value(3)}, {3, Value(1)}, {4, Value(2)}, {6, Value("A-100")}, {7, Value::number(2, 2)},
                 {8, Value::number(80, 2)}}}};
  answers = {"I"};
  std::vector<std::string> lines;
  lines = printed([&] { EXPECT_TRUE(stock::FORG_KARB(Value(0), Value(1))); });
  EXPECT_EQ(boxes.back(), "Bizonylatot nyomtat ?");
  for (const auto& b : boxes) EXPECT_EQ(b.find("nem érhető el"), std::string::npos) << b;
  EXPECT_EQ(items(lines), (std::vector<std::string>{"Csavar"}));
  bool title = false;
  for (const auto& l : lines) title = title || l.find("S z á l l í t ó") != std::string::npos;
  EXPECT_TRUE(title);
}

// Graphic printing into a PDF: one job, the header, the items and the totals on its page.
TEST_F(VhVoucherTest, GraphicJobIntoPdf) {
  const std::string file = (dir_ / "voucher.pdf").string();
  rt::publics::set("SMGrafic", Value(true));
  rt::PrivateScope pdfRun;
  pdfRun.declare("SMPdf", Value(true));
  int previews = 0;
  rt::registerFunction("PRNTJELZ", [](rt::Args) { return Value(); });
  rt::registerFunction("QPdfN", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<QPdf>("A4"))); });
  rt::registerFunction("RPREVIEW", [&previews, file](rt::Args) {
    ++previews;
    Value o;
    rt::findVar("oPrint", o);
    std::vector<Value> args{Value(file)};
    if (o.isObject()) o.asObject()->callMethod("SaveToFile", rt::Args(std::span<Value>(args)));
    return Value(true);
  });
  FNYOM(Value(1));
  EXPECT_EQ(previews, 1);
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string text = print::test::pdfText(file).toStdString();
  for (const char* want : {"S z á l l í t ó", "Minta Kft", "Csavar", "Anya", "Mozgás típusa"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// The movement list's print keys: F5 in the plain list, Enter in the list by voucher number.
TEST_F(VhVoucherTest, MovementListPrintKeys) {
  std::vector<std::string> lines;
  inBrowse = [&]() -> Value {
    table::workAreas().currentArea()->goTo(2);
    lines = printed([] { rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)})); });
    return {};
  };
  FORGNYOM();
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "Áruforgalom lista");
  EXPECT_EQ(items(lines), (std::vector<std::string>{"Anya"}));  // document 2 alone: document 3 is of another kind
  inBrowse = [&]() -> Value {
    table::workAreas().currentArea()->goTo(5);
    lines = printed([&] { rt::evalBlock(browses.back().enter); });
    return {};
  };
  FORGNYOM(Value(), Value(true));
  EXPECT_EQ(browses.back().title, "Telepek közötti áruforgalom lista");
  EXPECT_EQ(items(lines), (std::vector<std::string>{"Csavar", "Anya"}));  // every line of "V-1"
}

// The transfer voucher's "Bizonylat nyomtatás indítható ?" prints the new voucher, all its lines.
TEST_F(VhVoucherTest, TransferVoucherPrintsItsVoucher) {
  seed("raktar", {opening(1, "A-100", 10, 1000), opening(1, "B-200", 10, 1000)});
  rt::registerFunction("TETBROWSE", [](rt::Args a) {
    table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    for (const char* article : {"A-100", "B-200"}) {
      EXPECT_TRUE(w->append());
      w->fieldPut(3, Value(article));
      w->fieldPut(4, Value::number(2, 2));
    }
    w->commit();
    return Value();
  });
  typing = {{3, {{3, Value(1)}, {4, Value(2)}, {5, Value(rt::Date::fromYmd(2024, 5, 16))}}}};
  answers = {"I", "I"};
  const auto lines = printed([] { stock::ATADROGZ(Value("H"), {}, {}, {}); });
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Bizonylat nyomtatás indítható ?");
  EXPECT_EQ(items(lines), (std::vector<std::string>{"Csavar", "Anya"}));
}

}  // namespace
}  // namespace vab::testing
