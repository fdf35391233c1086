#include "exchange/ledger/handover.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "db/access/access.h"
#include "exchange/ledger/handover_fields.h"
#include "master/prices/decimals.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/invoices/totals.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"

namespace vab::ledger {

using rt::Value;

namespace {

constexpr const char* kVatAccount = "4670";

using rt::text;
std::string trimmed(const Value& v) { return std::string(rt::rtrim(text(v))); }

Value fieldOf(table::WorkArea& w, const char* name) {
  const int pos = w.fieldPos(name);
  return pos > 0 ? w.fieldGet(pos) : Value();
}

using vab::say;

void progress(const Value& code, const char* title = nullptr, const Value& count = {}) {
  if (title) util::callIfExists("MOZIZ", {code, Value(title), Value(), Value(false), count});
  else util::callIfExists("MOZIZ", {code});
}

// The run lock of the hand-over: a byte of FKPART far beyond its data and the table engine's
// locks, held from the selection of the invoices until the last stamp, so that two stations
// never hand the same invoice over twice.
class RunLock {
 public:
  ~RunLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool take(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) return false;
    const int fd = fd_;
    return util::waitForLock(
        [fd] {
          struct flock fl {};
          fl.l_type = F_WRLCK;
          fl.l_whence = SEEK_SET;
          fl.l_start = (off_t(1) << 42) + 1;
          fl.l_len = 1;
          return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
        },
        {1000, 100, false, Value()});
  }

 private:
  int fd_ = -1;
};

// The figures of one invoice at one VAT code, in forints.
struct CodeFigures {
  std::string code;
  double net = 0, vat = 0;
};

std::string stored(std::string_view code) { return rt::padr(std::string(code), 2); }
bool blankCode(std::string_view code) { return rt::alltrim(std::string(code)).empty(); }

// The invoice's figures at the four codes, and the codes it uses outside them.
std::vector<CodeFigures> invoiceFigures(const std::string& number, const std::array<std::string, 4>& codes,
                                        std::vector<std::string>& outside) {
  std::vector<CodeFigures> out;
  for (size_t i = 0; i < 3; ++i) {
    CodeFigures f{codes[i]};
    sales::TotalsCall call;
    call.number = Value(number);
    call.vatCode = Value(codes[i]);
    call.net = true;
    f.net = sales::SZLAOSSZ(call);
    call.net = false;
    f.vat = sales::SZLAOSSZ(call);
    out.push_back(f);
  }
  // The lines without a VAT code: SZLAOSSZ answers a blank code with the whole invoice, so their
  // figures come from the per-code sums its calls above left, converted as it converts.
  const sales::TotalsCache cache = sales::totals_detail::cacheOfThisTask();
  CodeFigures blank{codes[3]};
  if (cache.number == rt::alltrim(number)) {
    for (size_t i = 0; i < cache.codes.size(); ++i) {
      const std::string& c = cache.codes[i];
      const bool handed = blankCode(c) || stored(c) == stored(codes[0]) || stored(c) == stored(codes[1]) ||
                          stored(c) == stored(codes[2]);
      if (!handed) {
        if (cache.nets[i] != 0 || cache.vats[i] != 0) outside.push_back(c);
        continue;
      }
      if (!blankCode(c)) continue;
      double net = cache.nets[i], vat = cache.vats[i];
      if (cache.rate != 0) {
        const int nKerek = prices::N_KEREK();
        const int devKerek = prices::defaultCurrencyDecimals();
        net = rt::roundHalfAway(rt::roundHalfAway(rt::money::times(net, cache.rate), nKerek), devKerek);
        vat = rt::roundHalfAway(rt::roundHalfAway(rt::money::times(vat, cache.rate), nKerek), devKerek);
      }
      blank.net = rt::money::add(blank.net, net);
      blank.vat = rt::money::add(blank.vat, vat);
    }
  }
  out.push_back(blank);
  // The whole invoice asked once, as the accounting hand-over always has: it stores the header's
  // totals when they are not stored yet.
  sales::TotalsCall whole;
  whole.number = Value(number);
  whole.net = true;
  sales::SZLAOSSZ(whole);
  return out;
}

struct Partner {
  bool found = false;
  std::string name, shortName, country, address, paymentMode, customerAccount, supplierAccount;
};

Partner partnerOf(double code) {
  Partner p;
  const Value desc = rt::publics::get("partner");
  if (!TableDesc::isDescriptor(desc)) return p;
  Value save;
  if (!DBSET(desc, save, Value(1))) return p;
  table::WorkArea* w = table::workAreas().currentArea();
  if (w && w->seek(Value::number(code, 0))) {
    p.found = true;
    p.name = trimmed(fieldOf(*w, "PNEV"));
    p.shortName = trimmed(fieldOf(*w, "PRNEV"));
    p.country = text(fieldOf(*w, "PORSZ"));
    p.address = trimmed(fieldOf(*w, "PCIM"));
    p.paymentMode = text(fieldOf(*w, "PFIZMOD"));
    p.customerAccount = trimmed(fieldOf(*w, "PVFOLY"));
    p.supplierAccount = trimmed(fieldOf(*w, "PSZFOLY"));
  }
  DBREST(save);
  return p;
}

// The day's file read back, so that a second run of the day adds to it.
std::string existingFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeAll(int fd, const std::string& data, std::string& error) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      error = std::string("írási hiba: ") + std::strerror(errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string cp852(const std::string& utf8) { return rt::fromUtf8Subst(utf8, rt::CodePage::Cp852); }

struct Refusal {
  std::string invoice, why;
};

}  // namespace

std::optional<std::string> postingLine(const PostingFigures& f) {
  const auto partner = zeroFilled(f.partner, 5);
  if (!partner) return std::nullopt;
  std::string currency(3, ' '), rate(9, ' ');
  if (f.rate != 0) {
    const auto r = rightNumber(f.rate, 9, 5);
    if (!r) return std::nullopt;
    rate = *r;
    currency = padded(f.currency, 3);
  }
  const auto net = rightNumber(f.net, 15, 2);
  const auto vat = rightNumber(f.vat, 15, 2);
  if (!net || !vat) return std::nullopt;
  std::string line = "PV000001";
  line += padded(rt::utf8Mid(f.invoice, 2, 8), 8);
  line += std::string(20, ' ');
  line += *partner;
  line += rt::dtoc(f.performed);
  line += rt::dtoc(f.issued);
  line += rt::dtoc(f.due);
  line += currency + rate + *net + "1" + padded(f.vatCode, 2) + *vat;
  line += std::string(30, ' ') + padded(f.revenueAccount, 8) + std::string(20, ' ') + padded(kVatAccount, 8);
  line += std::string(26, ' ') + "\r\n";
  return line;
}

std::vector<std::string> addressLines(std::string_view address) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t bar = address.find('|', start);
    std::string_view part = address.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    do {
      out.emplace_back(rt::utf8Left(part, 79));
      part = rt::utf8Mid(part, 79);
    } while (!part.empty());
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

std::optional<std::string> partnerLine(const PartnerFigures& f) {
  const auto code = zeroFilled(f.code, 5);
  if (!code) return std::nullopt;
  const std::vector<std::string> lines = addressLines(f.address);
  auto lineOf = [&](size_t n) { return n < lines.size() ? lines[n] : std::string(); };
  std::string line = "PU000001" + *code;
  line += padded(f.name, 70) + padded(f.shortName, 20);
  line += padded(lineOf(1), 10) + padded(lineOf(0), 25) + padded(lineOf(2), 25);
  line += f.paymentMode.starts_with("KP") ? "k" : "1";
  line += std::string(13 + 16, ' ') + padded(f.customerAccount, 8) + std::string(20, ' ') +
          padded(f.supplierAccount, 8) + std::string(20, ' ') + "\r\n";
  return line;
}

Value fkpartDescriptor() {
  IndexSpec ix;
  ix.name = "FKPART";
  ix.key = "FKMPART";
  ix.title = Value("Marvo kód");
  return makeDescriptor({"FKPART", "Partner tábla", false, {}},
                        Value::array({Value("Marvo kód"), Value("Partner név"), Value("Főkönyvi kód")}), {}, {ix});
}

namespace {

Value fkpartOfRun() {
  Value d;
  if (rt::findVar("fkpart", d) && TableDesc::isDescriptor(d)) return d;
  return fkpartDescriptor();
}

}  // namespace

double FKPARTGYUJT(double code, std::vector<double>& collected) {
  VAB_PROC("FKPARTGYUJT");
  double result = code;
  Value save;
  bool mapped = false;
  if (DBSET(fkpartOfRun(), save, Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    if (w && w->seek(Value::number(code, 0)) && !rt::isEmpty(w->fieldGet(3))) {
      result = w->fieldGet(3).numberOr(code);
      mapped = true;
    }
    DBREST(save);
  }
  if (!mapped && code > 1 && std::find(collected.begin(), collected.end(), code) == collected.end()) {
    if (collected.size() == collected.capacity()) collected.reserve(collected.size() + 100);
    collected.push_back(code);
  }
  return result;
}

void FKPARTUPDT(double code) {
  VAB_PROC("FKPARTUPDT");
  Value save, area;
  if (!DBSET(fkpartOfRun(), save, Value(1), &area)) return;
  table::WorkArea* w = table::workAreas().currentArea();
  const int n = w ? w->number() : 0;
  if (w && w->seek(Value::number(code, 0))) {
    if (rt::isEmpty(w->fieldGet(3)) && DB_IO(Value(n), DBIO_RLOCK)) {
      w->fieldPut(3, Value::number(code, 0));
      DB_IO(Value(n), DBIO_COMMIT);
      DB_IO(Value(n), DBIO_UNLOCK);
    }
  } else if (w) {
    const std::string name = partnerOf(code).name;
    table::workAreas().select(n);
    if (DB_IO(Value(n), DBIO_APPEND)) {
      w->fieldPut(1, Value::number(code, 0));
      w->fieldPut(2, Value(name));
      w->fieldPut(3, Value::number(code, 0));
      DB_IO(Value(n), DBIO_COMMIT);
      DB_IO(Value(n), DBIO_UNLOCK);
    }
  }
  table::workAreas().select(n);
  DBREST(save);
}

void KONTATAD() {
  VAB_PROC("KONTATAD");
  rt::PrivateScope scope;
  scope.declare("fkpart", fkpartDescriptor());
  const rt::Date runDate = rt::clock::today();
  const auto codes = vatCodes(runDate);
  const std::string run = runCode(runDate);

  const Value period = rt::callFunction("DATBEKER", {Value(), Value("Főkönyvi feladás időszaka"), Value(true)});
  if (!period.isArray() || period.asArray()->size() < 2) return;
  const Value from = period.asArray()->at(1), to = period.asArray()->at(2);

  const Value header = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(header)) return;
  // FKPART first: without it nothing can be handed over, and its file carries the run lock.
  Value fkSave, fkArea;
  if (!DBSET(fkpartOfRun(), fkSave, Value(1), &fkArea)) return;
  DBREST(fkSave);
  RunLock lock;
  if (!lock.take(rt::resolvePath(rt::taskDataDir(), FILEPATH("FKPART.DBF")))) {
    say("A főkönyvi feladás egy másik munkaállomáson fut,|próbálja meg később !");
    return;
  }

  if (!DBSELECT(header, Value(false), Value(1))) return;
  table::WorkArea* h = table::workAreas().currentArea();
  const int hArea = h->number();
  std::vector<uint32_t> records;
  records.reserve(100);
  std::vector<double> partners;
  partners.reserve(100);
  std::vector<Refusal> refused;
  std::string postings;

  progress(Value("E"), "Számlák főkönyvi feladása", Value::number(h->lastRec(), 0));
  double walked = 0;
  for (h->goTop(); !h->eof(); h->skip(1)) {
    const uint32_t rec = h->recNo();
    const rt::Date performed = fieldOf(*h, "SZALLDAT").isDate() ? fieldOf(*h, "SZALLDAT").asDate() : rt::Date();
    const bool due = trimmed(fieldOf(*h, "SZBANK")).empty() &&
                     (!from.isDate() || from.asDate().empty() || (!performed.empty() && performed >= from.asDate())) &&
                     !performed.empty() && to.isDate() && performed <= to.asDate();
    if (due) {
      const std::string number = text(fieldOf(*h, "SZAMLSZAM"));
      const double payer = fieldOf(*h, "FIZETOKOD").numberOr(0);
      PostingFigures f;
      f.invoice = number;
      f.performed = performed;
      f.issued = fieldOf(*h, "SZAMLDAT").isDate() ? fieldOf(*h, "SZAMLDAT").asDate() : rt::Date();
      f.due = fieldOf(*h, "FIZHAT").isDate() ? fieldOf(*h, "FIZHAT").asDate() : rt::Date();
      f.rate = fieldOf(*h, "DEVSZORZ").numberOr(0);
      f.currency = text(fieldOf(*h, "DEVNEM"));

      std::vector<std::string> outside;
      const std::vector<CodeFigures> figures = invoiceFigures(number, codes, outside);
      table::workAreas().select(hArea);
      h->goTo(rec);
      const Partner p = partnerOf(payer);
      table::workAreas().select(hArea);
      // The country code compared whole: "H" padded to the field's width is the home country.
      f.revenueAccount = p.found && rt::rtrim(p.country) == "H" ? "921" : "931";

      std::string lines;
      std::string why;
      if (!outside.empty()) {
        why = "ÁFA kód \"" + outside.front() + "\" nem adható fel";
      } else {
        // The partner as the accounting program knows it; it stays collected only when the
        // invoice is handed over.
        const size_t known = partners.size();
        f.partner = FKPARTGYUJT(payer, partners);
        table::workAreas().select(hArea);
        for (const CodeFigures& c : figures) {
          if (c.net == 0) continue;
          f.vatCode = c.code;
          f.net = c.net;
          f.vat = c.vat;
          const auto line = postingLine(f);
          if (!line) {
            why = zeroFilled(f.partner, 5) ? "az árfolyam nem fér el a mezőben" : "a partnerkód nem fér el a mezőben";
            break;
          }
          lines += *line;
        }
        if (!why.empty()) partners.resize(known);
      }
      if (why.empty()) {
        records.push_back(rec);
        postings += lines;
      } else {
        refused.push_back({std::string(rt::rtrim(number)), why});
      }
      h->goTo(rec);
    }
    progress(Value::number(++walked, 0));
  }

  const std::string dir = rt::taskDataDir();
  const std::string pvPath = rt::resolvePath(dir, "PV" + run + ".TXT");
  const std::string puPath = rt::resolvePath(dir, "PU" + run + ".TXT");
  progress(Value("U"));

  progress(Value("E"), "Partnerek főkönyvi feladása", Value::number(static_cast<double>(partners.size()), 0));
  std::string partnerText;
  double stepped = 0;
  std::vector<double> written;
  for (double code : partners) {
    const Partner p = partnerOf(code);
    PartnerFigures pf;
    pf.code = code;
    pf.name = p.name;
    pf.shortName = p.shortName;
    pf.address = p.address;
    pf.paymentMode = p.paymentMode;
    pf.customerAccount = p.customerAccount;
    pf.supplierAccount = p.supplierAccount;
    if (const auto line = partnerLine(pf)) {
      partnerText += *line;
      written.push_back(code);
    }
    progress(Value::number(++stepped, 0));
  }

  // Both files whole before anything is recorded: a failed write leaves FKPART and the invoices
  // as they were, so the next run hands the same invoices over again.
  std::string error;
  std::error_code ec;
  const bool hadPv = std::filesystem::is_regular_file(pvPath, ec);
  const std::string oldPv = existingFile(pvPath);
  rt::FileReplacement pvFile(pvPath), puFile(puPath);
  bool ok = pvFile.begin(&error) && puFile.begin(&error) && writeAll(pvFile.fd(), oldPv + cp852(postings), error) &&
            writeAll(puFile.fd(), existingFile(puPath) + cp852(partnerText), error) && pvFile.commit(&error);
  if (ok && !puFile.commit(&error)) {
    // The day's posting file as it was, so that the invoices are handed over once, next time.
    if (hadPv) rt::writeFileReplacing(pvPath, oldPv);
    else std::filesystem::remove(pvPath, ec);
    ok = false;
  }
  progress(Value("U"));
  if (!ok) {
    say("A főkönyvi feladás állományai nem írhatók, a számlák nem lettek feladva !|" + error);
    return;
  }
  for (double code : written) FKPARTUPDT(code);

  progress(Value("E"), "Főkönyvi feladása adminisztrálása", Value::number(static_cast<double>(records.size()), 0));
  const std::string stamp = rt::padr(run + " " + rt::clock::timeString(), 15).substr(0, 15);
  stepped = 0;
  table::workAreas().select(hArea);
  const int stampPos = h->fieldPos("SZBANK");
  for (uint32_t rec : records) {
    table::workAreas().select(hArea);
    h->goTo(rec);
    if (stampPos > 0 && DB_IO(Value(hArea), DBIO_RLOCK)) {
      h->goTo(rec);
      if (trimmed(h->fieldGet(stampPos)).empty()) {
        h->fieldPut(stampPos, Value(stamp));
        DB_IO(Value(hArea), DBIO_COMMIT);
      }
      DB_IO(Value(hArea), DBIO_UNLOCK);
    }
    progress(Value::number(++stepped, 0));
  }
  progress(Value("U"));

  if (!refused.empty()) {
    std::string list;
    for (const Refusal& r : refused) list += "|" + r.invoice + ": " + r.why;
    say("A következő számlák nem lettek feladva:" + list);
  }
}

VAB_REGISTER(exchange_ledger_handover) {
  rt::registerEntryPoint("KONTATAD", [](rt::Args) { KONTATAD(); return Value(); }, 0, 0);
  rt::registerFunction(
      "FKPARTGYUJT",
      [](rt::Args a) {
        // The list and its count as the callers pass them: an array and a number by reference.
        std::vector<double> list;
        const Value& arr = a[2];
        const size_t count = static_cast<size_t>(std::max(0.0, a[3].numberOr(0)));
        if (arr.isArray())
          for (size_t i = 0; i < count && i < arr.asArray()->size(); ++i) list.push_back(arr.asArray()->items[i].numberOr(0));
        const size_t before = list.size();
        const double result = FKPARTGYUJT(a[1].numberOr(0), list);
        if (list.size() > before && arr.isArray()) {
          auto& items = arr.asArray()->items;
          if (items.size() < list.size()) items.resize(items.size() + 100);
          items[list.size() - 1] = Value::number(list.back(), 0);
          if (a.count() >= 3) a.ref(3) = Value::number(static_cast<double>(list.size()), 0);
        }
        return Value::number(result, 0);
      },
      1, 3);
  rt::registerFunction("FKPARTUPDT", [](rt::Args a) { FKPARTUPDT(a[1].numberOr(0)); return Value(); }, 1, 1);
}

}  // namespace vab::ledger
