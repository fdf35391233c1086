// The header editor over a seeded invoice table: the refusals before the form, the header
// change with its status, and a new invoice through its work copy. The form window, the line
// editor and the print are stand-ins that act as those modules would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "other_workstation.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "sales/invoices/header_editor.h"
#include "sales/invoices/totals.h"
#include "sales/lines/header_checks.h"
#include "sales/lines/line_editor.h"
#include "stock/posting/line_posting.h"
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
using LineArgs = sales::lines::LineEditorArgs;

// The line editor and the stock posting, stood in for while the returned scope lives.
rt::Seam<int(const LineArgs&)>::Scope standInLines(std::function<int(const LineArgs&)> f) { return {sales::lines::lineEditor(), std::move(f)}; }
// The number drawn for a new invoice: always `number`.
rt::Seam<bool(std::vector<Value>)>::Scope numberDrawn(const char* number) {
  return {sales::lines::documentNumber(), [number](std::vector<Value> a) { return a[1].asArray()->items[0] = Value(number), true; }};
}
rt::Seam<std::vector<int>(stock::LinePosting)>::Scope standInPosting(std::function<std::vector<int>(stock::LinePosting)> f) {
  return {stock::editorLinePosting(), std::move(f)};
}

Row invoice(const char* number, rt::Date perf, rt::Date due, const char* mode, int status, int printed = 0) {
  return {{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(perf)}, {"SZAMLDAT", Value(perf)}, {"FIZHAT", Value(due)},
          {"VEVOKOD", Value(1)},        {"FIZETOKOD", Value(1)},   {"FIZETMOD", Value(mode)},   {"LKESZ", Value(status)},
          {"SZLAPLD", Value(printed)},  {"SZOSSZEG", Value::number(100, 2)}, {"PUTELJDAT", Value(perf)}};
}

class HeaderEditor : public SalesTest {
 protected:
  void SetUp() override {
    // Delivery notes kept in their own tables, for the installations that use them.
    makeDataDir("hdredit");
    makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
    makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nFMMezo", 2);
    const rt::Date t = rt::clock::today();
    seedTable("szlafej", std::vector<Row>{invoice("2025000001", t - 3, t + 5, "AT", 2), invoice("2025000002", t - 3, t + 5, "AT", 2, 1),
                                          invoice("2025000003", t - 15, t - 7, "AT", 2), invoice("2025000004", t - 15, rt::Date(), "AT", 1),
                                          invoice("2025000005", t - 40, t - 30, "AT", 2), invoice("2025000006", t - 2, t - 2, "KP", 6)});
    seedTable("szlafej", std::vector<Row>{invoice("2025000007", t - 1, t + 5, "AT", 2)}, true);
    Row credit = invoice("2025000008", t - 1, t + 5, "AT", 2);
    credit.emplace_back("VRENDSZAM", Value("Jóváírás 2025000001"));
    seedTable("szlafej", std::vector<Row>{credit});
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value("N");
    });
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value("N");
    });
    rt::registerFunction("SZ_WMG", [](rt::Args a) { return Value("wmg" + a[1].stringOr("")); });
    rt::registerFunction("NAPDELL", [this](rt::Args a) {
      ++periodChecks;
      return Value(a[1].asDate() >= rt::clock::today() - 35);
    });
    rt::registerFunction("AGETINP", [this](rt::Args) {
      ++forms;
      Value aGet;
      rt::findVar("aGet", aGet);
      return Value(clerk ? clerk(aGet) : 27);
    });
    for (const char* n : {"ABLAKZAR", "SETKEY_R", "AGETMEGJR"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [this](rt::Args) { return Value(print); });
    rt::registerFunction("SZLAPLD", [](rt::Args) { return Value(2); });
    rt::registerFunction("SZAMLANYOM", [this](rt::Args a) {
      printed.push_back(a[4].logicalOr(false));
      return Value();
    });
  }
  bool edit(const char* number, int mode) { return sales::SZAMLAKARB(Value(number), mode, Value(), Value(), Value()); }
  Value stored(const char* number, const char* field) {
    const Value desc = rt::publics::get("szlafej");
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    rt::currentTask().settings.deleted = false;
    const bool found = w->seek(Value(number), false);
    rt::currentTask().settings.deleted = true;
    EXPECT_TRUE(found) << number;
    return found ? w->fieldGet(field) : Value();
  }

  std::vector<std::string> boxes;
  int forms = 0, periodChecks = 0;
  bool print = false;
  double total = 0;
  std::vector<bool> printed;
  std::function<int(Value&)> clerk;
  rt::Seam<double(const sales::TotalsCall&)>::Scope totals{sales::documentTotals(), [this](const sales::TotalsCall&) { return total; }};
};

TEST_F(HeaderEditor, TheDocumentsStateRefusesInOrder) {
  struct Case {
    const char* number;
    int mode;
    const char* box;  // "" no message, nullptr the form opens
    bool result = false;
  } cases[] = {{"2099999999", 2, "|wmg3"},
               {"2025000005", 2, ""},  // closed period (its own message)
               {"2025000002", 2, "|wmg15"},
               {"2025000002", 3, nullptr},
               {"2025000007", 2, "wmg6|wmg8"},
               {"2025000007", 3, "wmg6|wmg8"},
               {"2025000007", 4, nullptr, true},
               {"2025000003", 3, "|14 napnál régebbi számla nem rontható le !"},
               {"2025000004", 3, nullptr},
               {"2025000001", 2, nullptr}};
  for (const auto& c : cases) {
    boxes.clear();
    forms = 0;
    const int area = table::workAreas().current();
    EXPECT_EQ(edit(c.number, c.mode), c.result) << c.number << " " << c.mode;
    EXPECT_EQ(forms, c.box ? 0 : 1) << c.number << " " << c.mode;
    if (c.box && *c.box) {
      ASSERT_EQ(boxes.size(), 1u) << c.number;
      EXPECT_EQ(boxes[0], c.box);
    }
    EXPECT_EQ(table::workAreas().current(), area);
    EXPECT_TRUE(rt::currentTask().settings.deleted);
  }
}

TEST_F(HeaderEditor, ViewingNeitherLocksNorChecksThePeriodAndAnArchiveAnswerNoOpensNothing) {
  periodChecks = 0;
  EXPECT_TRUE(edit("2025000005", 4));
  EXPECT_EQ(periodChecks, 0);
  rt::registerFunction("ARCHIVNEM", [](rt::Args) { return Value(true); });
  forms = 0;
  boxes.clear();
  EXPECT_FALSE(edit("2025000001", 2));
  EXPECT_EQ(forms, 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(HeaderEditor, ARecordHeldByAnotherWorkstationIsNotEdited) {
  OtherWorkstation other([] {
    table::workAreas().closeAll();
    const Value desc = rt::publics::get("szlafej");
    return DBSELECT(desc, Value(false), Value(1)) && table::workAreas().currentArea()->seek(Value("2025000001"), false) &&
           table::workAreas().currentArea()->rlock();
  });
  ASSERT_TRUE(other.took());
  EXPECT_FALSE(edit("2025000001", 2));
  EXPECT_EQ(forms, 0);
  other.release();
}

TEST_F(HeaderEditor, ACashInvoiceChangedToTransferDropsToOpenAndLosesItsSettlementDate) {
  total = -1270;  // the totals come back signed for a credit note; the header keeps the amount
  clerk = [](Value& aGet) {
    aGet.asArray()->items[9] = Value("AT");
    return 3;
  };
  EXPECT_TRUE(edit("2025000006", 2));
  EXPECT_EQ(stored("2025000006", "LKESZ").numberOr(0), 2);
  EXPECT_TRUE(stored("2025000006", "PUTELJDAT").asDate().empty());
  EXPECT_EQ(stored("2025000006", "SZOSSZEG").numberOr(0), 1270);
  EXPECT_EQ(stored("2025000006", "FIZETMOD").stringOr(""), "AT");
  EXPECT_TRUE(printed.empty());
}

TEST_F(HeaderEditor, ANewInvoiceGoesThroughItsWorkCopyToTheLineEditorAndThePrint) {
  const std::string stem = (std::filesystem::path(rt::workDir()) / ("SZLW" + std::to_string(::getpid()))).string();
  rt::registerFunction("SZWNEVGEN", [&](rt::Args a) {
    a.ref(1) = Value(stem + "I");
    return Value(stem);
  });
  int erased = 0;
  rt::registerFunction("SZERASE_C", [&](rt::Args a) {
    ++erased;
    table::workAreas().close(static_cast<int>(a[1].numberOr(0)));
    for (const char* ext : {".DBF", ".DBT", ".FPT", ".CDX", "I.NTX", "I.CDX"}) std::filesystem::remove(stem + ext);
    return Value();
  });
  const auto drawn = numberDrawn("2025000042");
  // The line editor stores the header from the work copy under its number.
  int lineCalls = 0;
  const auto lines = standInLines([&](const LineArgs& a) {
    ++lineCalls;
    table::WorkArea* work = table::workAreas().area(static_cast<int>(a.nFejDBWork.numberOr(0)));
    EXPECT_NE(work, nullptr);
    if (!work) return 0;
    work->goTop();
    std::vector<std::pair<std::string, Value>> values;
    for (int n = 1; n <= work->fieldCount(); ++n) values.emplace_back(work->fieldName(n), work->fieldGet(n));
    const int back = table::workAreas().current();
    const Value desc = rt::publics::get("szlafej");
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    EXPECT_TRUE(DB_IO(desc, DBIO_APPEND));
    for (auto& [k, v] : values) table::workAreas().currentArea()->fieldPut(k, v);
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    table::workAreas().select(back);
    return 2;
  });
  std::ofstream((data_ / "DEVIZAS.TXT").string()) << "1";
  print = true;
  total = 351;
  rt::publics::set("nRogz", 7);
  clerk = [](Value& aGet) {
    auto& a = aGet.asArray()->items;
    a[4] = Value(1);
    a[5] = Value(1);
    a[9] = Value("AT");
    a[18] = Value("HUF");
    a[19] = Value::number(1, 5);
    a[20] = Value::number(351, 2);
    return 3;
  };
  EXPECT_TRUE(sales::SZAMLAKARB(Value(0), 1, Value(), Value(), Value()));
  EXPECT_EQ(lineCalls, 1);
  // A new invoice's state and totals are written back by the line editor's unit (its finishing
  // step), never after it: the header stands as the line editor stored it.
  EXPECT_EQ(stored("2025000042", "LKESZ").numberOr(-1), 0);
  EXPECT_EQ(stored("2025000042", "SZOSSZEG").numberOr(-1), 0);
  EXPECT_EQ(rt::rtrim(stored("2025000042", "DEVNEM").stringOr("?")), "");
  EXPECT_EQ(stored("2025000042", "DEVSZORZ").numberOr(-1), 0);
  EXPECT_EQ(stored("2025000042", "ROGZKOD").numberOr(0), 7);
  EXPECT_EQ(stored("2025000042", "ROGZDAT").asDate(), rt::clock::today());
  EXPECT_EQ(printed, (std::vector<bool>{true, false}));
  EXPECT_EQ(erased, 1);
  EXPECT_FALSE(std::filesystem::exists(stem + ".DBF"));

  // Esc on a new document stores nothing and leaves no work copy open.
  clerk = nullptr;
  lineCalls = 0;
  EXPECT_FALSE(sales::SZAMLAKARB(Value(0), 1, Value(), Value(), Value()));
  EXPECT_EQ(lineCalls, 0);
  EXPECT_EQ(erased, 2);
  EXPECT_FALSE(std::filesystem::exists(stem + ".DBF"));
}

// The line editor erases the work copy when it stores the document, and the totals then open a
// table into the area it had: the editor's clean-up leaves that table alone.
TEST_F(HeaderEditor, TheCleanUpErasesOnlyTheWorkCopyNotATableThatTookItsArea) {
  const auto drawn = numberDrawn("2025000042");
  std::string workFile;
  const auto lines = standInLines([&](const LineArgs& a) {
    const int area = static_cast<int>(a.nFejDBWork.numberOr(0));
    table::WorkArea* work = table::workAreas().area(area);
    if (!work) return 0;
    workFile = work->alias() + ".DBF";
    rt::callFunction("SZERASE_C", {Value(area)});
    return 1;
  });
  const rt::Seam<double(const sales::TotalsCall&)>::Scope opensArticles(sales::documentTotals(), [this](const sales::TotalsCall&) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    return total;
  });
  clerk = [](Value& aGet) {
    aGet.asArray()->items[4] = Value(1);
    return 3;
  };
  table::workAreas().closeAll();
  const std::filesystem::path articles = data_ / "AGTOR.DBF";
  ASSERT_TRUE(std::filesystem::exists(articles));
  EXPECT_TRUE(sales::SZAMLAKARB(Value(0), 1, Value(), Value(), Value()));
  ASSERT_FALSE(workFile.empty());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(rt::workDir()) / workFile));
  EXPECT_FALSE(std::filesystem::exists(data_ / workFile));
  EXPECT_TRUE(std::filesystem::exists(articles));
}

TEST_F(HeaderEditor, ReceiverPayerFirmsSeeBuyerTitlesOnlyInTheirOwnForm) {
  const Value desc = rt::publics::get("szlafej");
  const auto& titles = desc.asArray()->at(2).asArray()->items;
  const std::string customer = titles[4].stringOr(""), payer = titles[5].stringOr("");
  std::vector<std::string> shown, meanwhile;
  rt::registerFunction("AGETINP", [&](rt::Args a) {
    const auto& t = a[1].asArray()->at(2).asArray()->items;
    shown = {t[4].stringOr(""), t[5].stringOr("")};
    meanwhile = {titles[4].stringOr(""), titles[5].stringOr("")};  // what another window sees
    return Value(27);
  });
  struct Case {
    const char* firm;
    std::vector<std::string> shown;
  } cases[] = {{"BIDO KFT", {customer + " (átvevő)", "Fizető cég (vevő)"}}, {"MÁS KFT", {customer, payer}}};
  for (const Case& c : cases) {
    rt::publics::set("FelhNev", Value(c.firm));
    EXPECT_TRUE(edit("2025000001", 4));
    EXPECT_EQ(shown, c.shown) << c.firm;
    EXPECT_EQ(meanwhile, (std::vector<std::string>{customer, payer})) << c.firm;
  }
  EXPECT_EQ(titles[4].stringOr(""), customer);
  EXPECT_EQ(titles[5].stringOr(""), payer);
}

TEST_F(HeaderEditor, AChangedInvoiceWhoseLinesAreAllGoneStillGetsItsStatus) {
  const auto lines = standInLines([](const LineArgs&) { return 0; });
  int totalled = 0;
  const rt::Seam<double(const sales::TotalsCall&)>::Scope counted(sales::documentTotals(), [&](const sales::TotalsCall&) { return ++totalled, 0.0; });
  clerk = [](Value& aGet) {
    aGet.asArray()->items[9] = Value("AT");
    return 3;
  };
  print = true;
  EXPECT_TRUE(sales::SZAMLAKARB(Value("2025000006"), 2, Value(), Value(), Value(true)));
  EXPECT_EQ(totalled, 0);  // no lines: no totals, no print
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(stored("2025000006", "LKESZ").numberOr(0), 2);
  EXPECT_TRUE(stored("2025000006", "PUTELJDAT").asDate().empty());
}

TEST_F(HeaderEditor, CashInvoicesGoToTheRegisterAndGetTheirVoucher) {
  rt::publics::set("lPenzugy", true);
  rt::publics::set("SMPBizKell", "1");
  rt::publics::set("SMPtarGep", true);
  struct Case {
    const char* what;
    const char* number;
    double total;
    std::string receiptAnswer;  // "" the receipt question must not come
    bool printQuestion;
    std::vector<std::string> expect;  // register, totals box, copies, voucher kind
  } cases[] = {
      {"both", "2025000001", 351, "M", false, {"register 351", "copy", "copy", "voucher B 1 351"}},
      {"receipt only", "2025000001", 351, "B", false, {"box 351", "register 351", "voucher B 1 351"}},
      {"no print", "2025000001", 351, "N", false, {"voucher B 1 351"}},
      {"credit note", "2025000008", -351, "", true, {"copy", "copy", "voucher K 1 351"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    bool receiptAsked = false;
    rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
      const std::string letters = a[5].stringOr("");
      if (letters == "BMN") {
        receiptAsked = true;
        return Value(c.receiptAnswer);
      }
      return Value(a[3].stringOr("").starts_with("Pénztárbizonylatot") ? "I" : "N");
    });
    rt::registerFunction("SPTARGEPIR", [&](rt::Args a) { got.push_back("register " + std::to_string(a[1].asInt())); return Value(); });
    rt::registerFunction("SZLAOSSZIR", [&](rt::Args a) { got.push_back("box " + std::to_string(a[1].asInt())); return Value(); });
    rt::registerFunction("SZAMLANYOM", [&](rt::Args) { got.push_back("copy"); return Value(); });
    rt::registerFunction("VANPBIZK", [](rt::Args) { return Value(); });
    rt::registerFunction("PTAR_KARB", [&](rt::Args a) {
      const Value prefill = a[4];
      got.push_back("voucher " + a[3].stringOr("") + " " + std::to_string(a[2].asInt()) + " " +
                    std::to_string(prefill.asArray()->at(4).asArray()->at(1).asInt()));
      return Value("P1");
    });
    const auto lines = standInLines([](const LineArgs&) { return 1; });
    print = c.printQuestion;
    total = c.total;
    clerk = [](Value& aGet) {
      aGet.asArray()->items[9] = Value("KP");
      return 3;
    };
    EXPECT_TRUE(sales::SZAMLAKARB(Value(c.number), 2, Value(), Value(), Value(true))) << c.what;
    EXPECT_EQ(receiptAsked, !c.receiptAnswer.empty()) << c.what;
    EXPECT_EQ(got, c.expect) << c.what;
    // The voucher settles it: status 6 and the settlement date is the invoice date.
    EXPECT_EQ(stored(c.number, "LKESZ").numberOr(0), 6) << c.what;
    EXPECT_EQ(stored(c.number, "PUTELJDAT").asDate(), stored(c.number, "SZAMLDAT").asDate()) << c.what;
  }
}

TEST_F(HeaderEditor, CancellingADeliveryNotePostsItsStockBackAndAnInvoicedOneIsRefused) {
  rt::publics::set("lSzallVan", true);
  const rt::Date t = rt::clock::today();
  seedTable("szallfej", std::vector<Row>{{{"SZAMLSZAM", Value("L1")}, {"SZALLDAT", Value(t)}, {"LKESZ", Value(1)}},
                                         {{"SZAMLSZAM", Value("L2")}, {"SZALLDAT", Value(t)}, {"LKESZ", Value(8)}}});
  // L1's two lines stand behind another note's line: the posting starts at the record of its
  // first line (2), whatever count the line editor answers.
  seedTable("szalltet", std::vector<Row>{{{"SZAMLSZM", Value("L0")}, {"TETSZ", Value(1)}},
                                         {{"SZAMLSZM", Value("L1")}, {"TETSZ", Value(1)}},
                                         {{"SZAMLSZM", Value("L1")}, {"TETSZ", Value(2)}}});
  const auto lines = standInLines([](const LineArgs&) { return 5; });
  std::vector<std::string> posted;
  const auto posting = standInPosting([&](stock::LinePosting p) {
    posted.push_back(std::string(rt::rtrim(p.document.stringOr(""))) + " " + std::to_string(p.direction) + " " + std::to_string(p.firstRecord));
    return std::vector<int>{};
  });
  clerk = [](Value&) { return 3; };
  boxes.clear();
  EXPECT_TRUE(sales::SZAMLAKARB(Value("L1"), 3, Value(), Value(true), Value())) << (boxes.empty() ? "" : boxes[0]);
  EXPECT_TRUE(rt::publics::get("lTorolt").logicalOr(false));
  EXPECT_EQ(posted, std::vector<std::string>{"L1 -1 2"});
  // An invoiced delivery note (status above 2) is not cancelled here at all.
  boxes.clear();
  EXPECT_FALSE(sales::SZAMLAKARB(Value("L2"), 3, Value(), Value(true), Value()));
  EXPECT_EQ(boxes, std::vector<std::string>{"|Számlázott szállító nem módosítható !"});
  const Value desc = rt::publics::get("szallfej");
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  rt::currentTask().settings.deleted = false;
  ASSERT_TRUE(w->seek(Value("L1"), false));
  EXPECT_TRUE(w->deleted());
  ASSERT_TRUE(w->seek(Value("L2"), false));
  EXPECT_FALSE(w->deleted());
  rt::currentTask().settings.deleted = true;
}

}  // namespace
}  // namespace vab::testing
