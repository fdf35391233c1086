// A new invoice's lines and an invoice from delivery notes as a clerk meets them, over a data
// directory made as `vab --create-data` makes it, on 14 March 2025, with article 123 at 1000
// (VAT "27") and 10 of it in stock at site 1, and the customers 1 and 2. The menu rows start the
// real header editor, line editor, delivery-note list and note invoicing; the real checks,
// totals, numbering and stock posting run. The screen-bound parts are played by stand-ins that
// type and answer as the clerk would: the header form and the line form (each entry left
// through its own check, the form's entries bound to its values as the form binds them), the
// line browse, the note list's browse, the price box and the message boxes. Two workstations
// are two processes that save or invoice at once. python3-dbf reads the tables back.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/dict/create.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

constexpr int kF5 = -4, kF6 = -5;

// An entry of a form as the form generator binds it: it shows and sets element `slot` of the
// form's values (aGet), carries its subscript, and counts as changed in this visit.
class BoundEntry : public rt::Object {
 public:
  explicit BoundEntry(int slot) : slot_(slot) { members_["SUBSCRIPT"] = Value::array({Value(slot)}); }
  std::string className() const override { return "BOUNDENTRY"; }
  rt::Value getMember(std::string_view name) override {
    const std::string n = rt::upper(name);
    if (n == "CHANGED") return Value(true);
    const auto it = members_.find(n);
    return it == members_.end() ? Value() : it->second;
  }
  void setMember(std::string_view name, const rt::Value& v) override { members_[rt::upper(name)] = v; }
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upper(name);
    Value* values = rt::varRef("aGet");
    if (!values || !values->isArray() || values->asArray()->size() < static_cast<size_t>(slot_)) return Value();
    Value& v = values->asArray()->items[static_cast<size_t>(slot_ - 1)];
    if (n == "SETDATA" || n == "VARPUT") v = a[1];
    return n == "GETDATA" || n == "VARGET" || n == "CURRENTVAL" ? v : Value();
  }

 private:
  int slot_;
  std::map<std::string, rt::Value> members_;
};

// The form over `specs` (each an array whose first element is the field's slot, or a display
// spec whose fourth element is) as the generator shows it: one bound entry per slot, in the
// form's list of entries. Typing a value puts it into the entry, and leaving the entry runs its
// check (element `validAt` of its spec). False when the check refuses it.
class StandInForm {
 public:
  StandInForm(rt::PrivateScope& scope, const Value& specs, size_t validAt) : specs_(specs), validAt_(validAt) {
    std::vector<Value> list;
    for (const Value& s : specs.asArray()->items) {
      const int slot = slotOf(s);
      if (slot <= 0) continue;
      auto e = std::make_shared<BoundEntry>(slot);
      entries_[slot] = e;
      list.push_back(Value(rt::ObjectPtr(e)));
    }
    scope.declare("GetList", Value::array(std::move(list)));
  }
  bool type(int slot, const Value& typed) {
    Value* values = rt::varRef("aGet");
    if (!values || !values->isArray() || static_cast<int>(values->asArray()->size()) < slot) return false;
    values->asArray()->items[static_cast<size_t>(slot - 1)] = typed;
    const auto it = entries_.find(slot);
    if (it == entries_.end()) {
      ADD_FAILURE() << "the form has no entry for " << slot;
      return false;
    }
    Value check;
    for (const Value& s : specs_.asArray()->items)
      if (slotOf(s) == slot && s.asArray()->size() >= validAt_) check = s.asArray()->at(validAt_);
    form::SETOGETACTIVE(Value(rt::ObjectPtr(it->second)));
    const bool ok = !check.isBlock() || rt::evalBlock(check).logicalOr(false);
    form::SETOGETACTIVE(Value());
    return ok;
  }
  // The slot of the entry whose display spec has this heading; 0 when none.
  int slotHeaded(const std::string& heading) const {
    for (const Value& s : specs_.asArray()->items) {
      const Value what = s.isArray() && !s.asArray()->items.empty() ? s.asArray()->at(1) : Value();
      if (what.isArray() && what.asArray()->size() >= 4 && rt::rtrim(what.asArray()->at(1).stringOr("")) == heading)
        return static_cast<int>(what.asArray()->at(4).numberOr(0));
    }
    return 0;
  }

 private:
  static int slotOf(const Value& s) {
    if (!s.isArray() || s.asArray()->items.empty()) return 0;
    const Value what = s.asArray()->at(1);
    if (what.isNumeric()) return static_cast<int>(what.asNumber());
    if (what.isArray() && what.asArray()->size() >= 4) return static_cast<int>(what.asArray()->at(4).numberOr(0));
    return 0;
  }
  Value specs_;
  size_t validAt_;
  std::map<int, std::shared_ptr<BoundEntry>> entries_;
};

// A message box as the clerk saw it: its title and text.
struct Box {
  std::string title, text;
};

// Two workstations as two processes over the same data directory: each runs `station`, which
// calls the function it is given where both must have arrived before either goes on, and
// answers a line of report. The reports, in no particular order; a station that stopped or
// failed a check says so in its report.
using Station = std::function<std::string(const std::function<void()>& together)>;
std::vector<std::string> twoStations(const Station& station) {
  table::workAreas().closeAll();
  int ready[2], go[2], said[2];
  if (::pipe(ready) != 0 || ::pipe(go) != 0 || ::pipe(said) != 0) {
    ADD_FAILURE() << "no pipes";
    return {};
  }
  std::vector<pid_t> pids;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      ::close(said[0]);
      // The access layer's retry question under a lock held longer than it waits: retried.
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      std::string report = station([&] {
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
      });
      if (::testing::Test::HasFailure()) report += " (a check failed in the station)";
      report += "\n";
      (void)!::write(said[1], report.data(), report.size());
      ::_exit(0);
    }
    pids.push_back(pid);
  }
  ::close(ready[1]);
  ::close(go[0]);
  ::close(said[1]);
  // Both at the meeting point (a station that stopped before it is waited for no longer than
  // a loaded machine needs), then both let on at once.
  int arrived = 0;
  for (pollfd p{ready[0], POLLIN, 0}; arrived < 2 && ::poll(&p, 1, 180000) > 0;) {
    char c;
    if (::read(ready[0], &c, 1) != 1) break;
    ++arrived;
  }
  EXPECT_EQ(arrived, 2) << "a station did not reach the meeting point";
  (void)!::write(go[1], "gg", 2);
  ::close(go[1]);
  std::string got;
  for (char buf[512];;) {
    const ssize_t n = ::read(said[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  for (pid_t p : pids) {
    int status = 0;
    ::waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a station ended abnormally";
  }
  ::close(ready[0]);
  ::close(said[0]);
  std::vector<std::string> reports;
  for (size_t at = 0, nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1) reports.push_back(got.substr(at, nl - at));
  EXPECT_EQ(reports.size(), 2u) << got;
  return reports;
}

class DocumentLinesAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::freshDir("vab-accept-lines");
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    // The installation keeps delivery notes.
    testing::addCatalogueTables(dir_, {"SZALLFEJ", "SZALLTET"});
    testing::startIn(dir_);
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    testing::useWorkDir(dir_);
    rt::publics::set("nTphKod", Value(1));
    testing::seedFields("fizmod", {{{"FIKOD", Value("ÁT")}, {"FINEV", Value("Átutalás")}, {"FINAP", Value(8)}}});
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PRNEV", Value("Teszt")}, {"PORSZ", Value("HU")},
                                     {"PFIZMOD", Value("ÁT")}},
                                    {{"PSZAM", Value(2)}, {"PNEV", Value("Másik Kft.")}, {"PRNEV", Value("Másik")}, {"PORSZ", Value("HU")},
                                     {"PFIZMOD", Value("ÁT")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("123")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(1000, 2)}, {"AELSZAR", Value::number(600, 2)}}});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("123")}, {"RNYITOKM", Value::number(10, 3)}}});
    table::workAreas().closeAll();

    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back({a[2].stringOr(""), a[3].stringOr("")});
      for (const auto& [start, answer] : answers)
        if (a[3].stringOr("").starts_with(start) || a[2].stringOr("").starts_with(start)) return Value(answer);
      return Value("");
    });
    // The print question: not printed.
    rt::registerFunction("MMG", [this](rt::Args a) {
      boxes.push_back({"MMG", std::to_string(static_cast<int>(a[1].numberOr(0)))});
      return Value(false);
    });
    // The price box: its title and rows; the clerk takes the first price.
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      priceBoxes.push_back(a[3].stringOr(""));
      std::string rows;
      if (a[1].isArray())
        for (const Value& r : a[1].asArray()->items)
          rows += (rows.empty() ? "" : ",") + std::string(rt::alltrim(r.isArray() ? r.asArray()->at(1).stringOr("") : r.stringOr("")));
      prices.push_back(rows);
      return Value(1);
    });
    for (const char* n : {"MENUZAR", "ABLAKZAR", "MOZIZ", "MUKJELZ", "SAYGEN", "HELPCOLLECT"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKNYIT", [](rt::Args) { return Value("WIN"); });
  }
  void TearDown() override {
    ::unsetenv("VAB_WORK_DIR");
    form::SETOGETACTIVE(Value());
    testing::leaveDataDir(dir_);
  }

  // A key pressed in the browse: its hot-key block runs.
  static void press(int key) { rt::evalBlock(SETKEY_R(key)); }
  // The stock table as python3-dbf reads it: "site|article|opening + in - out" per record.
  std::string stock() const {
    std::string out;
    for (const std::string& row : testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RNYITOKM,RNOVEKM,RCSOKKM")) {
      std::vector<std::string> cells;
      for (size_t at = 0;;) {
        const size_t bar = row.find('|', at);
        cells.push_back(row.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
      if (cells.size() < 5) return "unreadable: " + row;
      // An amount never written reads as None.
      auto amount = [](const std::string& c) { return c == "None" ? 0.0 : rt::val(c).value; };
      out += (out.empty() ? "" : ";") + cells[0] + "|" + cells[1] + "|" +
             rt::fixedText(amount(cells[2]) + amount(cells[3]) - amount(cells[4]), 0);
    }
    return out;
  }
  bool asked(const std::string& text) const {
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.title == text || b.text == text; });
  }
  std::string allBoxes() const {
    std::string s;
    for (const Box& b : boxes) s += "[" + b.title + " / " + b.text + "] ";
    return s;
  }

  fs::path dir_;
  std::vector<std::pair<std::string, std::string>> answers;  // a box's title or text start, the answer
  std::vector<Box> boxes;
  std::vector<std::string> priceBoxes, prices;  // each price box's title and its rows
};

// --- A new invoice ------------------------------------------------------------------------------

class NewInvoiceLines : public DocumentLinesAcceptance {
 protected:
  void SetUp() override {
    DocumentLinesAcceptance::SetUp();
    // The header form: the site, the customer (who pays by transfer), the dates; saved.
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      rt::PrivateScope scope;
      StandInForm form(scope, a[4], 3);
      const std::vector<std::pair<int, Value>> typing{{23, Value(1)}, {5, Value(1)}, {6, Value(1)}, {10, Value("ÁT")},
                                                      {2, Value(rt::clock::today())}, {3, Value(rt::clock::today())}};
      for (const auto& [slot, typed] : typing)
        if (!form.type(slot, typed)) {
          ADD_FAILURE() << "the header form refused field " << slot << "; " << allBoxes();
          return Value(27);
        }
      provisional = util::varValue("aGet").asArray()->at(1).stringOr("");
      return Value(3);
    });
    // The line browse: each call runs the clerk's next step on it.
    rt::registerFunction("TETBROWSE", [this](rt::Args a) {
      ++browses;
      keyHelp = a[3].isArray() && a[3].asArray()->size() >= 2 ? a[3].asArray()->at(2).stringOr("") : "";
      int key = 27;
      Value r;
      if (!steps.empty()) {
        auto step = steps.front();
        steps.erase(steps.begin());
        r = step(a, key);
      }
      if (a.count() >= 17) a.ref(17) = Value(key);
      return r;
    });
  }

  // The clerk types a line into the browse's current line through the line form: the article,
  // its warehouse and the quantity, each entry left through its check; then the line's values
  // beside it and the footers.
  void typeLine(const char* article, double qty) {
    table::WorkArea* work = table::workAreas().currentArea();
    ASSERT_TRUE(work);
    const int fc = work->fieldCount();
    rt::PrivateScope scope;
    std::vector<Value> values(static_cast<size_t>(fc + 25));
    for (int f = 1; f <= fc; ++f) values[static_cast<size_t>(f - 1)] = work->fieldGet(f);
    scope.declare("aGet", Value::array(std::move(values)));
    const Value specs = util::varValue("TBFldVez");
    ASSERT_TRUE(specs.isArray());
    StandInForm form(scope, specs, 3);
    const int warehouse = work->fieldPos("STRAKTAR");
    std::vector<std::pair<int, Value>> typing{{3, Value(rt::padr(article, 14))}};
    if (warehouse > 0) typing.push_back({warehouse, Value(1)});
    typing.push_back({4, Value::number(qty, 2)});
    for (const auto& [slot, typed] : typing) ASSERT_TRUE(form.type(slot, typed)) << "entry " << slot << "; " << allBoxes();
    const Value aGet = util::varValue("aGet");
    for (const char* heading : {"Nettó érték", "ÁFA érték", "Bruttó érték"}) {
      const int slot = form.slotHeaded(heading);
      ASSERT_GT(slot, 0) << heading;
      lineValues.push_back(aGet.asArray()->at(static_cast<size_t>(slot)));
    }
    // The form's values written into the line, as the browse writes them when it is accepted.
    ASSERT_TRUE(work->dbrlock(work->recNo()));
    for (int f = 1; f <= fc; ++f)
      if (!aGet.asArray()->at(static_cast<size_t>(f)).isNil()) work->fieldPut(f, aGet.asArray()->at(static_cast<size_t>(f)));
    work->commit();
    work->unlockAll();
    for (const Value& s : util::varValue("aTetSumBlock").asArray()->items) {
      Value none;
      footers.push_back(std::string(rt::alltrim(rt::evalBlock(s.asArray()->at(2), std::span<Value>(&none, 1)).stringOr(""))));
      footerColumns.push_back(static_cast<int>(s.asArray()->at(1).numberOr(0)));
    }
  }
  using Step = std::function<Value(rt::Args, int&)>;
  std::vector<Step> steps;
  int browses = 0;
  std::string keyHelp, provisional;
  std::vector<Value> lineValues;
  std::vector<std::string> footers;
  std::vector<int> footerColumns;
};

TEST_F(NewInvoiceLines, ALineOfTwoIsValuedNumberedAndPostedToStock) {
  answers = {{"Készletmódosítás következik !", "I"}};
  steps = {[this](rt::Args a, int& key) {
    typeLine("123", 2);
    // F6 on the line: the price box.
    press(kF6);
    key = 10;
    return rt::evalBlock(a[6]);
  }};
  testing::runMenuRow("SzfFelv(.F.,.F.,.F.)");
  EXPECT_EQ(browses, 1);
  EXPECT_NE(keyHelp.find(",F6:Árak"), std::string::npos) << keyHelp;
  ASSERT_EQ(lineValues.size(), 3u);
  EXPECT_EQ(lineValues[0].numberOr(-1), 2000.0);
  EXPECT_EQ(lineValues[1].numberOr(-1), 540);
  EXPECT_EQ(lineValues[2].numberOr(-1), 2540);
  EXPECT_EQ(footers, (std::vector<std::string>{"2000.00", "540.00", "2540.00"}));
  // The sums stand under the net, VAT and gross columns of a line table with a warehouse.
  EXPECT_EQ(footerColumns, (std::vector<int>{8, 11, 12}));
  // The price box after the article, then on F6: the article's four sale prices.
  EXPECT_EQ(priceBoxes, (std::vector<std::string>{"Árak", "Árak"}));
  EXPECT_EQ(prices, (std::vector<std::string>{"1000.00,0.00,0.00,0.00", "1000.00,0.00,0.00,0.00"}));
  // Leaving asked for the stock change once; then the print question.
  EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](const Box& b) { return b.title == "Készletmódosítás következik !"; }), 1)
      << allBoxes();
  EXPECT_FALSE(asked("Kilépés stornozással")) << allBoxes();

  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZALLDAT,VEVOKOD,FIZETOKOD,FIZETMOD,SZOSSZEG,LKESZ,KTELEPKOD");
  ASSERT_EQ(heads.size(), 1u) << allBoxes();
  const std::string number = heads[0].substr(0, heads[0].find('|'));
  ASSERT_FALSE(number.empty());
  // The final number is the one the form showed: no other invoice took it.
  EXPECT_EQ(number, std::string(rt::alltrim(provisional)));
  EXPECT_EQ(heads[0], number + "|2025-03-14|1|1|ÁT|2540.0|2|1");
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY,ELEGYSAR,STRAKTAR,SZTAFA"),
            std::vector<std::string>{number + "|1|123|2.0|1000.0|1|27"});
  EXPECT_EQ(stock(), "1|123|8");
  for (const auto& e : fs::directory_iterator(dir_ / "WORK")) ADD_FAILURE() << e.path() << " left behind";
}

// After a saved invoice another new one is typed and left with Esc: the clerk is asked whether to
// leave cancelling it, answers no correction, and nothing of it is kept.
TEST_F(NewInvoiceLines, AnotherNewInvoiceLeftWithEscKeepsNothing) {
  answers = {{"Készletmódosítás következik !", "I"}, {"Stornozás következik !", "N"}};
  steps = {[this](rt::Args a, int& key) {
             typeLine("123", 2);
             key = 10;
             return rt::evalBlock(a[6]);
           },
           [this](rt::Args, int& key) {
             typeLine("123", 3);
             key = 27;
             return Value();
           }};
  testing::runMenuRow("SzfFelv(.F.,.F.,.F.)");
  const auto first = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZOSSZEG");
  ASSERT_EQ(first.size(), 1u) << allBoxes();
  const auto firstLines = testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY");
  const size_t before = boxes.size();
  testing::runMenuRow("SzfFelv(.F.,.F.,.F.)");
  EXPECT_EQ(browses, 2);
  const std::vector<Box> second(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end());
  ASSERT_EQ(second.size(), 1u) << allBoxes();
  EXPECT_EQ(second[0].title, "Kilépés stornozással");
  EXPECT_EQ(second[0].text, "Stornozás következik !|Vissza kíván térni a javításhoz ?");
  // Its line was valued as typed before it was dropped.
  ASSERT_EQ(lineValues.size(), 6u);
  EXPECT_EQ(lineValues[5].numberOr(-1), 3810);
  EXPECT_EQ(testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZOSSZEG"), first);
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY"), firstLines);
  EXPECT_EQ(stock(), "1|123|8");
  for (const auto& e : fs::directory_iterator(dir_ / "WORK")) ADD_FAILURE() << e.path() << " left behind";
}

// Two workstations type a new invoice of the same article each and save at once: both are
// stored under consecutive numbers, each with its own line, and the stock loses both.
TEST_F(NewInvoiceLines, TwoWorkstationsSavingAtOncePostBothLines) {
  answers = {{"Készletmódosítás következik !", "I"}};
  const auto reports = twoStations([this](const std::function<void()>& together) {
    steps = {[this, &together](rt::Args a, int& key) {
      typeLine("123", 2);
      together();
      key = 10;
      return rt::evalBlock(a[6]);
    }};
    testing::runMenuRow("SzfFelv(.F.,.F.,.F.)");
    return browses == 1 ? std::string("saved") : "browsed " + std::to_string(browses) + "; " + allBoxes();
  });
  for (const std::string& r : reports) EXPECT_EQ(r, "saved");
  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZOSSZEG");
  ASSERT_EQ(heads.size(), 2u);
  std::vector<std::string> numbers;
  for (const std::string& h : heads) {
    numbers.push_back(h.substr(0, h.find('|')));
    EXPECT_EQ(h, numbers.back() + "|2540.0");
  }
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(numbers[0].size(), numbers[1].size());
  EXPECT_EQ(std::stoll(numbers[1]), std::stoll(numbers[0]) + 1) << numbers[0] << " " << numbers[1];
  auto lines = testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY");
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{numbers[0] + "|1|123|2.0", numbers[1] + "|1|123|2.0"}));
  EXPECT_EQ(stock(), "1|123|6");
}

// --- Delivery notes to one invoice --------------------------------------------------------------

class NoteListInvoicing : public DocumentLinesAcceptance {
 protected:
  void SetUp() override {
    DocumentLinesAcceptance::SetUp();
    // SZ1 and SZ2 of payer 1, SZ3 of payer 2, none invoiced; their lines of article 123.
    auto note = [](const char* n, int partner) {
      return testing::FieldValues{{"SZAMLSZAM", Value(n)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
                                  {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}, {"VEVOKOD", Value(partner)},
                                  {"FIZETOKOD", Value(partner)}, {"FIZETMOD", Value("ÁT")}, {"LKESZ", Value(1)}, {"KTELEPKOD", Value(1)}};
    };
    testing::seedFields("szallfej", {note("SZ1", 1), note("SZ2", 1), note("SZ3", 2)});
    auto line = [](const char* n, int item, double qty) {
      return testing::FieldValues{{"SZAMLSZM", Value(n)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value("123")}, {"ELMENNY", Value::number(qty, 2)},
                                  {"ELEGYSAR", Value::number(1000, 2)}, {"STRAKTAR", Value(1)}, {"SZTAFA", Value("27")}};
    };
    testing::seedFields("szalltet", {line("SZ1", 1, 1), line("SZ1", 2, 2), line("SZ2", 1, 3), line("SZ3", 1, 4)});
    table::workAreas().closeAll();
    // The partner prompt: left empty and accepted, so every open note is listed.
    rt::registerFunction("GETGEN", [](rt::Args) { return Value(); });
    rt::registerFunction("READMODALR", [](rt::Args) { return Value(3); });
  }
  // The list's colour pair of column `column` on the note under the cursor.
  static int colour(const Value& colours, int column) {
    const Value pair = rt::evalBlock(colours.asArray()->at(static_cast<size_t>(column)));
    return pair.isArray() ? static_cast<int>(pair.asArray()->at(1).numberOr(0)) : 0;
  }
};

TEST_F(NoteListInvoicing, TwoNotesOfOnePayerMarkedAndInvoicedAnotherPayersNoteRefused) {
  answers = {{"A szállító számlázható ?", "I"}, {"A számlafej adatait ellenőrzi ?", "N"}, {"A számla nyomtatható ?", "N"}};
  std::vector<std::string> listed;
  std::map<std::string, int> markedColour, invoicedColour, afterMarkColour;
  std::vector<Box> onThirdNote;
  bool browsed = false;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    browsed = true;
    table::WorkArea* t = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    const Value notesDesc = a[1];
    table::WorkArea* n = table::workAreas().area(table::workAreas().areaOf(TableDesc(notesDesc).alias()));
    if (!t || !n) {
      ADD_FAILURE() << "no list";
      return Value();
    }
    const Value colours = a[8];
    std::map<std::string, uint32_t> rec;
    for (t->goTop(); !t->eof(); t->skip()) {
      n->goTo(static_cast<uint32_t>(t->fieldGet(t->fieldPos("REKSZAM")).numberOr(0)));
      const std::string no(rt::rtrim(n->fieldGet(1).stringOr("")));
      listed.push_back(no);
      rec[no] = n->recNo();
    }
    auto on = [&](const char* no) {
      n->goTo(rec[no]);
      table::workAreas().select(n->number());
    };
    for (const char* no : {"SZ1", "SZ2"}) {
      on(no);
      press('+');
      markedColour[no] = colour(colours, 2);
    }
    const size_t before = boxes.size();
    on("SZ3");
    press('+');
    afterMarkColour["SZ3"] = colour(colours, 2);
    onThirdNote.assign(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end());
    on("SZ1");
    press(kF5);
    for (const char* no : {"SZ1", "SZ2", "SZ3"}) {
      on(no);
      invoicedColour[no] = colour(colours, 1);
    }
    return Value();
  });
  testing::runMenuRow("SzallLst1()");
  ASSERT_TRUE(browsed) << allBoxes();
  EXPECT_EQ(listed, (std::vector<std::string>{"SZ1", "SZ2", "SZ3"}));
  // Marked notes are highlighted in the second column.
  EXPECT_EQ(markedColour, (std::map<std::string, int>{{"SZ1", 1}, {"SZ2", 1}}));
  ASSERT_EQ(onThirdNote.size(), 1u) << allBoxes();
  EXPECT_EQ(onThirdNote[0].text, "A szállítókon szereplő partner kódok nem egyeznek,|nem vonhatók össze !");
  EXPECT_EQ(afterMarkColour["SZ3"], 3) << "the other payer's note is not marked";
  EXPECT_TRUE(asked("A szállító számlázható ?")) << allBoxes();
  // Invoiced notes stay listed, highlighted in the first column.
  EXPECT_EQ(invoicedColour, (std::map<std::string, int>{{"SZ1", 1}, {"SZ2", 1}, {"SZ3", 3}}));

  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZALLDAT,VEVOKOD,FIZETOKOD,FIZETMOD,SZMEGJ,SZOSSZEG");
  ASSERT_EQ(heads.size(), 1u) << allBoxes();
  const std::string number = heads[0].substr(0, heads[0].find('|'));
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(heads[0], number + "|2025-03-14|1|1|ÁT|SZ1,SZ2 száll.|7620.0");
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY,ELEGYSAR,SZTAFA"),
            (std::vector<std::string>{number + "|1|123|1.0|1000.0|27", number + "|2|123|2.0|1000.0|27", number + "|3|123|3.0|1000.0|27"}));
  EXPECT_EQ(testing::readBack(dir_, "SZALLFEJ", "SZAMLSZAM,LKESZ"), (std::vector<std::string>{"SZ1|9", "SZ2|9", "SZ3|1"}));
  // The notes' stock stays as the notes posted it: the invoice posts none.
  EXPECT_EQ(stock(), "1|123|10");
}

}  // namespace
}  // namespace vab

namespace vab {
namespace {

// Two workstations mark the same two notes and press F5 at once: one invoice is made of them;
// the other station is told the notes are held or invoiced, and writes nothing.
TEST_F(NoteListInvoicing, TwoWorkstationsInvoicingTheSameNotesMakeOneInvoice) {
  answers = {{"A szállító számlázható ?", "I"}, {"A számlafej adatait ellenőrzi ?", "N"}, {"A számla nyomtatható ?", "N"}};
  const auto reports = twoStations([this](const std::function<void()>& together) {
    size_t before = 0;
    rt::registerFunction("KODBROWSE", [&](rt::Args a) {
      table::WorkArea* n = table::workAreas().area(table::workAreas().areaOf(TableDesc(a[1]).alias()));
      for (uint32_t rec : {1u, 2u}) {
        n->goTo(rec);
        table::workAreas().select(n->number());
        press('+');
      }
      together();
      before = boxes.size();
      n->goTo(1);
      table::workAreas().select(n->number());
      press(kF5);
      return Value();
    });
    testing::runMenuRow("SzallLst1()");
    // What the station was told after F5: the invoice's questions, or why it made none.
    std::string told;
    for (size_t i = before; i < boxes.size(); ++i) told += (told.empty() ? "" : " / ") + boxes[i].text;
    return told;
  });
  ASSERT_EQ(reports.size(), 2u);
  const std::string made = "A szállító számlázható ? / A számlafej adatait ellenőrzi ? / A számla nyomtatható ?";
  const int invoiced = static_cast<int>(std::count(reports.begin(), reports.end(), made));
  EXPECT_EQ(invoiced, 1) << reports[0] << " || " << reports[1];
  for (const std::string& r : reports) {
    if (r == made) continue;
    EXPECT_TRUE(r.find("SZ1 szállítót más munkahely használja !") != std::string::npos ||
                r.find("SZ1 számlázott szállító !") != std::string::npos)
        << r;
  }
  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZMEGJ,SZOSSZEG");
  ASSERT_EQ(heads.size(), 1u);
  const std::string number = heads[0].substr(0, heads[0].find('|'));
  EXPECT_EQ(heads[0], number + "|SZ1,SZ2 száll.|7620.0");
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM").size(), 3u);
  EXPECT_EQ(testing::readBack(dir_, "SZALLFEJ", "SZAMLSZAM,LKESZ"), (std::vector<std::string>{"SZ1|9", "SZ2|9", "SZ3|1"}));
}

}  // namespace
}  // namespace vab
