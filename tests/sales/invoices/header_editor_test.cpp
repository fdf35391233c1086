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
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

Row invoice(const char* number, rt::Date perf, rt::Date due, const char* mode, int status, int printed = 0) {
  return {{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(perf)}, {"SZAMLDAT", Value(perf)}, {"FIZHAT", Value(due)},
          {"VEVOKOD", Value(1)},        {"FIZETOKOD", Value(1)},   {"FIZETMOD", Value(mode)},   {"LKESZ", Value(status)},
          {"SZLAPLD", Value(printed)},  {"SZOSSZEG", Value::number(100, 2)}, {"PUTELJDAT", Value(perf)}};
}

class HeaderEditor : public SalesTest {
 protected:
  void SetUp() override {
    openData("hdredit");
    const rt::Date t = rt::clock::today();
    seedTable("szlafej", std::vector<Row>{invoice("2025000001", t - 3, t + 5, "AT", 2), invoice("2025000002", t - 3, t + 5, "AT", 2, 1),
                                          invoice("2025000003", t - 15, t - 7, "AT", 2), invoice("2025000004", t - 15, rt::Date(), "AT", 1),
                                          invoice("2025000005", t - 40, t - 30, "AT", 2), invoice("2025000006", t - 2, t - 2, "KP", 6)});
    seedTable("szlafej", std::vector<Row>{invoice("2025000007", t - 1, t + 5, "AT", 2)}, true);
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
    rt::registerFunction("SZLAOSSZ", [this](rt::Args) { return Value::number(total, 2); });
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
  rt::registerFunction("SZLASZGEN1", [](rt::Args a) {
    a[2].asArray()->items[0] = Value("2025000042");
    return Value(true);
  });
  // The line editor stores the header from the work copy under its number.
  int lineCalls = 0;
  rt::registerFunction("SZTETKARB", [&](rt::Args a) {
    ++lineCalls;
    table::WorkArea* work = table::workAreas().area(static_cast<int>(a[6].numberOr(0)));
    EXPECT_NE(work, nullptr);
    if (!work) return Value(0);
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
    return Value(2);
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
  EXPECT_EQ(stored("2025000042", "LKESZ").numberOr(0), 2);
  EXPECT_EQ(stored("2025000042", "SZOSSZEG").numberOr(0), 351);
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

}  // namespace
}  // namespace vab::testing
