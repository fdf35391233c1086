#include "sales/invoice_print/framed_header.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <filesystem>
#include <string>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/document_small.h"
#include "sales/helpers/graphic_header.h"
#include "sales/helpers/list_helpers.h"
#include "sales/invoice_print/page_header.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;
using namespace header_parts;

namespace {

constexpr const char* kLogo = "SZLAFEJL.BMP";
constexpr const char* kBankFile = "SZLABANK.TXT";
constexpr const char* kOffsetFile = "SZFELTOL.TXT";
// The column separators of the heading frame, from the form's left column.
constexpr double kRules[] = {6.4, 54, 61.5, 72, 82.5, 95, 99, 112};

// The separators' offset: "SZFELTOL.TXT" holds it, 1 without the file.
double columnOffset() {
  if (FILEPATH(kOffsetFile).empty()) return 1;
  return rt::val(pathFileText(kOffsetFile).value_or("")).value;
}

bool plainFile(const char* name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(rt::resolveTaskPath(name), ec);
}

enum class Look { Plain, Bold, Title, Wide, WideBold };

// The texts of the head. Graphic output places each at once, in the type the head has switched
// to. A text printer cannot go back up the sheet (a row above the current one starts a new
// sheet), so there the texts are kept and put out in row order at the end, each between the
// control strings of its type.
class HeadTexts {
 public:
  explicit HeadTexts(bool inRowOrder) : inRowOrder_(inRowOrder) {}

  void put(double row, double col, const std::string& text, Look look = Look::Plain) {
    if (inRowOrder_) {
      kept_.push_back({row, col, text, look});
    } else if (look == Look::Bold || look == Look::WideBold) {
      sayBold(row, col, text);
    } else {
      say(row, col, text);
    }
  }
  // A label at the column and its value right after it, on the data row; the row moves on.
  void labelled(double& row, double col, const std::string& label, const std::string& value, bool bold = false) {
    put(row, col, label);
    put(row, col + static_cast<double>(rt::utf8Length(label)), value, bold ? Look::Bold : Look::Plain);
    row += 1;
  }
  void flush() {
    std::stable_sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.row < b.row; });
    for (const Kept& k : kept_) {
      std::vector<int> before, after;
      switch (k.look) {
        case Look::Plain: break;
        case Look::Bold: before = {5}, after = {6}; break;
        case Look::Title: before = {1, 5, 7}, after = {8, 6, 2}; break;
        case Look::Wide: before = {1}, after = {2}; break;
        case Look::WideBold: before = {1, 5}, after = {6, 2}; break;
      }
      for (int c : before) code(c);
      say(k.row, k.col, k.text);
      for (int c : after) code(c);
    }
    kept_.clear();
  }

 private:
  struct Kept {
    double row, col;
    std::string text;
    Look look;
  };
  bool inRowOrder_;
  std::vector<Kept> kept_;
};

void segment(bool graphic, const char* font) {
  if (graphic) ZTEGMENTINIT(Value(font));
}

}  // namespace

std::string fixedBankAccount() {
  const std::vector<std::string> lines = textLines(pathFileText(kBankFile).value_or(""));
  return lines.empty() ? std::string() : std::string(rt::alltrim(lines.front()));
}

std::string framedHeading(const std::string& suffix) {
  const std::string word = suffix == " Ft" ? " Érték" : "Érték ";
  return "Tét. Termék megnevezése                              Menny. Mennyiség  Egységár       Érték  " + std::string("ÁFA") +
         "   Áthárított    " + word + suffix;
}

void SZFEJKERET(const PageHeaderState& s, table::WorkArea& header) {
  table::WorkArea* h = &header;
  auto back = [h] { reselect(h->number()); };
  const double R = s.nRow, C = s.nCol;
  const bool graphic = graphicOutput();
  HeadTexts out(!graphic);
  const bool invoice = !s.lSzall;
  const int lang = s.nNyelv;

  // 1. Plain twelve characters per inch, bold.
  code(4);
  code(2);
  if (graphic) PRSETBAZISNEXT();
  code(5);

  // 2. The logo, on a graphic page (the PDF file too).
  if (graphic && plainFile(kLogo)) drawLogo(kLogo, R + 0.5, C, R + 7.5, C + 84);

  // 3. The kind of the document, on the copy caption's row.
  bool special = false;
  const int kind = specialKind(special);
  back();
  if (h->deleted()) {
    out.put(R, C + 30, "STORNIROZOTT SZÁMLA", Look::Bold);
  } else if (kind > 0) {
    const double row = s.nPldSor > 0 ? s.nPldSor : R;
    if (!invoice) {
      if (kind == 1) out.put(row, C + 30, "HELYESBÍTŐ SZÁMLA", Look::Bold);
      else if (kind == 2) out.put(row, C + 30, "SZTORNÓ SZÁMLA", Look::Bold);
    } else {
      out.put(row, C + 20, "SZÁMLÁVAL EGY TEKINTET ALÁ ESŐ OKIRAT", Look::Bold);
    }
  }

  // 4. The title's font: large, bold and underlined.
  code(1);
  segment(graphic, "15.Times New Roman");
  codes(5, 7);
  double factor = 1.7;

  // 5. The title.
  const double titleRow = R + 7.5;
  std::string title;
  if (invoice) {
    const bool credit = trimmed(fieldOf(*h, "VRENDSZAM")).starts_with("Jóvá");
    title = credit ? "Jóváírás" : "SZÁMLA";
    if ((credit && VANFILE("HELYESSZ.TXT")) || kind == 1) {
      title = "Helyesbítő\u00A0számla";
      factor = 1.3;
    }
    back();
    if (lang > 1) title = lang == 2 ? "RECHNUNG" : "INVOICE";
    const bool wide = kind == 1 || rt::utf8Length(title) > 10;
    out.put(titleRow, C + (wide ? 45 : 47), title, Look::Title);
  } else {
    if (rt::upper(h->alias()).starts_with("SZLA")) code(8);
    title = lang == 1 ? "SZÁLLÍTÓ" : lang == 2 ? "LIEFERSCHEIN" : "PACKING LIST";
    if (s.lProforma) {
      // The fourth language has no word of its own here: it prints as the English.
      const char* word = lang == 1 ? "számla" : lang == 2 ? "Rechnung" : "";
      out.put(titleRow, C + (lang == 1 ? 44 : 47), std::string("Proforma ") + word, Look::Title);
    } else {
      out.put(titleRow, C + 47, title, Look::Title);
    }
  }

  // 6. The document number behind the title.
  code(8);
  code(6);
  const double length = static_cast<double>(rt::utf8Length(title));
  out.put(titleRow, C + 47 + (length + 2) / factor, "Nr.:", Look::Wide);
  out.put(titleRow, C + 47 + (length + 4.5) / factor, documentNumber(*h), Look::WideBold);

  // 7. The payer.
  segment(graphic, "13.Times New Roman");
  if (graphic) PRSETEXACT(Value(false));
  out.put(R + 10, C + 47, s.cNev, Look::Wide);
  out.put(R + 11, C + 47, s.cNev2, Look::Wide);
  if (graphic) PRSETEXACT(Value(true));
  segment(graphic, "12.Courier New");
  code(2);
  code(6);

  // 8. The buyer's address.
  const Value payer = fieldOf(*h, "FIZETOKOD"), buyer = fieldOf(*h, "VEVOKOD");
  const std::string address = util::callIfExists("PARTCIM", {buyer}).stringOr("");
  back();
  out.put(R + 12, C + 50, CIMMEZO(address, 2));
  std::string line3 = CIMMEZO(address, 3);
  if (!s.lBelfoldi) {
    const std::string country = partnerCountry(payer);
    line3 = line3.empty() ? country : line3 + " " + country;
  }
  out.put(R + 13, C + 50, line3);

  // 9. The seller's and the document's data, one labelled line a row.
  const Value ownSite = util::varValue("TelepSzam");
  const std::string ownEu = lookUp("tphely", ownSite, 10, false);
  double row = R + 9;
  out.labelled(row, C, "Adószám: ", ADOSZAM(lookup::KODKIF(rt::publics::get("tphely"), s.nTelep, Value(7), Value(false))));
  std::string bank = s.cBank;
  if (s.lBelfoldi) {
    if (const std::string fixed = fixedBankAccount(); !fixed.empty()) out.labelled(row, C, "Bank: ", fixed, true);
    bank = lookUp("tphely", Value(1), 8, false);
  }
  // The buyer's EU tax number, in the buyer column.
  if (invoice && !ownEu.empty()) {
    if (const int pos = partnerFieldPos("PEUADO"); pos > 0) {
      const std::string eu = lookUp("partner", buyer, pos, false);
      if (!eu.empty()) out.put(R + 15, C + 50, IDSTR(20, lang) + " " + eu);
    }
  }
  out.labelled(row, C, "Bank: ", bank, true);
  if (invoice && !ownEu.empty()) {
    const std::string caption = IDSTR(20, lang);
    out.put(row, C, caption);
    out.put(row, C + static_cast<double>(rt::utf8Length(caption)) + 1, ownEu);
    row += 1;
  }
  back();
  if (invoice) out.labelled(row, C, "Fizetési mód: ", lookUp("fizmod", fieldOf(*h, "FIZETMOD"), 2, false));
  back();
  out.put(row, C, "Telj. dátuma: " + DATATOSTR(fieldOf(*h, "SZALLDAT")));
  row += 1;
  double shift = 0;
  if (invoice) {
    out.put(row, C, "Fiz.határidő: " + DATATOSTR(fieldOf(*h, "FIZHAT")));
    row += 1;
    out.put(row, C, "Számla kelte: " + DATATOSTR(fieldOf(*h, "SZAMLDAT")));
    row += 1;
    shift = -4;
  } else {
    shift = -2;
  }
  if (const Value mode = fieldOf(*h, "SZSZALLMOD"); !rt::isEmpty(mode)) {
    out.labelled(row, C, "Szállít.mód : ", IDKODNEV(rt::publics::get("szallmod"), Value(lang), mode));
    back();
  }
  {
    const std::string ref7(rt::rtrim(fieldOf(*h, 7).stringOr("")));
    const Value v22 = fieldOf(*h, 22);
    const std::string ref22 = rt::isEmpty(v22) ? std::string() : std::string(rt::alltrim(DATATOSTR(v22)));
    if (!ref7.empty() || !ref22.empty()) {
      std::string ref = ref7;
      if (!ref7.empty() && !ref22.empty()) ref += " ";
      ref += ref22;
      out.put(row, C, "Hivatk:" + ref);
      shift -= 1;
    }
  }

  out.flush();

  // 11. The frame of the column heading, lower by the rows the data block took.
  if (graphic) PRSETBAZISNEXT();
  codes(1, 3);
  const double S = std::abs(shift);
  RBOX(R + 14.8 + S, C - 0.5, R + 17.5 + S, C + 124.5);
  RVONAL1(R + 17.5 + S, C - 0.5, 60, C - 0.5);
  RVONAL1(R + 17.5 + S, C + 124.5, 60, C + 124.5);
  const double offset = columnOffset();
  for (double rule : kRules) RVONAL1(R + 14.8 + S, C + rule - offset, R + 17.5 + S, C + rule - offset);

  // 12. The heading, on the condensed grid the item lines use.
  const double left = C * 1.33;
  toCondensedGrid();
  say(R + 15 + S, left, framedHeading(s.cDevNem));
  say(R + 17 + S, left, "");
}

VAB_REGISTER(sales_invoice_print_framed_header) { registerHeaderLayout(kFramedHeaderLayout, SZFEJKERET); }

}  // namespace vab::sales
