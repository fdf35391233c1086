// The letter check on a stand-in entry field, the stop question per language, and the
// selected-record count handed to a recording progress display.
#include <gtest/gtest.h>

#include "util/entry_check.h"
#include "util_test_support.h"

namespace vab {
namespace {

using rt::Value;

struct FakeField : rt::Object {
  std::string className() const override { return "tdcXget"; }
  std::string buffer;
};

class EntryCheckTest : public testing::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    detail::resetKivdbir();
    field = std::make_shared<FakeField>();
    provide("GETBUFFER", [this](rt::Args a) {
      if (a.count() >= 2) field->buffer = a[2].stringOr("");
      return Value(field->buffer);
    });
    provide("MOZIZ", [this](rt::Args a) {
      shown.push_back(a[2].isNil() ? "NIL" : a[2].stringOr("?"));
      return Value(true);
    });
    language(1);
  }
  void active(bool on) {
    provide("XGETACTIVE", [this, on](rt::Args) { return on ? Value(rt::ObjectPtr(field)) : Value(); });
  }
  void language(int i) {
    provide("R_NYELVM", [i](rt::Args) { return Value(i); });
  }
  std::shared_ptr<FakeField> field;
  std::vector<std::string> shown;
};

TEST_F(EntryCheckTest, LetterCheck) {
  struct Case {
    std::string allowed, text;
    Value flag;
    bool want;
    std::string after;
  } cases[] = {
      {"IN", "N", {}, true, "N"},      {"IN", " ", {}, false, " "},   {" IN", " ", {}, true, " "},
      {"IN", "n", {}, false, "n"},     {"IN", "n", Value(true), true, "N"}, {" IYJN", "á", Value(true), false, "Á"},
      {"IN", "", {}, true, ""},  // an empty text occurs in every text
  };
  active(true);
  for (const auto& c : cases) {
    field->buffer = c.text;
    EXPECT_EQ(GLELL(Value(c.allowed), c.flag), c.want) << c.allowed << "/" << c.text;
    EXPECT_EQ(field->buffer, c.after);
  }
  active(false);
  EXPECT_FALSE(GLELL(Value("IN")));
}

TEST_F(EntryCheckTest, StopQuestionPerLanguage) {
  std::vector<std::string> asked;
  provide("RMESSAGEBOX", [&asked](rt::Args a) {
    asked.push_back(a[2].stringOr("") + "|" + a[3].stringOr("") + "|" + a[4].stringOr("") + "|" + a[5].stringOr(""));
    return Value(std::string(1, a[5].stringOr("?")[1]));
  });
  std::vector<std::string> got;
  for (int i : {1, 2, 3}) {
    language(i);
    got.push_back(LMEGALLIT());
  }
  EXPECT_EQ(got, (std::vector<std::string>{"K", "V", "E"}));
  EXPECT_EQ(asked[0], "Felhasználói megszakítás|A feldolgozásból kilép ?|Folytat/Kilép/Listáz|FKL");
  EXPECT_EQ(asked[1], "Benutzer Anhalt|Wollen Sie wirklich verlassen ? |Weiter/Verlassen/Listen|WVL");
  EXPECT_EQ(asked[2], "User interrupt|Do You really want to exit ?|Continue/Exit/List|CEL");
}

TEST_F(EntryCheckTest, SelectedCount) {
  KIVDBIR(Value(10), Value(7));
  KIVDBIR(Value(20), Value(7));
  KIVDBIR(Value(30), Value(0));
  KIVDBIR(Value(40), Value(0));
  KIVDBIR(Value(50), Value(125));
  KIVDBIR(Value(50), Value(5), Value("tétel"));
  language(2);
  KIVDBIR(Value(60), Value(125));
  language(3);
  Value result;
  KIVDBIR(Value(60), Value(126), {}, &result);
  EXPECT_EQ(shown, (std::vector<std::string>{"7 db kiválasztott", "NIL", "0 db kiválasztott", "0 db kiválasztott",
                                             "125 db kiválasztott", "5 db tétel", "125 Rekord ausgewählt",
                                             "126 record selected"}));
  EXPECT_TRUE(result.logicalOr(false));
}

}  // namespace
}  // namespace vab
