// Prices and values of the line being typed, from the line form's entry values (aGet, by field
// number) and, in invoice and delivery-note entry, the header form's (aFejGet, nFejEngPos).
// One set per form: invoices and delivery notes, customer orders and offers, supplier orders,
// incoming supplies, quick sales.
#pragma once

#include "platform/rt/value.h"

namespace vab::prices {

// Invoice and delivery-note line entry.
bool BELFSZROGZ();
double GKEREKEAR(bool* domestic = nullptr);
double GKEREKAR(bool* domestic = nullptr);
double GNETAR();
// kind 1 gross, other kinds VAT; with a rate: 0 the VAT in forints, 1 the gross in forints,
// 2 the VAT in the currency, others the gross in the currency.
double GBRUTTOSZAM(int kind, const rt::Value& rate, const rt::Value& altField, const rt::Value& domestic);
double GNETARDFT(double rate);

// Customer-order and offer line entry; an empty indicator is a domestic line.
double RGKEREKAR(const rt::Value& currency);
double RGNETAR(const rt::Value& currency);
// `domestic`: the order's own flag; without a rate and without it the line has no VAT.
double RGBRUTTOSZAM(int kind, const rt::Value& rate, bool domestic);

// Supplier-order line entry: the unit price as typed.
double SGKEREKAR();
double SGNETAR(const rt::Value& currency);
double SGBRUTTOSZAM(int kind, const rt::Value& rate);

// Incoming-supply line entry: a rate of 1 is no rate.
double BGNETAR(const rt::Value& rate, const rt::Value& second);
double BGBRUTTOSZAM(int kind, const rt::Value& rate);

// Quick-sale line entry: always domestic.
double GEKEREKEAR();
double GENETAR();
rt::Value TEAGKIF(int field);
double GEBRUTTOAR();
double GEBRUTTOSZAM(int kind);

}  // namespace vab::prices
