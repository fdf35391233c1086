// Index files are written by any station: a key or condition read from one compiles in restricted
// mode, so one that calls anything but pure functions is refused when the file is attached,
// never run (the keys below recursed to a crash, or flushed another handle's record, once).
#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class PlantedIndex : public TableTest {};

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::RuntimeError& e) {
    return e.info().genCode;
  }
  return 0;
}

TEST_F(PlantedIndex, AKeyOrConditionThatIsNotPureIsRefusedWhenTheFileIsAttached) {
  int ran = 0;
  rt::registerFunction("T_PLANTED_NTX", [&ran](rt::Args) {
    ++ran;
    return Value(true);
  });
  createTable(path("T"), {{"NAME", 'C', 8, 0}});
  WorkArea& a = open("T", true, std::nullopt, "FIRST");
  add(a, {Value("anna")});
  add(a, {Value("bela")});
  struct Case {
    const char* key;
    const char* cond;
  } cases[] = {
      {"IIF(INDEXORD()==0,NAME,ORDKEYVAL())", ""},
      {"NAME+STR(DBPOSITION())", ""},
      {"NAME", "T_PLANTED_NTX()"},
      {"NAME+IF(T_PLANTED_NTX(),'','')", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + std::string(" FOR ") + c.cond);
    {
      auto f = IndexFile::create(path("T.NTX"), IndexFormat::Ntx);
      OrderSpec s;
      s.keyExpr = c.key;
      s.forExpr = c.cond;
      s.key = {'C', 8, 0};
      f->addOrder(s);
      f->flush();
    }
    // The first handle has a change pending; a second handle attaches the planted file.
    a.goTo(1);
    ASSERT_TRUE(a.rlock());
    a.fieldPut(1, Value("changed"));
    WorkArea& b = open("T", true, std::nullopt, "SECOND");
    EXPECT_EQ(errorOf([&] { b.addIndexFile(path("T.NTX")); }), rt::EG_SYNTAX);
    EXPECT_EQ(b.orderCount(), 0);
    b.goTo(1);
    EXPECT_EQ(b.fieldGet(1).asString(), "anna    ");  // nothing of the first handle was written
    workAreas().close(b.number());
    a.goTo(1);
    EXPECT_EQ(a.fieldGet(1).asString(), "changed ");
    a.fieldPut(1, Value("anna"));
    a.unlockAll();
  }
  EXPECT_EQ(ran, 0);
  rt::unregisterFunction("T_PLANTED_NTX");
}

}  // namespace
