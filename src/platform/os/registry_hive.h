// The registry as the system sees it, kept in INI files: one file per root key in the user's
// configuration folder ("vab/registry/HKEY_LOCAL_MACHINE.ini" ...), written through QSettings.
// The calls follow the registry functions the system names (open, create, query information,
// enumerate, read, write, delete, close) with their result codes: 0 success, 2 not found,
// 5 access denied, 234 more data, 259 no more items, 6 invalid handle. Key and value names are
// matched without regard to case and keep the case they were created with. The screen's
// "LogPixels" under HKEY_CURRENT_CONFIG\SOFTWARE\FONTS comes from the screen itself.
#pragma once

#include <cstdint>
#include <string>

namespace vab::os::reg {

constexpr uint32_t kClassesRoot = 0x80000000, kCurrentUser = 0x80000001, kLocalMachine = 0x80000002,
                   kUsers = 0x80000003, kCurrentConfig = 0x80000005, kDynData = 0x80000006;
// Value types.
constexpr uint32_t kNone = 0, kString = 1, kExpandString = 2, kBinary = 3, kDword = 4;
// Result codes.
constexpr int kOk = 0, kNotFound = 2, kAccessDenied = 5, kInvalidHandle = 6, kMoreData = 234, kNoMoreItems = 259;

// The folder of the INI files; empty restores the default (tests point it at a folder of their own).
void setHiveDir(const std::string& dir);
std::string hiveDir();

struct KeyInfo {
  uint32_t subKeys = 0;
  uint32_t maxSubKeyLen = 0;
  uint32_t maxClassLen = 0;
  uint32_t values = 0;
  uint32_t maxValueNameLen = 0;
  uint32_t maxValueLen = 0;  // bytes of the largest value's data
  uint32_t securityDescriptor = 0;
  uint64_t lastWriteTime = 0;  // 100-ns steps since 1601-01-01
};

// `path` below the root, "\"-separated; "" the root itself.
int openKey(uint32_t root, const std::string& path, uint32_t rights, long& handle);
int createKey(uint32_t root, const std::string& path, long& handle);
int queryInfoKey(long handle, KeyInfo& info);
int enumKey(long handle, uint32_t index, std::string& name, uint64_t& lastWriteTime);
// Data as stored: texts with their terminating zero, numbers as 4 bytes little-endian.
int enumValue(long handle, uint32_t index, std::string& name, uint32_t& type, std::string& data);
// kMoreData when the data is longer than `bufferSize`.
int queryValue(long handle, const std::string& name, uint32_t& type, std::string& data, size_t bufferSize);
int setValue(long handle, const std::string& name, uint32_t type, const std::string& data);
// A key with sub-keys is not deleted (kAccessDenied), as on Windows.
int deleteKey(long handle, const std::string& subKey);
int deleteValue(long handle, const std::string& name);
int closeKey(long handle);

}  // namespace vab::os::reg
