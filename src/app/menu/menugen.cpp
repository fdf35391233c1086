// The menu module's MenuGen: fills an empty menu table with the title row and the rows of the
// menu plan below. Two workstations may start on the same empty table at once: the rows are
// written under the table's file lock, and only while the table is still empty under it.
#include <map>
#include <string>
#include <vector>

#include "app/menu/menutable.h"
#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/libraries.h"

namespace vab {
namespace {

using rt::Value;

struct PlanRow {
  const char* id;       // MENUAZON: the menu the row belongs to
  const char* caption;  // Hungarian; "*" separator, in every language's caption too
  const char* call;     // call text; empty for a submenu or a separator
  int right;            // required level, 0 none
  const char* help;
  const char* de;
  const char* deHelp;
  const char* en;
  const char* enHelp;
};

// The title row comes first; a submenu row at position k of menu X owns the rows of X + k.
// Each area adds the rows of its functions here as they are built.
const PlanRow kPlan[] = {
    {"MENU", "Feldolgozások", "", 0, "", "Verarbeitungen", "", "Processing", ""},
    {"MENU", "Rendszer", "", 0, "", "System", "", "System", ""},
    {"MENU", "Áruk", "", 0, "", "Waren", "", "Articles", ""},
    {"MENU", "Partnerek", "", 0, "", "Kunden", "", "Customers", ""},
    {"MENU", "Készlet", "", 0, "", "Lager", "", "Stock", ""},
    {"MENU", "Árak", "", 0, "", "Preise", "", "Prices", ""},
    {"MENU", "Számlázás", "", 0, "", "Fakturierung", "", "Invoicing", ""},
    {"MENU", "Rendelések", "", 0, "", "Bestellungen", "", "Orders", ""},
    {"MENU", "Beszerzés", "", 0, "", "Einkauf", "", "Purchasing", ""},
    {"MENU1", "Menüfunkciók ellenőrzése", "MenuFuncEll()", 9, "A menüsorok hiányzó rutinjainak listája",
     "Menüfunktionen prüfen", "Fehlende Routinen der Menüreihen", "Check menu functions",
     "Missing routines of the menu rows"},
    {"MENU1", "Feldolgozás napló", "FldNaplLst()", 9, "A programban indított funkciók naplója", "Verarbeitungsprotokoll",
     "Protokoll der gestarteten Funktionen", "Processing log", "Log of the started functions"},
    {"MENU1", "Feldolgozás napló leválogatás", "FldNaplLev()", 9, "A napló sorai feltételek szerint",
     "Verarbeitungsprotokoll Auswahl", "Protokollreihen nach Bedingungen", "Processing log selection",
     "Log rows by criteria"},
    {"MENU1", "Illetékesség módosítása", "MenuIEdit()", 9, "A menüpontok illetékességi szintjének módosítása",
     "Befugnisse ändern", "Befugnisstufe der Menüpunkte", "Change rights", "Right level of the menu items"},
    {"MENU1", "*", "", 0, "", "*", "", "*", ""},
    {"MENU1", "Felhasználó felvétele", "IlletekFelv(1)", 9, "Új felhasználó jelszóval és illetékességi szinttel",
     "Neuer Benutzer", "Neuer Benutzer mit Passwort und Befugnisstufe", "New user", "New user with password and right level"},
    {"MENU1", "Felhasználó módosítása", "IlletekMod(1,1)", 9, "Felhasználó adatai, szintje, jelszava",
     "Benutzer ändern", "Daten, Stufe und Passwort eines Benutzers", "Change a user", "A user's data, level and password"},
    {"MENU1", "Felhasználók listája", "IlletekLst(1,1)", 9, "A felvett felhasználók", "Benutzerliste",
     "Die erfassten Benutzer", "List of users", "The users entered"},
    {"MENU1", "*", "", 0, "", "*", "", "*", ""},
    {"MENU1", "Indexek újraépítése", "ReInd(1)", 9, "Az adatállomány minden indexének újraépítése", "Indexe neu aufbauen",
     "Alle Indexe der Daten neu aufbauen", "Rebuild indexes", "Rebuild every index of the data"},
    {"MENU1", "Adatmentés", "MentTolt(1)", 9, "Az adatállomány mentése a MENTES mappába", "Datensicherung",
     "Sicherung der Daten in den Ordner MENTES", "Backup", "Backup of the data into the folder MENTES"},
    {"MENU1", "Adatmentés visszatöltése", "MentTolt(2)", 9, "Egy korábbi mentés visszatöltése",
     "Datensicherung zurückladen", "Eine frühere Sicherung zurückladen", "Restore a backup", "Restore an earlier backup"},
    {"MENU1", "Év archiválása", "DBFArchiv()", 9, "Az adatállomány másolása egy év archív mappájába", "Jahr archivieren",
     "Kopie der Daten in den Archivordner eines Jahres", "Archive a year", "Copy of the data into a year's archive folder"},
    {"MENU1", "Könyvek zárása", "NaplZar()", 9, "A könyvek zárása egy napig a naplóban", "Bücher abschließen",
     "Abschluss der Bücher bis zu einem Tag im Journal", "Close the books", "Closing the books up to a day in the journal"},
    {"MENU1", "Zárási napló", "Naplo_Lst()", 9, "A lezárt időszakok naplója", "Abschlussjournal",
     "Journal der abgeschlossenen Zeiträume", "Closing journal", "Journal of the closed periods"},
    {"MENU1", "Menütábla megtekintése", "MenuKarb()", 9, "A menü sorai: kód, felirat, illetékesség", "Menütabelle ansehen",
     "Die Reihen des Menüs: Kode, Text, Befugnis", "View the menu table", "The rows of the menu: code, caption, right"},
    {"MENU1", "Bizonylatszámok négyjegyű évre", "Y2KJav()", 9, "A bizonylatszámok átírása négyjegyű évszámra",
     "Belegnummern mit vierstelligem Jahr", "Die Belegnummern auf vierstellige Jahre umschreiben", "Four-digit years in numbers",
     "Convert the document numbers to four-digit years"},
    {"MENU1", "Készletkezelés kikapcsolása", "AgKmSet()", 9, "Minden áru készletkezelésének kikapcsolása",
     "Lagerführung ausschalten", "Die Lagerführung aller Artikel ausschalten", "Stock keeping off",
     "Switch stock keeping off for every article"},
    {"MENU1", "Sorszámok törlése", "AllSet()", 9, "A sorszámtábla törlése a partner sorszámok kivételével", "Zähler löschen",
     "Die Zählertabelle außer den Kundenzählern löschen", "Clear counters", "Clear the counter table but the partner counters"},
    {"MENU1", "*", "", 0, "", "*", "", "*", ""},
    {"MENU1", "Adatmódosítások leválogatása", "TrFejLev()", 9, "Az adatmódosítások feltételek szerint, mezőikkel",
     "Datenänderungen auswählen", "Datenänderungen nach Bedingungen, mit ihren Feldern", "Select data changes",
     "Data changes by criteria, with their fields"},
    {"MENU1", "Módosított mezők leválogatása", "TrTetLev()", 9, "A módosított mezők feltételek szerint",
     "Geänderte Felder auswählen", "Geänderte Felder nach Bedingungen", "Select changed fields", "Changed fields by criteria"},
    {"MENU1", "Módosított adatok listája", "TranzDisp()", 9, "Minden módosított mező, régi és új adattal",
     "Geänderte Daten", "Alle geänderten Felder mit altem und neuem Wert", "Changed data",
     "Every changed field with its old and new value"},
    {"MENU2", "Éves forgalmi statisztika", "EvesFrgKim()", 1, "Eladott mennyiségek áruként, évenként",
     "Jahresumsatzstatistik", "Verkaufte Mengen je Artikel und Jahr", "Yearly turnover statistics",
     "Quantities sold per article and year"},
    {"MENU2", "Árutörzs", "Agtor_Mod(4)", 1, "Az árutörzs böngészése készlettel, árakkal", "Warenstamm",
     "Warenstamm mit Beständen und Preisen", "Articles", "Browse the articles with stock and prices"},
    {"MENU2", "Árukészlet lista", "AgKeszlLst()", 1, "Készlet a telephelyen, nettó és bruttó eladási árak",
     "Lagerstand Liste", "Bestand am Standort, Netto- und Bruttopreise", "Stock list",
     "Stock at the site, net and gross sale prices"},
    {"MENU2", "Áru felvétele", "Agtor_Felv()", 1, "Új áruk rögzítése egymás után", "Artikel erfassen",
     "Neue Artikel nacheinander erfassen", "New articles", "New articles one after the other"},
    {"MENU2", "Áruk leválogatása", "Agtor_Lev(1)", 1, "Az áruk készlettel, feltételek szerint", "Artikelauswahl",
     "Artikel mit Beständen nach Bedingungen", "Article selection", "The articles with stock by criteria"},
    {"MENU2", "Cikktörzs ellenőrzés", "RaKarList()", 1, "Áruk fogyasztói és akciós árral, készlettel, vonalkóddal",
     "Warenstamm prüfen", "Artikel mit Verbraucher- und Aktionspreis, Bestand und Strichcode", "Article check list",
     "Articles with consumer and promotional price, stock and barcode"},
    {"MENU2", "Partner cikkszámok", "MsCikk()", 1, "A partnerek saját cikkszámai és árumegnevezései",
     "Kundenartikelnummern", "Artikelnummern und -namen der Kunden", "Partner article numbers",
     "The partners' own article numbers and names"},
    {"MENU2", "Árváltozás címkék", "Barcodes()", 1, "Polccímkék a megváltozott árú árukhoz", "Preisänderungsetiketten",
     "Regaletiketten der Artikel mit geänderten Preisen", "Price change labels", "Shelf labels of the articles whose prices changed"},
    {"MENU2", "Cikkszám ellenőrzés", "CegZaktLev()", 9, "A leválogatásoknál a cikkszám ellenőrzése be vagy ki",
     "Artikelnummer prüfen", "Prüfung der Artikelnummer in den Auswahlen", "Article code check",
     "Article code check of the selections on or off"},
    {"MENU2", "Árucsoport törzs rendezése", "AcsKod_Set()", 9, "Az árucsoport törzs kód és név szerinti rendezése",
     "Warengruppen ordnen", "Warengruppen nach Kode und Name geordnet", "Order article groups",
     "Article groups ordered by code and name"},
    {"MENU2", "Árucsoport törzs létrehozása", "AcsKod_Gen()", 9, "Az árucsoport törzs a cikktörzs csoportkódjaiból",
     "Warengruppen erstellen", "Warengruppen aus den Gruppenkodes der Artikel", "Create article groups",
     "Article groups from the group codes of the articles"},
    {"MENU2", "*", "", 0, "", "*", "", "*", ""},
    {"MENU2", "Webáruház terméklista", "WebShop()", 1, "Árak és készlet beírása a webáruház terméklistájába",
     "Webshop-Produktliste", "Preise und Bestand in die Produktliste des Webshops", "Web-shop product list",
     "Prices and stock into the web shop's product list"},
    {"MENU2", "Haszonkulcs táblázat készítése", "AgtorArExp()", 1, "Az áruk haszonkulcsai és árkerekítése táblázatba",
     "Spannentabelle erstellen", "Gewinnspannen und Preisrundung der Artikel in eine Tabelle", "Export margin table",
     "The articles' margins and price rounding into a workbook"},
    {"MENU2", "Haszonkulcs táblázat betöltése", "AgtorArImp()", 9, "Haszonkulcsok és árkerekítés a táblázatból, eladási árak újraszámítása",
     "Spannentabelle laden", "Gewinnspannen und Preisrundung aus der Tabelle, Verkaufspreise neu berechnen",
     "Import margin table", "Margins and price rounding from the workbook, sale prices recomputed"},
    {"MENU3", "Partnerek", "PartMod(4)", 1, "A partnertörzs böngészése, karbantartása", "Partner", "Partnerstamm durchsehen, pflegen",
     "Partners", "Browse and maintain the partner master"},
    {"MENU3", "Partner felvétele", "PartFelv()", 1, "Új partnerek rögzítése egymás után", "Kunden erfassen",
     "Neue Kunden nacheinander erfassen", "New customers", "New customers one after the other"},
    {"MENU3", "Törölt partnerek kiürítése", "PartClear()", 9, "A törlésre jelölt partnerek végleges eltávolítása",
     "Gelöschte Kunden entfernen", "Zum Löschen markierte Kunden endgültig entfernen", "Purge deleted customers",
     "Remove the customers marked deleted for good"},
    {"MENU3", "Szerződések leválogatása", "SzerzLev()", 1, "A partnerek szerződései feltételek szerint",
     "Verträge auswählen", "Verträge der Kunden nach Bedingungen", "Contract selection", "The customers' contracts by criteria"},
    {"MENU3", "Személyek leválogatása", "SzemLev()", 1, "A partnerek kapcsolattartói feltételek szerint",
     "Kontaktpersonen Auswahl", "Kontaktpersonen der Partner nach Bedingungen", "Contact persons selection",
     "Contact persons of the partners by criteria"},
    {"MENU3", "Csoportindex kialakítása", "PartKivGen(.T.)", 9, "A partnercsoport állományok újraépítése a partnertörzsből",
     "Kundengruppen neu aufbauen", "Die Kundengruppendateien aus dem Kundenstamm neu aufbauen", "Rebuild partner groups",
     "Rebuild the partner group files from the partner master"},
    {"MENU3", "Archív partnerek", "RPartList()", 1, "Az archív partnertörzs böngészése kapcsolattartókkal", "Archivkunden",
     "Archivierte Kunden mit Kontaktpersonen", "Archived partners", "Browse the archived partners with their contacts"},
    {"MENU3", "Partnercím-táblázat rendezése", "PartExp()", 1, "Egy partnercím-táblázat címeinek szétbontása, új néven mentve",
     "Kundenadressen in Tabelle ordnen", "Adressen einer Kundentabelle aufteilen, unter neuem Namen gespeichert",
     "Clean up a partner address sheet", "Split the addresses of a partner sheet, saved under a new name"},
    {"MENU3", "Partnerek leválogatása", "PartLev()", 1, "A partnerek listája feltételek szerint", "Kundenauswahl",
     "Kunden nach Bedingungen", "Partner selection", "The partners by criteria"},
    {"MENU3", "Címkejelölések törlése", "EtikInit()", 1, "Minden partner címkejelölésének törlése", "Etikettmarken löschen",
     "Die Etikettmarken aller Kunden löschen", "Clear label marks", "Clear the label marks of every customer"},
    {"MENU3", "Partnerek jelölése címkéhez", "EtikVal()", 1, "Partnerek megjelölése betűvel a címkenyomtatáshoz",
     "Kunden für Etiketten markieren", "Kunden mit einem Buchstaben für den Etikettendruck markieren", "Mark customers for labels",
     "Mark customers with a letter for label printing"},
    {"MENU3", "Címkék jelölés szerint", "EtikPrint()", 1, "Címkék az adott betűvel jelölt partnereknek",
     "Etiketten nach Markierung", "Etiketten der mit einem Buchstaben markierten Kunden", "Labels by mark",
     "Labels of the customers marked with a letter"},
    {"MENU3", "Címkék kiadványlista szerint", "EtikPrintV()", 1, "Címkék egy kiadványlista személyeinek és partnereinek",
     "Etiketten nach Versandliste", "Etiketten der Personen und Kunden einer Versandliste", "Labels by mailing list",
     "Labels of the persons and customers of a mailing list"},
    {"MENU3", "Adószámok ellenőrzése", "ZtAdoszamEllMind()", 1, "A magyar partnerek tárolt adószámainak ellenőrzése",
     "Steuernummern prüfen", "Gespeicherte Steuernummern der ungarischen Kunden prüfen", "Check tax numbers",
     "Check the stored tax numbers of the Hungarian partners"},
    {"MENU3", "Partner árengedmények", "ArengList()", 1, "A partnerek árengedmény adatai: felvitel, módosítás, törlés",
     "Kundenrabatte", "Rabattdaten der Kunden: erfassen, ändern, löschen", "Partner discounts",
     "The partners' discount data: add, change, delete"},
    {"MENU4", "Készlet adat felvétele", "Rakt_Felv()", 1, "Új készletadatok rögzítése egymás után", "Lagerbestand erfassen",
     "Neue Lagerbestände nacheinander erfassen", "New stock records", "New stock records one after the other"},
    {"MENU4", "Készlet adat módosítása", "Rakt_Mod(2)", 1, "Egy készletadat módosítása raktár és cikkszám szerint",
     "Lagerbestand ändern", "Einen Lagerbestand nach Lager und Artikel ändern", "Change stock records",
     "Change a stock record by warehouse and article"},
    {"MENU4", "Készlet adat törlése", "Rakt_Mod(3)", 1, "Egy készletadat törlése raktár és cikkszám szerint",
     "Lagerbestand löschen", "Einen Lagerbestand nach Lager und Artikel löschen", "Delete stock records",
     "Delete a stock record by warehouse and article"},
    {"MENU4", "Készlet adat áttekintése", "Rakt_Mod(4)", 1, "Készletadatok böngészése raktár vagy cikkszám szerint",
     "Lagerbestand Übersicht", "Lagerbestände nach Lager oder Artikel durchsehen", "View stock records",
     "Browse the stock records by warehouse or article"},
    {"MENU4", "Készlet leválogatás", "Rakt_Lev()", 1, "A készletadatok listája feltételek szerint", "Bestandselektion",
     "Lagerbestände nach Bedingungen", "Stocks selection", "The stock records by criteria"},
    {"MENU4", "Árumozgás felvétele", "Forg_Felv()", 1, "Egyéb árumozgások rögzítése egymás után, azonnali készletkönyveléssel",
     "Warenbewegung erfassen", "Sonstige Warenbewegungen nacheinander erfassen, sofort im Lager gebucht", "New goods movements",
     "Other goods movements one after the other, posted to the stock at once"},
    {"MENU4", "Árumozgás módosítása", "Forg_Mod(2)", 1, "Egy árumozgás módosítása a mozgások listájából",
     "Warenbewegung ändern", "Eine Warenbewegung aus der Liste ändern", "Change goods movements",
     "Change a goods movement chosen from the list"},
    {"MENU4", "Árumozgás törlése", "Forg_Mod(3)", 1, "Egy árumozgás törlése a mozgások listájából, a készlet visszakönyvelésével",
     "Warenbewegung löschen", "Eine Warenbewegung aus der Liste löschen, Lager zurückgebucht", "Delete goods movements",
     "Delete a goods movement chosen from the list, its stock posting taken back"},
    {"MENU4", "Árumozgás áttekintése", "Forg_Mod(4)", 1, "Az árumozgások böngészése, bizonylat nyomtatás",
     "Warenbewegung Übersicht", "Warenbewegungen durchsehen, Beleg drucken", "View goods movements",
     "Browse the goods movements, print a voucher"},
    {"MENU4", "Raktárközi átadás (helyi)", "AtadRogz('H')", 1, "Áru átvezetése a telep két raktára között, egy bizonylaton",
     "Lagerumbuchung (lokal)", "Ware zwischen zwei Lagern des Sitzes umbuchen, auf einem Beleg", "Local transfer",
     "Goods moved between two warehouses of the site on one voucher"},
    {"MENU4", "Kiadás távoli telepre", "AtadRogz('T')", 1, "Áru kiadása távoli telepre vagy partnernek, kísérő adatállománnyal",
     "Ausgabe an entfernten Sitz", "Ware an einen entfernten Sitz oder Kunden ausgeben, mit Begleitdatei", "Issue to a remote site",
     "Goods issued to a remote site or a partner, with the accompanying data file"},
    {"MENU4", "Bevét távoli telepről", "AtadRogz('T',,,'+')", 1, "Áru bevételezése távoli telepről vagy partnertől",
     "Eingang vom entfernten Sitz", "Ware von einem entfernten Sitz oder Kunden einbuchen", "Receipt from a remote site",
     "Goods received from a remote site or a partner"},
    {"MENU4", "Raktárközi árumozgás feldolgozása", "AtadFeld()", 1, "A másik telepről továbbított árumozgás állományok bevételezése",
     "Lagerbewegungen einlesen", "Von einem anderen Sitz übermittelte Warenbewegungen einbuchen", "Import forwarded movements",
     "Receive the movement files forwarded by another site"},
    {"MENU4", "Telephely lista", "Tph_Lst()", 1, "A telephelyek: készlet lista, forgalom lista",
     "Sitzliste", "Die Sitze: Bestandsliste, Umsatzliste", "Site list", "The sites: stock list, turnover list"},
    {"MENU4", "Beszállítás adminisztráció", "BeszjList()", 9, "A beszerzési tételek böngészése, felhasználatlan tétel törlése",
     "Einkaufsposten Verwaltung", "Einkaufsposten durchsehen, unbenutzte Posten löschen", "Purchase batches",
     "Browse the purchase batches, delete an unused one"},
    {"MENU4", "Elszámolóár javítás", "ElszArJav0()", 9, "Egy áru elszámolóárának javítása a tárolt tételekben",
     "Abrechnungspreis korrigieren", "Abrechnungspreis eines Artikels in den Posten", "Correct a settlement price",
     "An article's settlement price in the stored lines"},
    {"MENU4", "Elszámolóár betöltés", "SutuUjAr()", 9, "Elszámoló árak betöltése Excel munkafüzetből, készletérték átértékelés",
     "Verrechnungspreise laden", "Verrechnungspreise aus einer Arbeitsmappe laden", "Load settlement prices",
     "Settlement prices from a workbook, stock values revalued"},
    {"MENU4", "Elszámolóár az árutörzsből", "SutuUjAr0()", 9, "Az áruk elszámoló ára minden készletadatba",
     "Verrechnungspreise aus dem Warenstamm", "Verrechnungspreis der Waren in jeden Lagerbestand", "Settlement prices from the articles",
     "The articles' settlement price into every stock record"},
    {"MENU4", "Elszámoló árak frissítése", "SutuEarSet()", 9, "A készletadatok elszámoló árai a bizonylatok tételeibe",
     "Verrechnungspreise erneuern", "Verrechnungspreise der Lagerbestände in die Belegposten", "Refresh settlement prices",
     "The stock records' settlement prices into the document lines"},
    {"MENU4", "Készletregenerálás", "KeszlReg()", 9, "A készletek újraépítése a bizonylatok forgalma alapján",
     "Bestände neukalkulieren", "Bestände laut Umsatz der Belege neu aufbauen", "Stocks rebuilding",
     "Rebuild the stocks from the documents' turnover"},
    {"MENU4", "Nyitókészletbe halmozás", "KeszlHalmM()", 9, "A forgalom egy napig a nyitókészletbe kerül",
     "Umsatz in den Anfangsbestand", "Der Umsatz bis zu einem Tag geht in den Anfangsbestand", "Fold turnover into opening stock",
     "The turnover up to a day goes into the opening stock"},
    {"MENU4", "Készletjavítás", "KltJav()", 9, "A készletadatok forgalma a bizonylatokkal összevetve, értékek elszámoló áron",
     "Bestandskorrektur", "Umsatz der Lagerbestände mit den Belegen verglichen", "Stock correction",
     "The stock records' turnover compared with the documents"},
    {"MENU4", "Készlet és nyilvántartási érték regenerálás", "Regen()", 9,
     "A készlet és a nyilvántartási érték újraszámítása a bizonylatokból, egyedül futó feldolgozás",
     "Bestand und Buchwert regenerieren", "Bestand und Buchwert aus den Belegen neu berechnen", "Regenerate stock and book value",
     "Stock and book value recomputed from the documents, run alone"},
    {"MENU4", "Egyéb árumozgás leválogatás", "Forg_Lev()", 1, "Árumozgás tételek feltételek szerint, árutörzs szempontokkal is",
     "Sonstige Warenumsatz selektieren", "Bewegungsposten nach Bedingungen, auch nach Artikeldaten", "Other goods traffic selection",
     "Movement lines by criteria, also by article aspects"},
    {"MENU4", "Egyéb árumozgás kimutatás", "Forg_Lev(.T.,.T.)", 1, "Árumozgás tételek áru, egység és árucsoport szerint, választott oszlopokkal",
     "Sonstige Warenumsatz Auswertung", "Bewegungsposten nach Artikel, Einheit und Gruppe, gewählte Spalten",
     "Other goods traffic report", "Movement lines by article, unit and group, chosen columns"},
    {"MENU4", "Nyitókészlet nélküli készletadatok törlése", "RaktSet()", 9,
     "A nyitókészlet és forgalom nélküli készletadatok végleges törlése, egyedül futó feldolgozás",
     "Lagerbestände ohne Anfangsbestand löschen", "Lagerbestände ohne Anfangsbestand und Umsatz endgültig löschen",
     "Remove stock records without opening stock", "Remove the stock records without opening stock and turnover for good"},
    {"MENU5", "Partner kedvezmény rögzítés", "PKedvFelv()", 1, "Partnerek termékcsoport-kedvezményeinek rögzítése egymás után",
     "Kundenrabatt erfassen", "Rabatte der Kunden je Warengruppe nacheinander erfassen", "Partner discount entry",
     "Partners' discounts per product group, one after the other"},
    {"MENU5", "Partner kedvezmény lista", "PKedvLst(2)", 1, "A partnerek kedvezményei: módosítás, felvitel", "Kundenrabatt Liste",
     "Rabatte der Kunden: ändern, erfassen", "Partner discount list", "Partner discounts: change, add"},
    {"MENU5", "Akciós ártábla rögzítés", "SpecArRogz()", 1, "Egy árucsoport akciós árai egy érvényességi időszakra",
     "Aktionspreise erfassen", "Aktionspreise einer Warengruppe für einen Zeitraum", "Promotional prices entry",
     "Promotional prices of an article group for one period"},
    {"MENU5", "Akciós eladási árak", "SpecArLst()", 1, "Az akciós árak listája cikkszám szerint", "Aktionspreise",
     "Liste der Aktionspreise nach Artikelnummer", "Promotional prices", "List of the promotional prices by article"},
    {"MENU5", "Beszerzési árak rögzítése", "BSzAr_Felv()", 1, "Szállítói beszerzési árak felvétele egymás után",
     "Einkaufspreise erfassen", "Einkaufspreise der Lieferanten nacheinander erfassen", "Purchase prices entry",
     "Suppliers' purchase prices one after the other"},
    {"MENU5", "Beszerzési árak leválogatása", "BSzAr_Lev()", 1, "Szállítói beszerzési árak feltételek szerint",
     "Einkaufspreise Auswahl", "Einkaufspreise der Lieferanten nach Bedingungen", "Purchase prices selection",
     "Suppliers' purchase prices by criteria"},
    {"MENU5", "Beszerzési árak felgyűjtése", "BSzArFeld()", 1, "Árak a zárás utáni beszállításokból",
     "Einkaufspreise sammeln", "Preise aus den Lieferungen nach dem Abschluss", "Collect purchase prices",
     "Prices from the supplies after the closing date"},
    {"MENU5", "Beszerzési árak törlése", "BSzArTorl()", 9, "Árak törlése egy dátumig, a zárás dátuma előre lép",
     "Einkaufspreise löschen", "Preise bis zu einem Datum löschen", "Delete purchase prices", "Delete prices up to a date"},
    {"MENU5", "Partner ártábla rögzítés", "PartArRogz()", 1, "Egy partner árai egy érvényességi kezdőnapra, táblázatban",
     "Kundenpreise erfassen", "Preise eines Kunden ab einem Tag, in einer Tabelle", "Partner price entry",
     "A partner's prices from one day, in a grid"},
    {"MENU5", "Ártábla leválogatás", "FArRogz()", 1, "Kiválasztott áruk I. eladási ára táblázatban",
     "Preistabelle Auswahl", "Verkaufspreis I der ausgewählten Artikel in einer Tabelle", "Price table selection",
     "Sale price I of selected articles in a grid"},
    {"MENU5", "Partner ártábla lista", "PartArList()", 1, "Egy partner árai egy napon, fogyasztói árral",
     "Kundenpreisliste", "Preise eines Kunden an einem Tag, mit Bruttopreis", "Partner price list",
     "A partner's prices on a day, with the consumer price"},
    {"MENU5", "Partner ártáblák", "PartArLst()", 1, "Az ártáblák: módosítás, új felvitel, megtekintés, törlés", "Kundenpreistabellen",
     "Preistabellen: ändern, erfassen, ansehen, löschen", "Partner price tables", "Price tables: change, add, view, delete"},
    {"MENU6", "Számla felvétele", "SzfFelv(.F.,.F.,.F.)", 1, "Új kimenő számla fejléce, tételei, nyomtatása",
     "Rechnung erfassen", "Kopf, Posten und Druck einer neuen Rechnung", "New invoice", "Header, lines and print of a new invoice"},
    {"MENU6", "Jóváíró számla felvétele", "SzfFelv(.T.,.F.,.F.)", 1, "Új jóváíró számla egy korábbi számlához",
     "Gutschrift erfassen", "Neue Gutschrift zu einer Rechnung", "New credit note", "New credit note to an invoice"},
    {"MENU6", "Egyszerűsített számla tétel", "SzAruRogz()", 1, "Gyors készpénzes eladás: tételek, KP számla vagy számla, nyomtatás",
     "Vereinfachte Rechnung", "Schneller Barverkauf: Posten, Barrechnung oder Rechnung, Druck", "Quick cash sale",
     "Quick cash sale: lines, cash invoice or invoice, printing"},
    {"MENU6", "Számla módosítása", "SzlaFMod(2)", 1, "Egy tárolt számla fejlécének és tételeinek módosítása",
     "Rechnung ändern", "Kopf und Posten einer Rechnung ändern", "Change an invoice", "Header and lines of a stored invoice"},
    {"MENU6", "Számla sztornózása", "SzlaFMod(3)", 9, "Egy tárolt számla sztornózása, a száma megmarad",
     "Rechnung stornieren", "Eine Rechnung stornieren, ihre Nummer bleibt", "Cancel an invoice",
     "Cancel a stored invoice, its number stays"},
    {"MENU6", "Mennyiségi jóváírás", "SzamlaLst1()", 1, "Jóváíró (sztornó) számla egy számla tételeinek mennyiségeivel",
     "Mengengutschrift", "Gutschrift (Storno) mit den Mengen der Rechnungsposten", "Quantity credit note",
     "Credit (storno) invoice with the quantities of an invoice's lines"},
    {"MENU6", "Számlák áttekintése", "SzlaFMod(4)", 1, "A tárolt számlák böngészése", "Rechnungen ansehen",
     "Die gespeicherten Rechnungen durchsehen", "View invoices", "Browse the stored invoices"},
    {"MENU6", "Számlák nyomtatása", "SzlaFMod(.T.)", 1, "Tárolt számlák nyomtatása, borítékok, beállítások",
     "Rechnungen drucken", "Gespeicherte Rechnungen, Umschläge, Einstellungen", "Print invoices",
     "Print stored invoices, envelopes, settings"},
    {"MENU6", "Számlák csoportos nyomtatása", "SzLa_Ny()", 1, "Kijelölt számlák nyomtatása egy menetben, postai címlista",
     "Rechnungen im Stapel drucken", "Ausgewählte Rechnungen in einem Lauf drucken, Postadressenliste", "Batch invoice printing",
     "Print the chosen invoices in one run, postal address list"},
    {"MENU6", "Szállítók csoportos nyomtatása", "SzLa_Ny(,.T.)", 1, "Kijelölt szállítók nyomtatása egy menetben",
     "Lieferscheine im Stapel drucken", "Ausgewählte Lieferscheine in einem Lauf drucken", "Batch waybill printing",
     "Print the chosen waybills in one run"},
    {"MENU6", "Vevői rendelések", "RendFLst1(4,.F.)", 1, "Vevői rendelések: szállítóvá, számlává vagy ajánlattá alakítás",
     "Kundenaufträge", "Kundenaufträge: in Lieferschein, Rechnung oder Angebot umwandeln", "Customer orders",
     "Customer orders: turn into a waybill, an invoice or an offer"},
    {"MENU6", "Ajánlatok", "RendFLst1(4,.T.)", 1, "Ajánlatok: szállítóvá, számlává vagy rendeléssé alakítás", "Angebote",
     "Angebote: in Lieferschein, Rechnung oder Auftrag umwandeln", "Offers", "Offers: turn into a waybill, an invoice or an order"},
    {"MENU6", "Előszámlák", "ESzamlaLst()", 1, "Előszámlák nyomtatása a vevői rendelésekből, borítékok", "Proformarechnungen",
     "Proformarechnungen aus den Kundenaufträgen drucken, Umschläge", "Pro-forma invoices",
     "Print pro-forma invoices from customer orders, envelopes"},
    {"MENU6", "Szállító lista", "SzallLst1()", 1, "A nem számlázott szállítók kijelölése és számlázása", "Lieferscheinliste",
     "Nicht fakturierte Lieferscheine markieren und fakturieren", "Waybill list", "Mark and invoice the uninvoiced waybills"},
    {"MENU6", "Számlázatlan szállítók", "SzamlaZ()", 1, "A számlák között tárolt szállítók kiegészítése számlává",
     "Nicht fakturierte Lieferscheine", "Lieferscheine unter den Rechnungen zur Rechnung ergänzen", "Uninvoiced waybills",
     "Complete the waybills kept among the invoices into invoices"},
    {"MENU6", "Szállítók ismétlése", "SzallIsm()", 1, "Egy korábbi nap szállítóinak ismétlése új dátummal", "Lieferscheine wiederholen",
     "Die Lieferscheine eines früheren Tages mit neuem Datum", "Repeat waybills", "The waybills of an earlier day for a new date"},
    {"MENU6", "Szállítási terv", "SzallOTabl()", 1, "Egy nap szállítói vevőnként és árunként munkafüzetbe, nyomtatás",
     "Lieferplan", "Die Lieferscheine eines Tages je Kunde und Artikel in eine Arbeitsmappe, Druck", "Delivery plan",
     "A day's waybills by customer and article into a workbook, printing"},
    {"MENU6", "Szállítói rendelések", "Rend_SRend()", 1, "Szállítói rendelések a vevői rendelések nyitott tételeiből, szállítónként",
     "Lieferantenbestellungen", "Lieferantenbestellungen aus den offenen Posten der Kundenaufträge, je Lieferant", "Supplier orders",
     "Supplier orders from the open items of customer orders, one per supplier"},
    {"MENU6", "Számlaformátum", "SzNyTVal()", 1, "Nyomtatás üres lapra vagy nyomtatványra, a tétel ÁFA sorai",
     "Rechnungsformat", "Druck auf leeres Blatt oder Formular, MwSt-Zeilen der Posten", "Invoice format",
     "Print on blank paper or a form, VAT rows of the lines"},
    {"MENU6", "Számlapéldány szöveg", "SzPSzVal()", 1, "A számlára nyomtatott példány szöveg",
     "Rechnungskopietext", "Der auf die Rechnung gedruckte Kopietext", "Invoice sample text",
     "The copy text printed on invoices"},
    {"MENU6", "Számlanyomtatás beállítása", "SzNyMenu()", 1, "Számlaformátum, pozíció, példányszám, példány szöveg, fejléc keret",
     "Rechnungsdruck Einstellungen", "Format, Position, Exemplare, Kopietext, Kopfrahmen", "Invoice print settings",
     "Format, position, samples, sample text, header frame"},
    {"MENU6", "Pénztárgép", "PtarGepVan()", 1, "Pénztárgép csatlakozik-e a rendszerhez", "Registrierkasse",
     "Ist eine Registrierkasse angeschlossen", "Cash register", "Whether a cash register is connected"},
    {"MENU6", "Pénztárgép teszt", "SpTargTest()", 1, "A pénztárgép kapcsolatának próbája: a kijelzőn 12 jelenik meg",
     "Registrierkasse testen", "Verbindungstest der Registrierkasse: die Anzeige zeigt 12", "Cash register test",
     "Test of the cash register link: its display shows 12"},
    {"MENU6", "Bizonylatok pdf-be", "KakuPdf()", 9, "Minden számla, rendelés és ajánlat nyomtatása pdf állományba",
     "Belege als PDF", "Alle Rechnungen, Aufträge und Angebote als PDF drucken", "Documents to PDF",
     "Print every invoice, order and offer into PDF files"},
    {"MENU7", "Rendelés felvétele", "RfFelv(.F.)", 1, "Új vevői rendelések fejléce és tételei egymás után", "Bestellung erfassen",
     "Kopf und Posten neuer Kundenbestellungen nacheinander", "New order", "Header and items of new customer orders one after the other"},
    {"MENU7", "Rendelések módosítása", "RfMod(2,.F.)", 1, "A tárolt vevői rendelések módosítása", "Bestellungen ändern",
     "Die gespeicherten Kundenbestellungen ändern", "Change orders", "Change the stored customer orders"},
    {"MENU7", "Rendelések törlése", "RfMod(3,.F.)", 1, "Vevői rendelés törlése fejléccel és tételekkel", "Bestellungen löschen",
     "Eine Kundenbestellung mit Kopf und Posten löschen", "Delete orders", "Delete a customer order with its header and items"},
    {"MENU7", "Rendelések áttekintése", "RfMod(4,.F.)", 1, "A vevői rendelések böngészése, nyomtatása, kapcsolódó bizonylatai",
     "Bestellungen ansehen", "Kundenbestellungen durchsehen, drucken, ihre Belege", "View orders",
     "Browse and print the customer orders, their linked documents"},
    {"MENU7", "*", "", 0, "", "*", "", "*", ""},
    {"MENU7", "Ajánlat felvétele", "RfFelv(.T.)", 1, "Új ajánlatok fejléce és tételei egymás után", "Angebot erfassen",
     "Kopf und Posten neuer Angebote nacheinander", "New offer", "Header and items of new offers one after the other"},
    {"MENU7", "Ajánlatok módosítása", "RfMod(2,.T.)", 1, "A tárolt ajánlatok módosítása", "Angebote ändern",
     "Die gespeicherten Angebote ändern", "Change offers", "Change the stored offers"},
    {"MENU7", "Ajánlatok törlése", "RfMod(3,.T.)", 1, "Ajánlat törlése fejléccel és tételekkel", "Angebote löschen",
     "Ein Angebot mit Kopf und Posten löschen", "Delete offers", "Delete an offer with its header and items"},
    {"MENU7", "Ajánlatok áttekintése", "RfMod(4,.T.)", 1, "Az ajánlatok böngészése, nyomtatása", "Angebote ansehen",
     "Angebote durchsehen, drucken", "View offers", "Browse and print the offers"},
    {"MENU7", "*", "", 0, "", "*", "", "*", ""},
    {"MENU7", "Rendelések nyomtatása", "VisszNyom(.F.)", 1, "Rendelés-visszaigazolás, szállítólevél nyomtatása a rendelésekből",
     "Bestellungen drucken", "Auftragsbestätigung und Lieferschein der Bestellungen drucken", "Print orders",
     "Print the order confirmation or delivery note of an order"},
    {"MENU7", "Ajánlatok nyomtatása", "VisszNyom(.T.)", 1, "Az ajánlatok nyomtatása levélként", "Angebote drucken",
     "Die Angebote als Brief drucken", "Print offers", "Print the offers as letters"},
    {"MENU7", "*", "", 0, "", "*", "", "*", ""},
    {"MENU7", "Webshop rendelések beolvasása", "RendMailFeld()", 1, "A postafiók rendelés leveleiből rendelések, majd felülvizsgálatuk",
     "Webshop-Bestellungen einlesen", "Bestellungen aus den Mails des Postfachs, dann ihre Prüfung", "Read webshop orders",
     "Orders from the mailbox's order mails, then their review"},
    {"MENU7", "Új rendelések felülvizsgálata", "UjRend()", 1, "A beolvasott, még felül nem vizsgált rendelések megnyitása",
     "Neue Bestellungen prüfen", "Die eingelesenen, noch nicht geprüften Bestellungen öffnen", "Review new orders",
     "Open the orders read in and not reviewed yet"},
    {"MENU7", "Rendelés táblázatból", "RFeldCC()", 1, "Rendelési táblázat (xls, xlsx) sorai rendelésekké",
     "Bestellung aus Tabelle", "Die Zeilen einer Bestelltabelle (xls, xlsx) als Bestellungen", "Orders from a spreadsheet",
     "The rows of an order sheet (xls, xlsx) as orders"},
    {"MENU7", "Postafiók próbaolvasása", "RendMailTeszt()", 9, "A postafiók leveleinek letöltése állományokba, feldolgozás nélkül",
     "Postfach Probelesen", "Die Mails des Postfachs in Dateien laden, ohne Verarbeitung", "Mailbox test reading",
     "Fetch the mailbox's mails into files without processing them"},
    {"MENU7", "Tárolt levelek feldolgozása", "TesztMailFeld()", 9, "A MAILOLV mappa tárolt leveleinek feldolgozása",
     "Gespeicherte Mails verarbeiten", "Die gespeicherten Mails des Ordners MAILOLV verarbeiten", "Process stored order mails",
     "Process the stored mails of the MAILOLV folder"},
    {"MENU7", "*", "", 0, "", "*", "", "*", ""},
    {"MENU7", "Rendelés kimutatás", "Rend_Kim(.F.)", 1, "A rendelésfejek feltételek szerint, rendezve", "Bestellübersicht",
     "Die Bestellköpfe nach Bedingungen, sortiert", "Order report", "The order headers by criteria, sorted"},
    {"MENU7", "Rendeléstétel kimutatás", "Rend_KimT(.F.)", 1, "A rendelések tételei forintértékkel, teljesítettséggel",
     "Bestellposten-Übersicht", "Die Bestellposten mit Forintwert und Erfüllung", "Order item report",
     "The order items with their value in forints and completion"},
    {"MENU7", "Ajánlat kimutatás", "Rend_Kim(.T.)", 1, "Az ajánlatfejek feltételek szerint, rendezve", "Angebotsübersicht",
     "Die Angebotsköpfe nach Bedingungen, sortiert", "Offer report", "The offer headers by criteria, sorted"},
    {"MENU7", "Ajánlattétel kimutatás", "Rend_KimT(.T.)", 1, "Az ajánlatok tételei forintértékkel", "Angebotsposten-Übersicht",
     "Die Angebotsposten mit Forintwert", "Offer item report", "The offer items with their value in forints"},
    {"MENU7", "Rendelések rendelésmód szerint", "RendFKim()", 1, "A rendelések a rendelés módja és a szállítási helység szerint",
     "Bestellungen nach Bestellart", "Die Bestellungen nach Bestellart und Lieferort", "Orders by ordering method",
     "The orders by ordering method and town of delivery"},
    {"MENU7", "Teljesítetlen rendeléstételek", "RendMegKell()", 1, "A még ki nem szállított rendeléstételek határidő szerint",
     "Offene Bestellposten", "Die noch nicht gelieferten Bestellposten nach Liefertermin", "Unfulfilled order items",
     "The order items not delivered yet, by deadline"},
    {"MENU7", "Készlet a rendelésekkel", "RKeszlList()", 1, "A cikkek készlete, vevői és szállítói rendelései, egyenlege",
     "Bestand mit Bestellungen", "Bestand, Kunden- und Lieferantenbestellungen der Artikel, Saldo", "Stock against orders",
     "The articles' stock, customer and supplier orders and balance"},
    {"MENU7", "Lejárt rendeléstételek", "KesRendLst()", 1, "Lejárt határidejű, teljesítetlen vevői rendeléstételek",
     "Überfällige Bestellposten", "Überfällige, nicht erfüllte Kundenbestellposten", "Overdue order items",
     "Overdue, unfulfilled customer order items"},
    {"MENU7", "Lejárt szállítói tételek", "KesSRendLst()", 1, "Lejárt határidejű, teljesítetlen szállítói rendeléstételek",
     "Überfällige Lieferantenposten", "Überfällige, nicht erfüllte Lieferantenbestellposten", "Overdue supplier order items",
     "Overdue, unfulfilled supplier order items"},
    {"MENU7", "*", "", 0, "", "*", "", "*", ""},
    {"MENU7", "Régi rendelések törlése", "RendTorl(.F.,.F.)", 9, "A teljesített vagy elavult vevői rendelések törlése",
     "Alte Bestellungen löschen", "Erfüllte oder veraltete Kundenbestellungen löschen", "Delete old orders",
     "Delete the fulfilled or outdated customer orders"},
    {"MENU7", "Régi ajánlatok törlése", "RendTorl(.F.,.T.)", 9, "Az elavult ajánlatok törlése", "Alte Angebote löschen",
     "Veraltete Angebote löschen", "Delete old offers", "Delete the outdated offers"},
    {"MENU7", "Szállítói rendelések törlése", "RendTorl(.T.,.F.)", 9, "A teljesített vagy elavult szállítói rendelések törlése",
     "Alte Lief.bestellungen löschen", "Erfüllte oder veraltete Lieferantenbestellungen löschen", "Delete old supplier orders",
     "Delete the fulfilled or outdated supplier orders"},
    {"MENU7", "Régi ajánlatkérések törlése", "RendTorl(.T.,.T.)", 9, "Az elavult szállítói ajánlatkérések törlése",
     "Alte Angebotsanfragen löschen", "Veraltete Angebotsanfragen an Lieferanten löschen", "Delete old requests for offer",
     "Delete the outdated requests for offer to suppliers"},
    {"MENU7", "*", "", 0, "", "*", "", "*", ""},
    {"MENU7", "Rendelésértékek feltöltése", "ZaErtTolt()", 9, "A rendelésfejek tárolt összértéke és listaár-összege a tételekből",
     "Bestellwerte füllen", "Gesamtwert und Listenpreissumme der Bestellköpfe aus den Posten", "Fill order values",
     "The order headers' stored total and list-price total from their items"},
    {"MENU8", "Szállítói rendelés felvétele", "SRendFejFelv(.F.)", 1, "Új szállítói rendelések fejléce és tételei egymás után",
     "Lieferantenbestellung erfassen", "Kopf und Posten neuer Lieferantenbestellungen nacheinander", "New supplier order",
     "Header and items of new supplier orders one after the other"},
    {"MENU8", "Szállítói rendelés módosítása", "SRendFejMod(2,.F.)", 1, "A tárolt szállítói rendelések módosítása",
     "Lieferantenbest. ändern", "Die gespeicherten Lieferantenbestellungen ändern", "Change supplier orders",
     "Change the stored supplier orders"},
    {"MENU8", "Szállítói rendelés törlése", "SRendFejMod(3,.F.)", 1, "Szállítói rendelés törlése fejléccel és tételekkel",
     "Lieferantenbest. löschen", "Eine Lieferantenbestellung mit Kopf und Posten löschen", "Delete supplier orders",
     "Delete a supplier order with its header and items"},
    {"MENU8", "Szállítói rendelés áttekintés", "SRendFejMod(4,.F.)", 1, "A szállítói rendelések böngészése, nyomtatása",
     "Lieferantenbest. ansehen", "Die Lieferantenbestellungen durchsehen und drucken", "View supplier orders",
     "Browse and print the supplier orders"},
    {"MENU8", "*", "", 0, "", "*", "", "*", ""},
    {"MENU8", "Ajánlatkérés felvétele", "SRendFejFelv(.T.)", 1, "Új ajánlatkérések fejléce és tételei egymás után",
     "Angebotsanfrage erfassen", "Kopf und Posten neuer Angebotsanfragen nacheinander", "New request for quotation",
     "Header and items of new requests for quotation one after the other"},
    {"MENU8", "Ajánlatkérés módosítása", "SRendFejMod(2,.T.)", 1, "A tárolt ajánlatkérések módosítása",
     "Angebotsanfragen ändern", "Die gespeicherten Angebotsanfragen ändern", "Change requests",
     "Change the stored requests for quotation"},
    {"MENU8", "Ajánlatkérés törlése", "SRendFejMod(3,.T.)", 1, "Ajánlatkérés törlése fejléccel és tételekkel",
     "Angebotsanfragen löschen", "Eine Angebotsanfrage mit Kopf und Posten löschen", "Delete requests",
     "Delete a request for quotation with its header and items"},
    {"MENU8", "Ajánlatkérések áttekintése", "SRendFejMod(4,.T.)", 1, "Az ajánlatkérések böngészése, nyomtatása",
     "Angebotsanfragen ansehen", "Die Angebotsanfragen durchsehen und drucken", "View requests",
     "Browse and print the requests for quotation"},
    {"MENU8", "*", "", 0, "", "*", "", "*", ""},
    {"MENU8", "Saját megrendelések nyomtatása", "SVisszNyH()", 1, "Szállítói rendelés levélként: fejléc, tételek, ÁFA, záró szöveg",
     "Eigene Bestellungen drucken", "Lieferantenbestellung als Brief: Kopf, Posten, MwSt, Schlusstext", "Print own orders",
     "A supplier order as a letter: header, items, VAT, closing text"},
    {"MENU8", "Szállítói rendelés nyomtatás", "SVisszNyom(.F.)", 1, "Szállítói rendelés levélként; nyomtatási pozíció, táblázatba",
     "Lieferantenbest. drucken", "Lieferantenbestellung als Brief; Druckposition, Tabelle", "Print supplier orders",
     "A supplier order as a letter; print position, spreadsheet"},
    {"MENU8", "Rendelés levélként (írógépes)", "SLevelPh0()", 1, "Szállítói rendelés fix szélességű levélként; rendelés a listából (Enter)",
     "Bestellbrief (Schreibmaschine)", "Lieferantenbestellung als Brief in fester Breite; Bestellung aus der Liste (Enter)", "Order letter (typewriter)",
     "A supplier order as a fixed-pitch letter; the order picked from the list (Enter)"},
    {"MENU8", "Előszámla saját megrendelésből", "ProfNyom()", 1, "Saját megrendelések listája: előszámla (F4 magyar, Enter német)",
     "Proforma aus Bestellung", "Liste der eigenen Bestellungen: Proformarechnung (F4 ungarisch, Enter deutsch)",
     "Pro-forma from order", "List of own orders: pro-forma invoice (F4 Hungarian, Enter German)"},
    {"MENU8", "*", "", 0, "", "*", "", "*", ""},
    {"MENU8", "Ajánlatkérésből rendelés", "SRendFLst1(4,.T.)", 1, "Egy ajánlatkérésből szállítói rendelés új számmal (F7)",
     "Anfrage zu Bestellung", "Aus einer Angebotsanfrage eine Lieferantenbestellung mit neuer Nummer (F7)",
     "Request to order", "A supplier order with a new number from a request for quotation (F7)"},
    {"MENU8", "Rendelésből ajánlatkérés", "SRendFLst1(4,.F.)", 1, "Egy szállítói rendelésből ajánlatkérés új számmal (F7)",
     "Bestellung zu Anfrage", "Aus einer Lieferantenbestellung eine Angebotsanfrage mit neuer Nummer (F7)",
     "Order to request", "A request for quotation with a new number from a supplier order (F7)"},
    {"MENU8", "Szállítói rendelés táblázatból", "BSRolv()", 1, "Rendelési táblázat (xls, xlsx) cikkei és mennyiségei szállítói rendeléssé",
     "Lieferantenbest. aus Tabelle", "Artikel und Mengen einer Bestelltabelle (xls, xlsx) als Lieferantenbestellung",
     "Supplier order from sheet", "Articles and quantities of an order sheet (xls, xlsx) as a supplier order"},
    {"MENU8", "*", "", 0, "", "*", "", "*", ""},
    {"MENU8", "Beszállítás felvétele", "BSfFelv(.F.,.F.)", 1, "Új beszállítások fejléce és tételei egymás után, a rendelések nyitott tételeivel",
     "Einlieferung erfassen", "Kopf und Posten neuer Einlieferungen nacheinander, mit offenen Bestellposten", "New incoming supply",
     "Header and items of new incoming supplies one after the other, with the open order items"},
    {"MENU8", "Beszállítás bruttó árakkal", "BSfFelv(.F.,.T.)", 1, "Új beszállítások, az egységárak bruttó értékkel",
     "Einlieferung mit Bruttopreisen", "Neue Einlieferungen, Stückpreise brutto", "Supply with gross prices",
     "New incoming supplies with gross unit prices"},
    {"MENU8", "Visszáru felvétele", "BSfFelv(.T.,.F.)", 1, "Szállítónak visszaküldött áru (negatív mennyiségek)",
     "Rücksendung erfassen", "An den Lieferanten zurückgesandte Ware (negative Mengen)", "Return to supplier",
     "Goods returned to the supplier (negative quantities)"},
    {"MENU8", "Beszállítás módosítása", "BSzFMod(2)", 1, "A tárolt beszállítások fejlécének módosítása",
     "Einlieferung ändern", "Den Kopf der gespeicherten Einlieferungen ändern", "Change supplies",
     "Change the header of the stored incoming supplies"},
    {"MENU8", "Beszállítás törlése", "BSzFMod(3)", 1, "Beszállítás törlése, készlet és rendelések visszaállítása",
     "Einlieferung löschen", "Eine Einlieferung löschen, Bestand und Bestellungen zurück", "Delete supplies",
     "Delete an incoming supply, its stock and orders taken back"},
    {"MENU8", "Beszállítás áttekintése", "BSzFMod(4)", 1, "A beszállítások böngészése fejléccel és tételekkel",
     "Einlieferungen ansehen", "Die Einlieferungen mit Kopf und Posten durchsehen", "View supplies",
     "Browse the incoming supplies with header and items"},
    {"MENU8", "Beszállítás egységár javítása", "BSzFMod(5)", 1, "A tárolt beszállítás tételeinek egységára, készletmozgás nélkül",
     "Einlieferung Preis korrigieren", "Stückpreise der gespeicherten Einlieferung, ohne Bestandsbuchung", "Correct supply prices",
     "Unit prices of a stored supply's items, without a stock posting"},
    {"MENU8", "Beszállítások nyomtatása", "BSzLst()", 1, "A beszállítások listája, Enter: a bizonylat nyomtatása",
     "Einlieferungen drucken", "Liste der Einlieferungen, Enter: den Beleg drucken", "Print supplies",
     "The list of incoming supplies, Enter prints the voucher"},
    {"MENU8", "Továbbított szállítás fogadása", "BSzDbfFeld()", 1, "Másik telephelyről továbbított kiadási bizonylatok beszállításként",
     "Weitergeleitete Lieferungen", "Von einer anderen Filiale weitergeleitete Belege als Einlieferung", "Receive forwarded supplies",
     "Issue vouchers forwarded from another site taken in as incoming supplies"},
    {"MENU8", "*", "", 0, "", "*", "", "*", ""},
    {"MENU8", "Elszámoló ár aktualizálás", "ElszArAkt()", 9, "Az elszámoló árak átértékelése a raktárkészletben",
     "Verrechnungspreise bewerten", "Neubewertung der Verrechnungspreise im Lagerbestand", "Update settlement prices",
     "Revalue the settlement prices in the stock"},
    {"MENU8", "Árváltozások felgyűjtése", "ArvFeld()", 9, "Az árváltozások gyűjtése az arvalt.dbf állományba",
     "Preisänderungen sammeln", "Die Preisänderungen in die Datei arvalt.dbf sammeln", "Collect price changes",
     "Collect the price changes into the file arvalt.dbf"},

};

void put(table::WorkArea& w, const char* field, const Value& v) {
  const int pos = w.fieldPos(field);
  if (pos <= 0) return;
  const auto type = w.structure()[static_cast<size_t>(pos - 1)].type;
  if (type == 'C' && v.isNumeric()) w.fieldPut(pos, Value(v.asNumber() == 0 ? std::string() : std::to_string(v.asInt())));
  else w.fieldPut(pos, v);
}

// Called with the empty menu table open and selected.
void MenuGen() {
  Value desc;
  if (!rt::findVar("MenuDbf", desc) || !desc.isArray()) desc = MENUDBF();
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || !DB_IO(desc, DBIO_FLOCK)) return;
  w = table::workAreas().currentArea();
  if (w->lastRec() == 0) {
    bool first = true;
    for (const PlanRow& r : kPlan) {
      if (!DB_IO(desc, DBIO_APPEND)) break;
      w = table::workAreas().currentArea();
      put(*w, "MENUAZON", Value(r.id));
      put(*w, "MENUSZOVEG", Value(r.caption));
      put(*w, "MENUPROC", Value(r.call));
      put(*w, "MENUILL", Value(r.right));
      put(*w, "MENUHELP", Value(first ? RNETID() : std::string(r.help)));
      put(*w, "MENUSZOVD", Value(r.de));
      put(*w, "MENUHELPD", Value(r.deHelp));
      put(*w, "MENUSZOVE", Value(r.en));
      put(*w, "MENUHELPE", Value(r.enHelp));
      first = false;
    }
    DB_IO(desc, DBIO_COMMIT);
  }
  DB_IO(desc, DBIO_UNLOCK);
}

}  // namespace

namespace menugen_detail {
size_t planRows() { return std::size(kPlan); }
std::vector<std::string> planCalls() {
  std::vector<std::string> out;
  for (const PlanRow& r : kPlan)
    if (*r.call) out.emplace_back(r.call);
  return out;
}
std::vector<std::string> planCaptions() {
  std::vector<std::string> out;
  for (const PlanRow& r : kPlan)
    if (std::string_view(r.caption) != "*") out.emplace_back(r.caption);
  return out;
}
std::vector<PlanItem> planItems() {
  // As the menu is built: the title row names no submenu; a submenu row at position k (separators
  // not counted) of menu X holds the rows of X + k.
  std::map<std::string, std::string> owner;
  std::map<std::string, int> counter;
  bool title = true;
  for (const PlanRow& r : kPlan) {
    if (title) {
      title = false;
      continue;
    }
    if (std::string_view(r.caption) == "*") continue;
    const int k = ++counter[r.id];
    if (!*r.call) owner[r.id + std::to_string(k)] = r.caption;
  }
  std::vector<PlanItem> out;
  for (const PlanRow& r : kPlan)
    if (*r.call) out.push_back({owner.count(r.id) ? owner[r.id] : std::string(), r.caption, r.call});
  return out;
}
}  // namespace menugen_detail

// The menu module of this program ("VAB" + "MENU").
VAB_REGISTER(menu_gen) {
  registerLibraryModule("VABMENU", {{"MenuGen", [](rt::Args) {
                                       MenuGen();
                                       return Value();
                                     }}});
}

}  // namespace vab
