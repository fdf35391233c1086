// The documents the conversions start from, as the tests seed them: a delivery note and its
// lines, an invoice to credit and its lines, an order and its lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"

namespace vab::testing::sources {

using SourceRow = std::vector<std::pair<const char*, rt::Value>>;

inline rt::Value docNumber(const char* n) { return rt::Value(rt::padr(n, 10)); }

// A delivery note of a payer (its customer too) with its payment mode, bank account and status.
inline void note(const char* n, int payer, const char* mode, const char* bank, int status, rt::Date d) {
  seedTable("szallfej", std::vector<SourceRow>{{{"SZAMLSZAM", docNumber(n)}, {"SZALLDAT", rt::Value(d)}, {"VEVOKOD", rt::Value(payer)},
                                                {"FIZETOKOD", rt::Value(payer)}, {"FIZETMOD", rt::Value(mode)}, {"SZBANKSZ", rt::Value(bank)},
                                                {"LKESZ", rt::Value(status)}}});
}
inline void noteLine(const char* n, int item, const char* article, double qty, double price) {
  seedTable("szalltet", std::vector<SourceRow>{{{"SZAMLSZM", docNumber(n)}, {"TETSZ", rt::Value(item)}, {"CIKKSZAM", rt::Value(article)},
                                                {"ELMENNY", rt::Value(qty, 2)}, {"ELEGYSAR", rt::Value(price, 2)}}});
}

// A stored, printed invoice of site 1 as a credit finds it; a rate makes it one in euros.
inline void creditable(const char* n, int customer, const char* mode, rt::Date perf, double rate, const char* ref = "") {
  seedTable("szlafej", std::vector<SourceRow>{{{"SZAMLSZAM", docNumber(n)}, {"SZALLDAT", rt::Value(perf)}, {"SZAMLDAT", rt::Value(perf)},
                                               {"FIZHAT", rt::Value(perf + 30)}, {"VEVOKOD", rt::Value(customer)},
                                               {"FIZETOKOD", rt::Value(customer)}, {"VRENDSZAM", rt::Value(ref)},
                                               {"FIZETMOD", rt::Value(mode)}, {"SZOSSZEG", rt::Value(381.0, 2)}, {"LKESZ", rt::Value(2)},
                                               {"PUTELJDAT", rt::Value(perf + 10)}, {"DEVNEM", rt::Value(rate > 0 ? "EUR" : "")},
                                               {"DEVSZORZ", rt::Value(rate, 5)}, {"KTELEPKOD", rt::Value(1)}, {"SZLAPLD", rt::Value(2)},
                                               {"SZFELAZON", rt::Value(77)}, {"SZFELJEL", rt::Value("F")}}});
}
// A line of it, posted from warehouse 1.
inline void creditableLine(const char* n, int item, const char* article, double qty, double price, const char* vat, double settlement) {
  seedTable("szlatet", std::vector<SourceRow>{{{"SZAMLSZM", docNumber(n)}, {"TETSZ", rt::Value(item)}, {"CIKKSZAM", rt::Value(article)},
                                               {"ELMENNY", rt::Value(qty, 2)}, {"ELEGYSAR", rt::Value(price, 2)}, {"ARENGEDM", rt::Value(5.0, 1)},
                                               {"CFAJTA", rt::Value("1")}, {"ELSZAMAR", rt::Value(settlement, 2)}, {"STRAKTAR", rt::Value(1)},
                                               {"SZTAFA", rt::Value(vat)}}});
}

// An order of a site for customer 1, paid in cash, with its lines (article, quantity, price).
inline void order(int site, int n, const std::vector<std::pair<const char*, double>>& lines, double price = 1000) {
  seedTable("rendfej", std::vector<SourceRow>{{{"RTELEPKOD", rt::Value(site)}, {"RRENDSZAM", rt::Value(n)}, {"RVEVOKOD", rt::Value(1)},
                                               {"RFIZETMOD", rt::Value("KP")}}});
  std::vector<SourceRow> rows;
  int item = 0;
  for (const auto& [article, qty] : lines)
    rows.push_back({{"RTRENDSZAM", rt::Value(n)}, {"RTTETSZ", rt::Value(++item)}, {"RTCIKKSZAM", rt::Value(article)},
                    {"RTMENNY", rt::Value::number(qty, 2)}, {"RTEGYSAR", rt::Value::number(price, 2)}});
  seedTable("rendtet", rows);
}

}  // namespace vab::testing::sources
