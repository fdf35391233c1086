// What the form engine's tests share: a data directory of their own with a task working in it,
// the form's table PARTNER (and a second table TELEP) created there, and small stand-ins for the
// services of the entry fields, code tables and cipher that the form calls by name.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/form/form_values.h"

namespace vab::testing {

// Hands `fn` to the task's own loop once that loop reads input. What is posted before a form
// reads is drained with the window's pending events, as typed-ahead keys are, so a test that
// drives a form from the same task waits for it to read first. One run per object; the object
// must outlive the form's call.
class WhenReading {
 public:
  explicit WhenReading(std::function<void()> fn) : fn_(std::move(fn)), task_(&rt::currentTask()) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (done_ || !gui::test::readsInput(*task_)) return;
      done_ = true;
      timer_.stop();
      gui::postWork(*task_, fn_);
    });
    timer_.start();
  }
  WhenReading(const WhenReading&) = delete;
  WhenReading& operator=(const WhenReading&) = delete;

 private:
  std::function<void()> fn_;
  rt::Task* task_;
  QTimer timer_;
  bool done_ = false;
};
// The generated form's fixture has names of its own: other form tests linked into the same
// program have a FormTest of their own.
inline namespace generated_form {

// Objects whose members are reached by name, as the form engine's services make them: the form
// state (GetData), the program's dialog and its entry fields.
class Members {
 public:
  rt::Value get(std::string_view name, const std::function<rt::Value()>& other) {
    auto it = members.find(rt::upperName(name));
    return it != members.end() ? it->second : other();
  }
  std::map<std::string, rt::Value> members;
};

class StateStandIn : public rt::Object, public Members {
 public:
  std::string className() const override { return "GetData"; }
  rt::Value getMember(std::string_view name) override { return members[rt::upperName(name)]; }
  void setMember(std::string_view name, const rt::Value& v) override { members[rt::upperName(name)] = v; }
  // Create stores its nine values and starts the button and display-only lists.
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    if (rt::upperName(name) == "CREATE") {
      const char* names[] = {"ADATABASE", "AABLAK", "AFIELD", "NJEL", "APOS", "LBROWS", "AVONAL", "TBLSTBLOCK", "NMEMO"};
      for (size_t i = 0; i < 9; ++i) members[names[i]] = a[i + 1];
      members["APUSHBUTTON"] = rt::Value::array();
      members["ASPECKOD"] = rt::Value::array();
    }
    return {};
  }
};

// A browse's data object (BrowseData): members by name, NIL when unset.
class BrowseDataStandIn : public rt::Object, public Members {
 public:
  std::string className() const override { return "BROWSEDATA"; }
  rt::Value getMember(std::string_view name) override { return get(name, [] { return rt::Value(); }); }
  void setMember(std::string_view name, const rt::Value& v) override { members[rt::upperName(name)] = v; }
};

class DialogStandIn : public gui::Window, public Members {
 public:
  static std::shared_ptr<DialogStandIn> make(const std::string& title = "Form",
                                             gui::Size size = gui::Size{800, 500}) {
    auto w = std::shared_ptr<DialogStandIn>(new DialogStandIn());
    gui::Window::setUpDialog(w, title, gui::Point{10, 10}, size, nullptr);
    w->members = {{"ASTATIC", rt::Value::array()}, {"ASLE", rt::Value::array()}, {"AKODKIF", rt::Value::array()}};
    return w;
  }
  std::string className() const override { return "XbpDialogR"; }
  rt::Value getMember(std::string_view name) override {
    return get(name, [&] { return gui::Window::getMember(name); });
  }
  void setMember(std::string_view name, const rt::Value& v) override { members[rt::upperName(name)] = v; }

 private:
  DialogStandIn() : gui::Window(gui::ControlKind::Dialog, new QWidget(nullptr, Qt::Window)) {}
};

class EntryStandIn : public gui::EntryField, public Members {
 public:
  EntryStandIn() { members = {{"BWHEN", rt::Value()}, {"BVALID", rt::Value()}, {"AHOTKEYS", rt::Value::array()}}; }
  rt::Value getMember(std::string_view name) override {
    return get(name, [&] { return gui::EntryField::getMember(name); });
  }
  void setMember(std::string_view name, const rt::Value& v) override { members[rt::upperName(name)] = v; }
};

class FormTest : public ::testing::Test {
 protected:
  // Functions registered by a test; at its end the program's own function of that name, if
  // any, is registered again.
  void standIn(const std::string& name, rt::NativeFn fn) {
    if (const rt::FunctionInfo* f = rt::findFunction(name)) replaced_.push_back(*f);
    rt::registerFunction(name, std::move(fn));
    standIns_.push_back(name);
  }
  // Takes the program's function of that name away for the test; it comes back at the end.
  void withdraw(const std::string& name) {
    if (const rt::FunctionInfo* f = rt::findFunction(name)) replaced_.push_back(*f);
    rt::unregisterFunction(name);
  }

  // The cell metrics (8 x 16, rows 18 apart from the top less 13), field titles from the
  // descriptor, texts unchanged by the code-page step.
  void standInGeometry() {
    standIn("DEF_FONTWIDTH", [](rt::Args) { return rt::Value(8); });
    standIn("DEF_FONTHEIGHT", [](rt::Args) { return rt::Value(16); });
    standIn("LUJWINDOWS", [](rt::Args) { return rt::Value(false); });
    standIn("TO_852", [](rt::Args a) { return a[1]; });
    standIn("AXBPPOS", [](rt::Args a) {
      auto c = std::dynamic_pointer_cast<gui::Control>(a[1].asObject());
      double h = c ? c->size().height : 0;
      return rt::Value::array({rt::Value::number(a[3].asNumber() * 8), rt::Value::number(h - a[2].asNumber() * 18 - 13)});
    });
    standIn("FEJGEN", [](rt::Args a) {
      if (a[2].isArray()) return elem(a[2], 1);
      return elem(elem(a[1], 2), static_cast<size_t>(a[2].numberOr(0)));
    });
  }

  void SetUp() override {
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                      : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "vab_form_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    rt::publics::clearAll();
    rt::publics::set("R_Nyelv", rt::Value(1));
    form_detail::resetAllTaskState();
    task_ = std::make_unique<rt::Task>("form");
    scope_ = std::make_unique<rt::TaskScope>(*task_);
    rt::setTaskDataDir(root_);
    using table::FieldDef;
    table::createTable(root_ + "/PARTNER.DBF",
                       {FieldDef{"KOD", 'C', 5, 0}, FieldDef{"NEV", 'C', 20, 0}, FieldDef{"OSSZEG", 'N', 10, 2},
                        FieldDef{"KICSI", 'N', 8, 2}, FieldDef{"DB", 'N', 5, 0}, FieldDef{"AKTIV", 'L', 1, 0},
                        FieldDef{"MEGJ", 'M', 10, 0}, FieldDef{"DATUM", 'D', 8, 0},
                        FieldDef{"RCHKSUM", 'C', 30, 0}});
    table::createTable(root_ + "/TELEP.DBF", {FieldDef{"TKOD", 'N', 3, 0}, FieldDef{"TNEV", 'C', 15, 0}});
    // The trailing-empty-line cut of memo texts.
    standIn("MEMORTRIM", [](rt::Args a) {
      std::string t = a[1].stringOr("");
      for (;;) {
        size_t cr = t.rfind("\r\n");
        if (cr == std::string::npos || !rt::alltrim(t.substr(cr + 2)).empty()) break;
        t.resize(cr);
      }
      return rt::Value(t);
    });
    // The record checksum (tests that look at it register their own).
    standIn("R_CHKSUM", [](rt::Args) { return rt::Value("checksum"); });
    // Thousands separators of a numeric picture.
    standIn("B_P_GEN", [](rt::Args a) {
      std::string p = a[1].stringOr("");
      size_t dot = p.find('.');
      std::string intPart = p.substr(0, dot), rest = dot == std::string::npos ? "" : p.substr(dot);
      for (char& c : rest)
        if (c != '.') c = '9';
      std::string out;
      for (size_t i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0) out += ',';
        out += '9';
      }
      return rt::Value(out + rest);
    });
  }

  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    scope_.reset();
    task_.reset();
    for (const auto& n : standIns_) rt::unregisterFunction(n);
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) rt::registerFunction(*it);  // the oldest last
    rt::publics::clearAll();
    form_detail::resetAllTaskState();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Opens PARTNER (area 1) with one record holding the given values by field name.
  table::WorkArea& openPartner() {
    table::OpenSpec o;
    o.file = root_ + "/PARTNER.DBF";
    auto& wa = table::workAreas();
    EXPECT_EQ(wa.use(o, 1), 1);
    wa.select(1);
    return *wa.area(1);
  }
  table::WorkArea& openTelep() {
    table::OpenSpec o;
    o.file = root_ + "/TELEP.DBF";
    auto& wa = table::workAreas();
    EXPECT_EQ(wa.use(o, 2), 2);
    return *wa.area(2);
  }

  std::string root_;
  std::unique_ptr<rt::Task> task_;
  std::unique_ptr<rt::TaskScope> scope_;
  std::vector<std::string> standIns_;
  std::vector<rt::FunctionInfo> replaced_;
};

// A field description with a field number and the given further elements.
inline rt::Value spec(rt::Value ref, std::vector<rt::Value> rest = {}) {
  rest.insert(rest.begin(), std::move(ref));
  return rt::Value::array(std::move(rest));
}

}  // namespace generated_form
}  // namespace vab::testing
