// What the pro-forma invoice tests share: the supplier-letter data directory with partners
// whose address and country the form reads, a currency list, articles for the item part, the
// currency question stood in (each answer a key and the code typed), and the form printed into
// a character file of the data directory or into a PDF.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/utf8.h"
#include "purchase/supplier_orders/proforma.h"
#include "purchase/supplier_orders/proforma_lines.h"
#include "../sletter/sletter_fixture.h"

namespace vab::testing {

class ProformaTest : public SletterTest {
 protected:
  void SetUp() override {
    SletterTest::SetUp();
    lHunWas_ = rt::publics::get("lHun");
    rt::publics::set("lHun", Value(true));
    partner(5, "Vevő Kereskedelmi Kft.", "H", "Budapest|1111|Fő utca 1.");
    partner(6, "Kunde GmbH", "D", "Wien|Ring 3");
    seedTable("deviza", std::vector<Row>{{{"DEVKOD", Value("EUR")}, {"DEVNEV", Value("Euró")}}});
    table::workAreas().closeAll();
    // The currency window is noted and not opened; every other window is the real one.
    const rt::FunctionInfo* open = rt::findFunction("ABLAKNYIT");
    const rt::FunctionInfo* close = rt::findFunction("ABLAKZAR");
    const rt::NativeFn realOpen = open ? open->fn : rt::NativeFn(), realClose = close ? close->fn : rt::NativeFn();
    stand("ABLAKNYIT", [this, realOpen](rt::Args a) {
      const std::string caption = a[2].isArray() && a[2].asArray()->size() >= 1 ? a[2].asArray()->at(1).stringOr("") : "";
      if (caption == "Devizanem") {
        windows.push_back(caption);
        ++currencyWindows;
        return Value();
      }
      return realOpen ? realOpen(a) : Value();
    });
    stand("ABLAKZAR", [this, realClose](rt::Args a) {
      if (currencyWindows > 0) {  // the top window is the currency one
        --currencyWindows;
        return Value();
      }
      return realClose ? realClose(a) : Value();
    });
    stand("GETGEN", [](rt::Args) { return Value(); });
    stand("READMODALR", [this](rt::Args) {
      ++currencyAsked;
      if (currencyKeys.empty()) return Value(27);
      const auto [key, code] = currencyKeys.front();
      currencyKeys.pop_front();
      rt::assignVar("cDev", Value(code));
      return Value(key);
    });
  }

  void TearDown() override {
    rt::publics::set("lHun", lHunWas_);
    SletterTest::TearDown();
  }

  void partner(int code, const std::string& name, const std::string& country, const std::string& address) {
    appendRecord("partner", Row{{"PSZAM", Value(code)}, {"PNEV", Value(name)}, {"PRNEV", Value(std::string(rt::utf8Left(name, 10)))},
                                {"PORSZ", Value(country)}, {"PCIM", Value(address)}});
    table::workAreas().closeAll();
  }
  void order(double number, int partnerCode, const std::string& notes = {}) {
    appendRecord("srendfej", Row{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value::number(number)},
                                 {"SRENDDAT", Value(rt::Date::fromYmd(2025, 3, 3))}, {"SSZALLKOD", Value(partnerCode)},
                                 {"SMEGJ", Value(notes)}});
    table::workAreas().closeAll();
  }
  void article(const std::string& code, const std::string& name, const std::string& vat, const std::string& german = {}) {
    appendRecord("agtor", Row{{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"AMEE", Value("DB")}, {"AITJ", Value("9999")},
                              {"AAFA", Value(vat)}});
    table::WorkArea* w = table::workAreas().currentArea();
    if (!german.empty() && w->fieldPos("ANEVN") > 0 && w->rlock()) {
      w->fieldPut("ANEVN", Value(german));
      w->commit();
      w->unlockAll();
    }
    table::workAreas().closeAll();
  }

  // PROFORM on the header table as the list leaves it.
  void form(double number, bool german) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
    purchase::supplier_orders::PROFORM(Value::number(number), Value(german));
  }
  // The form's bytes, through "PRRENDAJ.TXT" naming "out.prn"; "" when nothing was written.
  std::string formBytes(double number, bool german) {
    marker("PRRENDAJ.TXT", "out.prn");
    std::filesystem::remove(data_ / "out.prn");
    form(number, german);
    return std::filesystem::exists(data_ / "out.prn") ? fileText("out.prn") : std::string();
  }
  std::string formText(double number, bool german) { return plain(rt::cp852ToUtf8(formBytes(number, german))); }

  std::vector<std::string> windows;
  std::deque<std::pair<int, std::string>> currencyKeys;
  int currencyAsked = 0;
  int currencyWindows = 0;

 private:
  Value lHunWas_;
};

// The column where `part` begins in `line` (characters), npos when it is not there.
inline size_t columnAt(const std::string& line, const std::string& part) {
  const size_t at = line.find(part);
  return at == std::string::npos ? at : rt::utf8Length(line.substr(0, at));
}

}  // namespace vab::testing
