// Field lists of the cash-desk tables: voucher headers and items, desks, closings, cash-flow
// legal titles, secondary-ledger splits, and the text patterns with their descriptor.
#include <algorithm>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "finance/tables/structure_util.h"
#include "finance/tables/structures.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Value;
namespace pub = rt::publics;
using detail::currentStructure;
using detail::has;

int voucherNumberWidth() {
  Value pic;
  if (pub::tryGet("cPBiz_Pic", pic) && pic.isString() && !pic.asString().empty())
    return static_cast<int>(pic.asString().size());
  return 8;
}

Structure PTARFSTRU(bool& lKetJegy) {
  Structure now = currentStructure();
  if (!lKetJegy && !now.empty() && std::toupper(now[0].type) == 'C') lKetJegy = true;
  const int w = voucherNumberWidth();
  Structure list = {{"PTSZAM", lKetJegy ? 'C' : 'N', w, 0},
                    {"PTKIBE", 'C', 1, 0},
                    {"PTDATUM", 'D', 8, 0},
                    {"PTPARKOD", 'N', 4, 0},
                    {"PTPARTNER", 'C', 30, 0},
                    {"PTOSSZEG", 'N', 13, 2},
                    {"PTMELL", 'N', 3, 0},
                    {"PTKIALL", 'N', 3, 0},
                    {"PTELLEN", 'N', 3, 0},
                    {"PTUTAL", 'N', 3, 0},
                    {"PTPENZTAR", 'N', 3, 0},
                    {"PTTELJDAT", 'D', 8, 0},
                    {"PTROGZDAT", 'D', 8, 0},
                    {"PTROGZKOD", 'N', 2, 0},
                    {"PTPENZTKOD", 'N', lKetJegy ? 2 : 1, 0},
                    {"PTSZLAKOD", 'N', 1, 0},
                    {"PTDEVNEM", 'C', 3, 0},
                    {"PTDSZORZ", 'N', 9, 5}};
  if (now.size() > list.size()) {
    now[0] = list[0];
    now[14] = list[14];
    return now;
  }
  return list;
}

Structure& PTARFSTRU1(Structure& list) {
  if (!has(list, "PTFELAZON")) {
    list.push_back({"PTFELAZON", 'N', 8, 0});
    list.push_back({"PTFELJEL", 'C', 1, 0});
  }
  return list;
}

Structure& PTARFSTRU2(Structure& list) {
  if (!has(list, "PTAZON")) list.push_back({"PTAZON", 'C', 15, 0});
  return list;
}

Structure PTARTSTRU(bool lKetJegy) {
  Structure now = currentStructure();
  Structure list = {{"PTTSOR", lKetJegy ? 'C' : 'N', voucherNumberWidth(), 0},
                    {"PTTTETEL", 'N', 1, 0},
                    {"PTTKPJOG", 'C', 3, 0},
                    {"PTTFOKSZ", 'C', 9, 0},
                    {"PTTSZOVEG", 'C', 35, 0},
                    {"PTTOSSZEG", 'N', 13, 2},
                    {"PTTMFOK", 'C', 9, 0}};
  if (pub::exists("tema")) list.push_back({"PTTEMASZAM", 'C', 10, 0});
  if (VANFILE("PFORDADO.TXT")) {
    list.push_back({"PTTVTAR", 'C', 10, 0});
    list.push_back({"PTTTOMEG", 'N', 8, 0});
  }
  if (now.size() > list.size()) {
    now[0] = list[0];
    return now;
  }
  return list;
}

Structure PENZTSTRU(bool twoDigits) {
  return {{"PTKOD", 'N', twoDigits ? 2 : 1, 0}, {"PTNEV", 'C', 15, 0},    {"PTFOK", 'C', 9, 0},  {"PTDEV", 'C', 3, 0},
          {"PTCIMLET", 'C', 70, 0},            {"PTDEVSZ", 'N', 9, 5},   {"PTTILT", 'C', 1, 0}};
}

Structure PNAPLOSTRU() {
  return {{"PNDATUM", 'D', 8, 0}, {"PNZDATUM", 'D', 8, 0},  {"PNNY", 'N', 13, 2},     {"PNBE", 'N', 13, 2},
          {"PNKI", 'N', 13, 2},   {"PNE", 'N', 13, 2},      {"PNPENZTAR", 'N', 1, 0}, {"PNDEVNEM", 'C', 3, 0}};
}

Structure KPJCSTRU(bool& renamed) {
  const Structure now = currentStructure();
  renamed = now.size() >= 2 && rt::upper(now[1].name) != "KPJCNEV";
  int width = 25;
  if (now.size() >= 2) width = renamed ? now[1].len : std::max(now[1].len, 25);
  Structure list = {{"KPJCKOD", 'C', 3, 0}, {"KPJCNEV", 'C', std::max(width, 1), 0}, {"KPFOK", 'C', 9, 0}};
  if (pub::get("lKett").logicalOr(false)) list.push_back({"KPMFOK", 'C', 9, 0});
  // Fields of the table past the third that the list does not name stay (a secondary account
  // kept from the years a secondary ledger was kept is not dropped with its values).
  for (size_t i = 3; i < now.size(); ++i)
    if (!has(list, now[i].name)) list.push_back(now[i]);
  return list;
}

Structure KHKNSTRU() { return {{"KHKNB", 'C', 9, 0}, {"KHKNSZ", 'C', 9, 0}, {"KHKNELL", 'C', 9, 0}}; }

void SZMINTAGEN(int language) {
  if (language < 1 || language > 3) language = 1;
  static const char* const kTitle[] = {"Szövegminták", "Text Formel", "Text patterns"};
  static const char* const kFields[3][3] = {
      {"Kód", "Bill.", "Szöveg"}, {"Kode", "Taste", "Text"}, {"Code", "Keyb", "Text"}};
  const auto& f = kFields[language - 1];
  const Value titles = Value::array({Value(f[0]), Value(f[1]), Value(f[2])});
  const Value headings = Value::array({Value(f[0]), Value(f[1]), Value(f[2])});
  Value szminta = makeDescriptor({"SZMINTA", kTitle[language - 1], false}, titles, headings);
  pub::set("szminta", szminta);
  if (!VANDBFILE("szminta")) return;
  Structure now;
  if (DBSELECT(szminta, Value(false), Value(1))) {
    now = currentStructure();
    if (now.size() < 2 || rt::upper(now[1].name) != "KNEV") {
      // An older layout: the second field is renamed in place (its keys kept).
      const Structure list = {{"KOD", 'N', 3, 0}, {"KNEV", 'C', 10, 0}, {"SZMINTA", 'C', 20, 0}};
      DBCONV(szminta, toArray(list), true);
      now = list;
    }
    DB_IO(szminta, DBIO_CLOSE);
  }
  rt::Array& a = *szminta.asArray();
  a.items.push_back(makeIndexSpec({"SZMIN_K", "KOD", Value(f[0])}));
  a.items.push_back(makeIndexSpec({"SZMIN_B", "KNEV", Value(f[1])}));
  if (!(now.size() >= 3 && std::toupper(now[2].type) == 'M'))
    a.items.push_back(makeIndexSpec({"SZMIN_S", "HUpper(SZMINTA)", Value(f[2])}));
}

VAB_REGISTER(finance_cash_structures) {
  rt::registerFunction(
      "PTARFSTRU",
      [](rt::Args a) {
        bool k = detail::notEmpty(a[1]);
        const Structure s = PTARFSTRU(k);
        if (a.count() >= 1) a.ref(1) = Value(k);
        return toArray(s);
      },
      0, 1);
  // The list given is extended in place (arrays are shared), as its callers expect.
  const auto extend = [](Structure& (*fn)(Structure&)) {
    return [fn](rt::Args a) {
      if (!a[1].isArray()) return a[1];
      Structure s = fromArray(a[1]);
      const size_t before = s.size();
      fn(s);
      rt::Array& arr = *a[1].asArray();
      const Value added = toArray(Structure(s.begin() + static_cast<std::ptrdiff_t>(before), s.end()));
      for (const Value& v : added.asArray()->items) arr.items.push_back(v);
      return a[1];
    };
  };
  rt::registerFunction("PTARFSTRU1", extend(&PTARFSTRU1), 1, 1, true);
  rt::registerFunction("PTARFSTRU2", extend(&PTARFSTRU2), 1, 1, true);
  rt::registerFunction("PTARTSTRU", [](rt::Args a) { return toArray(PTARTSTRU(detail::notEmpty(a[1]))); }, 0, 1, true);
  rt::registerFunction("PENZTSTRU", [](rt::Args a) { return toArray(PENZTSTRU(detail::notEmpty(a[1]))); }, 0, 1, true);
  rt::registerFunction("PNAPLOSTRU", [](rt::Args) { return toArray(PNAPLOSTRU()); }, 0, 0, true);
  rt::registerFunction(
      "KPJCSTRU",
      [](rt::Args a) {
        bool renamed = false;
        const Structure s = KPJCSTRU(renamed);
        if (a.count() >= 1) a.ref(1) = Value(renamed);
        return toArray(s);
      },
      0, 1);
  rt::registerFunction("KHKNSTRU", [](rt::Args) { return toArray(KHKNSTRU()); }, 0, 0, true);
  rt::registerFunction(
      "SZMINTAGEN",
      [](rt::Args a) {
        SZMINTAGEN(static_cast<int>(a[1].numberOr(1)));
        return Value();
      },
      0, 1);
}

}  // namespace vab::finance
