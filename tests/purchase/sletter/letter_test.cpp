// The supplier order letter as a whole: the list it is printed from (its keys, the same letter on
// Enter and F4), the tables of an order and of a request, the language and the decimals a
// currency brings, the printer set-up file, a PDF choice that is undone, and a letter whose
// page header routine is not there.
#include <gtest/gtest.h>

#include <map>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "sletter_fixture.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using purchase::supplier_orders::supplierLetterTables;
using purchase::supplier_orders::SVISSZNYH;

constexpr int kF4 = -3, kF5 = -4;

class SupplierLetter : public SletterTest {};

TEST_F(SupplierLetter, PrintsTheOrderWithItsTotalsAndClosing) {
  marker("RENDZAR.TXT", "Üdvözlettel:\r\nBeszerzés");
  item({13, 1, "A27", 2, 1000});
  item({13, 2, "A5", 1, 400});
  const std::string t = charText(13);
  const std::vector<std::string> lines = sletterLines(t);
  EXPECT_EQ(heads, std::vector<std::string>{"p1 lang1 SRENDFEJ"});
  EXPECT_TRUE(sletterHas(lines.at(12), "HEAD p1")) << t;
  // The item under the header, its code row below, amounts at their columns from K_POS 4.
  const std::string first = sletterLine(lines, "Csavar"), code = sletterLine(lines, "A27");
  EXPECT_EQ(first.find(" 1 Csavar"), 4u) << first;
  ASSERT_FALSE(code.empty()) << t;
  EXPECT_EQ(code.find("7318"), 4u + 16) << code;
  EXPECT_EQ(code.find("DB"), 4u + 23) << code;
  // Net and gross in Hungarian notation; quantity, price and VAT with the point kept, the
  // price and VAT of a domestic order without their decimal zeros.
  EXPECT_EQ(code.find("     2.00"), 4u + 28) << code;
  EXPECT_EQ(code.find("     1000"), 4u + 37) << code;
  EXPECT_EQ(code.find("     2000,00"), 4u + 46) << code;
  EXPECT_EQ(code.find("27", 40), 4u + 60) << code;
  EXPECT_EQ(code.find("         540"), 4u + 63) << code;
  EXPECT_EQ(code.find("      2540,00"), 4u + 75) << code;
  EXPECT_TRUE(sletterHas(t, "27 % ÁFA :")) << t;
  EXPECT_TRUE(sletterHas(t, "5  % ÁFA :")) << t;
  const std::string total = sletterLine(lines, "Végösszeg :");
  EXPECT_TRUE(sletterHas(total, " 2.960,-")) << total;  // 2400 net + 540 + 20
  EXPECT_TRUE(sletterHas(t, "Budapest,")) << t;
  EXPECT_TRUE(sletterHas(t, "2025. március 10.")) << t;
  EXPECT_TRUE(sletterHas(t, "Beszerzés")) << t;
  EXPECT_EQ(supplierLetterTables().header, "srendfej");
  EXPECT_EQ(print::PrinterDevice::printFile(), "");
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
}

// The list: its table, title, key help, columns and window; Enter and F4 give the same letter
// (here one whose language is asked), F5 shows the order; F4 and F5 are gone afterwards.
TEST_F(SupplierLetter, TheListPrintsTheSameLetterOnEnterAndF4) {
  item({12, 1, "A27", 2, 10.25});
  marker("IDNYSZLA.TXT", "");
  marker("PRRENDAJ.TXT", "out.prn");
  language = "A";
  std::vector<std::string> shown, letters;
  Value args;
  std::map<int, Value> keys;
  NamedStandIn form("SRENDFKARB", [&shown](rt::Args a) {
    shown.push_back(std::to_string(a[1].asInt()) + " " + std::to_string(a[2].asInt()) + (a.count() > 2 ? " more" : ""));
    return Value(true);
  });
  NamedStandIn browse("KODBROWSE", [&](rt::Args a) {
    std::vector<Value> given;
    for (size_t i = 1; i <= a.count(); ++i) given.push_back(a[i]);
    args = Value::array(std::move(given));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_EQ(rt::upper(w->alias()), "SRENDFEJ");
    EXPECT_EQ(w->order(), 1);
    EXPECT_EQ(supplierLetterTables().items, "srendtet");
    for (int k : {kF4, kF5})
      if (const Value b = rt::callFunction("SETKEY_R", {Value(k)}); b.isBlock()) keys[k] = b;
    for (w->goTop(); !w->eof() && w->fieldGet(2).numberOr(0) != 12; w->skip()) {
    }
    for (const Value& b : {a[12], keys[kF4]}) {
      std::filesystem::remove(data_ / "out.prn");
      b.asBlock()->call(rt::Args());
      letters.push_back(fileText("out.prn"));
    }
    keys.at(kF5).asBlock()->call(rt::Args());
    return Value();
  });
  SVISSZNYH();
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_FALSE(letters[0].empty());
  EXPECT_EQ(letters[0], letters[1]);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(heads, (std::vector<std::string>{"p1 lang3 SRENDFEJ", "p1 lang3 SRENDFEJ"}));
  EXPECT_TRUE(sletterHas(plain(rt::cp852ToUtf8(letters[0])), "Total EUR :"));
  EXPECT_EQ(shown, std::vector<std::string>{"12 4"});
  const auto& given = *args.asArray();
  const auto& caption = *given.at(3).asArray();
  EXPECT_EQ(caption.at(1).stringOr(""), "Saját megrendelések");
  const std::string help = caption.at(2).stringOr("");
  EXPECT_TRUE(help.ends_with(",Nyomtatás:Enter,Nyomtatás:F4,Megnéz:F5")) << help;
  for (const char* word : {"Magyar", "Német", "Angol"}) EXPECT_FALSE(sletterHas(help, word)) << help;
  EXPECT_EQ(given.at(4).asArray()->size(), 8u);
  EXPECT_EQ(given.at(2).asArray()->at(1).numberOr(-1), 0);
  EXPECT_EQ(given.at(2).asArray()->at(3).numberOr(-1), 13);
  EXPECT_EQ(given.at(2).asArray()->at(7).numberOr(-1), 9);
  for (const Value& e : given.at(14).asArray()->items) EXPECT_FALSE(e.logicalOr(true));
  for (int k : {kF4, kF5}) EXPECT_FALSE(rt::callFunction("SETKEY_R", {Value(k)}).isBlock()) << k;

  rt::publics::set("lHun", Value(false));
  SVISSZNYH();
  EXPECT_EQ(args.asArray()->at(3).asArray()->at(1).stringOr(""), "*************");
}

// The language follows the currency: never asked in forints or without the dialog's marker;
// the amounts take 0 decimals in forints and 2 in another currency; the totals' captions.
TEST_F(SupplierLetter, LanguageAndDecimalsByCurrency) {
  item({13, 1, "A27", 1, 10.25});
  item({12, 1, "A27", 1, 10.25});
  struct Case {
    double order;
    const char* currency;
    bool dialog;
    const char* answer;
    int asked, lang;
    std::vector<std::string> present, absent;
  } cases[] = {
      {13, "", true, "A", 0, 1, {"27 % ÁFA :", "3,-", "Végösszeg :"}, {"2,77", "EUR"}},
      {13, "HUF", true, "A", 0, 1, {"3,-", "Végösszeg :"}, {"2,77"}},
      {13, "EUR", false, "A", 0, 1, {"2,77", "Végösszeg :"}, {"EUR :"}},
      {13, "EUR", true, "A", 1, 3, {"2,77", "Total EUR :"}, {"Végösszeg"}},
      {13, "EUR", true, "N", 1, 2, {"Total EUR :"}, {"Végösszeg"}},
      {13, "EUR", true, "M", 1, 1, {"Végösszeg :"}, {"EUR :"}},
      // The foreign supplier: no VAT, the subtotal caption in the letter's language.
      {12, "EUR", false, "A", 0, 1, {"Összesen :", "Végösszeg :"}, {"ÁFA :", "EUR :"}},
      {12, "EUR", true, "A", 1, 3, {"Subtotal :", "Total EUR :"}, {"ÁFA :"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + (c.dialog ? " dialog " : " ") + c.answer + " " + std::to_string(c.order));
    header(c.order, "SDEVIZA", Value(c.currency));
    std::filesystem::remove(data_ / "IDNYSZLA.TXT");
    if (c.dialog) marker("IDNYSZLA.TXT", "");
    language = c.answer;
    asked = 0;
    heads.clear();
    const std::string t = charText(c.order);
    EXPECT_EQ(asked, c.asked);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_TRUE(heads[0].starts_with("p1 lang" + std::to_string(c.lang))) << heads[0];
    for (const std::string& p : c.present) EXPECT_TRUE(sletterHas(t, p)) << p << "\n" << t;
    for (const std::string& p : c.absent) EXPECT_FALSE(sletterHas(t, p)) << p << "\n" << t;
  }
}

// A request for quotation prints from its own tables and leaves the letter's pair on them; the
// second argument is never read.
TEST_F(SupplierLetter, ARequestPrintsFromItsTables) {
  item({70, 1, "A5", 3, 100}, "srendtta");
  item({70, 1, "A27", 9, 999});  // an order item of the same number
  marker("PRRENDAJ.TXT", "out.prn");
  std::vector<std::string> outs;
  for (const Value& flag : {Value(true), Value(false), Value()}) {
    std::filesystem::remove(data_ / "out.prn");
    letter(70, true, flag);
    outs.push_back(fileText("out.prn"));
  }
  EXPECT_EQ(outs[0], outs[1]);
  EXPECT_EQ(outs[0], outs[2]);
  const std::string t = plain(rt::cp852ToUtf8(outs[0]));
  EXPECT_EQ(heads.at(0), "p1 lang1 request SRENDFJA");
  EXPECT_TRUE(sletterHas(t, "Könyv")) << t;
  EXPECT_FALSE(sletterHas(t, "Csavar")) << t;
  EXPECT_EQ(supplierLetterTables().header, "srendfja");
  EXPECT_EQ(supplierLetterTables().items, "srendtta");
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "SRENDFJA");
  // The pair is the task's: another function thread has its own and leaves this one alone.
  {
    rt::Task other("other");
    rt::TaskScope ts(other);
    EXPECT_EQ(supplierLetterTables().header, "srendfej");
    purchase::supplier_orders::useSupplierLetterTables(false);
  }
  EXPECT_EQ(supplierLetterTables().items, "srendtta");
}

// "PRRENDAJ.TXT": a destination and a control text, a control text that is refused, the
// positions of the dialog (the default printer), a destination outside the data directory.
TEST_F(SupplierLetter, ThePrinterSetUpFile) {
  item({13, 1, "A27", 1, 100});
  const std::string out = (data_ / "out.prn").string();
  struct Case {
    const char* text;
    std::string printer;  // where the output went when the page header printed
    const char* start;    // what out.prn begins with; nullptr: no out.prn
    const char* message;  // a part of the one message, nullptr for none
  } cases[] = {
      {"out.prn,Chr(27)+\"@\"", out, "\x1b@", nullptr},
      {"out.prn", out, "\x1bM", nullptr},  // the page header first, nothing of the letter
      {"out.prn,FERASE('x')", out, "\x1bM", "PRRENDAJ.TXT"},
      {"3\r\n4", " lPrinter", nullptr, nullptr},
      {"", " lPrinter", nullptr, nullptr},
      {"../x", "", nullptr, "../x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    marker("x", "keep");
    boxes.clear();
    printerSeen = "unset";
    const std::string bytes = characters(13, false, c.text);
    EXPECT_EQ(printerSeen, c.printer);
    if (c.start) {
      EXPECT_EQ(bytes.rfind(c.start, 0), 0u) << bytes.substr(0, 8);
    } else {
      EXPECT_FALSE(std::filesystem::exists(data_ / "out.prn"));
    }
    ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_TRUE(sletterHas(boxes[0], c.message)) << boxes[0];
    }
    EXPECT_EQ(fileText("x"), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
    EXPECT_EQ(print::PrinterDevice::printFile(), "");
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  }
}

// A PDF chosen for one letter puts the spooling and the printer back afterwards.
TEST_F(SupplierLetter, APdfChoiceIsUndone) {
  item({13, 1, "A27", 1, 100});
  rt::publics::set("SMSpool", Value(false));
  rt::publics::set("SMPRTIP_G", Value("Laser"));
  Value spoolSeen;
  stand("BUSUTPDF", [](rt::Args) { return rt::publics::set("SMPRTIP_G", Value("PDF writer")), Value(true); });
  stand("RPREVIEW", [&spoolSeen](rt::Args) { return spoolSeen = rt::publics::get("SMSpool"), Value(true); });
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(true));
  stand("QPdfN", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<QPdf>("A4"))); });
  letter(13);
  EXPECT_TRUE(spoolSeen.logicalOr(false));
  EXPECT_FALSE(rt::publics::get("SMSpool").logicalOr(true));
  EXPECT_EQ(rt::publics::get("SMPRTIP_G").stringOr(""), "Laser");
}

// With no PDF printer the choice hands the letter to the program's own PDF writer (SMPdf on for
// the letter alone): the letter comes out as a PDF, and PDF output is off again afterwards.
TEST_F(SupplierLetter, APdfChoiceWithoutAPdfPrinterWritesThePdfItself) {
  item({13, 1, "A27", 2, 1000});
  stand("BUSUTPDF", [](rt::Args) { return rt::assignVar("SMPdf", Value(true)), Value(true); });
  const std::string t = pdf([this] {
    rt::publics::set("SMPdf", Value(false));
    letter(13);
  });
  EXPECT_TRUE(sletterHas(t, "Csavar")) << t;
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
}

// The letter in PDF, with the page header routine's text on it.
TEST_F(SupplierLetter, InPdf) {
  item({13, 1, "A27", 2, 1000});
  item({13, 2, "A5", 1, 400});
  const std::string t = pdf([this] { letter(13); });
  for (const char* part : {"HEAD p1", "Csavar", "Könyv", "27 % ÁFA :", "Végösszeg :", "2.960,-"})
    EXPECT_TRUE(sletterHas(t, part)) << part << "\n" << t;
}

// Without the page header routine the letter still prints and still changes and counts its
// pages: a note too long for one sheet runs on to a second one.
TEST_F(SupplierLetter, WithoutThePageHeaderRoutine) {
  rt::unregisterFunction("SVFEJNYOM");
  std::string note;
  for (int i = 1; i <= 70; ++i) note += "Sor " + std::to_string(i) + "\r\n";
  item({13, 1, "A27", 1, 100, 0, 0, note});
  const std::string t = charText(13);
  EXPECT_EQ(std::count(t.begin(), t.end(), '\f'), 2) << t;  // the page change and the end
  const size_t change = t.find('\f');
  EXPECT_LT(t.find("Sor 50\r"), change);
  EXPECT_GT(t.find("Sor 60\r"), change);
  EXPECT_TRUE(sletterHas(t, "Sor 70")) << t;
  EXPECT_TRUE(sletterHas(t, "Végösszeg :")) << t;
}

// An order without items: the first page header, nothing more.
TEST_F(SupplierLetter, AnOrderWithoutItems) {
  const std::string t = charText(11);
  EXPECT_EQ(heads, std::vector<std::string>{"p1 lang1 SRENDFEJ"});
  EXPECT_TRUE(sletterHas(t, "HEAD p1"));
  EXPECT_FALSE(sletterHas(t, "Végösszeg"));
}

}  // namespace
}  // namespace vab::testing
