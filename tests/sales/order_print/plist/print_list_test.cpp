// The order and offer print list: what the browse is given (table, order, title of its own,
// columns with the deadline, nothing editable, start at the last record), what each key calls
// and with what, the export and mail keys only where the mail library, the internet library,
// the templates and the export routine are all there, the mail of a missing document refused
// with its path, the document path in any letter case, and the template tests kept for the run.
#include "sales/order_print/print_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <sstream>

#include "../../sales_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/named_stand_in.h"
#include "sales/order_print/print_tables.h"
#include "util/byname.h"
#include "util/libraries.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using sales::order_print::RENDOUTFILE;
using sales::order_print::VANEXCELVI;
using sales::order_print::VANWORDVI;
using sales::order_print::VISSZNYOM;

constexpr int kF2 = -1, kF4 = -3, kF5 = -4, kF6 = -5, kF7 = -6, kF9 = -8;

std::string text(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v))); }

// What one browse was given.
struct Seen {
  std::string alias, title, help, descTitle, taskTitle;
  int order = 0;
  bool offerTables = false;
  Value args;
  std::map<int, Value> keys;
};

// The mail library as a module of the program (or none), for the time of a test; what was
// registered before comes back.
class MailLibrary {
 public:
  explicit MailLibrary(std::optional<std::map<std::string, rt::NativeFn>> fns) : kept_(libraryModuleFunctions("TOLMEK")) {
    if (!fns) {
      unregisterLibraryModule("TOLMEK");
      return;
    }
    fns->emplace("KMAILFOGAD", [](rt::Args) { return Value::array(); });
    registerLibraryModule("TOLMEK", std::move(*fns));
  }
  ~MailLibrary() {
    if (kept_.empty()) unregisterLibraryModule("TOLMEK");
    else registerLibraryModule("TOLMEK", kept_);
  }
  MailLibrary(const MailLibrary&) = delete;
  MailLibrary& operator=(const MailLibrary&) = delete;

 private:
  std::map<std::string, rt::NativeFn> kept_;
};

// An environment setting for the time of a test.
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* v = std::getenv(name)) kept_ = v;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvSetting() {
    if (kept_) ::setenv(name_, kept_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> kept_;
};

class PrintList : public SalesTest {
 protected:
  void SetUp() override {
    sales::order_print::print_list_detail::resetTemplateTests();
    makeDataDir("visszny");
    open_ = true;
  }
  // The data directory with `markers` and `folders` made first, then the tables described.
  void open(const std::vector<std::string>& markers = {}, const std::vector<std::string>& folders = {}) {
    for (const std::string& f : folders) fs::create_directories(data_ / f);
    for (const std::string& m : markers) std::ofstream(data_ / m) << "x";
    openDataDir();
    for (int k : {kF2, kF4, kF5, kF6, kF7, kF9}) util::callIfExists("SETKEY_R", {Value(k), Value()});
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PRNEV", Value("Első")}}});
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(50)}, {"RVEVOKOD", Value(1)}, {"RSZALLDAT", Value(ymd(2025, 3, 20))}},
                                          {{"RRENDSZAM", Value(51)}, {"RVEVOKOD", Value(1)}}});
    seedTable("rendfeja", std::vector<Row>{{{"RRENDSZAM", Value(70)}, {"RVEVOKOD", Value(1)}}});
    table::workAreas().closeAll();
  }
  void TearDown() override {
    sales::order_print::print_list_detail::resetTemplateTests();
    SalesTest::TearDown();
  }
  // The list, and the last record it was given; `during` runs the clerk's keys meanwhile.
  Seen list(bool offer) {
    seen.reset();
    VISSZNYOM(Value(offer));
    EXPECT_TRUE(seen.has_value()) << "no browse";
    return seen.value_or(Seen{});
  }
  // Stands on the record with order number `number` and runs a key's block there.
  static Value press(const Value& blk, int number) {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet(2).numberOr(0) == number) break;
    return blk.asBlock()->call(rt::Args());
  }
  static Value arg(const Seen& s, size_t n) { return s.args.asArray()->size() >= n ? s.args.asArray()->at(n) : Value(); }

  std::optional<Seen> seen;
  std::function<void(Seen&)> during;
  std::vector<std::string> calls, messages;
  NamedStandIn browse_{"KODBROWSE", [this](rt::Args a) {
                         Seen s;
                         table::WorkArea* w = table::workAreas().currentArea();
                         s.alias = w->alias();
                         s.order = w->order();
                         s.offerTables = sales::order_print::printTables().offer;
                         std::vector<Value> given;
                         for (size_t i = 1; i <= a.count(); ++i) given.push_back(a[i]);
                         s.args = Value::array(std::move(given));
                         s.title = a[3].asArray()->at(1).stringOr("");
                         s.help = a[3].asArray()->at(2).stringOr("");
                         // The shared descriptor's own head, and the descriptor as this task sees it.
                         s.descTitle = a[1].asArray()->at(1).asArray()->at(2).stringOr("");
                         s.taskTitle = TableDesc(a[1]).title();
                         for (int k : {kF2, kF4, kF5, kF6, kF7, kF9})
                           if (const Value b = rt::callFunction("SETKEY_R", {Value(k)}); b.isBlock()) s.keys[k] = b;
                         if (during) during(s);
                         seen = s;
                         return Value();
                       }};
  NamedStandIn letter_{"LEVELP", [this](rt::Args a) {
                         calls.push_back("LEVELP " + text(a[1]) + (a[2].logicalOr(false) ? " T" : " F"));
                         return Value();
                       }};
  NamedStandIn form_{"RENDFKARB", [this](rt::Args a) {
                       calls.push_back("RENDFKARB " + text(a[1]) + " " + text(a[2]) + (a[3].logicalOr(false) ? " T" : " F"));
                       return Value(true);
                     }};
  NamedStandIn box_{"RMESSAGEBOX", [this](rt::Args a) {
                      messages.push_back(a[3].stringOr(""));
                      return Value();
                    }};
  bool open_ = false;
};

TEST_F(PrintList, OrdersAndOffersGetTheirTablesTitleColumnsAndKeys) {
  open();
  rt::publics::set("R_Nyelv", 1);
  // A key the caller had bound comes back when the list closes.
  const Value mine(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
  util::callIfExists("SETKEY_R", {Value(kF4), mine});
  during = [](Seen& s) {
    press(arg(s, 12), 70);
    press(s.keys.at(kF4), 70);
    press(s.keys.at(kF5), 70);
  };
  const Seen offers = list(true);
  EXPECT_EQ(rt::upper(offers.alias), "RENDFEJA");
  EXPECT_TRUE(offers.offerTables);
  EXPECT_EQ(offers.order, 1);
  EXPECT_EQ(offers.title, "Ajánlatok");
  // The title is the list's own: the shared descriptor keeps its own.
  EXPECT_EQ(offers.taskTitle, "Ajánlatok");
  EXPECT_EQ(offers.descTitle, "Ajánlatfej");
  EXPECT_EQ(TableDesc(rt::publics::get("rendfeja")).title(), "Ajánlatfej");
  EXPECT_EQ(calls, (std::vector<std::string>{"LEVELP 70 T", "LEVELP 70 T", "RENDFKARB 70 4 T"}));
  EXPECT_EQ(offers.help.substr(offers.help.find(",Nyomtatás")), ",Nyomtatás:Enter,Szállító:F4,Megnéz:F5,Nyomtatás pozícionálás:F6");
  EXPECT_EQ(offers.keys.count(kF7) + offers.keys.count(kF9) + offers.keys.count(kF2), 0u);
  const Value back = util::callIfExists("SETKEY_R", {Value(kF4)});
  EXPECT_TRUE(back.isBlock() && back.asBlock().get() == mine.asBlock().get());

  // Orders: the columns, the sixth the deadline; the window; nothing editable; the newest last.
  during = nullptr;
  const Seen orders = list(false);
  EXPECT_EQ(rt::upper(orders.alias), "RENDFEJ");
  EXPECT_EQ(orders.title, "Megrendelések");
  const rt::Array& cols = *arg(orders, 4).asArray();
  ASSERT_EQ(cols.size(), 8u);
  EXPECT_EQ(cols.at(1).numberOr(0), 2);
  EXPECT_EQ(cols.at(2).numberOr(0), 3);
  EXPECT_EQ(cols.at(3).asArray()->at(2).numberOr(0), 7);
  EXPECT_EQ(cols.at(3).asArray()->at(3).numberOr(0), 3);
  EXPECT_EQ(cols.at(4).numberOr(0), 6);
  EXPECT_EQ(cols.at(6).numberOr(0), 8);  // the delivery deadline
  EXPECT_EQ(cols.at(7).asArray()->at(2).numberOr(0), 9);
  EXPECT_EQ(cols.at(8).numberOr(0), 13);
  const rt::Array& edits = *arg(orders, 14).asArray();
  ASSERT_EQ(edits.size(), 8u);
  for (const Value& e : edits.items) EXPECT_FALSE(e.logicalOr(true));
  const rt::Array& win = *arg(orders, 2).asArray();
  EXPECT_EQ(win.at(1).numberOr(0), 1);
  EXPECT_EQ(win.at(3).numberOr(0), 22);
  EXPECT_EQ(win.at(4).numberOr(0), 79);
  EXPECT_EQ(arg(orders, 3).asArray()->at(3).asBlock()->source(), "{||KBrGoBottom()}");
  EXPECT_FALSE(sales::order_print::printTables().offer);

  // English.
  rt::publics::set("R_Nyelv", 3);
  const Seen english = list(false);
  EXPECT_EQ(english.title, "Orders");
  EXPECT_NE(english.help.find(",Print:Enter,Waybill:F4,View:F5,Print positioning:F6"), std::string::npos);
}

TEST_F(PrintList, CostEstimatesTakeEnterByNameTheDeliveryNoteStaysTheLetter) {
  open({"KOLTSEGV.TXT"});
  during = [](Seen& s) {
    press(arg(s, 12), 51);
    press(s.keys.at(kF4), 51);
  };
  NamedStandIn estimate("KTGVPRN", [this](rt::Args a) {
    calls.push_back("KTGVPRN " + text(a[1]) + (a[2].logicalOr(false) ? " T" : " F"));
    return Value();
  });
  list(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"KTGVPRN 51 F", "LEVELP 51 F"}));
}

TEST_F(PrintList, ExportAndMailKeysOnlyWhereEverythingTheyNeedIsThere) {
  struct Case {
    const char* what;
    bool library, internet;
    std::vector<std::string> folders, markers;
    const char* routine;  // registered by name ("" none), or "module:" + name in the mail library
    const char* helpTail;
    bool f7, f9;
  } cases[] = {
      {"word, routine registered", true, true, {"renddoc"}, {}, "WordVNyom",
       ",F7:Megrendelés Word-be,F9:Megrendelés elküldés mail-ben", true, true},
      {"word, routine in the mail library", true, true, {"RendDoc"}, {}, "module:WORDVNYOM",
       ",F7:Megrendelés Word-be,F9:Megrendelés elküldés mail-ben", true, true},
      {"word, no routine", true, true, {"renddoc"}, {}, "", ",F9:Megrendelés elküldés mail-ben", false, true},
      {"excel template", true, true, {"_excel/minta"}, {"_excel/minta/rend.xls"}, "ExcVNyom", ",F7:Megrendelés Excel-be", true, false},
      {"excel, no routine", true, true, {"_Excel/Minta"}, {"_Excel/Minta/REND.XLS"}, "", "", false, false},
      {"neither template", true, true, {}, {}, "WordVNyom", "", false, false},
      {"no mail library", false, true, {"renddoc"}, {}, "WordVNyom", "", false, false},
      {"no internet library", true, false, {"renddoc"}, {}, "WordVNyom", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    open(c.markers, c.folders);
    std::vector<std::string> exported;
    auto exportFn = [&exported](rt::Args a) {
      std::string s;
      for (size_t i = 1; i <= a.count(); ++i) s += (i > 1 ? "," : "") + (a[i].isLogical() ? std::string(a[i].asLogical() ? "T" : "F") : text(a[i]));
      exported.push_back(s);
      return Value();
    };
    const std::string routine = c.routine;
    std::optional<NamedStandIn> registered;
    std::map<std::string, rt::NativeFn> moduleFns;
    if (routine.starts_with("module:")) moduleFns.emplace(routine.substr(7), exportFn);
    else if (!routine.empty()) registered.emplace(routine, exportFn);
    const MailLibrary library(c.library ? std::optional(moduleFns) : std::nullopt);
    EnvSetting internet("VAB_ASINET", c.internet ? nullptr : "0");
    during = [](Seen& s) {
      if (s.keys.count(kF7)) press(s.keys.at(kF7), 50);
    };
    const Seen s = list(false);
    EXPECT_EQ(s.help.substr(s.help.find(":F6") + 3), c.helpTail);
    EXPECT_EQ(s.keys.count(kF7) == 1, c.f7);
    EXPECT_EQ(s.keys.count(kF9) == 1, c.f9);
    if (c.f7) {
      EXPECT_EQ(exported, (std::vector<std::string>{routine.find("Exc") != std::string::npos ? "50,,F,F" : "50,F"}));
    }
  }
}

TEST_F(PrintList, TheExportHelpCutsTheTitleByLanguage) {
  open({}, {"renddoc"});
  NamedStandIn word("WordVNyom", [](rt::Args) { return Value(); });
  const MailLibrary library(std::map<std::string, rt::NativeFn>{});
  struct Case {
    int lang;
    bool offer;
    const char* help;
  } cases[] = {{1, true, ",F7:Ajánlat Word-be"}, {2, false, ",F7:Bestellung in Word"}, {3, false, ",F7:Order to Word document"},
               {3, true, ",F7:Offer to Word document"}};
  for (const Case& c : cases) {
    rt::publics::set("R_Nyelv", c.lang);
    const Seen s = list(c.offer);
    EXPECT_NE(s.help.find(std::string(c.help) + ",F9:Megrendelés elküldés mail-ben"), std::string::npos) << s.help;
  }
}

TEST_F(PrintList, MailSendsTheOrdersDocumentOrNamesTheMissingOne) {
  open({}, {"renddoc"});
  const MailLibrary library(std::map<std::string, rt::NativeFn>{});
  std::vector<std::string> mailed;
  during = [](Seen& s) { press(s.keys.at(kF9), 50); };
  // No document: the path is named and no mail dialog opens.
  list(false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find((data_ / "renddoc" / "RA50.doc").string()), std::string::npos) << messages[0];
  // A document, but no mail in this edition: said.
  std::ofstream(data_ / "renddoc" / "RM50.doc") << "doc";
  messages.clear();
  {
    NamedAbsence noMail("MAILADAT");
    list(false);
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("nem érhető el"), std::string::npos);
  // The mail by name, with the document and the number.
  NamedStandIn mail("MAILADAT", [&mailed](rt::Args a) {
    mailed.push_back(a[1].stringOr("") + " " + text(a[2]));
    return Value();
  });
  messages.clear();
  list(false);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(mailed, (std::vector<std::string>{(data_ / "renddoc" / "RM50.doc").string() + " 50"}));
}

TEST_F(PrintList, TheDocumentPathTakesHungarianThenGermanThenTheEnglishName) {
  open({}, {"RendDoc"});
  const fs::path folder = data_ / "RendDoc";
  struct Case {
    const char* what;
    bool offer;
    std::vector<std::string> files;
    const char* expected;
  } cases[] = {
      {"offer, German only", true, {"AN70.doc"}, "AN70.doc"},
      {"offer, German in other letters", true, {"an70.DOC"}, "an70.DOC"},
      {"order, Hungarian and English", false, {"RA50.doc", "RM50.doc"}, "RM50.doc"},
      {"order, none", false, {}, "RA50.doc"},
      {"another order's document", false, {"RM51.doc"}, "RA50.doc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    for (const std::string& f : c.files) std::ofstream(folder / f) << "doc";
    ASSERT_TRUE(DBSELECT(rt::publics::get(c.offer ? "rendfeja" : "rendfej"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTop();
    EXPECT_EQ(RENDOUTFILE(), (folder / c.expected).string());
  }
}

TEST_F(PrintList, TemplateTestsAreFoundInAnyCaseAndKeptForTheRun) {
  open({}, {"RENDDOC"});
  const std::string start = fs::current_path().string();
  EXPECT_TRUE(VANWORDVI());
  EXPECT_FALSE(VANEXCELVI());
  // Made while the program runs: seen at the next start only.
  fs::remove(data_ / "RENDDOC");
  fs::create_directories(data_ / "_EXCEL" / "MINTA");
  std::ofstream(data_ / "_EXCEL" / "MINTA" / "A.XLS") << "x";
  EXPECT_TRUE(VANWORDVI());
  EXPECT_FALSE(VANEXCELVI());
  sales::order_print::print_list_detail::resetTemplateTests();
  EXPECT_FALSE(VANWORDVI());
  EXPECT_TRUE(VANEXCELVI());
  // A file named like the folder is no folder.
  sales::order_print::print_list_detail::resetTemplateTests();
  std::ofstream(data_ / "renddoc") << "x";
  EXPECT_FALSE(VANWORDVI());
  EXPECT_EQ(fs::current_path().string(), start);  // found without a change of directory
}

TEST_F(PrintList, PositionKeyWritesTheLettersStartRowAndColumn) {
  open();
  std::vector<Value> binds;
  std::string title;
  NamedStandIn opened("ABLAKNYIT", [&title](rt::Args a) {
    title = a[2].asArray()->at(1).stringOr("");
    return Value();
  });
  NamedStandIn closed("ABLAKZAR", [](rt::Args) { return Value(); });
  NamedStandIn say("SAYGEN", [](rt::Args) { return Value(); });
  NamedStandIn get("GETGEN", [&binds](rt::Args a) {
    binds.push_back(a[8]);
    return Value();
  });
  std::vector<double> shown;
  NamedStandIn read("READMODALR", [&](rt::Args) {
    for (const Value& b : binds) shown.push_back(rt::evalBlock(b, {}).numberOr(-1));
    Value row(5), col(8);
    rt::evalBlock(binds.at(0), std::span<Value>(&row, 1));
    rt::evalBlock(binds.at(1), std::span<Value>(&col, 1));
    return Value(3);  // accepted
  });
  during = [](Seen& s) { press(s.keys.at(kF6), 50); };
  list(false);
  EXPECT_EQ(title, "Nyomtatás pozícionálása");
  EXPECT_EQ(shown, (std::vector<double>{3, 4}));  // the defaults
  std::ifstream in(data_ / "PRRENDAJ.TXT", std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), "5\r\n8");
}

}  // namespace
}  // namespace vab::testing
