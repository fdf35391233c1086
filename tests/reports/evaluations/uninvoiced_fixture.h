// A data directory with delivery-note tables for the uninvoiced-note reports and the turnover
// test: the headers in the dictionary's layout with further fields a test asks for, the lines,
// a few partners; the browse stand-in also keeps the edit marks it was given.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/doclists/item_lists_fixture.h"
#include "sales/helpers/named_stand_in.h"

namespace vab::testing {

class UninvoicedTest : public ItemListTest {
 protected:
  struct Shown {
    std::string title, sharedTitle;
    Value columns, sums, marks, enter;
    std::vector<uint32_t> records;
  };

  void SetUp() override {
    ItemListTest::SetUp();
    stands.emplace_back(std::make_unique<NamedStandIn>("KODBROWSE", [this](rt::Args a) {
      Shown s;
      s.title = TableDesc(a[1]).title();
      s.sharedTitle = rt::publics::get(browsedTable.c_str()).asArray()->at(1).asArray()->at(2).stringOr("");
      s.columns = a[4];
      s.sums = a[5];
      s.enter = a[12];
      s.marks = a[14];
      s.records = shown(a[13]);
      shownLists.push_back(s);
      if (inBrowse) inBrowse();
      return Value();
    }));
    stands.emplace_back(std::make_unique<NamedStandIn>("RMESSAGEBOX", [this](rt::Args a) {
      questions.push_back(a[3].stringOr(""));
      return Value(answer);
    }));
  }

  void replaceTables() override {
    replaceTable("SZALLFEJ", itemLayout("SZALLFEJ", 99, headerExtra));
    replaceTable("SZALLTET", itemLayout("SZALLTET", 99));
  }

  // A switch or routine answering `on` for the test's life.
  void standIn(const char* name, bool on) {
    stands.emplace_back(std::make_unique<NamedStandIn>(name, [on](rt::Args) { return Value(on); }));
  }

  static Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

  // A delivery-note header: number, date, customer, reference, value, status.
  static ItemFields note(const char* no, Value when, int customer, const char* reference, double value, int status) {
    return {{"SZAMLSZAM", Value(no)}, {"SZALLDAT", std::move(when)}, {"VEVOKOD", Value(customer)}, {"FIZETOKOD", Value(customer)},
            {"VRENDSZAM", Value(reference)}, {"SZOSSZEG", Value::number(value, 2)}, {"LKESZ", Value(status)}, {"KTELEPKOD", Value(1)}};
  }
  static ItemFields line(const char* no, const char* article, double qty, double price) {
    return {{"SZAMLSZM", Value(no)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty, 2)},
            {"ELEGYSAR", Value::number(price, 2)}};
  }

  // The row of each field spec of a criteria window: empty except those given.
  static Value noCriteria(const Value& fields) { return rowsWith({})(fields); }

  std::vector<table::FieldDef> headerExtra;
  std::vector<Shown> shownLists;
  std::vector<std::string> questions;
  std::string answer = "I";
  std::string browsedTable = "szallfej";
  std::vector<std::unique_ptr<NamedStandIn>> stands;
};

}  // namespace vab::testing
