#include "sales/order_print/order_lines.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "docstore/numbers.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/letter_helpers.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/print_tables.h"
#include "sales/variants/captions.h"
#include "ui/browse/numpicture.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::sales::order_print {

using rt::Value;

namespace {

constexpr const char* kNotFound = " Hibás kód !";
constexpr size_t kWordsOnOneRow = 75;
constexpr size_t kWordsBreak = 74;


double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }

// A value as a field of its width prints it.
std::string fieldText(table::WorkArea& w, int pos) {
  const Value v = w.fieldGet(pos);
  if (v.isNumeric()) {
    const table::FieldDef d = w.fieldDef(pos);
    return rt::str(v.asNumber(), d.len, d.dec);
  }
  return v.isString() ? v.asString() : std::string();
}

struct VatGroup {
  double rate = 0;
  double net = 0;
};

// The rows a page takes before the item heading is repeated.
double pageFullRow() {
  if (graphicPrint()) return G_SOR_LAP() - 4;
  const double rows = rt::publics::get("SMSor_Lap").numberOr(0);
  return rows > 0 ? rows : 60;
}

}  // namespace

// Breaks the words at the last blank at or before position 74 (1-based); with none there the
// first part is empty.
void splitAmountWords(const std::string& words, std::string& first, std::string& rest) {
  size_t cut = std::string::npos;
  const size_t chars = rt::utf8Length(words);
  for (size_t i = std::min(chars, kWordsBreak); i >= 1; --i) {
    const size_t off = rt::utf8Offset(words, i - 1);
    if (words[off] == ' ') {
      cut = i - 1;
      break;
    }
  }
  if (cut == std::string::npos) {
    first.clear();
    rest = words;
    return;
  }
  first = std::string(rt::utf8Left(words, cut));
  rest = std::string(rt::utf8Mid(words, cut + 1));
}

void sayAmountWords(double r, double c, const std::string& words) {
  if (rt::utf8Length(words) < kWordsOnOneRow) {
    sayBetween(r, c, words, 5, 6);
  } else {
    std::string first, rest;
    splitAmountWords(words, first, rest);
    sayBetween(r, c, first, 5, 6);
    sayBetween(r + 1, c, rest, 5, 6);
  }
}

void RNYOM(const Value& number, const Value& offer, Value& page, const Value& language) {
  auto& areas = table::workAreas();
  const int startArea = areas.current();
  table::WorkArea* header = areas.currentArea();
  const Value currency = header && header->fieldCount() >= 15 ? header->fieldGet(15) : Value("");
  const std::string curText(rt::alltrim(currency.isString() ? currency.asString() : std::string()));
  const double full = pageFullRow();
  const bool sulava = util::logicalIfExists("LSULAVA", {}, false);
  const bool lwc = variantOn("LW_C");
  const int lang = language.isNumeric() ? static_cast<int>(language.asNumber()) : 1;
  const double kPos = letter_parts::varNumber("K_POS");
  const bool deliveryNote = letter_parts::varTrue("lSzallito");
  const bool isOffer = offer.logicalOr(false);

  Value artArea;
  DBSELECT(rt::publics::get("agtor"), Value(false), Value(1), {}, &artArea);
  table::WorkArea* art = areas.area(static_cast<int>(artArea.numberOr(0)));
  int nameField = 2;
  if (art) {
    const char* foreign = lang == 2 ? "ANEVN" : lang == 3 ? "ANEVA" : lang == 4 ? "ANEVO" : nullptr;
    if (foreign && art->fieldPos(foreign) > 0) nameField = art->fieldPos(foreign);
  }

  Value itemArea;
  DBSELECT(rt::publics::get(printTables().items), Value(false), Value(1), {}, &itemArea);
  table::WorkArea* items = areas.area(static_cast<int>(itemArea.numberOr(0)));
  std::vector<VatGroup> groups;
  if (items) {
    const std::string discountPicture = browse::B_P_GEN(fieldText(*items, 6));
    const int remarkPos = items->fieldPos("RTMEGJ");
    if (!items->seek(number, false)) {
      rt::callFunction("RMESSAGEBOX", {Value(), rt::callFunction("WMG", {Value("H")}), Value("A tételek nem találhatók !")});
    } else {
      TETFEJLEC(page, currency, language);
      int lineNo = 0;
      for (; !items->eof() && docstore::sameDocumentNumber(items->fieldGet(1), number); items->skip(1)) {
        areas.select(items->number());
        const double qty = items->fieldGet(4).numberOr(0);
        if (qty == 0) continue;
        const double net = prices::NET1AR();
        areas.select(items->number());
        if (row() >= full) TETFEJLEC(page, currency, language);
        ++lineNo;

        const Value code = items->fieldGet(3);
        // As stored: the columns after it count its width.
        const std::string codeText = code.isNumeric() ? std::string(rt::alltrim(rt::str(code.asNumber()))) : code.stringOr("");
        bool found = false;
        std::string name = kNotFound, vatCode = kNotFound, unit = kNotFound, group;
        if (art) {
          found = art->seek(code, false);
          if (found) {
            name = std::string(rt::alltrim(art->fieldGet(nameField).stringOr("")));
            if (name.empty()) name = std::string(rt::alltrim(art->fieldGet(2).stringOr("")));
            vatCode = art->fieldGet(6).stringOr("");
            unit = fieldText(*art, 3);
            if (lwc) {
              const Value g = lookup::KODKIF(rt::publics::get("arucsop"), art->fieldGet(8), Value(2), Value(false));
              group = std::string(rt::utf8Left(g.stringOr(""), 15));
            }
          }
        }
        const double discount = items->fieldGet(6).numberOr(0);

        // Line number, then name or (with LW_C) code, group and week.
        R_SAY(row() + 1, kPos, Value(rt::str(lineNo, 2)));
        if (lwc) {
          R_SAY(row(), col() + 1, Value(codeText));
          R_SAY(row(), col() + 1, Value(group));
          if (items->fieldCount() >= 11 && !rt::isEmpty(items->fieldGet(11))) {
            const std::string week(rt::alltrim(fieldText(*items, 11)));
            R_SAY(row(), col() + 1, Value(std::string(lang == 1 ? "Száll.hét: " : "Woche: ") + week));
          }
          R_SAY(row() + 1, kPos + 3, Value(name));
        } else {
          R_SAY(row(), col() + 1, Value(name));
        }
        bool discountPrinted = false;
        if (discount != 0) {
          R_SAY(row(), kPos + 55, Value(fieldText(*items, 5)));
          const std::string label =
              discount > 0 ? "Eng.:" : (rt::utf8Length(discountPicture) > 3 ? "F.ár:" : "Felár:");
          R_SAY(row(), col() + 1, Value(label + rt::transform(Value::number(std::abs(discount)), discountPicture) + "%"));
          discountPrinted = true;
        }
        if (lwc) {
          if (discountPrinted && !sulava) R_SAY(row() + 1, kPos, Value(""));
        } else if (sulava) {
          if (col() >= kPos + 37 || discountPrinted) R_SAY(row() + 1, kPos, Value(""));
        } else {
          R_SAY(row() + 1, kPos + 3, Value(codeText));
          if (discountPrinted) R_SAY(row() + 1, kPos, Value(""));
        }

        // Values.
        const double r = row();
        R_SAY(r, kPos + 38, Value(vatCode));
        const double rate = prices::vatPercentOf(Value(vatCode));
        R_SAY(r, kPos + 39, Value(rt::padl(rt::alltrim(fieldText(*items, 4)), 10)));
        R_SAY(r, kPos + 50, Value(unit));
        areas.select(items->number());
        R_SAY(r, col(), Value(net == 0 ? std::string("Utókalkul.") : rt::transform(Value::number(prices::KEREK1AR()), "9999999.99")));
        areas.select(items->number());
        R_SAY(r, col(), Value(rt::transform(Value::number(net), "99999999.99")));

        auto g = std::find_if(groups.begin(), groups.end(), [&](const VatGroup& x) { return x.rate == rate; });
        if (g == groups.end()) g = groups.insert(groups.end(), VatGroup{rate, 0});
        g->net = rt::money::add(g->net, net);

        if (remarkPos > 0) {
          const std::string remark = items->fieldGet(remarkPos).stringOr("");
          if (!rt::isEmpty(Value(remark)))
            for (const std::string& line : rt::memoLines(remark, 79))
              if (!rt::alltrim(line).empty()) R_SAY(row() + 1, kPos + 3, Value(line));
        }
      }
    }
  }

  if (row() >= full) TETFEJLEC(page, currency, language);
  double total = 0;
  for (const VatGroup& g : groups) total = rt::money::add(total, g.net);

  if (!deliveryNote) {
    const std::string kind = isOffer ? "Ajánlat" : "Rendelés";
    double r = row() + 2;
    R_SAY(r, kPos + 30, Value(lang == 1 ? kind + " összege (netto) :" : IDSTR(9, lang)));
    sayBetween(r, kPos + 64, rt::transform(Value::number(total), "999999999.99"), 5, 6);

    if (curText.empty() || curText.starts_with("HUF")) {
      std::stable_sort(groups.begin(), groups.end(), [](const VatGroup& a, const VatGroup& b) { return a.rate < b.rate; });
      R_SAY(row() + 1, kPos, Value(" "));
      for (const VatGroup& g : groups) {
        const double vat = rt::roundHalfAway(rt::money::percentOf(g.net, g.rate), 0);
        const std::string rate2 = rt::str(g.rate, 2);
        if (groups.size() > 1) {
          r = row() + 1;
          R_SAY(r, kPos + 32, Value(rate2 + " % " + "adóalap :"));
          R_SAY(r, kPos + 50, Value(rt::transform(Value::number(g.net), "999999999.99")));
          if (vat > 0) {
            r = row() + 1;
            R_SAY(r, kPos + 32, Value("Forgalmi adó " + rate2 + " % :"));
            R_SAY(r, kPos + 64, Value(rt::transform(Value::number(vat), "999999999.99")));
          }
        } else {
          r = row() + 1;
          R_SAY(r, kPos + 30, Value("Ált. forgalmi adó " + rate2 + " % :"));
          R_SAY(r, kPos + 63, Value(rt::transform(Value::number(vat), "9999999999.99")));
        }
        total = rt::money::add(total, vat);
      }
      r = row() + 2;
      R_SAY(r, kPos + 30, Value(kind + " összege (brutto):"));
      sayBetween(r, kPos + 64, rt::transform(Value::number(total), "999999999.99"), 5, 6);
    }

    if (lang >= 1 && lang <= 3) {
      r = row() + 2;
      R_SAY(r, kPos, Value(lang == 1 ? "Azaz " : lang == 2 ? "Es heisst " : "That is "));
      const std::string words = lang == 1 ? BETUVEL(total, currency) : lang == 2 ? BETUVELD(total, currency) : BETUVELA(total, currency);
      sayAmountWords(r, col(), words);
    }
  }
  areas.select(startArea);
}

VAB_REGISTER(order_print_order_lines) {
  rt::registerFunction(
      "RNYOM",
      [](rt::Args a) {
        if (a.count() >= 3) {
          RNYOM(a[1], a[2], a.ref(3), a[4]);
        } else {
          Value page(0);
          RNYOM(a[1], a[2], page, a[4]);
        }
        return Value();
      },
      1, 4);
}

}  // namespace vab::sales::order_print
