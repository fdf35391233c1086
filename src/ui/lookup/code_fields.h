// The checks of code fields: the general one over any code table, ledger accounts (a collective
// account is first replaced by a chosen sub-account), goods groups and customer groups. Each
// prepares the table's picker and leaves the look-up to KODELL.
#pragma once

#include "platform/rt/value.h"

namespace vab::lookup {

bool KODELLEDIT(rt::Args a);
bool KODELLOEDIT(const rt::Value& table, const rt::Value& emptyOk, const rt::Value& showText, const rt::Value& nKifMezo);
bool ACSOPELL(const rt::Value& emptyOk = {}, const rt::Value& showText = {});
bool VCSOPELL(const rt::Value& emptyOk = {}, const rt::Value& showText = {});

}  // namespace vab::lookup
