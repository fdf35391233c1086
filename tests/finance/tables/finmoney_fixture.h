// A data directory for the finance money helpers: the dictionary's tables, invoice headers with
// a cheque account and a branch marker, the payment-link tables and the own bank accounts
// described as the finance catalogue describes them, message boxes recorded, and the values
// read once a run forgotten around each test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "finance/tables/money.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::testing {

using rt::Value;
using FinMoneyFields = std::vector<std::pair<const char*, Value>>;

class FinMoneyTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("finmoney");
    makeCatalogueTable("SZLAFEJ", (data_ / "SZLAFEJ.DBF").string(), {{"CSEKK", 'C', 26, 0}, {"SZFUZLAG", 'C', 1, 0}});
    makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
    makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    makeCatalogueTable("KSZAMBAN", (data_ / "KSZAMBAN.DBF").string());
    makeCatalogueTable("BSZAMBAN", (data_ / "BSZAMBAN.DBF").string());
    makeCatalogueTable("SBANK", (data_ / "SBANK.DBF").string());
    openDataDir();
    rt::publics::set("kszamban", makeDescriptor({"KSZAMBAN", "Kiszámla - Bank", false, {}}, {}, {},
                                                {ix("KSB_SSZ", "KSZAMSZAM"), ix("KSB_BSZ", "KBIZBANK"), ix("KSB_PSZ", "KPENZTSZ")}));
    rt::publics::set("bszamban", makeDescriptor({"BSZAMBAN", "Beszámla-Bank", false, {}}, {}, {},
                                                {ix("BSB_SSZ", "BSZAMSZAM"), ix("BSB_BSZ", "BBIZSZAM"), ix("BSB_PSZ", "BPENZTSZ")}));
    rt::publics::set("sbank", makeDescriptor({"SBANK", "Saját bankszámlák", false, {}}));
    rt::publics::set("DEVIZAS", Value(true));
    finance::money_detail::forgetCaches();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value("");
    });
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    finance::money_detail::forgetCaches();
    finance::AFASET(nullptr, true);
    closeDataDir();
  }

  static IndexSpec ix(const char* name, const char* key) {
    IndexSpec s;
    s.name = name;
    s.key = key;
    return s;
  }

  // A marker file of the data directory with the text, or none (nullptr).
  void marker(const char* name, const char* text) {
    if (text) std::ofstream(data_ / name, std::ios::binary) << text;
    else std::filesystem::remove(data_ / name);
  }

  // Appends a record to the table of a descriptor; it stays current (unlocked).
  void add(const char* desc, const FinMoneyFields& fields, bool deleted = false) { appendRecord(desc, fields, deleted); }

  // An invoice header; stands on it afterwards.
  void invoice(const char* number, FinMoneyFields more = {}) {
    FinMoneyFields f{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}, {"VEVOKOD", Value(1)}};
    f.insert(f.end(), more.begin(), more.end());
    add("szlafej", f);
  }

  // A number to the fillér (or the places asked).
  static std::string fill(double v, int places = 2) { return rt::fixedText(v, places); }

  std::vector<std::string> boxes;  // title|text of every message box
};

}  // namespace vab::testing
