// The bank tables: bank documents (BANKBIZ), bank statements (KIVONAT), document kinds (BBIZTIP),
// own bank accounts (SBANK) and invoice settlement states (SZAMLAL).
//
// FILESBANKBIZ builds their PUBLIC descriptors (bankbiz, kivonat, bbiztip, sbank, szamlal) at
// start-up when BANKBIZ is found; VANBANKBIZ tells whether it ran. KIVK is the statement key
// function of the "KIV_K" index (the shared one, registered pure, so the key compiles in
// restricted mode).
//
// BANKBIZ's field list differs between installations (fields 26-31 only with foreign-currency
// handling, 27-29 only with the second currency, the posting fields and the currency stock only
// where they were added). Every bank routine reads and writes a document through the ONE field
// map of the open table, `fieldsOf`: position n of the form's field array (the field's place in
// the full 31-field list) maps to the table's own field, or to nothing. So a table without the
// second currency keeps its bank cost in the currency (its field 27) under position 30, and a
// position the table lacks is never written.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::finance::bank {

// Positions of the full BANKBIZ field list (the form's aGet uses the same numbers).
enum BankPos : int {
  kSorszam = 1,     // BBSORSZAM   serial number
  kKivonat = 2,     // BBKIVONAT   statement serial (0: pending)
  kTipus = 3,       // BBTIPUS     kind code
  kSzam = 4,        // BBSZAM      document number
  kDatum = 5,       // BBDATUM     document date
  kParner = 6,      // BBPARNER    partner code
  kPbank = 7,       // BBPBANK     partner's bank
  kPcsekk = 8,      // BBPCSEKK    partner's account number
  kFok = 9,         // BBFOK       debit account
  kJelol = 10,      // BBJELOL     marker
  kBank = 11,       // BBBANK      own bank identifier
  kCsekk = 12,      // BBCSEKK     own account number
  kTelj = 13,       // BBTELJ      value date
  kKozlem = 14,     // BBKOZLEM    notice text
  kOsszeg = 15,     // BBOSSZEG    forint amount
  kFizeth = 16,     // BBFIZETH    due date
  kNyomt = 17,      // BBNYOMT     printed mark
  kElo = 18,        // BBELO       advance-payment code
  kElfok = 19,      // BBELFOK     credit account
  kFokm = 20,       // BBFOKM      secondary account
  kRogzdat = 21,    // BBROGZDAT   entry date
  kRogzkod = 22,    // BBROGZKOD   entering user
  kDeviza = 23,     // BBDEVIZA    currency
  kDevertek = 24,   // BBDEVERTEK  currency amount
  kDevszorz = 25,   // BBDEVSZORZ  rate
  kDbankktg = 26,   // BBDBANKKTG  bank cost
  kSzdeviza = 27,   // BBSZDEVIZA  settlement currency (second currency)
  kSzdevert = 28,   // BBSZDEVERT  settlement currency amount
  kSzdevsz = 29,    // BBSZDEVSZ   settlement rate
  kDdbnkktg = 30,   // BBDDBNKKTG  bank cost in the currency
  kDkerelt = 31,    // BBDKERELT   rounding difference in the currency
  kFullCount = 31,
  // Fields after 31 that compensation installations keep; only by position, when the table has
  // the full list up to 31 and the field is none the map knows by name: 32 the bbfaj code,
  // 33 coded mark, 34 posting mark, 35 coding user, 36-37 theirs, 38 coding date.
  kFaj = 32,
  kKontJel = 33,
  kFeladJel = 34,
  kKontRogz = 35,
  kKontDat = 38,
  kExtraLast = 38,
};

// The field name of full-list position 1..31 ("" otherwise).
std::string_view fieldName(int pos);

// The field map of one open BANKBIZ.
struct BankFields {
  int count = 0;                   // fields of the open table (0: no table open)
  std::array<int, kExtraLast + 1> at{};  // at[pos]: the table's field for position pos, 0 absent
  int felazon = 0;                 // BBFELAZON (online posting batch), 0 absent
  int feljel = 0;                  // BBFELJEL (hand-over mark), 0 absent
  int keszl = 0;                   // BBDKESZL (currency stock), 0: the stock is not kept
  int keszlFt = 0;                 // the field after BBDKESZL (forint value of the stock), 0 absent
  int kontell = 0;                 // BBKONTELL (coded mark of the ordinary installations), 0 absent
  int temaszam = 0;                // BBTEMASZAM (job number), 0 absent
  std::vector<std::string> names;  // the table's field names, upper case, in field order

  bool has(int pos) const { return pos >= 1 && pos <= kExtraLast && at[static_cast<size_t>(pos)] > 0; }
  int field(int pos) const { return has(pos) ? at[static_cast<size_t>(pos)] : 0; }
  bool currency() const { return has(kDeviza); }
  bool secondCurrency() const { return has(kSzdeviza); }
  bool keepsStock() const { return keszl > 0 && keszlFt > 0; }
  // The table's field of a name not in the full list (0 absent): the posting and stock fields.
  int byName(std::string_view name) const;
  // Position n (1..38) of the current record: NIL when the table lacks it.
  rt::Value get(table::WorkArea& wa, int pos) const;
  // Writes position n into the current (locked) record; false, writing nothing, when the table
  // lacks it or the value's type does not fit the field.
  bool put(table::WorkArea& wa, int pos, const rt::Value& v) const;
  // The current record as a field array of kFullCount entries (or `count` when more than 31):
  // element n is position n, NIL where the table lacks it.
  rt::Value load(table::WorkArea& wa) const;
  // Writes back every position of `aGet` the table has, except the serial when `keepSerial`.
  void store(table::WorkArea& wa, const rt::Value& aGet, bool keepSerial = false) const;
  // An empty value of position n's field (0, "" of width, empty date), NIL when absent.
  rt::Value blank(table::WorkArea& wa, int pos) const;
};

// The map of a work area holding a BANKBIZ (any alias).
BankFields fieldsOf(table::WorkArea& wa);
// The map of the open table of the descriptor (default `bankbiz`) in the task, selecting nothing:
// count 0 when the table is not open.
BankFields fieldsOf(const rt::Value& table = {});

// Descriptors (NIL before FILESBANKBIZ ran).
rt::Value bankbiz();
rt::Value kivonat();
rt::Value bbiztip();
rt::Value sbank();
rt::Value szamlal();

// FILESBANKBIZ: the five descriptors, lBbMasDev and lMunkaszam, in the language R_Nyelv.
void FILESBANKBIZ();
// VANBANKBIZ: the memory variable bankbiz exists.
bool VANBANKBIZ();
// KIVK: "I" for true, "N" otherwise.
std::string KIVK(const rt::Value& closed);
// The key expression of "KIV_K" on this engine ("KivK(KKESZ)": no database server here).
std::string kivKKey();
// lBbMasDev: "BBMASDEV.TXT" found on the data path when FILESBANKBIZ ran.
bool masDev();

// A field of the own account's SBANK record, by name: none when the account table, the field or
// the account is missing (the account compared as written, trailing blanks aside). A table the
// look-up opened is closed again; the current work area stays.
std::optional<rt::Value> sbankField(std::string_view account, std::string_view field);

// A bank list's visit to the bank document table `desc` in `order`: DBSET when it begins, DBREST
// however the list ends (a refused open too, which puts the caller's work area back).
class BankListVisit {
 public:
  BankListVisit(const rt::Value& desc, int order);
  ~BankListVisit();
  BankListVisit(const BankListVisit&) = delete;
  BankListVisit& operator=(const BankListVisit&) = delete;
  // The table, set to `order`; null when it could not be opened.
  table::WorkArea* w() const { return w_; }

 private:
  rt::Value save_;
  table::WorkArea* w_ = nullptr;
};

// Makes the bank tables a data directory lacks (BANKBIZ through BANKBSTRU with `masDev`,
// KIVONAT, BBIZTIP, SBANK, SZAMLAL with the dictionary's fields), each by an exclusive create,
// so two stations creating them at once end with one set; a table already there stays as it is.
// `stock` adds BBDKESZL and its forint field to a new BANKBIZ. False when one could not be made.
bool createBankTables(bool stock = false);

}  // namespace vab::finance::bank

namespace vab::finance::bank {

// BBTALLOZ: F5 of the bank form, the partner's earlier bank documents (all of them for an empty
// partner); the chosen one's partner, partner account, ledger account, remark and amount go into
// the form. `activeGet` gets the focus back and `exitFlag` true.
void BBTALLOZ(const rt::Value& activeGet, rt::Value* exitFlag);

}  // namespace vab::finance::bank
