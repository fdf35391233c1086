// One list's road in a new data directory: invoice lines selected by their header's date and an
// article prefix into a work table sorted by article, in a function thread as a business list
// runs it, under the progress window; the report generator prints it as a PDF with subtotals per
// article and writes it as a ";"-separated text file; the list's browse and its screen list show
// it; the work tables go away with the list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "app/menu/dispatch.h"
#include "app/shell/workdir.h"
#include "new_data_dir.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/gui/browse.h"
#include "platform/os/windows_api.h"
#include "print/pdf/pdf_output.h"
#include "print/lists/progress.h"
#include "print/lists/query_select.h"
#include "ui/browse/kodbrowse.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
Value row(Value from, Value to = {}) { return arr({std::move(from), std::move(to), Value(), Value()}); }

// A column that shows field `name` of the record the list stands on.
Value fieldColumn(const char* head, std::string name, const char* type) {
  return arr({Value(head), Value(rt::CodeBlock::fromFunction([name](rt::Args) {
                return table::workAreas().currentArea()->fieldGet(name);
              })),
              Value(type)});
}

struct Line {
  uint32_t rec;
  std::string invoice, article;
  int qty;
  rt::Date date;
};

class ListRoadAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-listroad");
    // A work folder of the test's own: the shared one is tested and swept by every other
    // program starting at the same time, and its test table has one fixed name.
    if (const char* t = std::getenv("TEMP")) keptTemp_ = t;
    fs::create_directories(dir_ / "tmp");
    ::setenv("TEMP", (dir_ / "tmp").c_str(), 1);
    workdir_detail::reset();
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPdf", Value(false));
    rt::publics::set("SMSor_Lap", Value(60));
    rt::publics::set("SMDbOssz", Value(true));
    rt::publics::set("SMnSorem", Value(1));
    // 40 headers a week apart from 2024-01-01; 300 lines over them, of six articles.
    const rt::Date first = rt::Date::fromYmd(2024, 1, 1);
    std::vector<std::vector<Value>> heads;
    for (int i = 0; i < 40; ++i) {
      heads.push_back({Value(invoice(i)), Value((first + 7 * i))});
      dates_.push_back((first + 7 * i));
    }
    testing::seed(rt::publics::get("SZLAFEJ"), heads);
    static const char* const kArticles[] = {"A100", "B200", "A210", "C300", "A105", "AB10"};
    std::vector<std::vector<Value>> lines;
    for (int j = 0; j < 300; ++j) {
      Line l{static_cast<uint32_t>(j + 1), invoice(j % 40), kArticles[(j * 7) % 6], j % 9 + 1, dates_[static_cast<size_t>(j % 40)]};
      lines.push_back({Value(l.invoice), Value(j / 40 + 1), Value(l.article), Value(l.qty)});
      all_.push_back(l);
    }
    testing::seed(rt::publics::get("SZLATET"), lines);
    work_ = std::string(rt::callFunction("C_TEMPDIR").stringOr(""));
  }
  void TearDown() override {
    table::workAreas().closeAll();
    if (keptTemp_)
      ::setenv("TEMP", keptTemp_->c_str(), 1);
    else
      ::unsetenv("TEMP");
    workdir_detail::reset();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }
  std::optional<std::string> keptTemp_;
  static std::string fixed2(int n) { return std::to_string(n) + ".00"; }
  static std::string invoice(int i) {
    std::string n = std::to_string(i + 1);
    return "S" + std::string(4 - n.size(), '0') + n;
  }
  // The work files of the query named `name` (table, indexes) in the shared work folder, where
  // other programs keep theirs.
  std::vector<std::string> workFiles(const std::string& name) const {
    std::vector<std::string> out;
    if (work_.empty() || !fs::is_directory(work_)) return out;
    for (const auto& e : fs::directory_iterator(work_)) {
      const std::string n = e.path().filename().string();
      if (n.size() == name.size() + 6 && n[0] == 'W' && n.compare(2, name.size(), name) == 0) out.push_back(n);
    }
    return out;
  }
  fs::path dir_;
  std::string work_;
  std::vector<rt::Date> dates_;
  std::vector<Line> all_;
};

TEST_F(ListRoadAcceptance, SelectedLinesSortedByArticlePrintWithHandSummedSubtotalsAndAsCsv) {
  const rt::Date from = rt::Date::fromYmd(2024, 3, 1), to = rt::Date::fromYmd(2024, 4, 30);
  // The hand selection: lines of headers dated in the range whose article starts with "A".
  std::vector<Line> want;
  for (const auto& l : all_)
    if (l.date >= from && l.date <= to && l.article.rfind("A", 0) == 0) want.push_back(l);
  std::stable_sort(want.begin(), want.end(), [](const Line& a, const Line& b) { return a.article < b.article; });
  std::map<std::string, int> subtotal;
  int total = 0;
  for (const auto& l : want) {
    subtotal[l.article] += l.qty;
    total += l.qty;
  }
  ASSERT_GE(subtotal.size(), 3u);
  ASSERT_LT(want.size(), all_.size() / 4);

  const std::string pdf = (dir_ / "tetelek.pdf").string(), csvStem = (dir_ / "tetelek").string();
  std::string failure, name = "340000";
  std::vector<std::string> articles, filesDuring, filesAfter;
  std::vector<uint32_t> records;
  auto t = gui::test::startThread([&] {
    try {
      const Value szlatet = rt::publics::get("SZLATET");
      if (!DBSELECT(szlatet)) throw std::runtime_error("SZLATET does not open");
      // Article, the header's date, quantity and invoice number; sorted by the article.
      const Value fields = arr({Value(3), arr({rt::publics::get("SZLAFEJ"), Value(1), Value(2)}), Value(4), Value(1)});
      const Value crit = arr({row(Value("A")), row(Value(from), Value(to)), row({}), row({})});
      QueryOptions opt;
      opt.silent = Value(true);
      const Value area = TEMPLSTGEN(arr({Value("1")}), crit, name, fields, opt);
      if (!area.isNumeric()) throw std::runtime_error("no work table: " + rt::debugString(area));
      table::WorkArea& w = *table::workAreas().area(static_cast<int>(area.asNumber()));
      table::WorkArea& base = *table::workAreas().currentArea();
      for (w.goTop(); !w.eof(); w.skip()) {
        records.push_back(static_cast<uint32_t>(w.fieldGet(1).numberOr(0)));
        base.goTo(records.back());
        articles.emplace_back(rt::rtrim(base.fieldGet("CIKKSZAM").stringOr("")));
      }
      w.goTop();  // the list starts where the work table stands
      filesDuring = workFiles(name);
      const Value menny = fieldColumn("Mennyiség", "ELMENNY", "N");
      const Value columns = arr({fieldColumn("Számla", "SZAMLSZM", "C"), fieldColumn("Cikk", "CIKKSZAM", "C"), menny});
      auto list = [&](rt::PrivateScope&) {
        std::vector<Value> argv = {arr({arr({Value("SZLATET"), Value("Számla tételek")})}), area, Value("Próba Kft."), columns,
                                   arr({menny})};
        argv.resize(17);
        rt::callFunction("LISTAZ", rt::Args(std::span<Value>(argv)));
      };
      {
        rt::PrivateScope scope;
        scope.declare("aPrFilePar", arr({Value(pdf), Value(true), Value(2)}));
        scope.declare("lPdfNNemKPT", Value(true));
        list(scope);
      }
      {
        rt::PrivateScope scope;
        scope.declare("TFileName", Value(csvStem));
        scope.declare("SMTabChar", Value(";"));
        list(scope);
      }
      rt::callFunction("WORKDEL", {Value(name), area});
      filesAfter = workFiles(name);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  // The text file's run asks the list type: the second, subtotals.
  ASSERT_TRUE(gui::test::waitWindow(*t, "A nyomtatott lista típusa", 60000)) << failure;
  gui::test::sendKey(*t, gui::key::Down);
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, gui::key::Enter);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000));
  ASSERT_EQ(failure, "");
  // Only the matching lines, sorted by article (lines of one article in record order).
  std::vector<uint32_t> wantRecords;
  std::vector<std::string> wantArticles;
  for (const auto& l : want) {
    wantRecords.push_back(l.rec);
    wantArticles.push_back(l.article);
  }
  EXPECT_EQ(articles, wantArticles);
  std::vector<uint32_t> sortedGot = records, sortedWant = wantRecords;
  std::sort(sortedGot.begin(), sortedGot.end());
  std::sort(sortedWant.begin(), sortedWant.end());
  EXPECT_EQ(sortedGot, sortedWant);
  EXPECT_GE(filesDuring.size(), 2u) << ::testing::PrintToString(filesDuring);  // the table and its index
  EXPECT_TRUE(filesAfter.empty()) << (filesAfter.empty() ? "" : filesAfter[0]);

  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = print::test::pdfText(pdf).toStdString();
  for (const char* shown : {"Próba Kft.", "Számla tételek", "1.lap", "Számla", "Cikk", "Mennyiség", "Db:"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  EXPECT_NE(text.find(rt::dtoc(rt::clock::today())), std::string::npos) << text;
  EXPECT_NE(text.find("Db:" + std::to_string(want.size())), std::string::npos) << text;
  // The subtotal under each article's last line, then the total, as summed by hand.
  size_t at = 0;
  for (const auto& [article, sum] : subtotal) {
    at = text.find(article, at);
    ASSERT_NE(at, std::string::npos) << article << "\n" << text;
    at = text.find(fixed2(sum), at);
    ASSERT_NE(at, std::string::npos) << article << " " << sum << "\n" << text;
    const size_t next = text.find("S0", at);  // the next group's first line
    EXPECT_EQ(text.substr(at, next == std::string::npos ? std::string::npos : next - at).find_first_not_of(" \n\f0123456789.:Db"), std::string::npos);
  }
  EXPECT_NE(text.find(fixed2(total), at), std::string::npos) << text;

  // The ";" text file as python's csv module reads it: the heading row and every line.
  const fs::path csv = dir_ / "tetelek.CSV";
  ASSERT_TRUE(fs::exists(csv));
  QProcess py;
  py.start("python3", {"-c",
                       "import csv,sys\n"
                       "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',errors='replace',newline=''),delimiter=';'))\n"
                       "body=[r for r in rows if len(r)>=3 and r[1].strip().startswith('A')]\n"
                       "print(len(body), round(sum(float(r[2].replace(',','.')) for r in body)))\n",
                       QString::fromStdString(csv.string())});
  ASSERT_TRUE(py.waitForFinished(60000));
  EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(),
            std::to_string(want.size()) + " " + std::to_string(total));
}

// The selection under the progress window: the texts it shows while it runs, and Esc in the
// middle asks whether to go on, leave or list what is selected so far; going on selects all.
TEST_F(ListRoadAcceptance, ProgressWindowReportsAndAStopOffersContinueExitList) {
  std::string failure, name = "340100";
  std::vector<std::string> shown;
  std::string title, timeLine, selectedLine, percent;
  double selected = -1;
  auto t = gui::test::startThread([&] {
    try {
      if (!DBSELECT(rt::publics::get("SZLATET"))) throw std::runtime_error("SZLATET does not open");
      const Value fields = arr({Value(3), Value(4)});
      const Value crit = arr({row(Value("A")), row({})});
      QueryOptions opt;
      int copies = 0;
      auto started = std::chrono::steady_clock::now();
      opt.afterCopy = Value(rt::CodeBlock::fromFunction([&](rt::Args) {
        ++copies;
        if (copies == 1) started = std::chrono::steady_clock::now();
        // The time line shows from the first whole second on: the 20th copy comes after it.
        if (copies == 19)
          while (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(2100))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (copies == 31) {
          auto m = progressWindowsOfThread();
          if (m.empty() || !m.back()->window) throw std::runtime_error("no progress window");
          title = m.back()->window->title();
          for (auto& st : m.back()->aStatic) shown.push_back(st->caption());
          timeLine = m.back()->oIdoIro ? m.back()->oIdoIro->caption() : "";
          selectedLine = m.back()->oKivDb ? m.back()->oKivDb->caption() : "";
          if (m.back()->oTxtFG && m.back()->oTxtFG->isVisible()) percent = m.back()->oTxtFG->caption();
          else if (m.back()->oTxtBG) percent = m.back()->oTxtBG->caption();
          gui::postKey(rt::currentTask(), gui::key::Esc);
        }
        return Value();
      }));
      const Value area = TEMPLSTGEN(arr({Value("1")}), crit, name, fields, opt);
      if (!area.isNumeric()) throw std::runtime_error("no work table: " + rt::debugString(area));
      selected = table::workAreas().area(static_cast<int>(area.asNumber()))->lastRec();
      rt::callFunction("WORKDEL", {Value(name), area});
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  auto box = gui::test::waitWindow(*t, "Felhasználói megszakítás", 60000);
  ASSERT_TRUE(box) << failure;
  const std::vector<std::string> boxTexts = gui::test::texts(*box);
  for (const char* choice : {"Folytat", "Kilép", "Listáz"})
    EXPECT_TRUE(std::any_of(boxTexts.begin(), boxTexts.end(), [&](const std::string& x) { return x.find(choice) != std::string::npos; }))
        << choice << " " << ::testing::PrintToString(boxTexts);
  ASSERT_TRUE(gui::test::answer(*t, "F"));
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000));
  ASSERT_EQ(failure, "");
  size_t prefixed = 0;
  for (const auto& l : all_) prefixed += l.article.rfind("A", 0) == 0;
  EXPECT_EQ(selected, static_cast<double>(prefixed)) << "going on selects every matching line";
  EXPECT_NE(title, "");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].rfind("Adatok kigyűjtése folyik ...", 0), 0u) << ::testing::PrintToString(shown);
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& x) { return x.find(" db ") != std::string::npos; }))
      << ::testing::PrintToString(shown);
  EXPECT_NE(timeLine.find("Eltelt idő"), std::string::npos) << timeLine;
  EXPECT_NE(timeLine.find("Várható hátralévő"), std::string::npos) << timeLine;
  // The count as last redrawn: at least the 20th copy's, which came after the wait.
  const size_t db = selectedLine.find(" db kiválasztott");
  ASSERT_NE(db, std::string::npos) << selectedLine;
  const int count = std::stoi(selectedLine.substr(0, db));
  EXPECT_GE(count, 20);
  EXPECT_LE(count, 30);
  EXPECT_NE(percent.find('%'), std::string::npos) << percent;
  EXPECT_TRUE(workFiles(name).empty());
}

// The selection in the list's browse: only the matching lines, by article; Ctrl+O condenses them
// into one row per article with its total ("(Összegek)"), F5 sorts by the current column, F6
// adds the percentages, Enter shows the lines of a group; closing leaves no work file.
TEST_F(ListRoadAcceptance, BrowseOfTheSelectionAndItsScreenList) {
  std::string failure, name = "340200";
  std::vector<std::string> filesAfter;
  auto t = gui::test::startThread([&] {
    try {
      rt::PrivateScope scope;
      scope.declare("SLFajta", Value::number(1));  // subtotals, without the kind choice
      scope.declare("Felhnev", Value("Próba Kft."));
      const Value szlatet = rt::publics::get("SZLATET");
      if (!DBSELECT(szlatet)) throw std::runtime_error("SZLATET does not open");
      const Value crit = arr({row(Value("A")), row({}), row({})});
      QueryOptions opt;
      opt.silent = Value(true);
      const Value area = TEMPLSTGEN(arr({Value("1")}), crit, name, arr({Value(3), Value(4), Value(1)}), opt);
      if (!area.isNumeric()) throw std::runtime_error("no work table: " + rt::debugString(area));
      Value specs = arr({Value(3), Value(4), Value(1)}), sums = arr({Value(4)});
      browse::KodBrowseCall c;
      c.aDataBase = szlatet;
      c.aAblak = arr({Value(1), Value(1), Value(20), Value(60), Value(), Value(true), Value(1), Value(1)});
      c.title = Value("Kijelölt tételek");
      c.fldSpec = &specs;
      c.sumSpec = &sums;
      c.bEdit = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
      c.dbWork = area;
      browse::KODBROWSE(c);
      rt::callFunction("WORKDEL", {Value(name), area});
      filesAfter = workFiles(name);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  auto grid = [](gui::Window& w) -> std::shared_ptr<gui::BrowseControl> {
    for (auto& c : gui::test::controls(w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return g;
    return nullptr;
  };
  auto column = [](gui::BrowseControl& g, int col) {
    std::vector<std::string> out;
    for (int r = 1; r <= g.browse().filledRows(); ++r) out.emplace_back(rt::alltrim(g.browse().cellText(r, col)));
    return out;
  };
  auto w = gui::test::waitWindow(*t, "Kijelölt tételek", 60000);
  ASSERT_TRUE(w) << failure;
  auto g = grid(*w);
  ASSERT_TRUE(g);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return g->browse().filledRows() > 3; }));
  const std::vector<std::string> shown = column(*g, 1);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << ::testing::PrintToString(shown);
  for (const auto& a : shown) EXPECT_EQ(a.substr(0, 1), "A") << ::testing::PrintToString(shown);

  gui::test::sendKey(*t, 15);  // Ctrl+O
  auto s = gui::test::waitWindow(*t, "(Összegek)", 60000);
  ASSERT_TRUE(s) << failure;
  auto sg = grid(*s);
  ASSERT_TRUE(sg);
  // The work table of the screen list: the WS file this process has open (other programs keep
  // theirs in the same folder, and a name one of them frees may be taken again).
  std::vector<std::string> wsMade;
  std::vector<ino_t> wsInodes;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(fd.path(), ec);
    if (ec || fs::weakly_canonical(target.parent_path(), ec) != fs::weakly_canonical(work_, ec)) continue;
    const std::string f = target.filename().string();
    struct stat st{};
    if (f.rfind("WS", 0) == 0 && std::find(wsMade.begin(), wsMade.end(), f) == wsMade.end() &&
        ::stat(target.c_str(), &st) == 0) {
      wsMade.push_back(f);
      wsInodes.push_back(st.st_ino);
    }
  }
  EXPECT_FALSE(wsMade.empty());
  // Amounts as digits only: the separators are the display's business.
  auto digits = [](const std::string& x) {
    std::string d;
    for (char ch : x)
      if (ch >= '0' && ch <= '9') d += ch;
    return d;
  };
  std::map<std::string, int> sums;
  int total = 0;
  for (const auto& l : all_)
    if (l.article.rfind("A", 0) == 0) {
      sums[l.article] += l.qty;
      total += l.qty;
    }
  std::vector<std::string> groups = column(*sg, 1), amounts = column(*sg, 2);
  ASSERT_EQ(groups.size(), sums.size() + 1) << ::testing::PrintToString(groups);
  size_t i = 0;
  for (const auto& [article, sum] : sums) {
    EXPECT_EQ(groups[i], article);
    EXPECT_EQ(digits(amounts[i]), std::to_string(sum) + "00") << article;
    ++i;
  }
  EXPECT_EQ(groups.back(), "Összesen:");
  EXPECT_EQ(digits(amounts.back()), std::to_string(total) + "00");

  // F5 on the amount column: the groups by their totals, the total row stays last.
  gui::test::sendKey(*t, gui::key::Right);
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, gui::key::fn(5));
  // The rows are read once the browse has shown them in their new order: a read while the
  // list is still being redrawn would see old and new rows side by side.
  std::vector<int> byAmount;  // in cents
  auto sortedShown = [&] {
    amounts = column(*sg, 2);
    byAmount.clear();
    for (size_t r = 0; r + 1 < amounts.size(); ++r) byAmount.push_back(std::stoi(digits(amounts[r])));
    return amounts.size() == groups.size() && std::is_sorted(byAmount.begin(), byAmount.end());
  };
  EXPECT_TRUE(gui::test::pumpUntil(sortedShown, 10000)) << ::testing::PrintToString(amounts);
  ASSERT_TRUE(gui::test::waitReading(*t));
  EXPECT_EQ(column(*sg, 1).back(), "Összesen:");

  // F6: the share of each group in a "Százalék" column.
  gui::test::sendKey(*t, gui::key::fn(6));
  int percentCol = 0;
  std::vector<std::string> percents;
  // As above: the column is read once the browse shows it whole.
  EXPECT_TRUE(gui::test::pumpUntil([&] {
    percentCol = 0;
    for (int c = 1; c <= sg->browse().colCount(); ++c)
      if (sg->browse().headingText(c).find("Százalék") != std::string::npos) percentCol = c;
    if (percentCol == 0) return false;
    percents = column(*sg, percentCol);
    return percents.size() == amounts.size() && digits(percents.back()) == "10000";
  }, 10000));
  ASSERT_TRUE(gui::test::waitReading(*t));
  ASSERT_GT(percentCol, 0);
  percents = column(*sg, percentCol);
  ASSERT_EQ(percents.size(), amounts.size());
  for (size_t r = 0; r + 1 < percents.size(); ++r) {
    char want[16];
    std::snprintf(want, sizeof want, "%.0f", std::round(byAmount[r] * 100.0 / total));
    EXPECT_EQ(std::stoi(digits(percents[r])), std::stoi(want)) << percents[r];
  }
  EXPECT_EQ(digits(percents.back()), "10000");

  // Enter on the first column shows the lines of the group the cursor stands on.
  gui::test::sendKey(*t, gui::key::Left);
  ASSERT_TRUE(gui::test::waitReading(*t));
  const std::string group(rt::alltrim(sg->browse().cellText(sg->browse().rowPos(), 1)));
  gui::test::sendKey(*t, gui::key::Enter);
  std::shared_ptr<gui::Window> d;
  ASSERT_TRUE(gui::test::pumpUntil([&] { d = gui::test::waitWindow(*t, "", 200); return d && d != s; }, 30000));
  ASSERT_TRUE(gui::test::waitReading(*t, 30000));
  auto dg = grid(*d);
  ASSERT_TRUE(dg);
  const std::vector<std::string> lines = column(*dg, 1);
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) EXPECT_EQ(l, group);

  // Esc three times: the lines, the screen list, the browse; each once the window below reads.
  ASSERT_TRUE(gui::test::waitReading(*t, 30000));
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != d; }, 30000));
  ASSERT_TRUE(gui::test::waitWindow(*t, "(Összegek)", 30000));
  ASSERT_TRUE(gui::test::waitReading(*t, 30000));
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != s; }, 30000));
  ASSERT_TRUE(gui::test::waitWindow(*t, "Kijelölt tételek", 30000));
  ASSERT_TRUE(gui::test::waitReading(*t, 30000));
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000));
  EXPECT_EQ(failure, "");
  // Gone; a file of that name now is another program's (another file).
  for (size_t k = 0; k < wsMade.size(); ++k) {
    struct stat st{};
    EXPECT_FALSE(::stat((fs::path(work_) / wsMade[k]).c_str(), &st) == 0 && st.st_ino == wsInodes[k]) << wsMade[k];
  }
  EXPECT_TRUE(filesAfter.empty()) << ::testing::PrintToString(filesAfter);
}

// Ctrl+P in the list's browse with PDF output on: the list type is asked (the second, subtotals),
// then the file name, and the written PDF goes to the desktop's viewer.
TEST_F(ListRoadAcceptance, CtrlPInTheBrowsePrintsAPdfTheViewerGets) {
  std::map<std::string, int> subtotal;
  int total = 0;
  size_t count = 0;
  for (const auto& l : all_)
    if (l.article.rfind("A", 0) == 0) {
      subtotal[l.article] += l.qty;
      total += l.qty;
      ++count;
    }
  const std::string chosen = (dir_ / "ctrlp.pdf").string();
  std::vector<std::string> asked;
  std::vector<std::vector<std::string>> started;
  std::mutex m;
  setSaveDialog([&](const SaveDialogRequest& r) -> std::optional<std::string> {
    std::lock_guard lock(m);
    asked.push_back(r.title);
    return chosen;
  });
  os::setCommandStarter([&](const std::vector<std::string>& argv) {
    std::lock_guard lock(m);
    started.push_back(argv);
    return true;
  });
  struct Restore {
    ~Restore() {
      setSaveDialog({});
      os::setCommandStarter({});
    }
  } restore;
  rt::publics::set("SMPdf", Value(true));
  std::string failure, name = "340300";
  std::vector<std::string> filesAfter;
  auto t = gui::test::startThread([&] {
    try {
      rt::PrivateScope scope;
      scope.declare("Felhnev", Value("Próba Kft."));
      const Value szlatet = rt::publics::get("SZLATET");
      if (!DBSELECT(szlatet)) throw std::runtime_error("SZLATET does not open");
      QueryOptions opt;
      opt.silent = Value(true);
      const Value area = TEMPLSTGEN(arr({Value("1")}), arr({row(Value("A")), row({}), row({})}), name,
                                    arr({Value(3), Value(4), Value(1)}), opt);
      if (!area.isNumeric()) throw std::runtime_error("no work table: " + rt::debugString(area));
      Value specs = arr({Value(1), Value(3), Value(4)}), sums = arr({Value(4)});
      browse::KodBrowseCall c;
      c.aDataBase = szlatet;
      c.aAblak = arr({Value(1), Value(1), Value(20), Value(60), Value(), Value(true), Value(1), Value(1)});
      c.title = Value("Kijelölt tételek");
      c.fldSpec = &specs;
      c.sumSpec = &sums;
      c.bEdit = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
      c.dbWork = area;
      browse::KODBROWSE(c);
      rt::callFunction("WORKDEL", {Value(name), area});
      filesAfter = workFiles(name);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  ASSERT_TRUE(gui::test::waitWindow(*t, "Kijelölt tételek", 60000)) << failure;
  gui::test::sendKey(*t, 16);  // Ctrl+P
  ASSERT_TRUE(gui::test::waitWindow(*t, "A nyomtatott lista típusa", 60000)) << failure;
  gui::test::sendKey(*t, gui::key::Down);
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, gui::key::Enter);
  // The written file is offered to be viewed or printed: view it.
  std::shared_ptr<gui::Window> box;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    box = gui::test::waitWindow(*t, "", 200);
    if (!box) return false;
    for (const auto& x : gui::test::texts(*box))
      if (x.find("PDF") != std::string::npos) return true;
    return false;
  }, 60000)) << failure;
  ASSERT_TRUE(gui::test::answer(*t, "M"));
  ASSERT_TRUE(gui::test::waitWindow(*t, "Kijelölt tételek", 60000)) << failure;
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000));
  ASSERT_EQ(failure, "");
  EXPECT_TRUE(filesAfter.empty()) << ::testing::PrintToString(filesAfter);
  std::lock_guard lock(m);
  EXPECT_EQ(asked, std::vector<std::string>{"Mentés"});
  ASSERT_EQ(started.size(), 1u);
  ASSERT_FALSE(started[0].empty());
  const std::string viewed = started[0].back();
  EXPECT_EQ(fs::weakly_canonical(viewed), fs::weakly_canonical(chosen)) << ::testing::PrintToString(started[0]);
  ASSERT_TRUE(fs::exists(viewed));
  const std::string text = print::test::pdfText(viewed).toStdString();
  // The firm, the table's title and the fields' headings, as the browse state gives them.
  for (const char* shown : {"Próba Kft.", "Számla tételek", "   1.lap", "Szlaszám", "Árukód", "Menny.", "Db:"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  EXPECT_NE(text.find(rt::dtoc(rt::clock::today())), std::string::npos) << text;
  EXPECT_NE(text.find("Db:" + std::to_string(count)), std::string::npos) << text;
  size_t at = 0;
  for (const auto& [article, sum] : subtotal) {
    at = text.find(article, at);
    ASSERT_NE(at, std::string::npos) << article << "\n" << text;
    at = text.find(fixed2(sum), at);
    ASSERT_NE(at, std::string::npos) << article << " " << sum << "\n" << text;
  }
  // The total in thousands, as the amount column shows it.
  std::string grouped = std::to_string(total);
  for (int p = static_cast<int>(grouped.size()) - 3; p > 0; p -= 3) grouped.insert(static_cast<size_t>(p), ",");
  EXPECT_NE(text.find(grouped + ".00", at), std::string::npos) << text;
}

// Text mode (SMGrafic .F.) to a print file chosen in the output dialog ("F", without paging):
// the file's bytes are the fixture's, the day's date blanked in both.
TEST_F(ListRoadAcceptance, TextModeListToAPrintFileEqualsTheFixture) {
  std::string failure, name = "340400";
  const std::string today(rt::dtoc(rt::clock::today()));
  // A function thread of the program, as the menu starts one: the output dialog is a form of it.
  auto t = std::make_shared<THREAD_R>();
  t->start([&] {
    try {
      if (!DBSELECT(rt::publics::get("SZLATET"))) throw std::runtime_error("SZLATET does not open");
      const rt::Date from = rt::Date::fromYmd(2024, 3, 1), to = rt::Date::fromYmd(2024, 3, 31);
      const Value fields = arr({Value(3), arr({rt::publics::get("SZLAFEJ"), Value(1), Value(2)}), Value(4), Value(1)});
      QueryOptions opt;
      opt.silent = Value(true);
      const Value area = TEMPLSTGEN(arr({Value("1")}), arr({row(Value("A1")), row(Value(from), Value(to)), row({}), row({})}),
                                    name, fields, opt);
      if (!area.isNumeric()) throw std::runtime_error("no work table: " + rt::debugString(area));
      table::workAreas().area(static_cast<int>(area.asNumber()))->goTop();
      const Value menny = fieldColumn("Mennyiség", "ELMENNY", "N");
      std::vector<Value> argv = {arr({arr({Value("SZLATET"), Value("Számla tételek")})}), area, Value("Próba Kft."),
                                 arr({fieldColumn("Számla", "SZAMLSZM", "C"), fieldColumn("Cikk", "CIKKSZAM", "C"), menny}),
                                 arr({menny})};
      argv.resize(17);
      argv[9] = Value(17);  // the key of the output dialog
      rt::callFunction("LISTAZ", rt::Args(std::span<Value>(argv)));
      rt::callFunction("WORKDEL", {Value(name), area});
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  ASSERT_TRUE(gui::test::waitWindow(*t, "Lista eredmény irányítása", 60000)) << failure;
  for (char ch : std::string("TETELEK")) gui::test::sendKey(*t, ch);
  gui::test::sendKey(*t, gui::key::Enter);
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, 'F');
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, gui::key::PgDn);
  ASSERT_TRUE(gui::test::waitWindow(*t, "A nyomtatott lista típusa", 60000)) << failure;
  gui::test::sendKey(*t, gui::key::Down);
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, gui::key::Enter);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000));
  ASSERT_EQ(failure, "");
  // Lines of the two articles of March whose code starts with "A1", in the print code page, with
  // a subtotal under each and the total; no page breaks and no count in a print file.
  static const std::string kFixture =
    "\r\n"
    "Pr\xA2" "ba Kft.                    1.lap\r\n"
    "          Sz\xA0mla t\x82telek\r\n"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\r\n"
    "Sz\xA0mla     Cikk           Mennyis\x82g\r\n"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\r\n"
    "S0013      A100                4.00\r\n"
    "S0011      A100                1.00\r\n"
    "S0013      A100                7.00\r\n"
    "S0011      A100                4.00\r\n"
    "S0013      A100                1.00\r\n"
    "                              17.00\r\n"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\r\n"
    "S0011      A105                2.00\r\n"
    "S0013      A105                8.00\r\n"
    "S0011      A105                5.00\r\n"
    "S0013      A105                2.00\r\n"
    "S0011      A105                8.00\r\n"
    "S0013      A105                5.00\r\n"
    "                              30.00\r\n"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\r\n"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\r\n"
    "                              47.00";
  std::ifstream in(dir_ / "TETELEK.PRN", std::ios::binary);
  ASSERT_TRUE(in);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string want = kFixture;
  for (std::string* x : {&got, &want})
    for (const std::string& day : {today, std::string(rt::dtoc(rt::clock::today()))})
      for (size_t at = 0; (at = x->find(day, at)) != std::string::npos; at += day.size()) x->replace(at, day.size(), std::string(day.size(), ' '));
  EXPECT_EQ(got, want);
}

// BackSpace at the start of either field of the output dialog: the cursor stays in the field,
// nothing is rubbed out, and the letter typed next goes into that field, not over the name.
TEST_F(ListRoadAcceptance, BackSpaceAtAFieldsStartOfTheOutputDialogStaysAndRubsOutNothing) {
  std::string failure;
  auto t = std::make_shared<THREAD_R>();
  t->start([&] {
    try {
      std::vector<Value> argv{Value(""), Value("N"), Value(), Value(0)};
      rt::callFunction("NYOMFILE", rt::Args(std::span<Value>(argv)));
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  auto w = gui::test::waitWindow(*t, "Lista eredmény irányítása", 60000);
  ASSERT_TRUE(w) << failure;
  std::vector<std::shared_ptr<entry::TdcXget>> fields;
  for (auto& c : gui::test::controls(*w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) fields.push_back(x);
  ASSERT_EQ(fields.size(), 2u);
  auto focused = [&] {
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i]->hasFocus()) return static_cast<int>(i);
    return -1;
  };
  auto press = [&](int k) {
    gui::test::sendKey(*t, k);
    ASSERT_TRUE(gui::test::waitReading(*t));
  };
  auto shown = [&](size_t i) { return std::string(rt::alltrim(fields[i]->getEditBuffer())); };
  ASSERT_TRUE(gui::test::waitReading(*t));
  // The name at its start: BackSpace, then the name typed.
  ASSERT_EQ(focused(), 0);
  press(gui::key::Backspace);
  EXPECT_EQ(focused(), 0);
  for (char ch : std::string("szla")) press(ch);
  EXPECT_EQ(shown(0), "szla");
  // Back at the name's start, and at the letter's (its only position): BackSpace twice each.
  press(gui::key::Home);
  press(gui::key::Backspace);
  press(gui::key::Backspace);
  EXPECT_EQ(focused(), 0);
  EXPECT_EQ(shown(0), "szla");
  press(gui::key::Enter);
  ASSERT_EQ(focused(), 1);
  press(gui::key::Backspace);
  press(gui::key::Backspace);
  EXPECT_EQ(focused(), 1);
  EXPECT_EQ(shown(0), "szla");
  press('d');
  EXPECT_EQ(shown(0), "szla");
  EXPECT_EQ(shown(1), "D");
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000));
  EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace vab
