#include "reports/evaluations/courier_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/correspondence/address_lines.h"
#include "reports/doclists/list_frame.h"
#include "reports/evaluations/criteria_window.h"
#include "ui/dialog_words.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::evaluations {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;

namespace {

constexpr const char* kCrLf = "\r\n";
const char* const kLetters = "abcdefghijklmnopqrstuvwxyz";

using util::arr;
using util::textOf;
std::string trimmed(std::string_view s) { return std::string(rt::alltrim(s)); }
std::string rtrimmed(std::string_view s) { return std::string(rt::rtrim(s)); }
table::WorkArea* areaNo(int n) { return n > 0 ? table::workAreas().area(n) : nullptr; }

Value fieldAt(table::WorkArea* w, int pos) { return w && pos >= 1 && pos <= w->fieldCount() && !w->eof() ? w->fieldGet(pos) : Value(); }
Value fieldNamed(table::WorkArea* w, const char* name) { return w ? fieldAt(w, w->fieldPos(name)) : Value(); }

using vab::say;

// A whole number as the files write it: no blanks, no decimals.
std::string whole(double v) { return rt::fixedText(std::trunc(v), 0); }

// The line `n` (1-based) of a text whose lines are split by `sep`.
std::string part(const std::string& text, char sep, size_t n) {
  size_t from = 0;
  for (size_t i = 1; i < n; ++i) {
    const size_t at = text.find(sep, from);
    if (at == std::string::npos) return {};
    from = at + 1;
  }
  const size_t to = text.find(sep, from);
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

bool existsAnyCase(const std::string& dir, const std::string& name) { return rt::findInDir(dir, name).has_value(); }

std::string errnoText(int err) { return std::strerror(err); }

// The chosen invoices' header records, in the order of the work list.
struct Chosen {
  int header = 0;
  std::vector<uint32_t> records;
};

// The pick list of the invoice-number criterion: the invoice list's columns (without the first
// for DHL), opened at the last invoice.
Value invoicePicker(const Value& desc, bool dropFirst) {
  Value columns = varValue("SzlafFoSp");
  if (dropFirst && columns.isArray() && !columns.asArray()->items.empty()) {
    std::vector<Value> rest(columns.asArray()->items.begin() + 1, columns.asArray()->items.end());
    columns = arr(std::move(rest));
  }
  return lookup::common::check([desc, columns] {
    if (!rt::functionExists("KODELLEDIT")) return true;
    const Value bottom = lookup::common::block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
    return util::logicalIfExists("KODELLEDIT", {desc, Value(false), Value(true), Value(), Value(), columns, Value(), Value(), bottom}, true);
  }, "{||KODELLEDIT(szlafej,.F.,.T.,NIL,NIL,aOszlop,NIL,NIL,{||KBRGOBOTTOM()})}");
}

// The criteria window and the work list of the invoices; nothing chosen after Esc or when no
// invoice matches (the notice said). The work table goes with `pass`.
Chosen chooseInvoices(const Value& desc, int order, const std::string& title, const std::vector<Value>& fields,
                      const std::vector<Value>& options, const char* sortKey, doclists::PassTable& pass) {
  Chosen c;
  Value area;
  if (!DBSELECT(desc, Value(false), Value(order), Value(), &area)) return c;
  c.header = static_cast<int>(area.numberOr(0));
  const Value window = arr({Value(7), Value(16), Value(12), Value(62), Value(), Value(true), Value(3), Value(1)});
  const Value values = askCriteria(desc, window, title, arr(fields), arr(options), 14, 35, "A leválogatás").values;
  callIfExists("ABLAKZAR");
  if (!values.isArray() || values.asArray()->items.empty()) return c;
  table::workAreas().select(c.header);
  pass.q = doclists::runQuery(arr({Value(sortKey)}), values, doclists::nameRootNow(), arr(fields), c.header);
  table::workAreas().select(c.header);
  if (pass.q.empty()) {
    doclists::sayNoData(pass.q);
    return c;
  }
  table::WorkArea* work = areaNo(pass.q.areaNo);
  const uint32_t keep = work->recNo();
  c.records = chosenRecords(pass.q);
  work->goTo(keep);
  return c;
}

// The progress window over the work list while the invoices are processed.
class Progress {
 public:
  explicit Progress(const doclists::QueryResult& q) { callIfExists("MOZIZ", {Value("E"), Value("Feldolgozás folyik"), q.area}); }
  ~Progress() {
    try {
      callIfExists("MOZIZ", {Value("U")});
    } catch (...) {
    }
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void step() { callIfExists("MOZIZ", {Value::number(++done_)}); }

 private:
  double done_ = 0;
};

// The customer's partner record made current (order 1); nullptr when the code names none.
table::WorkArea* customer(const Value& code) {
  Value area;
  if (!DBSELECT(varValue("partner"), Value(false), Value(1), Value(), &area)) return nullptr;
  table::WorkArea* p = areaNo(static_cast<int>(area.numberOr(0)));
  return p && p->seek(code, false) ? p : nullptr;
}

// The delivery address written with the order: order field 18 when it is a text.
std::string orderAddress(const Value& orderNo) {
  if (rt::isEmpty(orderNo) || !TableDesc::isDescriptor(varValue("rendfej"))) return {};
  Value area;
  if (!DBSELECT(varValue("rendfej"), Value(false), Value(1), Value(), &area)) return {};
  table::WorkArea* o = areaNo(static_cast<int>(area.numberOr(0)));
  if (!o || !o->seek(orderNo, false)) return {};
  const Value v = fieldAt(o, 18);
  return v.isString() ? v.asString() : std::string();
}

struct Addressee {
  std::string name, postcode, city, street;
};

// The DHL addressee from the order's delivery address: name on line 1, "postcode city, street"
// on line 2 (no postcode: the name alone).
Addressee fromOrderAddress(const std::string& address) {
  Addressee a;
  a.name = TO_WIN(trimmed(part(address, ':', 1)));
  const std::string second = TO_WIN(trimmed(part(address, ':', 2)));
  if (rt::val(second).value > 0) {
    a.postcode = std::string(rt::left(second, 4));
    a.city = std::string(rt::ltrim(rt::substr(second, 5)));
    if (const size_t comma = a.city.find(','); comma != std::string::npos) {
      a.street = std::string(rt::ltrim(std::string_view(a.city).substr(comma + 1)));
      a.city = a.city.substr(0, comma);
    }
  }
  return a;
}

// A temporary file in the folder, made by exclusive create.
int openTemporary(const std::string& dir, const std::string& base, std::string& path, int& err) {
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = dir + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  err = errno;
  return -1;
}

}  // namespace

std::string CSFILENEV(const std::string& base) {
  const size_t slash = base.find_last_of("/\\");
  const std::string dir = rt::resolveTaskPath(slash == std::string::npos ? std::string_view() : std::string_view(base).substr(0, slash + 1));
  const std::string name = slash == std::string::npos ? base : base.substr(slash + 1);
  for (const char* c = kLetters; *c; ++c)
    if (!existsAnyCase(dir, name + *c + ".CSV")) return base + *c;
  return {};
}

std::string csvFolder() {
  std::string dir = rt::resolveTaskPath("");
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (const auto csv = rt::findInDir(dir, "CSV"); csv && std::filesystem::is_directory(dir + *csv)) return dir + *csv + "/";
  return dir;
}

std::string writeNewCsv(const std::string& base, const std::string& bytes, bool readOnly) {
  const size_t slash = base.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string("./") : base.substr(0, slash + 1);
  const std::string stem = base.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string tmp;
  int err = 0;
  const int fd = openTemporary(dir, stem, tmp, err);
  if (fd < 0) {
    say("Az állomány nem írható:|" + base + ".csv|" + errnoText(err));
    return {};
  }
  bool ok = rt::writeAll(fd, bytes) && ::fchmod(fd, readOnly ? 0444 : 0644) == 0 && ::fsync(fd) == 0;
  err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    say("Az állomány nem írható:|" + base + ".csv|" + errnoText(err));
    return {};
  }
  // A name another station takes meanwhile is left to it: the next free letter is tried.
  for (int attempt = 0; attempt < 26; ++attempt) {
    const std::string named = CSFILENEV(base);
    if (named.empty()) {
      ::unlink(tmp.c_str());
      say("Nincs szabad állománynév:|" + base + "a.csv … " + base + "z.csv");
      return {};
    }
    const std::string path = named + ".csv";
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      rt::syncDir(dir);
      return path;
    }
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without the no-replace rename: a hard link fails on an existing name too.
      if (::link(tmp.c_str(), path.c_str()) == 0) {
        ::unlink(tmp.c_str());
        rt::syncDir(dir);
        return path;
      }
      if (errno == EEXIST) continue;
    }
    err = errno;
    break;
  }
  ::unlink(tmp.c_str());
  say("Az állomány nem írható:|" + base + ".csv|" + errnoText(err));
  return {};
}

std::string dhlField(const std::string& text) { return rt::strtran(text, ";", ","); }
std::string mplField(const std::string& text) { return rt::strtran(text, "\"", "\"\""); }

void DHLATAD() {
  VAB_PROC("DHLATAD");
  const Value desc = varValue("szlafej");
  if (!TableDesc::isDescriptor(desc)) return;
  const CurrentAreaBack back;
  // No graphic printing for the run (this window's own setting).
  rt::PrivateScope scope;
  scope.declare("SMGrafic", Value(false));
  doclists::PassTable pass;
  const Chosen c = chooseInvoices(desc, 1, "DHL átadásállomány-képzés", {Value(1)}, {arr({Value(true), invoicePicker(desc, true)})}, "1", pass);
  table::WorkArea* header = areaNo(c.header);
  if (c.records.empty() || !header) return;

  header->goTo(c.records.front());
  const Value firstDate = fieldAt(header, 2);
  const std::string stamp = firstDate.isDate() ? firstDate.asDate().dtos() : std::string(8, ' ');
  const std::string base = csvFolder() + "szje" + std::string(rt::right(stamp, 4));

  std::string text = TO_WIN("Bruttó végösszeg;Törzskártya;Név;Irszám;Város;Cím;E-mail;Telefon;Számlaszám;Számlaszám komb.") + kCrLf;
  {
    Progress progress(pass.q);
    for (uint32_t rec : c.records) {
      header->goTo(rec);
      const Value code = fieldAt(header, 5);
      const std::string number = textOf(fieldAt(header, 1));
      const std::string mode = textOf(fieldAt(header, 10));
      const double amount = fieldAt(header, 12).numberOr(0);
      const std::string address = orderAddress(fieldAt(header, 22));
      table::WorkArea* p = customer(code);
      Addressee a;
      if (!rt::alltrim(address).empty()) {
        a = fromOrderAddress(address);
      } else if (p) {
        a.name = TO_WIN(rtrimmed(textOf(fieldAt(p, 2))));
        const std::array<std::string, 5> lines = correspondence::CIMGEN();
        a.city = TO_WIN(lines[0]);
        a.postcode = TO_WIN(lines[1]);
        a.street = TO_WIN(lines[2]);
      }
      const std::string mail = p ? TO_WIN(rtrimmed(textOf(fieldNamed(p, "PMAIL")))) : std::string();
      const std::string phone = p ? TO_WIN(rtrimmed(textOf(fieldAt(p, 8)))) : std::string();
      const std::string sum = mode.starts_with("CSK") ? std::string("csekk") : whole(finance::KEREKIT5(amount));
      const std::string customerCode = code.isNumeric() ? rt::strDefault(code.asNumeric()) : textOf(code);
      const std::vector<std::string> fields{sum,     customerCode, a.name, a.postcode, a.city, a.street, mail,
                                            phone,   number,       a.name + number};
      for (size_t i = 0; i < fields.size(); ++i) text += (i ? ";" : "") + dhlField(fields[i]);
      text += kCrLf;
      table::workAreas().select(c.header);
      progress.step();
    }
  }
  writeNewCsv(base, rt::fromUtf8Subst(text, rt::CodePage::Cp1250), false);
}

void MPLATAD() {
  VAB_PROC("MPLATAD");
  const Value desc = varValue("szlafej");
  if (!TableDesc::isDescriptor(desc)) return;
  const CurrentAreaBack back;
  doclists::PassTable pass;
  const Chosen c = chooseInvoices(desc, 2, "Kiszállíts összesítő ", {Value(2), Value(1)},
                                  {arr({Value(true)}), arr({Value(true), invoicePicker(desc, false)})}, "2", pass);
  table::WorkArea* header = areaNo(c.header);
  if (c.records.empty() || !header) return;
  const std::string base = csvFolder() + "Ossz" + std::string(rt::right(rt::clock::today().dtos(), 6));
  // The parcel weight in kg, where the installation's invoice header keeps one.
  const int weightPos = header->fieldPos("SZCSOMSULY");

  std::string text;
  int running = 0;
  {
    Progress progress(pass.q);
    for (uint32_t rec : c.records) {
      header->goTo(rec);
      const std::string mode = textOf(fieldAt(header, 10));
      const double amount = fieldAt(header, 12).numberOr(0);
      const double weight = weightPos > 0 ? fieldAt(header, weightPos).numberOr(0) : 0;
      Addressee a;
      if (table::WorkArea* p = customer(fieldAt(header, 5))) {
        a.name = TO_WIN(rtrimmed(textOf(fieldAt(p, 2))));
        const std::string delivery = TO_WIN(rtrimmed(textOf(fieldAt(p, 7))));
        if (delivery.empty() || delivery.starts_with("|||")) {
          std::string city, postcode, street;
          table::workAreas().select(c.header);
          const Value got = callIfExists("FCimGen");
          if (got.isArray()) {
            auto at = [&](size_t n) { return got.asArray()->size() >= n ? textOf(got.asArray()->at(n)) : std::string(); };
            city = at(1);
            postcode = at(2);
            street = at(3);
          } else {
            // Without the installation's address routine: the partner's own address "city|postcode|street".
            const std::string own = textOf(fieldAt(p, 6));
            city = trimmed(part(own, '|', 1));
            postcode = trimmed(part(own, '|', 2));
            street = trimmed(part(own, '|', 3));
          }
          a.city = TO_WIN(city);
          a.postcode = TO_WIN(postcode);
          a.street = TO_WIN(street);
        } else {
          a.name = trimmed(part(delivery, '|', 1));
          a.city = trimmed(part(delivery, '|', 2));
          a.postcode = trimmed(part(delivery, '|', 3));
          a.street = trimmed(part(delivery, '|', 4));
        }
      }
      const bool cash = mode.starts_with("KP");
      const std::string first = cash ? whole(finance::KEREKIT5(std::trunc(amount) + 1400)) : std::string("50000");
      const std::string second = cash ? first : std::string();
      // The weight's stored decimals times 1000, the fraction beyond them dropped.
      const std::string grams = whole(rt::roundHalfAway(weight * 1000, 6));
      std::vector<std::string> fields{std::to_string(++running), a.name, a.postcode, a.city, a.street, grams, "", first, second, "",
                                      cash ? "UV" : "ENY"};
      fields.resize(18);
      if (running > 1) text += kCrLf;
      for (size_t i = 0; i < fields.size(); ++i) text += std::string(i ? ";" : "") + "\"" + mplField(fields[i]) + "\"";
      table::workAreas().select(c.header);
      progress.step();
    }
  }
  writeNewCsv(base, rt::fromUtf8Subst(text, rt::CodePage::Cp1250), true);
}

VAB_REGISTER(evaluations_courier_files) {
  rt::registerEntryPoint("DHLATAD", [](Args) { DHLATAD(); return Value(); }, 0, 0);
  rt::registerEntryPoint("MPLATAD", [](Args) { MPLATAD(); return Value(); }, 0, 0);
  rt::registerFunction("CSFILENEV", [](Args a) { return Value(CSFILENEV(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab::evaluations
