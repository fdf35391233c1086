// The item lines of the layout-1 invoice print: one accepted line of the document with its
// corrective-pair caption, heading, item number, classification, VAT code and line VAT, the
// two-row item layout in the four line-VAT modes, the note rows and the sums the totals read
// later; the difference row of a corrective pair; the amount in words of the payable block.
#pragma once

#include <array>
#include <string>
#include <vector>
#include <string_view>

#include "platform/rt/value.h"
#include "sales/invoice_print/print_job.h"

namespace vab::table {
class WorkArea;
}

namespace vab::sales {

// The compressed one-row item, reached by name with the job and the texts prepared for the line
// (see ItemTexts): {job, cNev, cCikkszam, cJegyzek, cAfaKod, cAfaKulcs, nAfaSzaz, nTetAfaErt,
// nTszLen, cEngPic, cMennyPic}. It answers the line VAT it printed, which the sums take.
inline constexpr const char* kCompressedLineStage = "SZTETSURU";

// What the item-line layouts share.
namespace item_text {
// The form's left column K_POS; the print row and the column after the last text.
double kPos();
double row();
double col();
// A text at a row and column.
void say(double row, double col, const std::string& text);
// A text as it is, another value as DATATOSTR gives it.
std::string text(const rt::Value& v);
// The 9-mask of a numeric field: its width, with the decimal point where the field has it.
std::string fieldMask(table::WorkArea& t, std::string_view name);
// A mask widened on the left with "9" (cut on the left when it is wider).
std::string padMask(const std::string& mask, size_t width);
// A number formatted with a picture.
std::string amount(double v, std::string_view picture);
// An amount fitted to its column (SZAMLENELL): trailing decimal zeros dropped where it is too
// wide, or always with `dropZeros`; the Hungarian form with `local`.
std::string fit(const std::string& text, int width, bool dropZeros, bool local);
// "Áreng.:" for a discount, "Felár :" for a surcharge.
std::string discountCaption(double discount);
}  // namespace item_text

// What is prepared for one line before it is printed.
struct ItemTexts {
  std::string cNev;       // article name (the partner's own where there is one)
  std::string cCikkszam;  // "C:" and the article number, "" where none is printed
  std::string cJegyzek;   // "ITJ:", "SZJ:" or "V:" and the classification
  std::string cAfaKod;    // the VAT code before the export rules
  std::string cAfaKulcs;  // the VAT code the line is printed and summed under
  double nAfaSzaz = 0;    // its percentage
  double nTetAfaErt = 0;  // the line's VAT
};

// SZTETNYOM: prints the current line of the line table and adds it to the job's sums.
void printItemLine(PrintJob& job);

// The VAT code, its percentage and the line VAT of the current line (the classification code
// is the article's).
void lineVat(PrintJob& job, const std::string& classCode, ItemTexts& texts);

// KULONBIR(aKul, nTetAfa, lSuru, lUtolso, nMASzlatip): the "Különbözet:" row of a corrective
// pair; a blank row follows unless it is the last one.
void KULONBIR(const std::array<double, 4>& sums, bool compressed, bool last);

// ARSZOVEG(cSzoveg): the amount in words in bold at the print position, 74 characters a row or
// as many as the page holds from there; a longer text wraps onto as many rows as it needs, each
// under the first (wrapWords: at the last blank within the row, else after the last hyphen
// between the number's groups, else at the width).
std::vector<std::string> wrapWords(const std::string& words, size_t width);
void ARSZOVEG(const std::string& text);

}  // namespace vab::sales
