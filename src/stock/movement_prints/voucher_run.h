// The state of one movement voucher run (FNYOM) and the steps of the run that the voucher print,
// its price choice, its item lines and its totals share. FNYOM owns the run; the price choice and
// the item lines read and update it through the functions below. The current work area is the
// movement table (`forg`) unless a function says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock {

struct VoucherRun {
  // The voucher's key: a document number (FSZAM, numeric) or a voucher number (FBIZSZAM, text).
  rt::Value xKulcs;
  // The caller's voucher flag, tested for emptiness only: not empty when xKulcs is a voucher number.
  rt::Value lBiz;
  // Copy number 1..5; NIL prints no copy label.
  rt::Value nPeldany;
  bool lAr = true;           // prices are printed (false when "FNINCSAR.TXT" is found)
  bool lKeskenyAr = false;   // the narrower unit-price column of one installation (switch registry)
  bool lZavobu = false;      // the user firm name begins with "ZAVOBU"
  bool lKeverek = false;     // mixing voucher: LRAZUN and the first line of kind 6
  // Extra continuation test of the record loop; a block that is always false to begin with.
  std::function<bool()> bFolytat = [] { return false; };
  double nSorLap = 0;        // last row that may hold an item before a page break
  rt::Value nArMezo;         // article-table field number of the printed price; NIL when none
  bool lBrutto = false;      // prices are printed gross
  bool lArRogzit = false;    // a chosen sale price may be stored into FKIEGYSAR
  std::string cArValasz;     // the price choice letter "E", "N", "B", "R"; empty when not asked
  bool lPozicio = false;     // warehouse positions are printed
  bool lFoTetel = false;     // the main-item layout
  bool lGy = false;          // the first line's voucher number begins with "GY"
  int nMozg = 0;             // movement kind of the current group
  int nKiRakt = 0;           // issuing warehouse of the current group
  int nBeRakt = 0;           // receiving warehouse of the current group
  rt::Value dDatum;          // date of the current group (a date value)
  std::string cMozgTip;      // type (mozgas field 3) of the first line's movement kind
  int nElojel = 1;           // sign of the current line's quantity and value
  int nLap = 0;              // page counter, raised by the page header
  std::string cMennyPic;     // picture of the quantity column ("9999999.99" for N 10.2)
  int nKerek = 1;            // decimals of a gross unit price
  int nSor = 0;              // running item number
  double nMennyOssz = 0;     // sum of signed quantities
  double nKartonOssz = 0;    // carton total
  double nTomegOssz = 0;     // weight total (kg)
  double Ossz = 0;           // value total
  // VAT groups: {rate, slot} per rate met (slot = index when added, 1-based), with the net sum
  // and the VAT sum of each slot (index slot - 1 in the two sum vectors).
  struct AfaGroup {
    double rate = 0;
    int slot = 0;
  };
  std::vector<AfaGroup> aAfa;
  std::vector<double> aAfaNetto, aAfaErt;
  int nTetel = 0;            // item count of the main-item layout
  double nFoTetelMenny = 0;  // quantity total of the main-item layout
  // Merged lines of the ZAVOBUMED installation: {record number, FCIKK, quantity, field 13}.
  struct MergedLine {
    uint32_t recno = 0;
    std::string cikk;
    double menny = 0;
    rt::Value key13;
  };
  std::vector<MergedLine> aTetel;
  rt::Value aSave;           // the caller's work area (DBSET's save record)
  int nArea = 0;             // work area of the movement table

  // Positions of the optional movement-table fields (0 when missing), taken once per run.
  int nKiegysarPos = 0;      // FKIEGYSAR
  int nGyariszamPos = 0;     // FGYARISZAM
  // Positions of the optional article-table fields (0 when missing), taken in the price choice.
  int nAkerekitPos = 0, nArakposPos = 0, nAtomegPos = 0, nAvamtarifaPos = 0, nAcsomagdbPos = 0;
  // The net sale price of the last item whose article price was worked out, kept for storing into
  // FKIEGYSAR; it carries over to the next item until that one works out its own.
  double nArRogz = 0;
};

// ---- Built with the voucher print (movement_voucher.cpp, voucher_header.cpp, voucher_totals.cpp)

// True while the current record of the movement table belongs to the voucher (document-number
// run, voucher-number run, or a "GY" run to the end of the index), or bFolytat holds.
bool voucherContinues(VoucherRun& run);
// The page header of the next page (FFEJNYOM with the run's page counter, key, mixing and price
// flags); the movement table's work area is selected again afterwards.
void voucherPageHeader(VoucherRun& run);
// AGKIF1(n): field n of the article of the current movement line.
rt::Value AGKIF1(const rt::Value& field);

// ---- Built with the price choice (the steps that run once per voucher)

// Before the output starts: the installations that switch prices off or ask whether to show them
// (SOBáRU, ZAVOBU); sets lAr and lZavobu.
void voucherPriceOwners(VoucherRun& run);
// The price marker files: "KIARU.TXT" (nArMezo), "KIARUBR.TXT" (lBrutto), and lArRogzit.
void voucherPriceFiles(VoucherRun& run);
// With the movement table current (nKiegysarPos taken): the price question, the positions
// question and the optional article fields. Selects the article table in between; the caller
// selects the movement table again.
void voucherPriceChoice(VoucherRun& run);

// ---- Built with the item lines

// ZAVOBUMED: the merge list aTetel of the voucher's lines, the movement table back on the record
// it stood on.
void voucherMerge(VoucherRun& run);
// One item for the current record (or the record left out); ends on the next record.
void voucherItem(VoucherRun& run);
// The closing rule after the last item (and the main-item layout's quantity total).
void voucherClosingRule(VoucherRun& run);

// ---- Built with the totals

// Cartons, weight, net and gross value, the amount in words (with their own page check).
void voucherTotals(VoucherRun& run);
// The closing text of "FZARSZOV.TXT".
void voucherClosingText(VoucherRun& run);

}  // namespace vab::stock
