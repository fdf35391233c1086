// A data directory with the register of expected items (VARHATO) and its title codes (VPJC)
// made from the catalogue, described by the dictionary run; the form, browse, criteria and
// message routines stand in by name and record what they were given, the clock stands at
// 2024.03.14.
#pragma once

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "master/master_fixture.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "util/workarea_save.h"

namespace vab::testing {

using rt::Value;

// The active entry of a check: its value, changed.
class DvarhEntry : public rt::Object {
 public:
  explicit DvarhEntry(Value value) : value_(std::move(value)) {}
  std::string className() const override { return "DVARHENTRY"; }
  Value getMember(std::string_view name) override { return rt::upper(name) == "CHANGED" ? Value(true) : Value(); }
  Value callMethod(std::string_view name, rt::Args) override { return rt::upper(name) == "GETDATA" ? value_ : Value(); }
  void setMember(std::string_view, const Value&) override {}

 private:
  Value value_;
};

class DvarhTest : public MasterTest {
 protected:
  // What the form stand-in saw on one call.
  struct Form {
    std::string title;
    int mode = 0;
    std::vector<Value> get;  // aGet as the form got it
    Value fields;
  };
  struct Browse {
    std::string title, help;
    Value start, enter, columns, area, colours;
    bool deletedHidden = false;
  };
  // What a confirmed or left form types: the key and the aGet elements set.
  using Typing = std::pair<int, std::vector<std::pair<size_t, Value>>>;

  void SetUp() override {
    windowsBefore = gui::Window::windowsOf(rt::currentTask());
    makeDataDir("dvarh");
    if (withRegister) {
      makeCatalogueTable("VARHATO", (data_ / "VARHATO.DBF").string());
      makeCatalogueTable("VPJC", (data_ / "VPJC.DBF").string());
    }
    openDataDir();
    rt::clock::setFixedLocal(2024, 3, 14, 10);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value("");
    });
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value("N");
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    // The wrong-code message of an entry field.
    rt::registerFunction("GET_ERROR", [this](rt::Args a) {
      boxes.push_back("GET_ERROR|" + a[2].stringOr(""));
      return Value();
    });
    rt::registerFunction("MMG", [this](rt::Args a) {
      if (a[1].numberOr(0) == 2) {
        ++noData;
        return Value();
      }
      if (deleteAnswers.empty()) return Value(false);
      const bool yes = deleteAnswers.front();
      deleteAnswers.pop_front();
      return Value(yes);
    });
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      Form f;
      f.title = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : "";
      f.mode = static_cast<int>(a[5].numberOr(0));
      f.fields = a[4];
      Value get;
      rt::findVar("aGet", get);
      if (get.isArray()) f.get = get.asArray()->items;
      forms.push_back(f);
      if (inForm) inForm();
      if (typing.empty()) return Value(27);
      const Typing t = typing.front();
      typing.pop_front();
      for (const auto& [i, v] : t.second) get.asArray()->at(i) = v;
      return Value(t.first);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Browse b;
      b.title = TableDesc(a[1]).title();
      if (a[3].isArray()) {
        b.help = a[3].asArray()->at(2).stringOr("");
        if (a[3].asArray()->size() >= 3) b.start = a[3].asArray()->at(3);
      }
      b.columns = a[4];
      b.colours = a[8];
      b.enter = a[12];
      b.area = a[13];
      b.deletedHidden = rt::currentTask().settings.deleted;
      browses.push_back(b);
      if (inBrowse) inBrowse();
      return Value();
    });
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    // The window closer stands in doing nothing: the windows the lists opened themselves (their
    // progress windows) go here, or the next test would find one of them active, with the focus.
    for (const auto& w : gui::Window::windowsOf(rt::currentTask()))
      if (std::find(windowsBefore.begin(), windowsBefore.end(), w) == windowsBefore.end()) w->destroy();
    closeDataDir();
  }
  std::vector<std::shared_ptr<gui::Window>> windowsBefore;

  // An expected item appended as stored (`deleted`: marked as deleted).
  void item(double id, const char* direction, rt::Date date, double amount, const char* title = "BER", bool deleted = false) {
    appendRecord("varhato", std::vector<std::pair<const char*, Value>>{{"VHAZON", Value::number(id)},
                                                                       {"VHIRANY", Value(direction)},
                                                                       {"VHDATUM", Value(date)},
                                                                       {"VHOSSZEG", Value(amount, 2)},
                                                                       {"VHJOGCIM", Value(title)}},
                 deleted);
  }
  void titleCode(const char* code, const char* name) {
    appendRecord("vpjc", std::vector<std::pair<const char*, Value>>{{"VPKOD", Value(code)}, {"VPNEV", Value(name)}});
  }
  void partnerRow(int code, const char* name) {
    appendRecord("partner", std::vector<std::pair<const char*, Value>>{{"PSZAM", Value(code)}, {"PNEV", Value(name)}});
  }

  // The register's rows as "id direction amount [deleted]", in record order.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    CurrentAreaBack back;
    EXPECT_TRUE(DBSELECT(rt::publics::get("varhato"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      out.push_back(rt::fixedText(w->fieldGet(1).numberOr(0), 0) + " " + w->fieldGet(2).stringOr("") + " " +
                    rt::fixedText(w->fieldGet(5).numberOr(0), 2) + (w->deleted() ? " deleted" : ""));
    }
    return out;
  }

  // Work tables of the list generator in the test's folder and in the work folder.
  std::vector<std::string> workTables() const {
    std::vector<std::string> out;
    std::vector<std::filesystem::path> dirs{dir_};
    const std::string work = rt::functionExists("C_TEMPDIR") ? rt::callFunction("C_TEMPDIR").stringOr("") : "";
    if (!work.empty()) dirs.emplace_back(work);
    for (const auto& d : dirs) {
      std::error_code ec;
      for (const auto& e : std::filesystem::recursive_directory_iterator(d, ec)) {
        const std::string n = rt::upper(e.path().filename().string());
        if (n.starts_with("WD") && n.ends_with(".DBF")) out.push_back(n);
      }
    }
    return out;
  }

  static rt::Date day(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }
  static void active(Value v) { form::SETOGETACTIVE(Value(rt::ObjectPtr(std::make_shared<DvarhEntry>(std::move(v))))); }

  bool withRegister = true;
  std::vector<std::string> boxes;
  std::vector<Form> forms;
  std::deque<Typing> typing;
  std::function<void()> inForm, inBrowse;
  std::deque<bool> deleteAnswers;
  std::vector<Browse> browses;
  int noData = 0;
};

}  // namespace vab::testing
