// Entry-field access helpers: what WHEN and VALID blocks, the code checks and business code
// use to read and set the fields of the form being read, found by their subscript.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::entry {

rt::Value XGETACTIVE(const rt::Value& get = {});
rt::Value GETVAR();
rt::Value GETOBJCONV(const rt::Value& get);
bool GETOBJURES(const rt::Value& get);
rt::Value GETBUFFER(const rt::Value& get, const rt::Value& newValue = {});
void GETSET(const rt::Value& sub, const rt::Value& value, const rt::Value& text = {});
void KODKIFIR(const rt::Value& control, const std::string& text, const rt::Value& pos = {},
              const rt::Value& width = {});
double UJWINSZORZ();
rt::Value URESGET(const rt::Value& v);
rt::Value GETPOS(const rt::Value& sub, const rt::Value& index = {});
int GETINDEX(const rt::Value& get);
int GET_ELL();

}  // namespace vab::entry
