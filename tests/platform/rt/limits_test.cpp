// Hostile texts and damaged data: each ends in the runtime's own error, quickly, also on the
// 2 MiB stack that a function thread's fiber has.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/rt/arrays.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memfile.h"
#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/task.h"

using namespace vab::rt;

namespace {

// Runs `body` on a thread whose stack is 2 MiB, as a fiber's is.
void onSmallStack(std::function<void()> body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 2u << 20), 0);
  pthread_t th;
  auto run = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&th, &attr, run, &body), 0);
  pthread_join(th, nullptr);
  pthread_attr_destroy(&attr);
}

// The general code of the runtime error that `f` raises; 0 when it raises none.
template <class F>
int errorCode(F&& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.info().genCode;
  }
  return 0;
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

TEST(Limits, ChainsAndNestedMacroTextsStopBeforeTheStackOfAFiberEnds) {
  onSmallStack([] {
    Task t("small stack");
    TaskScope scope(t);
    // Subscript, member and call chains count toward the nesting limit like parentheses.
    EXPECT_EQ(errorCode([] { macroEval("x" + repeat("[1]", 1000000)); }), EG_SYNTAX);
    EXPECT_EQ(errorCode([] { macroEval("x[1" + repeat(",1", 10000) + "]"); }), EG_SYNTAX);
    EXPECT_EQ(errorCode([] { macroEval("o" + repeat(":a", 100000)); }), EG_SYNTAX);
    EXPECT_EQ(errorCode([] { macroEval("o" + repeat(":a()", 100000)); }), EG_SYNTAX);
    // A chain of ordinary depth still works.
    Value nested = Value::array({7});
    for (int i = 0; i < 100; ++i) nested = Value::array({nested});
    publics::set("LIMNEST", nested);
    EXPECT_EQ(macroEval("LIMNEST" + repeat("[1]", 101)).asNumber(), 7);
    EXPECT_EQ(macroEval("LIMNEST[1" + repeat(",1", 100) + "]").asNumber(), 7);

    // A deep text that runs itself through "&": the guard counts the real nesting, so its error
    // comes long before the stack ends (64 levels of such a text would need far more).
    publics::set("LIMHC", repeat("1+(", 98) + "&LIMHC" + repeat(")", 98));
    EXPECT_TRUE(macroCompiles(publics::get("LIMHC").asString()));
    EXPECT_EQ(errorCode([] { macroEval("&LIMHC"); }), EG_COMPLEXITY);
    // A shallow one stops at the count of levels; the counts are back to 0 after the error.
    publics::set("LIMSELF", "&LIMSELF");
    EXPECT_EQ(errorCode([] { macroEval("&LIMSELF"); }), EG_COMPLEXITY);
    EXPECT_EQ(t.macroLevels, 0);
    EXPECT_EQ(t.macroNesting, 0);
    // Texts inside one another within the limits still run.
    publics::set("LIMIN", "1+(2*(3+&LIMIN2))");
    publics::set("LIMIN2", "10");
    EXPECT_EQ(macroEval("&LIMIN + &(\"&LIMIN\")").asNumber(), 2 * (1 + 2 * 13));
    publics::release("LIMNEST");
    publics::release("LIMHC");
    publics::release("LIMSELF");
    publics::release("LIMIN");
    publics::release("LIMIN2");
  });
}

TEST(Limits, SmallTextsCannotAskForUnboundedMemory) {
  Task t("limits");
  TaskScope scope(t);
  // The product of the dimensions is what is limited.
  EXPECT_EQ(errorCode([] { macroEval("ARRAY(1000, 1000, 1000)"); }), EG_LIMIT);
  EXPECT_EQ(errorCode([] { arrayNew({100000, 100000, 0}); }), EG_LIMIT);
  EXPECT_EQ(arrayNew({3, 0, 1000000000}).asArray()->items[2].asArray()->size(), 0u);
  EXPECT_EQ(macroEval("LEN(ARRAY(200, 300)[200])").asNumber(), 300);
  // A tab reaches at most to the end of a line.
  EXPECT_EQ(macroEval("MLCOUNT(REPLICATE(CHR(9), 8), 79, 1000000000)").asNumber(),
            macroEval("MLCOUNT(REPLICATE(CHR(9), 8), 79, 78)").asNumber());
  EXPECT_EQ(macroEval("MEMOLINE(CHR(9) + 'a', 10, 1, 50)").asString(), "         a");
  // A width as large as allowed still cannot make tabs expand without end.
  EXPECT_EQ(errorCode([] { macroEval("MLCOUNT(REPLICATE(CHR(9), 64), 1000000000, 999999999)"); }),
            EG_STROVERFLOW);
}

TEST(Limits, SharedSubArraysAreSavedInLinearTimeOrRefused) {
  // Each level holds the previous one twice: written out in full, 2^60 elements.
  Value a = Value::array({1});
  for (int i = 0; i < 60; ++i) a = Value::array({a, a});
  EXPECT_EQ(errorCode([&] { encodeMemFile({{"SMNAGY", a}}); }), EG_LIMIT);
  // A small structure shared a few times is saved in full.
  Value b = Value::array({"x"});
  for (int i = 0; i < 8; ++i) b = Value::array({b, b});
  NamedValues back = decodeMemFile(encodeMemFile({{"SMKICSI", b}}));
  ASSERT_EQ(back.size(), 1u);
  Value leaf = back[0].second;
  for (int i = 0; i < 8; ++i) leaf = leaf.asArray()->items[1];
  EXPECT_EQ(leaf.asArray()->items[0].asString(), "x");
}

namespace {
uint32_t crc32(std::string_view data) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// A memory file around a payload of `count` variables, with a right checksum.
std::string memFile(const std::string& payload, uint32_t count) {
  std::string out("VABMEM\x1A\x0A", 8);
  out += std::string("\x01\x00\x00\x00", 4);
  put32(out, count);
  put32(out, static_cast<uint32_t>(payload.size()));
  put32(out, crc32(payload));
  return out + payload;
}
std::string variable(std::string_view name) {
  std::string s;
  s.push_back(static_cast<char>(name.size()));
  s.push_back(0);
  return s + std::string(name);
}
}  // namespace

TEST(Limits, DamagedMemoryFilesAreRefusedAsDamaged) {
  auto damaged = [](const std::string& bytes) {
    return errorCode([&] { decodeMemFile(bytes); }) == EG_CORRUPTION;
  };
  // Day numbers outside the years 1 to 9999, and decimals no number has.
  for (uint32_t day : {1u, 1721425u, 5373485u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::string p = variable("SMDAT") + "D";
    put32(p, day);
    EXPECT_TRUE(damaged(memFile(p, 1))) << day;
  }
  std::string good = variable("SMDAT") + "D";
  put32(good, 5373484);  // 9999.12.31
  EXPECT_EQ(decodeMemFile(memFile(good, 1))[0].second.asDate(), Date::fromYmd(9999, 12, 31));
  for (uint32_t dec : {61u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::string p = variable("SMNUM") + "N" + std::string(8, '\0');
    put32(p, dec);
    EXPECT_TRUE(damaged(memFile(p, 1))) << dec;
  }
}

// Nested array headers that each claim the rest of the file: the reader must not reserve that
// much at every level. Run in a child process whose address space is limited, where such a
// reservation fails (the address sanitizer needs its own large reservations, so not there).
TEST(Limits, NestedArrayHeadersOfADamagedMemoryFileAskForLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limits do not work under the address sanitizer";
#else
  std::string payload = variable("SMARR");
  const uint32_t claim = 8u << 20;
  for (int i = 0; i < 60; ++i) {
    payload += "A";
    put32(payload, claim);
  }
  payload += std::string(claim, 'Z');  // room for the claims; not a value type
  std::string file = memFile(payload, 1);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit lim{size_t{1} << 30, size_t{1} << 30};
    setrlimit(RLIMIT_AS, &lim);
    int code = 3;
    try {
      decodeMemFile(file);
      code = 1;
    } catch (const RuntimeError& e) {
      code = e.info().genCode == EG_CORRUPTION ? 0 : 2;
    } catch (...) {
      code = 4;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: decoded, 2: another error, 4: out of memory";
#endif
}

TEST(Limits, HugeNumbersInPicturesAliasesAndDateOffsetsAreHeld) {
  Task t("limits");
  TaskScope scope(t);
  EXPECT_EQ(parsePicture("@S99999999999999999999 X").scroll, 999999);
  EXPECT_EQ(parsePicture("@S12").scroll, 12);
  // Casting these to an integer would be undefined: they are clamped, and then refused.
  EXPECT_FALSE(macroCompiles("1000000000000000000000000->NAME"));
  EXPECT_EQ(errorCode([] { macroEval("(10^300)->NAME"); }), EG_NOALIAS);
  EXPECT_TRUE(macroEval("STOD('20240101') + 10^300").asDate().empty());
  EXPECT_TRUE(macroEval("STOD('20240101') - 10^300").asDate().empty());
  EXPECT_EQ(truncClamp(1e300), INT64_MAX);
  EXPECT_EQ(truncClamp(-1e300), INT64_MIN);
  EXPECT_EQ(truncClamp(std::nan("")), 0);
  EXPECT_EQ(truncClamp(-7.9), -7);
  EXPECT_EQ(truncClamp(1e12, 0, 1000), 1000);
}
