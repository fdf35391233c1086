// A data directory copied to a server database and back comes back exactly: every table, every
// record with its deleted mark and memo, both engines' tables, every number digit for digit; a
// target that holds a table of the copy already is refused before anything is written, and a
// copy that fails or is killed part way leaves nothing of it.
#include <libpq-fe.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "backend_fixture.h"
#include "platform/rt/error.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class CopyData : public BackendTest {
 protected:
  // Every value of every record of the table at `a` and `b` (paths), deleted marks included.
  static void expectSameTable(const std::string& a, const std::string& b) {
    SCOPED_TRACE(a + " / " + b);
    OpenSpec sa, sb;
    sa.file = a;
    sa.alias = "A";
    sb.file = b;
    sb.alias = "B";
    WorkArea& x = *workAreas().area(workAreas().use(sa));
    WorkArea& y = *workAreas().area(workAreas().use(sb));
    ASSERT_EQ(x.structure().size(), y.structure().size());
    ASSERT_EQ(x.lastRec(), y.lastRec());
    for (uint32_t r = 1; r <= x.lastRec(); ++r) {
      x.goTo(r);
      y.goTo(r);
      EXPECT_EQ(x.deleted(), y.deleted()) << r;
      for (int f = 1; f <= x.fieldCount(); ++f) {
        EXPECT_EQ(x.fieldName(f), y.fieldName(f));
        EXPECT_TRUE(rt::valuesEqual(x.fieldGet(f), y.fieldGet(f), true)) << "record " << r << " field " << x.fieldName(f);
      }
    }
    workAreas().closeAll();
  }

  // Field `field` of record `recno` as its bytes stand (a server table's as the engine lays them out).
  static std::string rawOf(const std::string& table, uint32_t recno, const std::string& field) {
    bool shared = false;
    auto f = DbfFile::open(table, Engine::DbfNtx, false, true, &shared);
    if (!f) return "(in use)";
    std::vector<uint8_t> rec(static_cast<size_t>(f->recordLen()));
    f->readRecord(recno, rec.data());
    const auto& fi = f->fields()[static_cast<size_t>(f->fieldIndex(field))];
    return std::string(reinterpret_cast<const char*>(rec.data() + fi.offset), static_cast<size_t>(fi.len));
  }
  // Puts `bytes` into a field of a file's record as they stand, as another program may have left them.
  static void writeRaw(const std::string& table, uint32_t recno, const std::string& field, const std::string& bytes) {
    bool shared = false;
    auto f = DbfFile::open(table, Engine::DbfNtx, true, false, &shared);
    ASSERT_TRUE(f);
    std::vector<uint8_t> rec(static_cast<size_t>(f->recordLen()));
    f->readRecord(recno, rec.data());
    const auto& fi = f->fields()[static_cast<size_t>(f->fieldIndex(field))];
    ASSERT_EQ(bytes.size(), static_cast<size_t>(fi.len)) << field;
    std::memcpy(rec.data() + fi.offset, bytes.data(), bytes.size());
    f->writeRecord(recno, rec.data());
    f->flush();
  }
  static std::string right(const std::string& t, size_t width) { return std::string(width - t.size(), ' ') + t; }

  // Appends `count` blank records to a file table.
  void blanks(const std::string& table, int count) {
    OpenSpec s;
    s.file = table;
    WorkArea& w = *workAreas().area(workAreas().use(s));
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(w.append());
      w.unlockAll();
    }
    workAreas().closeAll();
  }

  // Runs a statement on the test's database as another client of the server would.
  void sql(const std::string& statement) {
    auto& server = vab::testing::DatabaseServer::instance();
    const std::string conninfo = "host=" + server.socketDir() + " port=" + server.port() + " user=" + server.user() +
                                 " dbname=" + db_->name();
    PGconn* c = PQconnectdb(conninfo.c_str());
    PGresult* r = PQexec(c, statement.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
  }

  static std::string failureOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const rt::RuntimeError& e) {
      return e.info().description;
    }
    return "(no failure)";
  }

  std::vector<std::string> dbfFiles(const std::string& dir) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.path().extension() == ".DBF") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_P(CopyData, DataDirectoryToServerAndBackIsExact) {
  const std::string dir = (dir_ / "ADAT").string(), back = (dir_ / "VISSZA").string();
  std::filesystem::create_directories(dir);
  const std::string memo = std::string(5000, 'm') + "\nŐsz és tél: árvíztűrő";
  createTable(dir + "/CIKK.DBF",
              {{"KOD", 'C', 13, 0}, {"NEV", 'C', 30, 0}, {"AR", 'N', 12, 2}, {"MENNY", 'N', 10, 3}, {"DATUM", 'D', 8, 0},
               {"AKTIV", 'L', 1, 0}, {"MEGJ", 'M', 10, 0}},
              Engine::DbfNtx);
  createTable(dir + "/PARTNER.DBF", {{"PKOD", 'N', 6, 0}, {"PNEV", 'C', 40, 0}, {"JEGYZET", 'M', 4, 0}}, Engine::FoxCdx);
  createTable(dir + "/URES.DBF", {{"X", 'C', 1, 0}}, Engine::DbfNtx);
  {
    OpenSpec s;
    s.file = dir + "/CIKK.DBF";
    WorkArea& c = *workAreas().area(workAreas().use(s));
    for (int i = 1; i <= 120; ++i)
      add(c, {Value("599" + std::to_string(1000000000 + i)), Value(i % 2 ? "Tükörfúrógép" : "csavar ő"), Value(i * 10.05, 2),
              Value(i / 1000.0, 3), Value(i % 5 ? rt::Date::fromYmd(2026, 1 + i % 12, 1 + i % 28) : rt::Date()),
              Value(i % 3 == 0), Value(i % 7 ? std::string() : memo)},
          i % 11 == 0);
    s.file = dir + "/PARTNER.DBF";
    s.engine = Engine::FoxCdx;
    WorkArea& p = *workAreas().area(workAreas().use(s));
    add(p, {Value(1), Value("Kovács és Társa Kft."), Value(memo)});
    add(p, {Value(2), Value(""), Value("")}, true);
    workAreas().closeAll();
  }
  server::CopyReport to = server::copyData(dir, location_);
  EXPECT_EQ(to.tables, (std::vector<std::string>{"CIKK", "PARTNER", "URES"}));
  EXPECT_EQ(to.records, 122u);
  for (const char* t : {"CIKK", "PARTNER", "URES"}) expectSameTable(dir + "/" + t + ".DBF", path(std::string(t) + ".DBF"));

  // The target already holds those tables: refused, and nothing there changes.
  {
    OpenSpec s;
    s.file = path("PARTNER.DBF");
    WorkArea& p = *workAreas().area(workAreas().use(s));
    ASSERT_TRUE(p.append());
    p.fieldPut("PKOD", Value(3));
    p.unlockAll();
    workAreas().closeAll();
  }
  EXPECT_THROW(server::copyData(dir, location_), rt::RuntimeError);
  {
    OpenSpec s;
    s.file = path("PARTNER.DBF");
    EXPECT_EQ(workAreas().area(workAreas().use(s))->lastRec(), 3u);
    workAreas().closeAll();
  }

  server::CopyReport from = server::copyData(location_, back);
  EXPECT_EQ(from.records, 123u);
  for (const char* t : {"CIKK", "URES"}) expectSameTable(dir + "/" + t + ".DBF", back + "/" + t + ".DBF");
  expectSameTable(path("PARTNER.DBF"), back + "/PARTNER.DBF");
  // The engines come back too: the compound-index table keeps its FPT memos.
  EXPECT_TRUE(std::filesystem::exists(back + "/PARTNER.FPT"));
  EXPECT_TRUE(std::filesystem::exists(back + "/CIKK.DBT"));
}

// Numbers go as their digits stand, both ways: a double would keep only 15 or 16 of them, and
// its check would pass on the changed value it compared with itself.
TEST_P(CopyData, NumbersComeBackDigitForDigit) {
  const std::string dir = (dir_ / "ADAT").string(), back = (dir_ / "VISSZA").string();
  std::filesystem::create_directories(dir);
  const std::string table = dir + "/SZAMOK.DBF";
  createTable(table, {{"EGESZ", 'N', 20, 0}, {"TIZEDES", 'N', 20, 4}, {"KICSI", 'N', 5, 2}, {"LEBEGO", 'F', 20, 0}},
              Engine::DbfNtx);
  const struct {
    const char* field;
    std::string text;
  } cases[] = {
      {"EGESZ", "12345678901234567"},    {"EGESZ", "123456789012345678"},    {"EGESZ", "1234567890123456789"},
      {"EGESZ", "12345678901234567890"}, {"EGESZ", "-1234567890123456789"},  {"EGESZ", "99999999999999999999"},
      {"EGESZ", "0"},                    {"EGESZ", ""},                      {"TIZEDES", "123456789012345.6789"},
      {"TIZEDES", "-12345678901234.5678"}, {"TIZEDES", "0.0001"},            {"TIZEDES", "0.0000"},
      {"KICSI", "-9.99"},                {"KICSI", "99.99"},                 {"LEBEGO", "-9999999999999999999"},
  };
  blanks(table, static_cast<int>(std::size(cases)));
  uint32_t r = 0;
  for (const auto& c : cases) writeRaw(table, ++r, c.field, right(c.text, c.field[0] == 'K' ? 5 : 20));

  const server::CopyReport to = server::copyData(dir, location_);
  EXPECT_TRUE(to.notes.empty());
  server::copyData(location_, back);
  r = 0;
  for (const auto& c : cases) {
    ++r;
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    for (const char* f : {"EGESZ", "TIZEDES", "KICSI", "LEBEGO"}) {
      EXPECT_EQ(rawOf(path("SZAMOK.DBF"), r, f), rawOf(table, r, f)) << "on the server, " << f;
      EXPECT_EQ(rawOf(back + "/SZAMOK.DBF", r, f), rawOf(table, r, f)) << "back in files, " << f;
    }
  }
}

// A number the target cannot hold as it stands is refused, naming the table, the record and the
// field, and nothing of the copy stays, the tables copied before it included.
TEST_P(CopyData, NumberTheTargetCannotHoldIsRefusedAndNothingStays) {
  const std::string dir = (dir_ / "ADAT").string(), back = (dir_ / "VISSZA").string();
  std::filesystem::create_directories(dir);
  createTable(dir + "/ELSO.DBF", {{"X", 'N', 3, 0}}, Engine::DbfNtx);
  createTable(dir + "/SZUK.DBF", {{"ARANY", 'N', 4, 2}}, Engine::DbfNtx);
  blanks(dir + "/ELSO.DBF", 3);
  blanks(dir + "/SZUK.DBF", 2);
  writeRaw(dir + "/SZUK.DBF", 2, "ARANY", "-.55");  // the server gives it back as -0.55: too wide
  std::string why = failureOf([&] { server::copyData(dir, location_); });
  EXPECT_NE(why.find("Record 2 of SZUK"), std::string::npos) << why;
  EXPECT_NE(why.find("ARANY"), std::string::npos) << why;
  EXPECT_TRUE(server::tableNames(location_).empty());

  // The other way: a value put on the server by another client, wider than its field.
  writeRaw(dir + "/SZUK.DBF", 2, "ARANY", "-0.5");
  server::copyData(dir, location_);
  sql("UPDATE szuk SET arany = 123.5 WHERE recno$ = 1");
  why = failureOf([&] { server::copyData(location_, back); });
  EXPECT_NE(why.find("Record 1 of SZUK"), std::string::npos) << why;
  EXPECT_NE(why.find("ARANY"), std::string::npos) << why;
  EXPECT_TRUE(dbfFiles(back).empty());
  EXPECT_FALSE(std::filesystem::exists(back));
  EXPECT_FALSE(std::filesystem::exists(dir_ / ".VISSZA.vab-copy"));
  // Mended on the server, it copies at once.
  sql("UPDATE szuk SET arany = 2.5 WHERE recno$ = 1");
  EXPECT_EQ(server::copyData(location_, back).records, 5u);
  EXPECT_EQ(rawOf(back + "/SZUK.DBF", 1, "ARANY"), " 2.5");
}

// Bytes another program left where the program reads something else (a NUL in a text, a date
// that is no date, a number field that holds no number) are copied as the program reads them,
// and told by table and field, instead of stopping the table as a difference.
TEST_P(CopyData, StrayBytesAreCopiedAsTheProgramReadsThem) {
  const std::string dir = (dir_ / "ADAT").string(), back = (dir_ / "VISSZA").string();
  std::filesystem::create_directories(dir);
  const std::string table = dir + "/BYTES.DBF";
  createTable(table, {{"NEV", 'C', 8, 0}, {"DATUM", 'D', 8, 0}, {"AR", 'N', 8, 2}, {"MEGJ", 'M', 10, 0}}, Engine::DbfNtx);
  {
    OpenSpec s;
    s.file = table;
    WorkArea& w = *workAreas().area(workAreas().use(s));
    add(w, {Value("a"), Value(rt::Date()), Value(0.0, 2), Value(std::string("sor\0vege", 8))});
    add(w, {Value("b"), Value(rt::Date()), Value(0.0, 2), Value("")});
    add(w, {Value("c"), Value(rt::Date()), Value(0.0, 2), Value("")});
    add(w, {Value("Ő rend"), Value(rt::Date::fromYmd(2026, 2, 28)), Value(-1.25, 2), Value("jó")});
    workAreas().closeAll();
  }
  using std::string_literals::operator""s;
  writeRaw(table, 1, "NEV", "AB\0CD\0\0\0"s);
  writeRaw(table, 1, "DATUM", "20261345");
  writeRaw(table, 1, "AR", "\0\0\0" "12.50"s);  // NULs around a number: it reads as 12.50
  writeRaw(table, 2, "DATUM", std::string(8, '\0'));
  writeRaw(table, 2, "AR", "    ****");
  writeRaw(table, 3, "NEV", "x\0      "s);
  writeRaw(table, 3, "DATUM", "20260230");
  writeRaw(table, 3, "AR", "     1e5");

  const server::CopyReport to = server::copyData(dir, location_);
  const std::set<std::string> notes(to.notes.begin(), to.notes.end());
  EXPECT_EQ(notes, (std::set<std::string>{
                       "BYTES, field NEV: 2 records held NUL bytes in the text, copied as blanks (the first: record 1)",
                       "BYTES, field DATUM: 3 records held no valid date, copied blank as the program reads it (the first: record 1)",
                       "BYTES, field AR: 2 records held no number, copied blank as the program reads it (the first: record 2)",
                       "BYTES, field MEGJ: 1 record held NUL bytes in the text, copied as blanks (the first: record 1)"}));
  const std::string on = path("BYTES.DBF");
  EXPECT_EQ(rawOf(on, 1, "NEV"), "AB CD   ");
  EXPECT_EQ(rawOf(on, 3, "NEV"), "x       ");
  for (uint32_t r : {1u, 2u, 3u}) EXPECT_EQ(rawOf(on, r, "DATUM"), std::string(8, ' ')) << r;
  EXPECT_EQ(rawOf(on, 4, "DATUM"), "20260228");
  EXPECT_EQ(rawOf(on, 1, "AR"), "   12.50");
  for (uint32_t r : {2u, 3u}) EXPECT_EQ(rawOf(on, r, "AR"), std::string(8, ' ')) << r;
  EXPECT_EQ(rawOf(on, 4, "AR"), "   -1.25");
  {
    WorkArea& w = open("BYTES.DBF");
    w.goTo(1);
    EXPECT_EQ(w.fieldGet("MEGJ").asString(), "sor vege");
    w.goTo(4);
    EXPECT_EQ(rtrim(w.fieldGet("NEV").asString()), "Ő rend");
    workAreas().closeAll();
  }
  const server::CopyReport from = server::copyData(location_, back);
  EXPECT_TRUE(from.notes.empty());
  expectSameTable(on, back + "/BYTES.DBF");
}

// A copy killed at any of its writes, to a server and back to a folder, leaves nothing that
// looks like a table it did not finish, and the copy run again afterwards is whole.
TEST_P(CopyData, KilledCopyLeavesNothingAndTheRerunIsWhole) {
  const std::string dir = (dir_ / "ADAT").string(), back = (dir_ / "VISSZA").string();
  std::filesystem::create_directories(dir);
  createTable(dir + "/CIKK.DBF", {{"KOD", 'C', 10, 0}, {"AR", 'N', 20, 2}, {"MEGJ", 'M', 10, 0}}, Engine::DbfNtx);
  createTable(dir + "/PARTNER.DBF", {{"PKOD", 'N', 6, 0}, {"JEGYZET", 'M', 4, 0}}, Engine::FoxCdx);
  createTable(dir + "/URES.DBF", {{"X", 'C', 1, 0}}, Engine::DbfNtx);
  {
    OpenSpec s;
    s.file = dir + "/CIKK.DBF";
    WorkArea& c = *workAreas().area(workAreas().use(s));
    for (int i = 1; i <= 40; ++i)
      add(c, {Value("K" + std::to_string(i)), Value(i * 1000.25, 2), Value(i % 4 ? "" : std::string(700, 'm'))}, i % 9 == 0);
    s.file = dir + "/PARTNER.DBF";
    s.engine = Engine::FoxCdx;
    WorkArea& p = *workAreas().area(workAreas().use(s));
    for (int i = 1; i <= 5; ++i) add(p, {Value(i), Value("partner " + std::to_string(i))});
    workAreas().closeAll();
  }
  const std::vector<std::string> names{"CIKK", "PARTNER", "URES"};
  // Kill points spread over the run, the last ones (the renames into a folder) each.
  const auto points = [](int n) {
    std::set<int> at{1, n / 4, n / 2, 3 * n / 4};
    for (int k = n - 5; k <= n; ++k) at.insert(k);
    std::erase_if(at, [n](int k) { return k < 1 || k > n; });
    return at;
  };

  {
    SCOPED_TRACE("to the server");
    const auto copy = [&] { server::copyData(dir, location_); };
    const int n = writesOfChild(0, copy);
    ASSERT_GT(n, 6);
    for (const std::string& t : names) server::dropTable(path(t + ".DBF"));
    for (int k : points(n)) {
      SCOPED_TRACE("killed at write " + std::to_string(k) + " of " + std::to_string(n));
      EXPECT_EQ(writesOfChild(k, copy), -1);
      EXPECT_TRUE(server::tableNames(location_).empty());
    }
    EXPECT_EQ(server::copyData(dir, location_).tables, names);
    for (const std::string& t : names) expectSameTable(dir + "/" + t + ".DBF", path(t + ".DBF"));
  }
  // Back into a new folder, which comes into place in one rename, and into a folder that holds a
  // station's other files already, into which the files come one by one.
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "back into a folder that is there" : "back into a new folder");
    const auto prepare = [&] {
      std::filesystem::remove_all(back);
      if (existing) {
        std::filesystem::create_directories(back);
        std::ofstream(back + "/ALLOMAS.INI") << "[station]\n";
      }
    };
    const auto copy = [&] { server::copyData(location_, back); };
    prepare();
    const int n = writesOfChild(0, copy);
    ASSERT_GT(n, 6);
    EXPECT_EQ(dbfFiles(back), (std::vector<std::string>{"CIKK.DBF", "PARTNER.DBF", "URES.DBF"}));
    prepare();
    for (int k : points(n)) {
      SCOPED_TRACE("killed at write " + std::to_string(k) + " of " + std::to_string(n));
      EXPECT_EQ(writesOfChild(k, copy), -1);
      const std::vector<std::string> there = dbfFiles(back);
      // Into a folder that is there, the last six writes are the list of the files and their
      // five renames: among those the tables moved in are whole, each with its memo file.
      if (!existing || k <= n - 5) {
        EXPECT_TRUE(there.empty());
      }
      for (const std::string& f : there) expectSameTable(path(f), back + "/" + f);
      EXPECT_EQ(std::filesystem::exists(back + "/ALLOMAS.INI"), existing);
    }
    EXPECT_EQ(server::copyData(location_, back).tables, names);
    for (const std::string& t : names) expectSameTable(dir + "/" + t + ".DBF", back + "/" + t + ".DBF");
    EXPECT_FALSE(std::filesystem::exists(back + "/.vab-copy"));
    EXPECT_FALSE(std::filesystem::exists((dir_ / ".VISSZA.vab-copy")));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, CopyData, ::testing::Values(Backend{Engine::DbfNtx, true}), backendName);

}  // namespace
