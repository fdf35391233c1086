// The registry class of the system: an object aimed at one key ("HKEY_LOCAL_MACHINE\Software\..."),
// that finds or creates it and reads, writes and deletes its values, deletes and creates
// sub-keys, lists sub-keys and values and moves up and down the tree. Each operation opens the
// key, works and closes it again; failures are told by the results, never shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rt/value.h"

namespace vab {

class XbpReg : public rt::Object, public std::enable_shared_from_this<XbpReg> {
 public:
  // New(key text, create flag, keep flag): Init.
  explicit XbpReg(const rt::Value& key = {}, const rt::Value& create = {}, const rt::Value& keep = {});
  std::string className() const override { return "XbpReg"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  XbpReg& Init(const rt::Value& key = {}, const rt::Value& create = {}, const rt::Value& keep = {});
  XbpReg& Create();
  rt::Value NewKey(const std::string& subKey = {}, bool back = true);
  rt::Value DelKey(const std::string& subKey);
  rt::Value GetValue(const std::string& name);
  int SetValue(const std::string& name, const rt::Value& value);
  rt::Value DelValue(const std::string& name);
  rt::Value KeyList();
  rt::Value MoveUp();
  rt::Value MoveDown(const std::string& subKey = {});
  rt::Value ValueList(bool withValue = true);

  // Properties.
  rt::Value Standard() { return GetValue(""); }
  rt::Value setStandard(const rt::Value& v);
  bool Status() const { return lStatus_; }
  std::string KeyName() const;
  std::string ReadBinType() const { return cReadBinaryTypeAs_; }
  std::string SaveStringType() const { return cSaveStringTypeAs_; }
  void setReadBinType(const rt::Value& v) { if (v.isString()) cReadBinaryTypeAs_ = v.asString(); }
  void setSaveStringType(const rt::Value& v) { if (v.isString()) cSaveStringTypeAs_ = v.asString(); }

  // What callers and tests may look at.
  uint32_t rootKey() const { return nHKey_; }
  const std::string& path() const { return cKey_; }
  int lastResult() const { return nCallSuccess_; }

 private:
  int regOpenKeyEx(const std::string& path, uint32_t rights = 0xF003F);
  int regCreateKeyEx(const std::string& path);
  int regQueryInfoKey();
  int regCloseKey();
  std::string regEnumKeyEx(uint32_t index);
  rt::Value regEnumValue(uint32_t index, bool withValue = true);
  rt::Value decodeBinary(const std::string& data, size_t bufferSize) const;
  void begin();

  uint32_t nHKey_ = 0;
  std::string cKey_;
  long nKeyHandle_ = 0;
  bool lStatus_ = false;
  int nCallSuccess_ = 0;
  long nDllHandle_ = 0;
  rt::Value xValue_;
  std::string cClass_;
  uint32_t nClass_ = 0, nSubKeys_ = 0, nMaxSubKeyLen_ = 0, nMaxClassLen_ = 0, nValues_ = 0, nMaxValueNameLen_ = 0,
           nMaxValueLen_ = 0, nSecurityDescriptor_ = 0;
  std::string cLastWriteTime_;
  double nLastWriteTime_ = 0;
  std::string cReadBinaryTypeAs_ = "A";
  std::string cSaveStringTypeAs_ = "C";
};

// The position (from 1) of the n-th occurrence of `search` in `text`, overlapping ones counted;
// 0 when there are fewer (and for n = 0).
size_t ATNUM(std::string_view search, std::string_view text, int n);

}  // namespace vab
