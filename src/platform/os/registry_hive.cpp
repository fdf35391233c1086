#include "platform/os/registry_hive.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vab::os::reg {
namespace {

std::mutex gMutex;
std::string gDir;
long gNextHandle = 1;

struct Handle {
  uint32_t root;
  std::string group;  // encoded QSettings group of the key ("" the root)
};
std::map<long, Handle> gHandles;

const char* rootName(uint32_t root) {
  switch (root) {
    case kClassesRoot: return "HKEY_CLASSES_ROOT";
    case kCurrentUser: return "HKEY_CURRENT_USER";
    case kLocalMachine: return "HKEY_LOCAL_MACHINE";
    case kUsers: return "HKEY_USERS";
    case kCurrentConfig: return "HKEY_CURRENT_CONFIG";
    case kDynData: return "HKEY_DYN_DATA";
    default: return nullptr;
  }
}

std::string dirLocked() {
  if (!gDir.empty()) return gDir;
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath() + "/.config";
  return (base + "/vab/registry").toStdString();
}

std::unique_ptr<QSettings> open(uint32_t root) {
  std::string dir = dirLocked();
  QDir().mkpath(QString::fromStdString(dir));
  auto s = std::make_unique<QSettings>(QString::fromStdString(dir + "/" + rootName(root) + ".ini"),
                                       QSettings::IniFormat);
  return s;
}

// Names as QSettings keys: the separators of both worlds and "%" escaped.
QString enc(const std::string& name) {
  QString out;
  for (QChar c : QString::fromStdString(name)) {
    if (c == '%' || c == '/' || c == '\\') out += QString("%%1").arg(c.unicode(), 2, 16, QChar('0'));
    else out += c;
  }
  return out;
}
std::string dec(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += QChar(s.mid(i + 1, 2).toUShort(nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out.toStdString();
}

QString groupOf(const Handle& h) { return QString::fromStdString(h.group); }

// The stored child group that matches a name without regard to case.
std::optional<QString> findChild(QSettings& s, const QString& group, const std::string& name) {
  s.beginGroup(group);
  const QStringList groups = s.childGroups();
  s.endGroup();
  const QString want = QString::fromStdString(name).toUpper();
  for (const QString& g : groups)
    if (QString::fromStdString(dec(g)).toUpper() == want) return g;
  return std::nullopt;
}

std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : path) {
    if (c == '\\') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

QString join(const QString& group, const QString& child) { return group.isEmpty() ? child : group + "/" + child; }

bool isScreenKey(uint32_t root, const QString& groupUpper) {
  return root == kCurrentConfig && groupUpper == "SOFTWARE/FONTS";
}

// Walks down the path; `create` makes the missing keys. The group found, or nullopt.
std::optional<QString> locate(QSettings& s, uint32_t root, const std::string& path, bool create) {
  QString group;
  QString upperPath;
  for (const std::string& seg : splitPath(path)) {
    auto found = findChild(s, group, seg);
    if (!found) {
      upperPath = join(upperPath, QString::fromStdString(seg).toUpper());
      if (!create && !(root == kCurrentConfig && (upperPath == "SOFTWARE" || isScreenKey(root, upperPath))))
        return std::nullopt;
      found = enc(seg);
      if (create) s.setValue(join(join(group, *found), "k"), 1);
    } else {
      upperPath = join(upperPath, QString::fromStdString(seg).toUpper());
    }
    group = join(group, *found);
  }
  return group;
}

void touch(QSettings& s, const QString& group) {
  s.setValue(join(group, "t"), QDateTime::currentMSecsSinceEpoch());
  s.setValue(join(group, "k"), 1);
}

uint64_t fileTime(qint64 msEpoch) { return static_cast<uint64_t>(msEpoch) * 10000ULL + 116444736000000000ULL; }

std::string le32(uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

// Stored form: "sz:text", "expand:text", "dword:n", "hex:..." (binary), "t<type>:hex".
QString store(uint32_t type, const std::string& data) {
  auto textOf = [&] {
    std::string t = data;
    if (auto z = t.find('\0'); z != std::string::npos) t.erase(z);
    return QString::fromStdString(t);
  };
  switch (type) {
    case kString: return "sz:" + textOf();
    case kExpandString: return "expand:" + textOf();
    case kDword: {
      uint32_t v = 0;
      for (size_t i = 0; i < 4 && i < data.size(); ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
      return "dword:" + QString::number(v);
    }
    case kBinary: return "hex:" + QString::fromLatin1(QByteArray::fromStdString(data).toHex());
    default: return QString("t%1:").arg(type) + QString::fromLatin1(QByteArray::fromStdString(data).toHex());
  }
}

void load(const QString& stored, uint32_t& type, std::string& data) {
  const int colon = stored.indexOf(':');
  const QString kind = stored.left(colon), body = stored.mid(colon + 1);
  if (kind == "sz" || kind == "expand") {
    type = kind == "sz" ? kString : kExpandString;
    data = body.toStdString() + std::string(1, '\0');
  } else if (kind == "dword") {
    type = kDword;
    data = le32(body.toUInt());
  } else if (kind == "hex") {
    type = kBinary;
    data = QByteArray::fromHex(body.toLatin1()).toStdString();
  } else {
    type = kind.startsWith('t') ? kind.mid(1).toUInt() : kNone;
    data = QByteArray::fromHex(body.toLatin1()).toStdString();
  }
}

// Value names of a key as stored ("v_" + encoded name), in stored order.
QStringList valueKeys(QSettings& s, const QString& group) {
  s.beginGroup(group);
  QStringList keys = s.childKeys();
  s.endGroup();
  QStringList out;
  for (const QString& k : keys)
    if (k.startsWith("v_")) out << k;
  return out;
}

std::optional<QString> findValue(QSettings& s, const QString& group, const std::string& name) {
  const QString want = QString::fromStdString(name).toUpper();
  for (const QString& k : valueKeys(s, group))
    if (QString::fromStdString(dec(k.mid(2))).toUpper() == want) return k;
  return std::nullopt;
}

bool screenValue(const Handle& h, const std::string& name, uint32_t& type, std::string& data) {
  if (!isScreenKey(h.root, QString::fromStdString(h.group).toUpper()) ||
      QString::fromStdString(name).toUpper() != "LOGPIXELS")
    return false;
  int dpi = 96;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* sc = app->primaryScreen()) dpi = static_cast<int>(sc->logicalDotsPerInch() + 0.5);
  type = kDword;
  data = le32(static_cast<uint32_t>(dpi));
  return true;
}

std::optional<Handle> handleOf(long handle) {
  auto it = gHandles.find(handle);
  if (it == gHandles.end()) return std::nullopt;
  return it->second;
}

long newHandle(uint32_t root, const QString& group) {
  long h = gNextHandle++;
  gHandles[h] = Handle{root, group.toStdString()};
  return h;
}

}  // namespace

void setHiveDir(const std::string& dir) {
  std::lock_guard lock(gMutex);
  gDir = dir;
}

std::string hiveDir() {
  std::lock_guard lock(gMutex);
  return dirLocked();
}

int openKey(uint32_t root, const std::string& path, uint32_t, long& handle) {
  std::lock_guard lock(gMutex);
  handle = 0;
  if (!rootName(root)) return kInvalidHandle;
  auto s = open(root);
  auto group = locate(*s, root, path, false);
  if (!group) return kNotFound;
  handle = newHandle(root, *group);
  return kOk;
}

int createKey(uint32_t root, const std::string& path, long& handle) {
  std::lock_guard lock(gMutex);
  handle = 0;
  if (!rootName(root)) return kInvalidHandle;
  auto s = open(root);
  auto group = locate(*s, root, path, true);
  if (!group) return kNotFound;
  if (!group->isEmpty() && !s->contains(join(*group, "t"))) touch(*s, *group);
  s->sync();
  if (s->status() != QSettings::NoError) return kAccessDenied;
  handle = newHandle(root, *group);
  return kOk;
}

int queryInfoKey(long handle, KeyInfo& info) {
  std::lock_guard lock(gMutex);
  auto h = handleOf(handle);
  if (!h) return kInvalidHandle;
  auto s = open(h->root);
  const QString g = groupOf(*h);
  info = KeyInfo{};
  s->beginGroup(g);
  const QStringList groups = s->childGroups();
  s->endGroup();
  info.subKeys = static_cast<uint32_t>(groups.size());
  for (const QString& c : groups)
    info.maxSubKeyLen = std::max<uint32_t>(info.maxSubKeyLen, static_cast<uint32_t>(dec(c).size()));
  const QStringList values = valueKeys(*s, g);
  info.values = static_cast<uint32_t>(values.size());
  for (const QString& k : values) {
    uint32_t type;
    std::string data;
    load(s->value(join(g, k)).toString(), type, data);
    info.maxValueNameLen = std::max<uint32_t>(info.maxValueNameLen, static_cast<uint32_t>(dec(k.mid(2)).size()));
    info.maxValueLen = std::max<uint32_t>(info.maxValueLen, static_cast<uint32_t>(data.size()));
  }
  uint32_t t;
  std::string d;
  if (screenValue(*h, "LogPixels", t, d)) {
    info.values = std::max<uint32_t>(info.values, 1);
    info.maxValueNameLen = std::max<uint32_t>(info.maxValueNameLen, 9);
    info.maxValueLen = std::max<uint32_t>(info.maxValueLen, 4);
  }
  info.lastWriteTime = fileTime(s->value(join(g, "t"), 0).toLongLong());
  return kOk;
}

int enumKey(long handle, uint32_t index, std::string& name, uint64_t& lastWriteTime) {
  std::lock_guard lock(gMutex);
  auto h = handleOf(handle);
  if (!h) return kInvalidHandle;
  auto s = open(h->root);
  s->beginGroup(groupOf(*h));
  const QStringList groups = s->childGroups();
  s->endGroup();
  if (index >= static_cast<uint32_t>(groups.size())) return kNoMoreItems;
  const QString& g = groups[static_cast<int>(index)];
  name = dec(g);
  lastWriteTime = fileTime(s->value(join(join(groupOf(*h), g), "t"), 0).toLongLong());
  return kOk;
}

int enumValue(long handle, uint32_t index, std::string& name, uint32_t& type, std::string& data) {
  std::lock_guard lock(gMutex);
  auto h = handleOf(handle);
  if (!h) return kInvalidHandle;
  auto s = open(h->root);
  const QStringList values = valueKeys(*s, groupOf(*h));
  if (index >= static_cast<uint32_t>(values.size())) return kNoMoreItems;
  const QString& k = values[static_cast<int>(index)];
  name = dec(k.mid(2));
  load(s->value(join(groupOf(*h), k)).toString(), type, data);
  return kOk;
}

int queryValue(long handle, const std::string& name, uint32_t& type, std::string& data, size_t bufferSize) {
  std::lock_guard lock(gMutex);
  auto h = handleOf(handle);
  if (!h) return kInvalidHandle;
  auto s = open(h->root);
  auto k = findValue(*s, groupOf(*h), name);
  if (k) load(s->value(join(groupOf(*h), *k)).toString(), type, data);
  else if (!screenValue(*h, name, type, data)) return kNotFound;
  if (data.size() > bufferSize) return kMoreData;
  return kOk;
}

int setValue(long handle, const std::string& name, uint32_t type, const std::string& data) {
  std::lock_guard lock(gMutex);
  auto h = handleOf(handle);
  if (!h) return kInvalidHandle;
  auto s = open(h->root);
  const QString g = groupOf(*h);
  const QString k = findValue(*s, g, name).value_or("v_" + enc(name));
  s->setValue(join(g, k), store(type, data));
  touch(*s, g);
  s->sync();
  return s->status() == QSettings::NoError ? kOk : kAccessDenied;
}

int deleteKey(long handle, const std::string& subKey) {
  std::lock_guard lock(gMutex);
  auto h = handleOf(handle);
  if (!h) return kInvalidHandle;
  auto s = open(h->root);
  auto child = findChild(*s, groupOf(*h), subKey);
  if (!child || subKey.empty()) return kNotFound;
  const QString g = join(groupOf(*h), *child);
  s->beginGroup(g);
  const bool hasChildren = !s->childGroups().isEmpty();
  s->endGroup();
  if (hasChildren) return kAccessDenied;
  s->remove(g);
  s->sync();
  return s->status() == QSettings::NoError ? kOk : kAccessDenied;
}

int deleteValue(long handle, const std::string& name) {
  std::lock_guard lock(gMutex);
  auto h = handleOf(handle);
  if (!h) return kInvalidHandle;
  auto s = open(h->root);
  auto k = findValue(*s, groupOf(*h), name);
  if (!k) return kNotFound;
  s->remove(join(groupOf(*h), *k));
  touch(*s, groupOf(*h));
  s->sync();
  return s->status() == QSettings::NoError ? kOk : kAccessDenied;
}

int closeKey(long handle) {
  std::lock_guard lock(gMutex);
  return gHandles.erase(handle) ? kOk : kInvalidHandle;
}

}  // namespace vab::os::reg
