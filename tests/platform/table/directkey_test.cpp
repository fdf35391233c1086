// Keys read straight from the record bytes agree byte for byte with the keys the macro compiler's
// evaluation gives, for every byte a text field can hold and both index formats; other forms
// of key are left to the general way.
#include "platform/table/directkey.h"

#include <fcntl.h>
#include <unistd.h>

#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class DirectKeys : public TableTest {};

TEST_F(DirectKeys, AgreeWithTheGeneralEvaluation) {
  createTable(path("K"),
              {{"NEV", 'C', 8, 0}, {"KOD", 'N', 7, 2}, {"DAT", 'D', 8, 0}, {"AKTIV", 'L', 1, 0}, {"DB", 'N', 5, 0}},
              Engine::DbfNtx);
  WorkArea& a = open("K", false);
  const char* names[] = {"árvíztű", "ŐRSÉG", "zebra", "", "Ünnep", "élő fa", "a", "tükör"};
  for (int i = 0; i < 40; ++i)
    add(a, {Value(names[i % 8]), Value(double(i * 37 % 200) - 100.25, 2),
            i % 5 ? Value(rt::Date::fromYmd(1990 + i, 1 + i % 12, 1 + i % 28)) : Value(rt::Date()), Value(i % 2 == 0),
            Value(i * 913 % 99999)});
  workAreas().closeAll();
  // Every byte value in the text field (records 1 to 32, eight bytes each), as another program
  // may leave there.
  {
    int fd = ::open(path("K.DBF").c_str(), O_RDWR);
    uint8_t head[12];
    ASSERT_EQ(::pread(fd, head, 12, 0), 12);
    const int headerLen = head[8] | head[9] << 8, recLen = head[10] | head[11] << 8;
    for (int b = 0; b < 256; b += 8) {
      uint8_t bytes[8];
      for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(b + i);
      ASSERT_EQ(::pwrite(fd, bytes, 8, headerLen + (b / 8) * recLen + 1), 8);
    }
    ::close(fd);
  }
  WorkArea& k = open("K", false);
  const char* direct[] = {"NEV", "UPPER(NEV)", "upper( nev )+ STR(KOD)", "STR(KOD,10,3)+DTOS(DAT)", "STR(DB,3)",
                          "Upper(Nev+Str(Db,6))", "KOD", "DAT", "AKTIV", "DB"};
  std::vector<uint8_t> rec(size_t(k.file().recordLen()));
  for (IndexFormat fmt : {IndexFormat::Ntx, IndexFormat::Cdx})
    for (const char* text : direct) {
      SCOPED_TRACE(std::string(text) + (fmt == IndexFormat::Cdx ? " CDX" : " NTX"));
      auto dk = DirectKey::compile(text, k.file());
      ASSERT_NE(dk, nullptr);
      rt::BlockPtr block = compileExpression(text);
      k.goTo(1);
      KeyType type = keyTypeOf(k.evalHere(block), fmt);
      for (uint32_t r = 1; r <= k.lastRec(); ++r) {
        k.goTo(r);
        k.file().readRecord(r, rec.data());
        ASSERT_EQ(dk->key(k.file(), rec.data(), type, fmt), encodeKey(k.evalHere(block), type, fmt)) << "record " << r;
      }
    }
  for (const char* text : {"LEFT(NEV,3)", "NEV+KOD", "K->NEV", "UPPER(KOD)", "STR(NEV)", "DTOS(KOD)", "NINCS",
                           "STR(KOD,10.5)", "NEV+", "UPPE(NEV)", "NEV NEV", "STR(KOD,,2)"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DirectKey::compile(text, k.file()), nullptr);
  }
}

}  // namespace
