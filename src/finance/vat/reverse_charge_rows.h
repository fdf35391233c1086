// The domestic reverse-charge turnover statement: per partner, document date and four-character
// customs tariff number, the net value in forints, the kilograms and the thousand forints of the
// period's reverse-charge lines of sales invoices, incoming invoices or cash payment vouchers.
// The collectors read one document's lines into the statement's rows; the statements scan the
// period's headers, finish the rows and show them.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance {

// One row of the statement.
struct ReverseChargeRow {
  rt::Value partner;      // 1 the document's partner code; its name once finished
  rt::Value taxNumber;    // 2 the partner's tax number
  rt::Date date;          // 3 completion date of an invoice, date of a voucher
  std::string tariff;     // 4 the first four characters of the tariff number
  double net = 0;         // 5 forints, unrounded while collecting
  double kg = 0;          // 6 kilograms, unrounded while collecting
  double thousands = 0;   // 7 0 while collecting; element 5 / 1000 rounded once finished
  rt::Value document;     // 8 the document that opened the row
  int kgDecimals = 0;     // the decimals the kilograms are written with in an error line
};

// The rows a statement collects, with the count of used ones: the slots start at 100 and grow
// by 50 when a new row finds them full. A row is found again by its key (partner code, date,
// tariff): the first used row with that key.
class ReverseChargeRows {
 public:
  ReverseChargeRows();
  size_t used() const { return used_; }
  size_t capacity() const { return slots_.size(); }
  ReverseChargeRow& at(size_t i) { return slots_[i]; }
  // The row of the key; a new one {partner, tax number, date, tariff, 0, 0, 0, document} when
  // none is used yet (`opened` says which).
  ReverseChargeRow& rowFor(const rt::Value& partner, const rt::Value& taxNumber, rt::Date date, const std::string& tariff,
                           const rt::Value& document, bool* opened = nullptr);
  // The used rows, the empty slots dropped.
  std::vector<ReverseChargeRow> take();

 private:
  std::vector<ReverseChargeRow> slots_;
  size_t used_ = 0;
  std::unordered_map<std::string, size_t> index_;
};

// What the collectors know of the document whose lines they read.
struct ReverseChargeDocument {
  rt::Value number;     // the document's number, as its header holds it
  rt::Value partner;    // partner code
  rt::Value taxNumber;  // the partner's tax number
  rt::Date date;
  rt::Value rate;       // exchange rate; empty (0 or none): the amounts are forints
};

// Article data of the sales collector: tariff, kg factor and unit of one article. A statement
// keeps one for its run so that each article is read once.
class ReverseChargeArticles {
 public:
  struct Facts {
    std::string tariff;
    rt::Value factor;
    std::string unit;
  };
  ReverseChargeArticles(int kgPos, int tariffPos) : kgPos_(kgPos), tariffPos_(tariffPos) {}
  const Facts& of(const rt::Value& article);

 private:
  int kgPos_, tariffPos_;
  std::unordered_map<std::string, Facts> known_;
};

// The collectors, each with the document's line table current in its first order (keyed by
// document number); error lines (CR LF ended) go to `errors`.
// FATETGYUJT: sales lines with an article code, the reverse-charge products (and, where the
// lines carry a VAT code, the "FA" lines); the article table gives the tariff and kg factor.
void FATETGYUJT(const ReverseChargeDocument& doc, ReverseChargeRows& rows, ReverseChargeArticles& articles,
                double discount, bool negative, std::string& errors);
// BFATETGYUJT: lines carrying their own net value, VAT code, tariff (at `tariffPos`) and the
// weight in the field after it.
void BFATETGYUJT(const ReverseChargeDocument& doc, ReverseChargeRows& rows, int tariffPos, bool negative,
                 std::string& errors);
// PFATETGYUJT: cash voucher items whose text begins "FA%"; the weight at `weightPos`, the tariff
// in the field before it.
void PFATETGYUJT(const ReverseChargeDocument& doc, ReverseChargeRows& rows, int weightPos, std::string& errors);

// The statements. `period` {from, to}: no questions, no browse, the finished rows returned
// (the error file and its message still come). Without it the period is asked and the rows
// shown. Nothing (nullopt) on Esc in the period dialog or when the tables lack the fields the
// statement needs. Tables the caller had open stay open where they stood.
std::optional<std::vector<ReverseChargeRow>> FADOKIMUT(const rt::Value& period = {});
std::optional<std::vector<ReverseChargeRow>> BFADOKIMUT(const rt::Value& period = {});
std::optional<std::vector<ReverseChargeRow>> PFADOKIMUT(const rt::Value& period = {});

// A row as the system's arrays hold it: {name or code, tax number, date, tariff, net, kg,
// thousands, document}.
rt::Value reverseChargeRowValue(const ReverseChargeRow& row);

}  // namespace vab::finance
