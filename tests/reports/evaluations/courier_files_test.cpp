// The parcel services' hand-over files over a new firm's invoices: the DHL and MPL files byte for
// byte against their fixtures (Windows-1250, CR LF, the rounding and the address rules, ";" and
// quotes in names), the free file name, a day whose 26 names are taken, Esc and an empty
// selection. The criteria window and the progress window are stand-ins; the real query runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rt/codepage.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/evaluations/courier_files.h"
#include "test_paths.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using testing::ItemFields;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
Value day(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
std::string fixture(const char* name) { return bytesOf(fs::path(VAB_TEST_SOURCE_DIR) / "reports/evaluations/fixtures" / name); }

ItemFields invoice(const char* no, Value date, int customer, const char* mode, double total, int order = 0) {
  return {{"SZAMLSZAM", Value(no)}, {"SZALLDAT", std::move(date)}, {"VEVOKOD", Value(customer)}, {"FIZETOKOD", Value(customer)},
          {"FIZETMOD", Value(mode)}, {"SZOSSZEG", Value::number(total, 2)}, {"RENDSZAM", Value(order)}, {"KTELEPKOD", Value(1)}};
}

class CourierFileTest : public testing::ItemListTest {
 protected:
  void replaceTables() override {
    // The delivery address written with the order is a text in this installation's order header.
    replaceTable("RENDFEJ", testing::itemLayout("RENDFEJ", 17, {{"RJUTALEK", 'C', 60, 0}}));
    // Payment-mode codes of three characters, the cheque's "CSK" among them.
    std::vector<table::FieldDef> header = testing::itemLayout("SZLAFEJ", 99);
    for (auto& f : header)
      if (f.name == "FIZETMOD") f.len = 3;
    if (weighed) header.push_back({"SZCSOMSULY", 'N', 8, 3});
    replaceTable("SZLAFEJ", header);
  }
  void SetUp() override {
    ItemListTest::SetUp();
    seed("partner", std::vector<ItemFields>{
                        {{"PSZAM", Value(1)}, {"PNEV", Value("Kiss; \"Béla\" Kft")}, {"PCIM", Value("Szeged|6720|Fő u. 1")},
                         {"PMAIL", Value("kiss@pelda.hu")}, {"PTEL", Value("62/123-456")}},
                        {{"PSZAM", Value(2)}, {"PNEV", Value("Nagy Ödön")}, {"PCIM", Value("Pécs|7621|Király u. 5")},
                         {"PSZCIM", Value("Raktár|Pécs|7630|Ipari út 3")}}});
    seed("rendfej", std::vector<ItemFields>{{{"RRENDSZAM", Value(5)}, {"RJUTALEK", Value("Tóth Éva:7600 Pécs, Kossuth tér 2")}},
                                            {{"RRENDSZAM", Value(6)}, {"RJUTALEK", Value("Szabó Ági:Budapest")}},
                                            {{"RRENDSZAM", Value(7)}, {"RJUTALEK", Value(" Fehér Áron : 1111 Budapest ")}}});
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      // The query's own progress comes first; the run's window opens with "E".
      if (a[1].isString() && a[1].asString() == "E") progress.clear();
      progress.push_back(a[1].isString() ? a[1].asString() : "#");
      return Value(false);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value();
    });
  }
  // Files the run left in the data directory whose names begin with `prefix`.
  std::vector<std::string> filesLike(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(data_)) {
      const std::string n = e.path().filename().string();
      if (rt::upper(n).starts_with(rt::upper(prefix)) || n.ends_with(".tmp")) r.push_back(n);
    }
    std::sort(r.begin(), r.end());
    return r;
  }
  void plant(const std::string& name) { std::ofstream(data_ / name) << "x"; }

  bool weighed = false;
  std::vector<std::string> progress, messages;
};

TEST_F(CourierFileTest, DhlFileTakesTheFirstFreeNameAndItsLinesAsTheCourierReadsThem) {
  seed("szlafej", std::vector<ItemFields>{invoice("S1", day(2024, 3, 7), 1, "AT", 1002),  // 2 goes down to 0
                                          invoice("S2", day(2024, 3, 8), 2, "CSK", 503, 5),  // cheque
                                          invoice("S3", day(2024, 3, 8), 2, "KP", 1003, 6),  // 3 up to 5; no postcode
                                          invoice("S4", day(2024, 3, 9), 1, "KP", 1008, 7)});  // 8 up to 10; no comma
  answers.push_back(rowsWith({}));
  plant("szje0307a.csv");
  plant("SZJE0307B.CSV");
  evaluations::DHLATAD();
  EXPECT_EQ(filesLike("szje"), (std::vector<std::string>{"SZJE0307B.CSV", "szje0307a.csv", "szje0307c.csv"}));
  EXPECT_EQ(bytesOf(data_ / "szje0307c.csv"), fixture("dhl_handover.csv"));
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].title.stringOr(""), "DHL átadásállomány-képzés");
  EXPECT_EQ(progress, (std::vector<std::string>{"E", "#", "#", "#", "#", "U"}));
  EXPECT_TRUE(workFiles().empty());
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

// The installation whose invoice header keeps the parcel weight.
class WeighedCourierFileTest : public CourierFileTest {
 protected:
  WeighedCourierFileTest() { weighed = true; }
};

TEST_F(WeighedCourierFileTest, MplFileIsReadOnlyWithoutALineEndAfterItsLastRecord) {
  seed("szlafej", std::vector<ItemFields>{invoice("S1", day(2024, 5, 2), 1, "KP", 1234.56), invoice("S2", day(2024, 5, 3), 2, "AT", 999)});
  {
    const Value d = rt::publics::get("szlafej");
    ASSERT_TRUE(DBSELECT(d));
    table::WorkArea* w = table::workAreas().currentArea();
    const double weights[] = {0.75, 2.0009};
    for (uint32_t r = 1; r <= 2; ++r) {
      w->goTo(r);
      ASSERT_TRUE(DB_IO(d, DBIO_RLOCK));
      w->fieldPut("SZCSOMSULY", Value::number(weights[r - 1], 3));
      w->commit();
      w->unlockAll();
    }
  }
  answers.push_back(rowsWith({{1, arr({day(2024, 5, 1), day(2024, 5, 31)})}}));
  evaluations::MPLATAD();
  const fs::path file = data_ / "Ossz240515a.csv";
  ASSERT_TRUE(fs::exists(file)) << ::testing::PrintToString(filesLike("Ossz"));
  EXPECT_EQ(bytesOf(file), fixture("mpl_handover.csv"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(windows[0].title.stringOr(""), "Kiszállíts összesítő ");
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(CourierFileTest, MplWithoutAWeightFieldWritesNoWeightIntoTheCsvFolder) {
  seed("szlafej", std::vector<ItemFields>{invoice("S9", day(2024, 5, 2), 2, "KP", 10)});
  fs::create_directories(data_ / "csv");
  answers.push_back(rowsWith({}));
  evaluations::MPLATAD();
  EXPECT_TRUE(filesLike("Ossz").empty());
  EXPECT_EQ(bytesOf(data_ / "csv" / "Ossz240515a.csv"),
            rt::fromUtf8Subst("\"1\";\"Raktár\";\"7630\";\"Pécs\";\"Ipari út 3\";\"0\";\"\";\"1410\";\"1410\";\"\";\"UV\";\"\";\"\";\"\";\"\";\"\";\"\";\"\"", rt::CodePage::Cp1250));
}

TEST_F(CourierFileTest, NothingIsWrittenAfterEscAnEmptySelectionOrWhenEveryNameIsTaken) {
  seed("szlafej", std::vector<ItemFields>{invoice("S1", day(2024, 5, 2), 1, "KP", 100)});
  // Esc in the criteria window.
  evaluations::MPLATAD();
  evaluations::DHLATAD();
  // No invoice in the range: the no-data notice.
  answers.push_back(rowsWith({{2, arr({Value("X1"), Value("X9")})}}));
  evaluations::MPLATAD();
  EXPECT_EQ(noData, 1);
  EXPECT_TRUE(filesLike("Ossz").empty());
  EXPECT_TRUE(filesLike("szje").empty());
  // Every letter of the day taken: said, and no file and no temporary file is left.
  for (char c = 'a'; c <= 'z'; ++c) plant(std::string("Ossz240515") + c + ".csv");
  answers.push_back(rowsWith({}));
  evaluations::MPLATAD();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Nincs szabad állománynév"), std::string::npos) << messages[0];
  EXPECT_EQ(filesLike("Ossz").size(), 26u);
  for (char c = 'a'; c <= 'z'; ++c) EXPECT_EQ(bytesOf(data_ / (std::string("Ossz240515") + c + ".csv")), "x");
  EXPECT_TRUE(workFiles().empty());
}

TEST(CourierNames, TheFirstFreeLetterInAnyCase) {
  const fs::path dir = fs::temp_directory_path() / ("vab-csfilenev-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string base = (dir / "Ossz240101").string();
  EXPECT_EQ(evaluations::CSFILENEV(base), base + "a");
  std::ofstream(dir / "OSSZ240101A.CSV") << "";
  std::ofstream(dir / "ossz240101b.csv") << "";
  EXPECT_EQ(evaluations::CSFILENEV(base), base + "c");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vab
