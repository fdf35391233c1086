// A writer killed (SIGKILL) before each of its writes while it gives a record a new key: an
// appended record, or one whose key moves. Killed after the record is on disk but before its
// keys are in the index, it must leave the index marked, so that the next station builds the
// index again rather than miss the record; a station that then seeks the key and appends it
// only when it is missing never makes the key twice, and every record with a key is found by it.
// Shared and exclusive writers, both engines.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

enum class Change { Append, Move };

struct KillCase {
  Engine engine;
  bool shared;
  Change change;
};

constexpr int kRecords = 30;
const char* const kNewKey = "N0001";

class RecordKeysKilled : public TableTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  Engine engine() const { return GetParam().engine; }
  std::string indexFile() const { return path(engine() == Engine::FoxCdx ? "T.CDX" : "T.NTX"); }

  void SetUp() override {
    TableTest::SetUp();
    setRepairNotice([this](const std::string& file, const std::string&) { repaired_.push_back(file); });
    createTable(path("T"), {{"KOD", 'C', 8, 0}, {"NEV", 'C', 20, 0}}, engine());
    WorkArea& a = open("T", false, engine());
    for (int r = 1; r <= kRecords; ++r) {
      char k[16];
      std::snprintf(k, sizeof k, "K%04d", r * 10);
      add(a, {Value(std::string(k)), Value("stable")});
    }
    WorkArea::IndexCreate c;
    c.bagPath = indexFile();
    c.tag = "KOD";
    c.keyText = "KOD";
    a.createIndex(c);
    workAreas().closeAll();
    table_ = readBytes(path("T.DBF"));
    index_ = readBytes(indexFile());
  }
  void TearDown() override {
    DbfFile::setWriteHook({});
    IndexFile::setWriteHook({});
    setRepairNotice([](const std::string& file, const std::string& what) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
    });
    TableTest::TearDown();
  }

  void restoreFiles() {
    workAreas().closeAll();
    auto put = [](const std::string& p, const std::vector<uint8_t>& bytes) {
      std::FILE* f = std::fopen(p.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
      std::fclose(f);
    };
    put(path("T.DBF"), table_);
    put(indexFile(), index_);
  }

  WorkArea& openIndexed(bool shared, const std::string& alias) {
    WorkArea& a = open("T", shared, engine(), alias);
    a.addIndexFile(indexFile());
    a.setOrder(1);
    return a;
  }

  // The writer in a child killed before its `killAt`-th write to the table or the index (0:
  // never): it appends a record with the new key, or moves the last record's key to it. The
  // writes it made when not killed, or -1 when killed.
  int runWriter(int killAt) {
    return writesOfChild(killAt, [this] {
      WorkArea& w = openIndexed(GetParam().shared, "W");
      if (GetParam().change == Change::Append) {
        if (!w.append()) ::_exit(3);
      } else {
        w.goTo(kRecords);
        if (!w.rlock()) ::_exit(3);
      }
      w.fieldPut("KOD", Value(kNewKey));
      w.fieldPut("NEV", Value("first"));
      w.unlockAll();
    });
  }

  // The next station: seeks the key and appends it when it is missing. Then the key is in the
  // table once, and every record with a key is found by a seek of it (the blank record of an
  // append killed before its first flush has no key to seek yet).
  void appendWhenMissingAndCheck() {
    WorkArea& a = openIndexed(true, "S");
    if (!a.seek(Value(kNewKey))) {
      ASSERT_TRUE(a.append());
      a.fieldPut("KOD", Value(kNewKey));
      a.fieldPut("NEV", Value("second"));
      a.unlockAll();
    }
    std::map<std::string, std::vector<uint32_t>> byKey;
    a.setOrder(0);
    for (a.goTop(); !a.eof(); a.skip()) byKey[rtrim(a.fieldGet("KOD").asString())].push_back(a.recNo());
    a.setOrder(1);
    EXPECT_EQ(byKey[kNewKey].size(), 1u) << "the key appended twice";
    size_t keyed = 0;
    for (const auto& [key, recnos] : byKey) {
      if (key.empty()) continue;
      keyed += recnos.size();
      ASSERT_EQ(recnos.size(), 1u) << key;
      EXPECT_TRUE(a.seek(Value(key))) << key;
      EXPECT_EQ(a.recNo(), recnos[0]) << key;
    }
    size_t walked = 0;
    for (a.goTop(); !a.eof() && walked <= 2 * keyed; a.skip())
      if (!rtrim(a.fieldGet("KOD").asString()).empty()) ++walked;
    EXPECT_EQ(walked, keyed);
    workAreas().closeAll();
  }

  std::vector<uint8_t> table_, index_;
  std::vector<std::string> repaired_;
};

TEST_P(RecordKeysKilled, NextStationFindsTheRecordOrRepairsTheIndexAndNeverAppendsTheKeyTwice) {
  const int writes = runWriter(0);
  ASSERT_GT(writes, 2);
  appendWhenMissingAndCheck();
  int repairs = 0;
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("killed before write " + std::to_string(k) + " of " + std::to_string(writes));
    restoreFiles();
    repaired_.clear();
    ASSERT_EQ(runWriter(k), -1);
    appendWhenMissingAndCheck();
    repairs += repaired_.empty() ? 0 : 1;
    if (HasFatalFailure()) return;
  }
  // The kill points between the record and its keys leave the mark.
  EXPECT_GT(repairs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RecordKeysKilled,
    ::testing::Values(KillCase{Engine::DbfNtx, true, Change::Append}, KillCase{Engine::DbfNtx, true, Change::Move},
                      KillCase{Engine::DbfNtx, false, Change::Append}, KillCase{Engine::DbfNtx, false, Change::Move},
                      KillCase{Engine::FoxCdx, true, Change::Append}, KillCase{Engine::FoxCdx, true, Change::Move},
                      KillCase{Engine::FoxCdx, false, Change::Append}, KillCase{Engine::FoxCdx, false, Change::Move}),
    [](const auto& info) {
      return std::string(engineName(info.param.engine)) + (info.param.shared ? "_Shared" : "_Exclusive") +
             (info.param.change == Change::Append ? "_Append" : "_Move");
    });

}  // namespace
