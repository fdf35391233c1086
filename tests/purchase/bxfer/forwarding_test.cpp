// The forwarded voucher files as the sending side writes them: the file's name and folder, the
// voucher's lines and their articles (one article record per line, collected across vouchers),
// refusals that write nothing, the copy question, another program reading both files, and the
// two roads to the writer (the movement list's F6 and the transfer voucher).
#include <filesystem>
#include <fstream>

#include "platform/rt/numbers.h"
#include "platform/table/python_reader.h"
#include "purchase/supplies/forwarding.h"
#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_list.h"
#include "stock/movements/movement_transfer.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
namespace sup = purchase::supplies;

class Forwarding : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    // The send menu is the branch transfer's; a test that goes as far stands it in.
    rt::unregisterFunction("FMASOL");
  }
  static FieldValues line(int number, int code, const char* article, double qty, double price, const char* voucher, int site = 0) {
    return {{"FSZAM", Value(number)},    {"FMOZGAS", Value(code)},          {"FKIRAKTAR", Value(1)},
            {"FBERAKTAR", Value(0)},     {"FCIKK", Value(article)},         {"FMENNY", Value::number(qty, 2)},
            {"FAR", Value::number(price, 2)}, {"FBIZSZAM", Value(voucher)}, {"FBERAKTART", Value(site)},
            {"FDATUM", Value(rt::Date::fromYmd(2024, 5, 2))}};
  }
  // Stands on the first line of a voucher, as the callers do.
  void standOnVoucher(const char* voucher) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (rt::rtrim(w->fieldGet(9).stringOr("")) == voucher) return;
    FAIL() << voucher;
  }
  // The records of a table file: each as "field=value" of the named fields.
  static std::vector<std::string> fileRows(const fs::path& path, const std::vector<const char*>& names) {
    std::vector<std::string> out;
    const int area = table::workAreas().use({path.string(), "PEEK", true, true, {}});
    table::WorkArea* w = table::workAreas().area(area);
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::string r;
      for (const char* n : names) {
        const Value v = w->fieldGet(n);
        r += (r.empty() ? "" : " ") + (v.isNumeric() ? rt::fixedText(v.asNumber(), 2) : std::string(rt::rtrim(v.stringOr(""))));
      }
      out.push_back(r);
    }
    table::workAreas().close(area);
    return out;
  }
  fs::path folder(const char* name = "TOVABBIT") const { return data_ / name; }
};

TEST_F(Forwarding, FileNamesAndFolders) {
  const struct {
    const char* voucher;
    const char* file;
  } names[] = {{"  123  ", "123.DBF"}, {"12345678", "12345678.DBF"}, {"2405000001", "05000001.DBF"},
               // The import lists what begins with a digit: the name of a ten-character number
               // begins with its third and fourth characters.
               {"XX20000001", "20000001.DBF"}, {"123456789", "3456789.DBF"}};
  for (const auto& n : names) EXPECT_EQ(sup::forwardedFileName(n.voucher), n.file) << n.voucher;
  EXPECT_EQ(sup::forwardingFolder(0), "TOVABBIT");
  EXPECT_EQ(sup::forwardingFolder(7), "TOVABB07");
  EXPECT_EQ(sup::forwardingFolder(12), "TOVABB12");
}

TEST_F(Forwarding, TheVoucherAndItsArticlesOneRecordPerLine) {
  seed("forg", {line(1, 1, "A-100", 2, 10, "2405000001"), line(2, 2, "B-200", 9, 1, "OTHER"), line(3, 1, "A-100", 3, 10, "2405000001"),
                line(4, 1, "A-100", 4, 11, "2405000001"), line(5, 1, "C-300", 1, 5, "2405000002")});
  standOnVoucher("2405000001");
  table::WorkArea* mv = table::workAreas().currentArea();
  const uint32_t rec = mv->recNo();
  const int order = mv->order();
  answers = {"N"};
  sup::FORGTOV(Value("2405000001"));
  EXPECT_EQ(boxes.back(), "Az áruforgalmi bizonylat állomány elkészítése megtörtént !");
  EXPECT_EQ(titles.back(), "Rendben !");
  const int here = table::workAreas().current();
  EXPECT_EQ(table::workAreas().area(here), mv) << "the caller's area";
  EXPECT_EQ(mv->recNo(), rec);
  EXPECT_EQ(mv->order(), order);
  const fs::path file = folder() / "05000001.DBF";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fileRows(file, {"FSZAM", "FCIKK", "FMENNY"}), (std::vector<std::string>{"1.00 A-100 2.00", "3.00 A-100 3.00", "4.00 A-100 4.00"}));
  EXPECT_EQ(fileRows(folder() / "K_AGTOR.DBF", {"ASZAM", "ANEV"}), (std::vector<std::string>(3, "A-100 Csavar")));
  // A second voucher into the same folder: its articles join the same article file.
  standOnVoucher("2405000002");
  answers = {"N"};
  sup::FORGTOV(Value("2405000002"));
  EXPECT_EQ(fileRows(folder() / "K_AGTOR.DBF", {"ASZAM"}), (std::vector<std::string>{"A-100", "A-100", "A-100", "C-300"}));
  // Nothing half-written is left beside them.
  for (const auto& e : fs::directory_iterator(folder())) EXPECT_NE(e.path().filename().string()[0], '~') << e.path();

  // Another program reads the voucher file with all fourteen fields, and the article file.
  const char* script = R"PY(
import sys, dbf
v = dbf.Table(sys.argv[1], codepage='cp852'); v.open()
names = [n.upper() for n in v.field_names]
assert names == ['FSZAM','FMOZGAS','FKIRAKTAR','FBERAKTAR','FDATUM','FCIKK','FMENNY','FAR','FBIZSZAM','FBERAKTART','FBEPART','FROGZDAT','FROGZKOD','FTERMSZAM'], names
assert [(r.fcikk.strip(), float(r.fmenny)) for r in v] == [('A-100', 2.0), ('A-100', 3.0), ('A-100', 4.0)]
k = dbf.Table(sys.argv[2], codepage='cp852'); k.open()
assert [r.aszam.strip() for r in k] == ['A-100', 'A-100', 'A-100', 'C-300']
assert [r.anev.strip() for r in k][3] == 'Alátét'
)PY";
  EXPECT_EQ(table::testing::runPython((dir_ / "read.py").string(), script, {file.string(), (folder() / "K_AGTOR.DBF").string()}), 0);
}

TEST_F(Forwarding, RefusalsWriteNothing) {
  seed("forg", {line(1, 2, "A-100", 2, 10, "24R1"), line(2, 1, "B-200", 1, 1, "24I1", 7)});
  // A receipt is no issue voucher.
  standOnVoucher("24R1");
  sup::FORGTOV(Value("24R1"));
  EXPECT_EQ(boxes.back(), "Csak kiadási bizonylatról készíthető kísérő adatállomány !");
  EXPECT_FALSE(fs::exists(folder() / "24R1.DBF"));
  // Remote site 7: its own folder, made when missing.
  standOnVoucher("24I1");
  answers = {"N"};
  sup::FORGTOV(Value("24I1"));
  ASSERT_TRUE(fs::exists(folder("TOVABB07") / "24I1.DBF"));
  const auto before = fs::last_write_time(folder("TOVABB07") / "24I1.DBF");
  const auto size = fs::file_size(folder("TOVABB07") / "24I1.DBF");
  // Overwrite refused: the old file stays as it was, no article is added.
  standOnVoucher("24I1");
  answers = {"N"};
  boxes.clear();
  sup::FORGTOV(Value("24I1"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az áruforgalmi bizonylat állomány létezik !|Felülírja ?");
  EXPECT_EQ(fs::last_write_time(folder("TOVABB07") / "24I1.DBF"), before);
  EXPECT_EQ(fs::file_size(folder("TOVABB07") / "24I1.DBF"), size);
  EXPECT_EQ(fileRows(folder("TOVABB07") / "K_AGTOR.DBF", {"ASZAM"}).size(), 1u);
  // Overwritten, and the copy asked for: without the copy the files stay, and it says so.
  standOnVoucher("24I1");
  answers = {"I", "I"};
  boxes.clear();
  sup::FORGTOV(Value("24I1"));
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("TOVABB07 mappában maradtak"), std::string::npos) << boxes.back();
  EXPECT_EQ(fileRows(folder("TOVABB07") / "24I1.DBF", {"FCIKK"}), (std::vector<std::string>{"B-200"}));
}

TEST_F(Forwarding, TheCopyGetsBothFiles) {
  std::vector<std::string> copied;
  rt::registerFunction("FMASOL", [&](rt::Args a) {
    copied.push_back(a[2].stringOr("") + a[1].stringOr("") + (a[3].logicalOr(false) ? " .T." : ""));
    return Value(true);
  });
  seed("forg", {line(1, 1, "A-100", 2, 10, "24I9")});
  standOnVoucher("24I9");
  answers = {"I"};
  sup::FORGTOV(Value("24I9"));
  EXPECT_EQ(copied, (std::vector<std::string>{"TOVABBIT\\24I9.DBF .T.", "TOVABBIT\\K_AGTOR.DBF .T."}));
}

// The movement list's F6 on a voucher row writes that voucher's file.
TEST_F(Forwarding, TheMovementListsF6WritesTheFile) {
  seed("forg", {line(1, 1, "A-100", 2, 10, "24L1"), line(2, 1, "B-200", 1, 1, "24L1")});
  answers = {"N"};
  inBrowse = [&]() -> Value {
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-5)}));
    return {};
  };
  stock::FORG_LST(Value(0), Value(4), Value(true));
  EXPECT_EQ(fileRows(folder() / "24L1.DBF", {"FCIKK"}), (std::vector<std::string>{"A-100", "B-200"}));
}

// The transfer voucher to a remote site: once recorded, "Adattovábbítás" writes its file.
TEST_F(Forwarding, TheTransferVoucherWritesItsFile) {
  seed("raktar", {opening(1, "A-100", 10, 100)});
  marker("MOZGKOD.TXT", "1");
  rt::registerFunction("TETBROWSE", [](rt::Args a) {
    table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    EXPECT_TRUE(w->append());
    w->fieldPut(3, Value("A-100"));
    w->fieldPut(4, Value::number(2, 2));
    w->commit();
    return Value();
  });
  typing = {{3, {{3, Value(1)}, {5, Value(rt::Date::fromYmd(2024, 5, 15))}, {10, Value(7)}}}};
  // Saved, no print, the forwarding file made, no copy.
  answers = {"I", "N", "I", "N"};
  stock::ATADROGZ(Value("T"), {}, {}, Value("-"));
  ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goBottom();
  ASSERT_FALSE(w->eof()) << (boxes.empty() ? "" : boxes.back());
  const std::string voucher(rt::rtrim(w->fieldGet(9).stringOr("")));
  EXPECT_EQ(fileRows(folder("TOVABB07") / sup::forwardedFileName(voucher), {"FCIKK", "FMENNY"}),
            (std::vector<std::string>{"A-100 2.00"}))
      << (boxes.empty() ? "" : boxes.back());
}

}  // namespace
}  // namespace vab::testing
