// What the supplier page-head tests share: the supplier-letter data directory with the real
// page head and open-item collector in place of the letter tests' stand-ins, a site and a
// supplier with every field the head prints, the code tables it looks up, and the kept print
// switches forgotten around each test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "purchase/supplier_orders/print_switches.h"
#include "purchase/sletter/sletter_fixture.h"

namespace vab::testing {

class SpageTest : public SletterTest {
 protected:
  void SetUp() override {
    for (const char* n : {"SVFEJNYOM", "STETGYUJT"})
      if (const rt::FunctionInfo* f = rt::findFunction(n)) real_.push_back(*f);
    SletterTest::SetUp();
    // The letter tests stand in for these two; here the real ones print.
    for (const rt::FunctionInfo& f : real_) rt::registerFunction(f);
    purchase::supplier_orders::print_switches_detail::reset();
    rt::publics::set("lHun", Value(true));
    site(Row{{"TPCEGNEV", Value("Demo Kft.")}, {"TPCIM", Value("1111 Budapest, Fő u. 9")}, {"TPPOSTCIM", Value("1500 Budapest, Pf. 7")},
             {"TPTELEFON", Value("Tel: 06-1-111-2222")}, {"TPADOSZAM", Value::number(11111111241.0)}, {"TPBANKSZ", Value("11700000-12345678")},
             {"TPUGYINT", Value("Kiss Anna")}});
    partnerFields(1, Row{{"PCIM", Value("Fő út 1.|2000 Szentendre|Pest megye")}, {"PTEL", Value("Tel: 26-300-400")},
                         {"PADO", Value("12345678242")}, {"PORSZ", Value("H")}});
    seedTable("orszag", std::vector<Row>{{{"ORKOD", Value("H")}, {"ORNEV", Value("Magyarország")}},
                                         {{"ORKOD", Value("D")}, {"ORNEV", Value("Németország")}}});
    seedTable("szallmod", std::vector<Row>{{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}},
                                           {{"SZMKOD", Value(2)}, {"SZMNEV", Value("Saját gépkocsi, hűtött raktérrel")}}});
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("A ")}, {"FINEV", Value("Átutalás")}, {"FINEVN", Value("Überweisung")},
                                          {"FINEVA", Value("Transfer")}}});
    for (double order : {11, 13}) {
      header(order, "SUGYINT", Value("Nagy Péter"));
      header(order, "SSZALLMOD", Value(1));
      header(order, "SPARITAS", Value("Szentendre raktár"));
      header(order, "SFIZETMOD", Value("A "));
    }
    table::workAreas().closeAll();
  }
  void TearDown() override {
    purchase::supplier_orders::print_switches_detail::reset();
    SletterTest::TearDown();
  }

  void partnerFields(double code, const Row& fields) {
    const Value desc = rt::publics::get("partner");
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value::number(code)));
    ASSERT_TRUE(w->rlock());
    for (const auto& [name, v] : fields) w->fieldPut(name, v);
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
  }

  // A note long enough to carry the letter of `order` over to a second page.
  void longItem(double order, const char* table = "srendtet") {
    std::string note;
    for (int i = 1; i <= 70; ++i) note += "Sor " + std::to_string(i) + "\r\n";
    item({order, 1, "A27", 1, 100, 0, 0, note}, table);
  }

  // The lines of the character letter of an order, without control codes.
  std::vector<std::string> headLines(double order, bool request = false) { return sletterLines(charText(order, request)); }

 private:
  std::vector<rt::FunctionInfo> real_;
};

// The index of the first line holding `part`, -1 when none does.
inline int lineIndex(const std::vector<std::string>& lines, const std::string& part, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}
// The column (in characters) where `part` begins in `line`, -1 when it is not there.
inline int columnOf(const std::string& line, const std::string& part) {
  const size_t at = line.find(part);
  return at == std::string::npos ? -1 : static_cast<int>(rt::utf8Length(line.substr(0, at)));
}

}  // namespace vab::testing
