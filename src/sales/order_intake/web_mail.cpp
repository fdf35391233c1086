#include "sales/order_intake/web_mail.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "docstore/write_unit.h"
#include "sales/order_intake/partner_match.h"
#include "ui/entry/memo_print.h"
#include "util/codepage_conv.h"
#include "util/cp852_chars.h"
#include "util/workarea_save.h"

namespace vab::sales::order_intake {

using rt::Value;

namespace {

constexpr const char* kKind = "RENDMAIL";
constexpr const char* kFreeLine = "22001057";
constexpr size_t kMostItems = 1000;
const std::string kCrLf = "\r\n";
const std::string kNoDate = "A rendelés dátuma nem megálapítható !";

// ---- texts by character position (1-based, as the markers are counted) --------------------

std::u32string wide(std::string_view s) { return rt::utf32Of(s); }

std::string narrow(std::u32string_view s) { return rt::utf8Of(s); }

// The position of the first `needle` at or after `from` (from 1; 0 or less: the beginning), 0 when none.
long findFrom(std::u32string_view hay, std::u32string_view needle, long from) {
  if (from < 1) from = 1;
  if (needle.empty() || static_cast<size_t>(from) > hay.size()) return 0;
  const size_t p = hay.find(needle, static_cast<size_t>(from - 1));
  return p == std::u32string::npos ? 0 : static_cast<long>(p) + 1;
}

// SUBSTR: `count` characters from `start` (below 1: from the first).
std::u32string_view sub(std::u32string_view s, long start, long count = 1L << 30) {
  if (count <= 0) return {};
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > s.size()) return {};
  return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

// The leading number of a text (0 without one).
double number(std::string_view s) { return rt::val(s).value; }

bool beginsWith(std::string_view left, std::string_view right) {
  return rt::utf8Length(left) >= rt::utf8Length(right) && rt::left(left, static_cast<int64_t>(rt::utf8Length(right))) == right;
}

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

using rt::text;

std::string cutBefore(const std::string& s, std::string_view mark) {
  const size_t p = s.find(mark);
  return p == std::string::npos ? s : s.substr(0, p);
}

// A value that ends with "-" loses it and the blanks before it.
std::string dropDash(const std::string& s) {
  if (!s.empty() && s.back() == '-') return std::string(rt::rtrim(s.substr(0, s.size() - 1)));
  return s;
}

std::string szovvag(const std::string& marker, std::u32string_view t, long start, long len, long* found) {
  const std::u32string m = wide(marker);
  long f = findFrom(t, m, start);
  if (found) *found = f;
  if (f == 0) return "";
  const long after = f + static_cast<long>(m.size());
  if (static_cast<size_t>(after) <= t.size() && t[static_cast<size_t>(after - 1)] == U' ') ++f;
  if (found) *found = f;
  std::string value = narrow(sub(t, f + static_cast<long>(m.size()), len + static_cast<long>(m.size())));
  if (!value.empty() && value[0] == '\r') value = std::string(rt::substr(value, 3));
  if (beginsWith(marker, "telefonszám:")) {
    if (number(value) == 0) value.clear();
  } else if (beginsWith(marker, "e-mail:") && !contains(value, "@")) {
    value.clear();
  }
  value = cutBefore(value, "\r");
  return rt::strtran(value, "<br/>", "");
}

// The content of the next element with the tag at or after `start`; `end` gets the closing tag's
// position (searched from start + 10), untouched when the tag is missing.
std::u32string xmlvag(std::u32string_view t, const std::u32string& tag, long start, long& end) {
  const long p = findFrom(t, tag, start);
  if (p == 0) return {};
  std::u32string closing;
  for (char32_t c : tag) {
    closing.push_back(c);
    if (c == U'<') closing.push_back(U'/');
  }
  const std::u32string_view rest = sub(t, p + static_cast<long>(tag.size()));
  const size_t q = rest.find(closing);
  end = findFrom(t, closing, start + 10);
  return std::u32string(q == std::u32string::npos ? std::u32string_view() : rest.substr(0, q));
}

// ---- the article table --------------------------------------------------------------------

struct Article {
  bool found = false;
  double vat = 0;
  double prices[4] = {0, 0, 0, 0};  // sale prices I to IV
};

Article article(const std::string& code) {
  Article a;
  const Value agtor = rt::publics::get("agtor");
  Value save;
  if (rt::alltrim(code).empty() || !TableDesc::isDescriptor(agtor) || !DBSET(agtor, save, Value(1))) return a;
  table::WorkArea* w = table::workAreas().currentArea();
  const std::string want(rt::rtrim(code));
  if (w->seek(Value(want), false) && rt::rtrim(text(w->fieldGet(1))) == want) {
    a.found = true;
    a.vat = number(text(w->fieldGet(6)));
    const int fields[4] = {7, 15, 16, 17};
    for (int k = 0; k < 4; ++k)
      if (fields[k] <= w->fieldCount()) a.prices[k] = w->fieldGet(fields[k]).numberOr(0);
  }
  DBREST(save);
  return a;
}

// ---- copies of the mail -------------------------------------------------------------------

// A new file of that name, or nothing when another writer has it.
bool claim(const std::string& path, const std::string& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = rt::writeAll(fd, content);
  ::close(fd);
  return ok;
}

// The copy's name in the folder, "" when it could not be written. The letters a to z follow a
// name taken within the same second, and numbers after "z".
std::string saveCopy(const std::string& folder, int pos, const std::string& content) {
  if (folder.empty()) return "";
  const std::string dir = rt::resolveTaskPath(folder);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const rt::Date today = rt::clock::today();
  const std::string stamp = rt::strZero(today.month(), 2) + rt::strZero(today.day(), 2) +
                            rt::strtran(rt::clock::timeString(), ":", "") + "_" + rt::strZero(pos, 2);
  std::vector<std::string> tails{""};
  for (char c = 'a'; c <= 'z'; ++c) tails.emplace_back(1, c);
  for (int n = 1; n <= 9999; ++n) tails.push_back("z" + std::to_string(n));
  for (const std::string& tail : tails) {
    const std::string name = stamp + tail;
    if (claim((std::filesystem::path(dir) / (name + ".eml")).string(), content)) return folder + "\\" + name;
    if (errno != EEXIST) return "";
  }
  return "";
}

// ---- one mail ------------------------------------------------------------------------------

struct Mail {
  Value record;
  bool stored = false;  // a stored file, not a mailbox mail
  std::string raw;      // the mail as received (a stored file: its content)
  std::string name;     // what names it to the clerk
  std::string copy;     // the saved copy without ".eml"
  int pos = 1;
};

std::string sender(const Mail& m) {
  return m.stored || !m.record.isArray() ? "" : text(m.record.asArray()->at(1));
}

class Parser {
 public:
  Parser(Mail& mail, std::u32string text, const Value& caption) : m_(mail), t_(std::move(text)), caption_(caption) {}

  enum class Result { Stored, NotStored, Broken };
  Result run(const std::string& memoTitle, std::string memo);
  std::string fault;  // why the mail makes no order, for the clerk

 private:
  bool html();
  bool plain();
  bool header(bool isHtml);
  void addresses(bool isHtml);
  void itemStart();
  bool addItem(const std::string& code, double quantity, double total);
  Result store();
  void remarks();
  std::string sz(const char* marker, long len, long* found = nullptr) { return szovvag(marker, t_, start_, len, found); }
  std::string szAt0(const char* marker, long len) { return szovvag(marker, t_, 0, len, nullptr); }
  void line(const std::string& s) { memo_ += s + kCrLf; }

  Mail& m_;
  std::u32string t_;
  Value caption_;
  std::string memo_, remarks_;
  long start_ = 0;
  double gross_ = 0;
  std::vector<Value> head_ = std::vector<Value>(20);
  std::vector<Value> customer_ = std::vector<Value>(20);
  Value items_ = Value::array();
  std::vector<std::string> notes_;  // items priced 0, named in the memo
  bool tooMany_ = false;
};

bool Parser::header(bool isHtml) {
  const std::string arrival = szAt0("érkezett:", isHtml ? 40 : 20);
  if (isHtml) line("Érkezett: " + arrival);
  rt::Date date = rt::ctod(std::string(rt::left(arrival, 10)), "yyyy.mm.dd", 1950);
  // An order of the last working day of a month (or later) belongs to the next month.
  if (isHtml && !date.empty()) {
    const Value last = rt::callFunction("HOUTMUNKANAP", {Value(date)});
    if (last.isDate() && !last.asDate().empty() && date.julian() >= last.asDate().julian()) {
      const Value next = rt::callFunction("KOVHOELSOMNAP", {Value(date)});
      if (next.isDate()) date = next.asDate();
    }
  }
  head_[2] = Value(date);
  if (caption_.isObject()) {
    Value c[] = {Value(m_.copy + (date.empty() ? "" : "  " + rt::dtoc(date)))};
    caption_.asObject()->callMethod("SetCaption", rt::Args(std::span<Value>(c)));
  }
  if (date.empty() || date.year() <= 2007) {
    fault = kNoDate;
    return false;
  }
  const double hour = number(std::string(rt::substr(arrival, 13)));
  const Value deadline = rt::callFunction("SZALLHATGEN", {Value(hour >= 16 ? date + 1 : date)});
  head_[7] = deadline;
  customer_[7] = Value(szAt0("telefonszám:", isHtml ? 25 : 15));
  customer_[4] = Value(szAt0("e-mail:", isHtml ? 60 : 40));
  if (isHtml) line("Telefonszám: " + text(customer_[7]) + kCrLf + "E-mail: " + text(customer_[4]));
  if (text(customer_[4]).empty() && !m_.stored) customer_[4] = Value(sender(m_));
  const std::string numberText = szAt0("törzsszám:", isHtml ? 35 : 15);
  if (isHtml) line("Törzsszám:" + numberText);
  double code = number(numberText);
  if (code > 9999999) {
    code = number(std::string(rt::right(numberText, 7)));
  } else if (isHtml && code < 1000) {
    std::string rest(rt::substr(numberText, 4));
    if (beginsWith(rest, "-")) rest = std::string(rt::substr(rest, 2));
    code = number(std::string(rt::substr(rest, 4)));
  }
  customer_[0] = Value(code, 0);
  head_[8] = Value(contains(rt::upper(narrow(t_)), "CSEKK") ? "CSK" : "UT");
  std::string id = szAt0("azonosító:", isHtml ? 50 : 40);
  if (isHtml) {
    id = rt::strtran(rt::strtran(id, "<b>", ""), "</b>", "");
    line("Azonosító: " + id + kCrLf + kCrLf + "Szállítási adatok");
  }
  head_[4] = Value(rt::strtran(id, " ", ""));
  return true;
}

void Parser::addresses(bool isHtml) {
  long found = 0;
  sz("Szállítási adatok", 80, &found);
  start_ = found + 2;
  std::string l1 = sz("\r\n", 40, &found);
  start_ = found + 2;
  std::string l2 = sz("\r\n", 40, &found);
  start_ = found + 2;
  std::string l3 = dropDash(sz("\r\n", 40, &found));
  if (isHtml) line(l1 + kCrLf + l2 + kCrLf + l3 + kCrLf + kCrLf + "Számlázási adatok");
  const std::string shipping = l1 + ": " + l2 + ", " + l3;
  customer_[6] = Value(shipping);
  head_[17] = Value(shipping);
  sz("Számlázási adatok", 80, &found);
  start_ = found + 2;
  const std::string name = sz("\r\n", 40, &found);
  customer_[1] = Value(name);
  start_ = found + 2;
  std::string town = sz("\r\n", 30, &found);
  if (isHtml) line(name + kCrLf + town);
  if (number(town) > 0) town = std::string(rt::alltrim(rt::substr(town, 5))) + "|" + std::string(rt::left(town, 4)) + "|";
  start_ = found + 2;
  const std::string street = dropDash(sz("\r\n", 30, &found));
  if (isHtml) line(street + kCrLf + kCrLf + "Termékek");
  customer_[5] = Value(town + street + "||");
}

void Parser::itemStart() {
  long found = 0;
  sz("termékek:", 15, &found);
  start_ = found;
  sz("\r\n", 15, &found);
  start_ = found + 2;
}

// One row of the list: its net unit price from the mail's item total and the article's VAT
// rate. A quantity of 0 (no unit price) or an article the table lacks get 0, named in the memo.
bool Parser::addItem(const std::string& code, double quantity, double total) {
  gross_ += total;
  const Article a = article(code);
  double net = 0;
  if (!a.found) {
    notes_.push_back("Ismeretlen cikkszám: " + std::string(rt::alltrim(code)) + ", egységár 0");
  } else if (quantity == 0) {
    notes_.push_back("Mennyiség 0: " + std::string(rt::alltrim(code)) + ", egységár 0");
  } else {
    net = rt::money::quotient(rt::money::times(total, 100), rt::money::times(quantity, rt::money::add(100, a.vat)), 2);
  }
  items_.asArray()->items.push_back(Value::array({Value(code), Value(quantity, 2), Value(net, 2), Value(0)}));
  if (items_.asArray()->size() > kMostItems) {
    tooMany_ = true;
    return false;
  }
  return true;
}

bool Parser::html() {
  if (!header(true)) return false;
  addresses(true);
  itemStart();
  const std::u32string tr = U"<tr>";
  std::string code, cellText;
  double quantity = 0, total = 0;
  for (;;) {
    long rowEnd = 0;
    if (findFrom(t_, tr, start_) == 0) break;  // no further row: the rows would start over
    const std::u32string row = xmlvag(t_, tr, start_, rowEnd);
    if (findFrom(t_, U" Ft", start_) == 0) break;
    long c = 0, shift = 0;
    bool totals = false;
    for (int cell = 1; cell <= 4 && !totals; ++cell) {
      long end = findFrom(row, U"</td>", c);
      if (end == 0) {
        c = end + 5 + shift;
        continue;
      }
      // The content starts after the last ">" before the closing tag.
      auto contentStart = [&](long before, long first) {
        if (cell != 2) return findFrom(row, U">", before - first);
        long b = first, g = findFrom(row, U">", before - b);
        while (g > before && before - b > 0) {
          b += 5;
          g = findFrom(row, U">", before - b);
        }
        return g;
      };
      long g = contentStart(end, 10);
      const long s = findFrom(row, U"</span", c);
      if (s > 0) {
        g = contentStart(s, cell == 2 ? 10 : 20);
        end = s;
        if (cell == 1) shift = 40;
      }
      cellText = narrow(sub(row, g + 1, end - g - 1));
      c = end + 5 + shift;
      switch (cell) {
        case 1:
          code = cellText;
          if (beginsWith(code, "összesen")) {
            memo_ += kCrLf + code + std::string(80, ' ');
            long e = findFrom(row, U"Ft", 0);
            const long cc = e + 5 + shift;
            if (const long sp = findFrom(row, U"</span", cc); sp > 0) e = sp;
            const long gg = findFrom(row, U">", e - 10);
            line(rt::padl(narrow(sub(row, gg + 1, e - gg + 1)), 12) + kCrLf);
            totals = true;
          } else {
            memo_ += code + "   ";
          }
          break;
        case 2:
          memo_ += rt::padr(rt::strtran(cellText, kCrLf, ""), std::max<size_t>(70, rt::utf8Length(rt::strtran(cellText, kCrLf, ""))));
          break;
        case 3:
          memo_ += rt::padl(cellText, std::max<size_t>(8, rt::utf8Length(cellText)));
          quantity = number(cellText);
          break;
        case 4:
          line(rt::padl(cellText, std::max<size_t>(12, rt::utf8Length(cellText))));
          total = number(rt::strtran(cellText, " ", ""));
          break;
      }
    }
    if (totals) break;
    if (rowEnd + 2 <= start_) break;  // a row without its closing tag would be read again
    start_ = rowEnd + 2;
    if (!addItem(code, quantity, total)) return false;
  }
  return true;
}

bool Parser::plain() {
  if (!header(false)) return false;
  addresses(false);
  itemStart();
  long found = 0;
  bool first = true;
  while (findFrom(t_, U" Ft", start_) > 0) {
    std::string code;
    if (first) {
      code = std::string(rt::left(rt::alltrim(sz("\r\n", 50, &found)), 8));
      first = false;
    } else {
      const std::string s15 = narrow(sub(t_, start_, 15));
      code = std::string(rt::rtrim(rt::memoLine(s15, 79, 1)));
      if (code.empty()) code = std::string(rt::rtrim(rt::memoLine(s15, 79, 2)));
      code = std::string(rt::left(code, 8));
    }
    if (beginsWith(code, "összesen")) break;
    start_ = found + 5;
    found = findFrom(t_, U"Ft)", start_);
    if (found == 0) break;  // no further entry: the search would start over
    const double quantity = number(narrow(sub(t_, found + 3, 15)));
    start_ = found + 1;
    found = findFrom(t_, U"db", start_);
    if (found == 0) break;
    const double total = number(rt::strtran(rt::strtran(narrow(sub(t_, found + 2, 15)), " ", ""), kCrLf, ""));
    start_ = found + 1;
    if (!addItem(code, quantity, total)) return false;
    found = findFrom(t_, U"Ft", start_);
    if (found == 0) break;
    start_ = found + 2;
  }
  return true;
}

void Parser::remarks() {
  const long k = findFrom(t_, U"kedvezmények", start_);
  const std::string rest = narrow(k > 0 ? sub(t_, k) : std::u32string_view(t_));
  for (const std::string& l : rt::memoLines(rest, 200)) {
    const std::string s(rt::alltrim(l));
    if (s.empty()) continue;
    if (beginsWith(s, "_")) break;
    remarks_ += rt::strtran(rt::strtran(s, "<br/>", ""), "</div>", "") + kCrLf;
  }
  memo_ += remarks_;
}

Parser::Result Parser::run(const std::string& memoTitle, std::string memo) {
  memo_ = std::move(memo);
  const bool isHtml = t_.find(U"<tr>") != std::u32string::npos;
  if (!(isHtml ? html() : plain())) {
    if (tooMany_) fault = "A levélben " + std::to_string(kMostItems) + " tételnél több van !";
    return Result::Broken;
  }
  const Value header = Value::array(head_);
  rt::callFunction("RKEDVSZAM", {items_, head_[5], Value(gross_, 2), head_[2]});
  rt::callFunction("RAJANDEK", {items_, Value(gross_, 2)});
  remarks();
  for (const std::string& n : notes_) line(n);
  if (!items_.isArray() || items_.asArray()->items.empty()) {
    entry::MEMONYOMR(Value(memoTitle), Value(memo_), Value(TESZTPRN()), Value(true));
    return Result::NotStored;
  }
  if (!DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1))) {
    fault = "A rendelésfej állomány nem nyitható meg !";
    return Result::Broken;
  }
  if (NOPARENDVOLT(header)) return Result::NotStored;
  const Result stored = store();
  if (stored != Result::Stored) return stored;
  entry::MEMONYOMR(Value(memoTitle), Value(memo_), Value(TESZTPRN()), Value(true));
  return Result::Stored;
}

// The order header and its items as one document, checked whole before anything is written.
Parser::Result Parser::store() {
  const Value rendfej = rt::publics::get("rendfej"), rendtet = rt::publics::get("rendtet");
  std::vector<table::FieldDef> headFields, lineFields;
  if (!DBSELECT(rendtet, Value(false), Value(1))) {
    fault = "A rendeléstétel állomány nem nyitható meg !";
    return Result::Broken;
  }
  lineFields = table::workAreas().currentArea()->structure();
  if (!DBSELECT(rendfej, Value(false), Value(1))) return Result::Broken;
  headFields = table::workAreas().currentArea()->structure();
  if (headFields.size() < 14 || lineFields.size() < 6) {
    fault = "A rendelés állományai hiányosak !";
    return Result::Broken;
  }
  const std::vector<Value>& rows = items_.asArray()->items;
  // Every row and the free line must fit the item fields before anything is stored.
  auto fits = [](const table::FieldDef& f, const Value& v) {
    if (v.isNil()) return true;
    if (f.type == 'N') return v.isNumeric() && table::numberFits(v.asNumber(), f);
    if (f.type == 'C') return v.isString() && rt::utf8Length(rt::rtrim(v.asString())) <= static_cast<size_t>(f.len);
    return true;
  };
  if (!fits(lineFields[1], Value::number(static_cast<double>(rows.size() + 1)))) {
    fault = "A rendelés tételeinek száma (" + std::to_string(rows.size() + 1) + ") nem fér el a tételszám mezőben !";
    return Result::Broken;
  }
  for (const Value& r : rows) {
    const rt::Array& a = *r.asArray();
    if (a.size() >= 1 && rt::alltrim(text(a.at(1))).empty()) {
      fault = "Cikkszám nélküli tétel a levélben !";
      return Result::Broken;
    }
    if (a.size() < 3 || !fits(lineFields[2], Value(text(a.at(1)))) || !fits(lineFields[3], a.at(2)) || !fits(lineFields[4], a.at(3)) ||
        (a.size() >= 4 && !fits(lineFields[5], a.at(4)))) {
      fault = "Hibás tétel a levélben: " + std::string(rt::alltrim(text(a.at(1)))) + " !";
      return Result::Broken;
    }
  }
  // The customer's partner: the code must fit every field that holds it.
  const Value customer = Value::array(customer_);
  if (!FPARTKERES(customer)) {
    const double wanted = customer.asArray()->at(1).numberOr(0);
    fault = wanted > 0 && !partnerCodeFits(wanted)
                ? "A " + rt::fixedText(wanted, 0) + " ügyfélkód nem fér el a partnerkód mezőkben !"
                : std::string("A megrendelő partner nem rögzíthető !");
    return Result::Broken;
  }
  const Value code = customer.asArray()->at(1);
  if (!partnerCodeFits(code.numberOr(0))) {
    fault = "A " + rt::fixedText(code.numberOr(0), 0) + " ügyfélkód nem fér el a partnerkód mezőkben !";
    return Result::Broken;
  }
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(headFields.size())));
  rt::Array& g = *aGet.asArray();
  for (size_t i = 0; i < head_.size() && i < g.size(); ++i)
    if (!rt::isEmpty(head_[i])) g.items[i] = head_[i];
  g.at(6) = code;
  g.at(7) = code;
  g.at(1) = Value(1);
  for (int n : {4, 10, 11, 12}) g.at(n) = Value("");
  std::string note = remarks_;
  // Field 18 holds the shipping address only where it is a text field; else the note does.
  if (headFields.size() >= 18 && headFields[17].type != 'C') {
    g.at(18) = Value();
    if (!text(head_[17]).empty()) note = "Szállítási cím: " + text(head_[17]) + kCrLf + note;
  }
  g.at(13) = Value(note);
  g.at(14) = Value(headFields[13].len == 2 ? -1 : 0);
  for (size_t i = 0; i < g.size(); ++i) {
    // Texts are cut to their fields here (a payment mode "CSK" is kept as a two-character field
    // holds it): the write unit refuses a text wider than its field. A number that does not fit
    // would be stored as something else.
    if (headFields[i].type == 'C' && g.items[i].isString() && !fits(headFields[i], g.items[i]))
      g.items[i] = Value(std::string(rt::utf8Mid(g.items[i].asString(), 0, static_cast<size_t>(headFields[i].len))));
    if (!rt::isEmpty(g.items[i]) && headFields[i].type == 'N' && !fits(headFields[i], g.items[i])) {
      fault = "A rendelésfej " + std::to_string(i + 1) + ". mezője nem fér el: " + text(g.items[i]);
      return Result::Broken;
    }
  }
  // The partner's price category.
  int category = 0;
  {
    Value save;
    if (DBSET(rt::publics::get("partner"), save, Value(1))) {
      table::WorkArea* w = table::workAreas().currentArea();
      if (w->seek(code, false) && w->fieldPos("PARTIP") > 0) category = static_cast<int>(w->fieldGet("PARTIP").numberOr(0));
      DBREST(save);
    }
  }
  std::vector<Value> lines;
  int n = 0;
  for (const Value& r : rows) {
    const rt::Array& a = *r.asArray();
    std::vector<Value> l(std::min<size_t>(lineFields.size(), 6));
    l[1] = Value(++n);
    l[2] = Value(text(a.at(1)));
    l[3] = a.at(2);
    l[4] = a.at(3);
    if (category >= 1 && category <= 4) {
      const Article art = article(text(a.at(1)));
      l[4] = Value(art.found ? art.prices[category - 1] : 0.0, 2);
    }
    if (a.size() >= 4 && a.at(4).numberOr(0) != 0) l[5] = a.at(4);
    if (!fits(lineFields[4], l[4])) {
      fault = "Hibás tétel a levélben: " + std::string(rt::alltrim(text(a.at(1)))) + " !";
      return Result::Broken;
    }
    lines.push_back(Value::array(std::move(l)));
  }
  std::vector<Value> free(6);
  free[1] = Value(++n);
  free[2] = Value(kFreeLine);
  free[3] = Value(1.0, 2);
  free[4] = Value(article(kFreeLine).prices[0], 2);
  free[5] = Value(100.0, 1);
  lines.push_back(Value::array(std::move(free)));

  docstore::WriteUnit u;
  u.kind = kKind;
  u.headerTable = "rendfej";
  u.lineTable = "rendtet";
  u.headerNumberField = 2;
  u.numberDate = g.at(8);
  std::vector<Value> values;
  for (size_t i = 0; i < g.size(); ++i) values.push_back(i == 1 || rt::isEmpty(g.items[i]) ? Value() : g.items[i]);
  u.header = Value::array(std::move(values));
  u.lines = Value::array(std::move(lines));
  u.extra = Value(text(head_[4]));
  const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
  g.at(2) = u.number;
  if (outcome == docstore::WriteOutcome::Written) return Result::Stored;
  if (outcome == docstore::WriteOutcome::Refused && !u.refusal.empty()) {
    fault = u.refusal;  // a value its field cannot hold: nothing was written
    return Result::Broken;
  }
  // Refused under the lock: another station stored this mail's order meanwhile.
  if (outcome == docstore::WriteOutcome::Refused) return Result::NotStored;
  fault = outcome == docstore::WriteOutcome::Left ? "A rendelés mentése félbemaradt, a következő indításkor befejeződik !"
                                        : "A rendelés mentése sikertelen volt !";
  return Result::Broken;
}

// Deleted records seen while a scope lives: a deleted order still took its mail.
struct SeeDeleted {
  bool& flag;
  bool was;
  SeeDeleted() : flag(rt::currentTask().settings.deleted), was(flag) { flag = false; }
  ~SeeDeleted() { flag = was; }
};

// The identifier taken by a header of another number, deleted ones included: through the order
// on field 5 where the table has it, else among the most recent headers.
bool identifierTaken(table::WorkArea& w, const std::string& id, const Value& exceptNumber) {
  if (rt::alltrim(id).empty() || w.fieldCount() < 5) return false;
  SeeDeleted see;
  const uint32_t back = w.recNo();
  const int order = w.order();
  const size_t width = static_cast<size_t>(w.fieldDef(5).len);
  const std::string want = rt::padr(id, width);
  const int pos = w.fieldCount() >= 5 ? 5 : 0;
  auto other = [&]() { return exceptNumber.isNil() || !docstore::sameDocumentNumber(w.fieldGet(2), exceptNumber); };
  bool taken = false;
  int byKey = 0;
  for (int k = 1; k <= w.orderCount(); ++k)
    if (rt::upper(rt::alltrim(w.orderKey(k))) == rt::upper(w.fieldName(pos))) byKey = k;
  if (byKey > 0) {
    w.setOrder(byKey);
    for (bool f = w.seek(Value(want), false); f && !w.eof() && text(w.fieldGet(pos)) == want; w.skip())
      if (other()) {
        taken = true;
        break;
      }
  } else {
    const uint32_t last = w.lastRec();
    for (uint32_t r = last; r >= 1 && r + 100 >= last && !taken; --r) {
      w.goTo(r);
      taken = text(w.fieldGet(pos)) == want && other();
    }
  }
  w.setOrder(order);
  w.goTo(back);
  return taken;
}

std::string readStored(const std::string& file, bool& ok) {
  std::string content;
  ok = rt::readFile(rt::resolveTaskPath(file), content);
  return content;
}

}  // namespace

std::string SZOVVAG(const std::string& marker, const std::string& t, long start, long len, long* found) {
  return szovvag(marker, wide(t), start, len, found);
}

std::string FROM_UNICODE(const std::string& t) {
  static const std::pair<const char*, const char*> pairs[] = {
      {"=E1", "á"}, {"=C1", "Á"}, {"=E9", "é"}, {"=C9", "É"}, {"=ED", "í"}, {"=CD", "Í"}, {"=F3", "ó"},
      {"=D3", "Ó"}, {"=F6", "ö"}, {"=D6", "Ö"}, {"=F5", "ő"}, {"=D5", "Ő"}, {"=FA", "ú"}, {"=DA", "Ú"},
      {"=FC", "ü"}, {"=DC", "Ü"}, {"=FB", "ű"}, {"=DB", "Ű"}, {"=\r\n", ""}};
  std::string s = t;
  if (s.empty()) return s;
  for (const auto& [code, letter] : pairs)
    if (contains(s, code)) s = rt::strtran(s, code, letter);
  return s;
}

bool NOPARENDVOLT(const Value& header) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || !header.isArray() || header.asArray()->size() < 5) return false;
  return identifierTaken(*w, text(header.asArray()->at(5)), Value());
}

bool RENDMFELDF1(const Value& mailArg, bool save, const std::string& orderDir, const std::string& otherDir, int pos,
                 const Value& caption) {
  Mail m;
  m.record = mailArg;
  m.pos = pos;
  if (mailArg.isString()) {
    if (rt::utf8Length(rt::alltrim(mailArg.asString())) < 5) return false;
    m.stored = true;
  } else if (!mailArg.isArray() || mailArg.asArray()->size() < 5) {
    return false;
  }
  std::string working;
  if (m.stored) {
    m.name = mailArg.asString();
    bool ok = false;
    m.raw = readStored(m.name, ok);
    if (!ok) {
      rt::callFunction("RMESSAGEBOX", {Value(""), Value(""), Value("A levél nem olvasható: " + m.name)});
      return false;
    }
    working = util::validText(m.raw);
  } else {
    const Value& body = mailArg.asArray()->at(5);
    m.raw = body.isArray() && !body.asArray()->items.empty() ? text(body.asArray()->at(1)) : "";
    m.name = sender(m) + " (" + text(mailArg.asArray()->at(2)) + ")";
    working = rt::strtran(FROM_WIN2(m.raw), "\t", "");
  }
  std::string memo, title;
  if (variantOn("NOPANUZI")) {
    const bool order = contains(working, "j megrendel") && contains(working, "si azonos");
    if (save) m.copy = saveCopy(order ? orderDir : otherDir, pos, m.raw);
    title = order ? "Feldolgozott mail" : "NEM feldolgozott mail";
    if (!m.stored) {
      working = FROM_WIN(m.raw);
      if (const size_t cut = working.find("____"); cut != std::string::npos) working.resize(cut);
    }
    working = FROM_WIN2(working);
    if (contains(working, "=E1")) working = FROM_UNICODE(working);
    if (!m.stored) {
      memo = "Mail cím : " + sender(m) + kCrLf;
      if (save) memo += "Mentett változat : " + m.copy + kCrLf + kCrLf;
    }
    if (!order) return false;
  }
  Parser p(m, wide(working), caption);
  const Parser::Result r = p.run(title, memo);
  if (r != Parser::Result::Broken) return r == Parser::Result::Stored;
  // A mail that makes no whole order is kept for the clerk, who is told which one it was.
  if (!m.stored && m.copy.empty()) m.copy = saveCopy(otherDir.empty() ? orderDir : otherDir, pos, m.raw);
  const std::string kept = m.stored ? m.name : m.copy;
  // An intake run names the mail in its own report: the box here is only the date's.
  Value faults;
  if (p.fault != kNoDate && rt::findVar(kMailFaults, faults) && faults.isArray()) {
    faults.asArray()->items.emplace_back(p.fault);
    return false;
  }
  rt::callFunction("RMESSAGEBOX", {Value(""), Value(""),
                                   Value(p.fault + "|A levélből nem készült rendelés: " + m.name +
                                         (kept.empty() || kept == m.name ? "" : "|Megőrzött másolat: " + kept))});
  return false;
}

VAB_REGISTER(sales_order_intake_web_mail) {
  rt::registerFunction("RENDMFELDF1", [](rt::Args a) {
    return Value(RENDMFELDF1(a[1], a[2].logicalOr(false), a[3].stringOr(""), a[4].stringOr(""),
                             static_cast<int>(a[5].numberOr(1)), a[6]));
  }, 1, 6);
  rt::registerFunction("SZOVVAG", [](rt::Args a) {
    long found = 0;
    const Value v(SZOVVAG(a[1].stringOr(""), a[2].stringOr(""), static_cast<long>(a[3].numberOr(0)),
                          static_cast<long>(a[4].numberOr(0)), &found));
    if (a.count() >= 5) a.ref(5) = Value(static_cast<double>(found), 0);
    return v;
  }, 2, 5, true);
  rt::registerFunction("FROM_UNICODE", [](rt::Args a) { return Value(FROM_UNICODE(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("NOPARENDVOLT", [](rt::Args a) { return Value(NOPARENDVOLT(a[1])); }, 1, 1);
  // Two stations taking in the same mail: the one that stores second finds the identifier
  // under the header table's lock and stores nothing.
  docstore::registerWriteUnitHeaderCheck(kKind, [](const docstore::WriteUnit& u) {
    if (!DBSELECT(rt::publics::get(u.headerTable), Value(false), Value(1))) return false;
    return !identifierTaken(*table::workAreas().currentArea(), text(u.extra), u.number);
  });
}

}  // namespace vab::sales::order_intake
