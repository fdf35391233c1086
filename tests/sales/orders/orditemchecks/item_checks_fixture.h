// The order item form as the item checks see it: an article table of the installation that keeps
// packaging ratios, purchase prices, suppliers, commission rates and promotion codes; the item
// form's values (aGet) and the header's (aFejGet) as PRIVATEs; entry fields that stand in for
// the form's, found by their element number; and switches chosen by the firm name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/orders/item_checks.h"
#include "ui/form/entry_state.h"
#include "util/value_text.h"

namespace vab::testing {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

// An entry field of the form: its value, the edit text it shows, whether it was changed in this
// visit and the text it held on entering; found by its element number (Subscript {n}).
class ItemGet : public rt::Object {
 public:
  explicit ItemGet(int pos, Value v = {}) : pos(pos), value(std::move(v)) {}
  std::string className() const override { return "tdcXget"; }
  Value getMember(std::string_view n) override {
    const std::string u = rt::upper(n);
    if (u == "SUBSCRIPT") return pos > 0 ? Value::array({Value(pos)}) : Value();
    if (u == "CHANGED") return Value(changed);
    if (u == "CORIGINAL") return Value(original);
    auto it = members.find(u);
    return it == members.end() ? Value() : it->second;
  }
  void setMember(std::string_view n, const Value& v) override {
    const std::string u = rt::upper(n);
    if (u == "CHANGED") changed = v.logicalOr(false);
    else if (u == "CORIGINAL") original = v.stringOr("");
    else members[u] = v;
  }
  Value callMethod(std::string_view n, rt::Args a) override {
    const std::string u = rt::upper(n);
    if (u == "GETDATA") return value;
    if (u == "SETDATA") {
      value = a.count() >= 1 ? a[1] : Value();
      ++sets;
    }
    if (u == "GETEDITBUFFER") return Value(text());
    if (u == "SETCHANGED") changed = a[1].logicalOr(false);
    return {};
  }
  std::string text() const { return value.isString() ? value.asString() : value.isNil() ? std::string() : DATATOSTR(value); }

  int pos;
  Value value;
  bool changed = false;
  std::string original;
  int sets = 0;
  std::map<std::string, Value> members;
};

class ItemChecksTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("oic");
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.rfind("AGTOR", 0) == 0) std::filesystem::remove(e.path());
    }
    table::createTable((data_ / "AGTOR.DBF").string(), articleLayout());
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    scope_ = std::make_unique<rt::PrivateScope>();
    aGet_ = &scope_->declare("aGet", Value::array(std::vector<Value>(20)));
    aFejGet_ = &scope_->declare("aFejGet", Value::array(std::vector<Value>(30)));
    firm("Demo Kft.");
  }
  void TearDown() override {
    scope_.reset();
    form::entry_state_detail::reset();
    sales::orders::item_checks_detail::reset();
    sales::variants_detail::reset();
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  // The dictionary's article layout with numbers in fields 21 to 23 (the packaging ratios of
  // the installations that keep them), then 24 purchase price, 25 a second ratio, supplier,
  // commission, promotion code, fillers and 38 the promotion mark.
  static std::vector<table::FieldDef> articleLayout() {
    std::vector<table::FieldDef> fields;
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == "AGTOR") {
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        break;
      }
    fields.resize(20);
    for (const char* n : {"AGONGYF1", "AGONGYF2", "AGONGY1"}) fields.push_back({n, 'N', 6, 2});
    fields.push_back({"ADEVBEAR", 'N', 12, 2});
    fields.push_back({"AGONGY2", 'N', 6, 2});
    fields.push_back({"ABESZALL", 'N', 4, 0});
    fields.push_back({"AUJUTALEK", 'N', 5, 2});
    fields.push_back({"APROMKOD", 'C', 10, 0});
    for (int n = 29; n <= 37; ++n) fields.push_back({"AX" + std::to_string(n), 'C', 1, 0});
    fields.push_back({"APROMJEL", 'C', 1, 0});
    return fields;
  }

  void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    sales::variants_detail::reset();
  }
  void language(int n) {
    rt::publics::set("R_Nyelv", Value(n));
    rt::registerFunction("R_NYELVM", [n](rt::Args) { return Value(n); }, 0, 0);
  }
  void article(Fields f) { appendRecord("agtor", f); }

  void set(size_t n, const Value& v) { aGet_->asArray()->items[n - 1] = v; }
  Value get(size_t n) const { return aGet_->asArray()->items[n - 1]; }
  void header(size_t n, const Value& v) { aFejGet_->asArray()->items[n - 1] = v; }

  // An entry field for element n (0: none of aGet's), made the active one when asked; the form's
  // GET list holds the last field made for each element.
  std::shared_ptr<ItemGet> field(int n, Value v = {}, bool active = false) {
    auto g = std::make_shared<ItemGet>(n, std::move(v));
    std::erase_if(gets_, [n](const Value& x) { return std::static_pointer_cast<ItemGet>(x.asObject())->pos == n; });
    gets_.push_back(Value(rt::ObjectPtr(g)));
    form::SETAGETLIST(Value::array(gets_));
    if (active) form::SETOGETACTIVE(Value(rt::ObjectPtr(g)));
    return g;
  }

  std::unique_ptr<rt::PrivateScope> scope_;
  Value* aGet_ = nullptr;
  Value* aFejGet_ = nullptr;

 private:
  std::vector<Value> gets_;
};

}  // namespace vab::testing
