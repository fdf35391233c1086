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
  // Quantity, price and VAT in Hungarian notation, net and gross with the point kept.
  EXPECT_EQ(code.find("     2,00"), 4u + 28) << code;
  EXPECT_EQ(code.find("   1000,-"), 4u + 37) << code;
  EXPECT_EQ(code.find("     2000.00"), 4u + 46) << code;
  EXPECT_EQ(code.find("27", 40), 4u + 60) << code;
  EXPECT_EQ(code.find("       540,-"), 4u + 63) << code;
  EXPECT_EQ(code.find("      2540.00"), 4u + 75) << code;
  EXPECT_TRUE(sletterHas(t, "27 % ÁFA :")) << t;
  EXPECT_TRUE(sletterHas(t, "5  % ÁFA :")) << t;
  const std::string total = sletterLine(lines, "Végösszeg :");
  EXPECT_TRUE(sletterHas(total, " 2,960")) << total;  // 2400 net + 540 + 20
  EXPECT_TRUE(sletterHas(t, "Budapest,")) << t;
  EXPECT_TRUE(sletterHas(t, "2025. március 10.")) << t;
  EXPECT_TRUE(sletterHas(t, "Beszerzés")) << t;
  EXPECT_EQ(supplierLetterTables().header, "srendfej");
  EXPECT_EQ(print::PrinterDevice::printFile(), "");
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
}

}  // namespace
}  // namespace vab::testing
