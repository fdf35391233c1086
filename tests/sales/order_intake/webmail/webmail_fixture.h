// What the webshop mail tests share: a data directory whose partner and order header tables
// hold webshop customer codes (seven digits) unless a test asks for the standard layout, the
// articles the fixture mails order, stand-ins for the calendar and the discount rules, a
// message box that records what it was asked, the memo print caught as text, and readers of
// the stored orders and partners.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/sales_fixture.h"
#include "ui/lookup/switches.h"
#include "test_paths.h"

namespace vab::testing {

// A fixture mail with CR LF line ends, whatever the checkout did to them.
inline std::string fixtureMail(const std::string& name) {
  std::ifstream in(std::string(VAB_TEST_SOURCE_DIR) + "/sales/order_intake/webmail/fixtures/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return rt::strtran(rt::strtran(s.str(), "\r\n", "\n"), "\n", "\r\n");
}

// The text with the first `from` replaced by `to` (the fixture must hold it).
inline std::string edit(const std::string& text, const std::string& from, const std::string& to) {
  const size_t p = text.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p == std::string::npos) return text;
  return text.substr(0, p) + to + text.substr(p + from.size());
}

// A mail as the mailbox delivers it.
inline rt::Value mailRecord(const std::string& text, const std::string& from = "rendeles@webshop.example",
                            const std::string& subject = "Új megrendelés") {
  return rt::Value::array({rt::Value(from), rt::Value(subject), rt::Value(""), rt::Value(""),
                           rt::Value::array({rt::Value(text)})});
}

using rt::Value;

struct StoredItem {
  double line;
  std::string article;
  double quantity, price, discount;
};

class WebMailTest : public SalesTest {
 protected:
  void SetUp() override { start(true); }
  // `wide`: the partner code fields hold seven digits, as the webshop customers' codes need.
  void start(bool wide) {
    makeDataDir("wmail");
    if (wide) {
      widen("PARTNER", {"PSZAM", "PFIZKOD"});
      widen("RENDFEJ", {"RVEVOKOD", "RFIZETOKOD"});
    }
    // The postcode table is kept where an installation has its file.
    makeCatalogueTable("HELYSEGK", (data_ / "HELYSEGK.DBF").string());
    openDataDir();
    firm("NOPAN KFT");
    rt::clock::setFixedLocal(2025, 3, 5, 10);
    rt::publics::set("nTphKod", 1);
    rt::publics::set("SMGrafic", true);
    seedTable("agtor", std::vector<Row>{
                           {{"ASZAM", Value("22001001")}, {"ANEV", Value("Piros alma")}, {"AAFA", Value("27")},
                            {"AAR1", Value(1000.0, 2)}, {"AAR2", Value(900.0, 2)}},
                           {{"ASZAM", Value("22001002")}, {"ANEV", Value("Zöld körte")}, {"AAFA", Value("27")},
                            {"AAR1", Value(3000.0, 2)}, {"AAR2", Value(2800.0, 2)}},
                           {{"ASZAM", Value("22001050")}, {"ANEV", Value("Ajándék")}, {"AAFA", Value("27")},
                            {"AAR1", Value(500.0, 2)}},
                           {{"ASZAM", Value("22001057")}, {"ANEV", Value("Szállítás")}, {"AAFA", Value("27")},
                            {"AAR1", Value(100.0, 2)}, {"AAR2", Value(90.0, 2)}},
                       });
    seedTable("helysegk", std::vector<Row>{{{"HIRSZ", Value(1234)}, {"HNEV", Value("Város")}, {"HMEGYE", Value("01")}},
                                             {{"HIRSZ", Value(8000)}, {"HNEV", Value("Falu")}, {"HMEGYE", Value("07")}}});
    stand("HOUTMUNKANAP", [](rt::Args a) {
      // The last weekday of the month.
      rt::Date d = a[1].asDate();
      rt::Date last = rt::Date::fromYmd(d.year(), d.month(), 1) + 40;
      last = rt::Date::fromYmd(last.year(), last.month(), 1) - 1;
      while (last.dow() == 1 || last.dow() == 7) last = last - 1;
      return Value(last);
    });
    stand("KOVHOELSOMNAP", [](rt::Args a) {
      rt::Date d = a[1].asDate();
      rt::Date first = rt::Date::fromYmd(d.year(), d.month(), 1) + 40;
      first = rt::Date::fromYmd(first.year(), first.month(), 1);
      while (first.dow() == 1 || first.dow() == 7) first = first + 1;
      return Value(first);
    });
    stand("SZALLHATGEN", [](rt::Args a) { return Value(a[1].asDate() + 7); });
    stand("RKEDVSZAM", [this](rt::Args a) {
      discountArgs = {a[2], a[3], a[4]};
      return Value();
    });
    stand("RAJANDEK", [this](rt::Args a) {
      if (gifts && a[1].isArray())
        a[1].asArray()->items.push_back(Value::array({Value("22001050"), Value(1.0, 2), Value(0.0, 2), Value(100)}));
      return Value();
    });
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return Value("");
      const std::string next = answers.front();
      answers.erase(answers.begin());
      return Value(next);
    });
    // The memo print, caught as the text it says.
    stand("R_SAY", [this](rt::Args a) {
      printed += a[3].stringOr("") + "\n";
      return Value();
    });
    stand("R_P_ROW", [](rt::Args) { return Value::number(1); });
    stand("PR_VEZ", [](rt::Args) { return Value(""); });
    stand("PRINTCODES", [](rt::Args) { return Value(""); });
    for (const char* name : {"RPAGEINIT", "EJECT", "RPAGECLOSE", "RSEGMENTINIT", "RPRINTINIT", "RPRINTCLOSE", "PRNTJELZ",
                             "ABLAKZAR", "RPREVIEW", "VARYFONT"})
      stand(name, [this, name](rt::Args) {
        if (std::string(name) == "RPRINTINIT") ++prints;
        return Value();
      });
  }
  void TearDown() override {
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
    SalesTest::TearDown();
  }
  static void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
  }
  void stand(const char* name, rt::NativeFn fn) { rt::registerFunction(name, std::move(fn)); }

  // The table remade in its catalogue layout with the named fields seven digits wide.
  void widen(const std::string& file, const std::vector<std::string>& fields) {
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != file) continue;
      std::vector<table::FieldDef> defs;
      for (const auto& f : t.fields) {
        table::FieldDef d{f.name, f.type, f.width, f.decimals};
        for (const std::string& w : fields)
          if (f.name == w) d.len = 7;
        defs.push_back(d);
      }
      for (const auto& e : std::filesystem::directory_iterator(data_)) {
        const std::string n = rt::upper(e.path().filename().string());
        if (n.starts_with(file.substr(0, 4)) && (n.ends_with(".NTX") || n.ends_with(".CDX"))) std::filesystem::remove(e.path());
      }
      table::createTable((data_ / (file + ".DBF")).string(), defs);
      return;
    }
    ADD_FAILURE() << file;
  }

  // Every order header (not deleted): its field values by position.
  std::vector<std::vector<Value>> headers() {
    std::vector<std::vector<Value>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip())
      if (!w->deleted()) {
        std::vector<Value> v{Value()};
        for (int n = 1; n <= w->fieldCount(); ++n) v.push_back(w->fieldGet(n));
        out.push_back(std::move(v));
      }
    return out;
  }
  std::vector<StoredItem> items(double number) {
    std::vector<StoredItem> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip())
      if (!w->deleted() && w->fieldGet(1).numberOr(0) == number)
        out.push_back({w->fieldGet(2).numberOr(0), std::string(rt::rtrim(w->fieldGet(3).stringOr(""))), w->fieldGet(4).numberOr(0),
                       w->fieldGet(5).numberOr(0), w->fieldGet(6).numberOr(0)});
    return out;
  }
  int itemCount() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    int n = 0;
    for (w->goTop(); !w->eof(); w->skip()) n += !w->deleted();
    return n;
  }
  // The partner of that code: field name → value; empty when there is none.
  std::map<std::string, Value> partner(double code) {
    std::map<std::string, Value> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip())
      if (!w->deleted() && w->fieldGet(1).numberOr(0) == code)
        for (int n = 1; n <= w->fieldCount(); ++n) out[w->fieldName(n)] = w->fieldGet(n);
    return out;
  }
  int partnerCount() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    int n = 0;
    for (w->goTop(); !w->eof(); w->skip()) n += !w->deleted();
    return n;
  }
  static std::string str(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }
  // The .eml files of a folder of the data directory.
  std::vector<std::string> copies(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(data_ / folder, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<std::string> boxes, answers;
  std::vector<Value> discountArgs;
  std::string printed;
  int prints = 0;
  bool gifts = false;
};

}  // namespace vab::testing
