// 7z through libarchive (it writes and reads the format with its own compressors, so no outside
// packer is needed); ARJ, which libarchive does not read, through the system's `arj` program,
// started by argument vector after this file has walked the archive's headers itself.
#include "platform/os/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "platform/os/process_runner.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"

namespace vab::os {

namespace {

std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string baseName(const std::string& path) {
  const auto pos = path.find_last_of('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string errnoText() { return std::strerror(errno); }

// ---- entry checks ---------------------------------------------------------------------------

enum class EntryKind { File, Directory, Other };

struct EntryInfo {
  std::string name;        // as the archive holds it
  EntryKind kind = EntryKind::Other;
  std::uint64_t size = 0;  // the size the archive states
  bool sizeKnown = true;
  bool linked = false;     // a hard or symbolic link
};

// Checks one entry against the request; on success *plain is the file name to unpack ("" for the
// folder's own entry, which is passed over).
bool checkEntry(const EntryInfo& e, const UnpackRequest& req, std::string* plain, std::string* why) {
  std::string name = e.name;
  std::replace(name.begin(), name.end(), '\\', '/');
  auto refuse = [&](const std::string& text) {
    *why = "\"" + e.name + "\": " + text;
    return false;
  };
  if (name.empty()) return refuse("üres név");
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return refuse("vezérlőkarakter a névben");
  if (name.front() == '/' || (name.size() >= 2 && name[1] == ':')) return refuse("abszolút útvonal");
  if (e.linked) return refuse("hivatkozás (link)");
  const std::string folder = upperAscii(req.folder);
  const auto slash = name.find('/');
  const std::string head = upperAscii(name.substr(0, slash));
  const std::string rest = slash == std::string::npos ? std::string() : name.substr(slash + 1);
  if (head == ".." || rest == ".." || rest.find("/..") != std::string::npos || rest.rfind("../", 0) == 0)
    return refuse("\"..\" az útvonalban");
  if (e.kind == EntryKind::Directory) {
    if (head == folder && (rest.empty() || rest == "/")) {
      *plain = {};
      return true;
    }
    return refuse("nem várt mappa");
  }
  if (e.kind != EntryKind::File) return refuse("nem közönséges állomány");
  if (head != folder || rest.empty()) return refuse("nem a " + req.folder + " mappában van");
  if (rest.find('/') != std::string::npos) return refuse("almappában van");
  if (rest == ".") return refuse("érvénytelen név");
  if (!e.sizeKnown) return refuse("ismeretlen méret");
  if (e.size > req.limits.maxEntryBytes) return refuse("túl nagy (" + std::to_string(e.size) + " bájt)");
  if (req.acceptName && !req.acceptName(rest)) return refuse("nem várt állomány");
  *plain = rest;
  return true;
}

// Checks the whole list: every entry, no name twice (any case), within the count and the total.
bool checkAll(const std::vector<EntryInfo>& entries, const UnpackRequest& req, std::vector<std::string>* plains,
              std::string* why) {
  if (entries.size() > req.limits.maxEntries) {
    *why = "túl sok bejegyzés (" + std::to_string(entries.size()) + ")";
    return false;
  }
  std::set<std::string> seen;
  std::uint64_t total = 0;
  plains->clear();
  for (const EntryInfo& e : entries) {
    std::string plain;
    if (!checkEntry(e, req, &plain, why)) return false;
    plains->push_back(plain);
    if (plain.empty()) continue;
    if (!seen.insert(upperAscii(plain)).second) {
      *why = "\"" + e.name + "\": kétszer szerepel";
      return false;
    }
    total += e.size;
    if (total > req.limits.maxTotalBytes) {
      *why = "a bejegyzések együtt túl nagyok";
      return false;
    }
  }
  return true;
}

// ---- staging folders ------------------------------------------------------------------------

bool usableStaging(const std::string& dir, std::string* why) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) {
    *why = "a fogadó mappa nem érhető el: " + dir;
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    *why = "a fogadó mappa nem saját, privát mappa: " + dir;
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_empty(dir, ec) || ec) {
    *why = "a fogadó mappa nem üres: " + dir;
    return false;
  }
  return true;
}

void emptyFolder(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code ec2;
    std::filesystem::remove_all(entry.path(), ec2);
  }
}

int createPrivateFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// ---- 7z -------------------------------------------------------------------------------------

const char* entryName(archive_entry* entry) {
  const char* utf8 = archive_entry_pathname_utf8(entry);
  return utf8 ? utf8 : archive_entry_pathname(entry);
}

EntryInfo describe(archive_entry* entry) {
  EntryInfo e;
  const char* name = entryName(entry);
  e.name = name ? name : "";
  const auto type = archive_entry_filetype(entry);
  e.kind = type == AE_IFREG ? EntryKind::File : type == AE_IFDIR ? EntryKind::Directory : EntryKind::Other;
  e.linked = archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr || type == AE_IFLNK;
  e.sizeKnown = archive_entry_size_is_set(entry) != 0;
  e.size = e.sizeKnown && archive_entry_size(entry) > 0 ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
  return e;
}

struct ReadArchive {
  archive* a = archive_read_new();
  ~ReadArchive() { archive_read_free(a); }
};

bool open7z(ReadArchive& r, const std::string& path, std::string* why) {
  archive_read_support_format_7zip(r.a);
  if (archive_read_open_filename(r.a, path.c_str(), 65536) != ARCHIVE_OK) {
    *why = archive_error_string(r.a) ? archive_error_string(r.a) : "nem olvasható";
    return false;
  }
  return true;
}

bool list7z(const std::string& path, std::vector<EntryInfo>* entries, std::string* why) {
  ReadArchive r;
  if (!open7z(r, path, why)) return false;
  archive_entry* entry = nullptr;
  for (;;) {
    const int rc = archive_read_next_header(r.a, &entry);
    if (rc == ARCHIVE_EOF) return true;
    if (rc != ARCHIVE_OK) {
      *why = archive_error_string(r.a) ? archive_error_string(r.a) : "sérült fejléc";
      return false;
    }
    entries->push_back(describe(entry));
  }
}

bool unpack7z(const UnpackRequest& req, const std::string& staging, UnpackResult* out, std::string* why) {
  std::vector<EntryInfo> entries;
  std::vector<std::string> plains;
  if (!list7z(req.archivePath, &entries, why)) return false;
  if (!checkAll(entries, req, &plains, why)) return false;
  // The file is read again for the data: each entry is checked once more against the list, so an
  // archive swapped in between gives a refusal, never an unchecked file.
  ReadArchive r;
  if (!open7z(r, req.archivePath, why)) return false;
  archive_entry* entry = nullptr;
  std::uint64_t total = 0;
  std::vector<char> buffer(1 << 16);
  for (std::size_t i = 0;; ++i) {
    const int rc = archive_read_next_header(r.a, &entry);
    if (rc == ARCHIVE_EOF) {
      if (i != entries.size()) break;
      return true;
    }
    if (rc != ARCHIVE_OK || i >= entries.size()) break;
    const EntryInfo e = describe(entry);
    std::string plain;
    if (e.name != entries[i].name || !checkEntry(e, req, &plain, why)) break;
    if (plain.empty()) continue;
    const std::string target = staging + "/" + plain;
    const int fd = createPrivateFile(target);
    if (fd < 0) {
      *why = "\"" + e.name + "\": " + errnoText();
      return false;
    }
    std::uint64_t written = 0;
    bool good = true;
    for (;;) {
      const la_ssize_t n = archive_read_data(r.a, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        *why = "\"" + e.name + "\": " + (archive_error_string(r.a) ? archive_error_string(r.a) : "sérült adat");
        good = false;
        break;
      }
      written += static_cast<std::uint64_t>(n);
      total += static_cast<std::uint64_t>(n);
      if (written > e.size || written > req.limits.maxEntryBytes || total > req.limits.maxTotalBytes) {
        *why = "\"" + e.name + "\": több adat, mint amennyit a fejléc megad";
        good = false;
        break;
      }
      if (!rt::writeAll(fd, buffer.data(), static_cast<size_t>(n))) {
        *why = "\"" + e.name + "\": " + errnoText();
        good = false;
        break;
      }
    }
    if (good && written != e.size) {
      *why = "\"" + e.name + "\": csonka adat";
      good = false;
    }
    if (good && ::fsync(fd) != 0) good = false;
    ::close(fd);
    if (!good) return false;
    out->files.push_back({plain, target, written});
  }
  if (why->empty()) *why = "az archívum olvasás közben megváltozott vagy sérült";
  return false;
}

// ---- ARJ ------------------------------------------------------------------------------------
//
// The headers are walked here: each local header starts with 0x60 0xEA, a two-byte size, then the
// basic header (its first byte the size of the fixed part), the name and the comment, a CRC-32,
// extended headers (size-prefixed, a zero size ends them) and the packed data.

std::uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr unsigned kArjVolume = 0x04;  // the file goes on in the next volume

bool readExact(std::ifstream& in, unsigned char* p, std::size_t n) {
  in.read(reinterpret_cast<char*>(p), static_cast<std::streamsize>(n));
  return static_cast<std::size_t>(in.gcount()) == n;
}

// One ARJ header; false at the end marker or a damaged header (*end tells which).
bool nextArjHeader(std::ifstream& in, std::vector<unsigned char>* basic, bool* end, std::string* why) {
  unsigned char id[4];
  *end = false;
  if (!readExact(in, id, 4) || id[0] != 0x60 || id[1] != 0xEA) {
    *why = "sérült ARJ fejléc";
    return false;
  }
  const std::uint32_t size = le16(id + 2);
  if (size == 0) {
    *end = true;
    return false;
  }
  if (size > 2600) {
    *why = "sérült ARJ fejléc";
    return false;
  }
  basic->resize(size);
  unsigned char crc[4];
  if (!readExact(in, basic->data(), size) || !readExact(in, crc, 4)) {
    *why = "csonka ARJ fejléc";
    return false;
  }
  for (;;) {
    unsigned char ext[2];
    if (!readExact(in, ext, 2)) {
      *why = "csonka ARJ fejléc";
      return false;
    }
    const std::uint32_t extSize = le16(ext);
    if (extSize == 0) break;
    in.seekg(extSize + 4, std::ios::cur);
    if (!in) {
      *why = "csonka ARJ fejléc";
      return false;
    }
  }
  return true;
}

// Walks one volume; *continues is set when its last file goes on in the next volume.
bool listArjVolume(const std::string& path, std::vector<EntryInfo>* entries, bool* continues, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "nem nyitható meg: " + baseName(path);
    return false;
  }
  std::vector<unsigned char> basic;
  bool end = false;
  if (!nextArjHeader(in, &basic, &end, why)) {  // the archive's own header
    if (end) *why = "üres ARJ archívum";
    return false;
  }
  *continues = false;
  for (;;) {
    if (!nextArjHeader(in, &basic, &end, why)) return end;
    if (basic.size() < 30 || basic[0] < 30 || basic[0] > basic.size()) {
      *why = "sérült ARJ fejléc";
      return false;
    }
    const unsigned flags = basic[4];
    const unsigned fileType = basic[6];
    const std::uint32_t packed = le32(&basic[12]);
    const std::uint32_t original = le32(&basic[16]);
    const auto nameStart = basic.begin() + basic[0];
    const auto nameEnd = std::find(nameStart, basic.end(), static_cast<unsigned char>(0));
    EntryInfo e;
    e.name.assign(nameStart, nameEnd);
    e.size = original;
    // 0 binary, 1 text, 3 a folder; labels, chapters and the rest are no files. A link or a
    // device packed on a Unix host is told by its mode only in the program's own coding, so
    // what the program writes out is checked after it has run.
    e.kind = fileType <= 1 ? EntryKind::File : fileType == 3 ? EntryKind::Directory : EntryKind::Other;
    *continues = (flags & kArjVolume) != 0;
    entries->push_back(e);
    in.seekg(packed, std::ios::cur);
    if (!in) {
      *why = "\"" + e.name + "\": csonka adat";
      return false;
    }
  }
}

// The volumes of an ARJ set: NAME.ARJ, then NAME.A01, NAME.A02 … (the extension's case as the
// first volume's).
std::string arjVolume(const std::string& first, int n) {
  const auto dot = first.find_last_of('.');
  if (dot == std::string::npos || dot < first.find_last_of('/') + 1) return {};
  const std::string ext = first.substr(dot + 1);
  const bool lower = !ext.empty() && ext[0] >= 'a' && ext[0] <= 'z';
  char buf[8];
  std::snprintf(buf, sizeof buf, "%c%02d", lower ? 'a' : 'A', n);
  return first.substr(0, dot + 1) + buf;
}

bool listArj(const std::string& path, std::vector<EntryInfo>* entries, int* volumes, std::string* why) {
  *volumes = 0;
  std::string current = path;
  for (int n = 1;; ++n) {
    std::vector<EntryInfo> part;
    bool continues = false;
    if (!listArjVolume(current, &part, &continues, why)) return false;
    ++*volumes;
    for (std::size_t i = 0; i < part.size(); ++i) {
      // A file that went on from the volume before starts this one again under its name; each
      // volume's header gives the size of its own piece.
      if (i == 0 && !entries->empty() && entries->back().name == part[0].name && n > 1) {
        entries->back().size += part[0].size;
        continue;
      }
      entries->push_back(part[i]);
    }
    if (!continues) return true;
    if (n > 99) {
      *why = "túl sok kötet";
      return false;
    }
    current = arjVolume(path, n);
    struct stat st;
    if (current.empty() || ::stat(current.c_str(), &st) != 0) {
      *why = "hiányzik a következő kötet: " + baseName(current);
      return false;
    }
  }
}

bool unpackArj(const UnpackRequest& req, const std::string& staging, UnpackResult* out, std::string* why) {
  std::vector<EntryInfo> entries;
  std::vector<std::string> plains;
  int volumes = 0;
  if (!listArj(req.archivePath, &entries, &volumes, why)) return false;
  if (!checkAll(entries, req, &plains, why)) return false;
  const std::string program = findProgram("arj");
  if (program.empty()) {
    *why = "az ARJ archívumhoz nincs kicsomagoló program (arj)";
    return false;
  }
  // The program unpacks into a folder of its own inside the staging folder, the names stripped
  // of their folders; what it leaves is checked against the list before anything is kept.
  const std::string inner = staging + "/.arj";
  if (::mkdir(inner.c_str(), 0700) != 0) {
    *why = errnoText();
    return false;
  }
  std::vector<std::string> argv{program, "e", "-+", "-y"};
  if (volumes > 1) argv.push_back("-v");
  argv.push_back(req.archivePath);
  argv.push_back(inner + "/");
  const RunResult run = runAndWait(argv);
  if (!run.ok()) {
    *why = "az arj program hibát jelzett (" + std::to_string(run.exitCode) + ")";
    return false;
  }
  std::map<std::string, std::uint64_t> expected;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!plains[i].empty()) expected[upperAscii(plains[i])] = entries[i].size;
  DIR* dir = ::opendir(inner.c_str());
  if (!dir) {
    *why = errnoText();
    return false;
  }
  std::vector<std::string> found;
  while (dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    found.push_back(name);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  std::set<std::string> taken;
  for (const std::string& name : found) {
    const std::string path = inner + "/" + name;
    struct stat st;
    const auto it = expected.find(upperAscii(name));
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || it == expected.end() ||
        static_cast<std::uint64_t>(st.st_size) != it->second || !taken.insert(it->first).second) {
      *why = "\"" + name + "\": a kicsomagolt állomány nem egyezik az archívum fejlécével";
      return false;
    }
    const std::string target = staging + "/" + name;
    if (::rename(path.c_str(), target.c_str()) != 0) {
      *why = "\"" + name + "\": " + errnoText();
      return false;
    }
    ::chmod(target.c_str(), 0600);
    out->files.push_back({name, target, static_cast<std::uint64_t>(st.st_size)});
  }
  if (taken.size() != expected.size()) {
    *why = "az archívum nem minden állománya került elő";
    return false;
  }
  ::rmdir(inner.c_str());
  return true;
}

enum class Format { SevenZip, Arj, Unknown };

Format sniff(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[6] = {};
  in.read(reinterpret_cast<char*>(head), 6);
  const auto n = in.gcount();
  static const unsigned char k7z[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
  if (n == 6 && std::memcmp(head, k7z, 6) == 0) return Format::SevenZip;
  if (n >= 2 && head[0] == 0x60 && head[1] == 0xEA) return Format::Arj;
  return Format::Unknown;
}

}  // namespace

// ---- packing --------------------------------------------------------------------------------

ArchiveResult pack7z(const std::string& archivePath, const std::vector<PackItem>& items) {
  ArchiveResult result;
  const std::filesystem::path target(archivePath);
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  std::string temp;
  try {
    temp = rt::createUniqueFile(dir, "." + target.filename().string() + ".", ".tmp");
  } catch (const rt::RuntimeError&) {
    result.message = archivePath + ": nem hozható létre (" + errnoText() + ")";
    return result;
  }
  archive* a = archive_write_new();
  auto fail = [&](const std::string& text) {
    archive_write_free(a);
    ::unlink(temp.c_str());
    result.message = archivePath + ": " + text;
    return result;
  };
  archive_write_set_format_7zip(a);
  if (archive_write_open_filename(a, temp.c_str()) != ARCHIVE_OK) return fail(archive_error_string(a));
  std::vector<char> buffer(1 << 16);
  for (const PackItem& item : items) {
    const int fd = ::open(item.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const std::string text = item.path + ": " + errnoText();
      if (fd >= 0) ::close(fd);
      return fail(text);
    }
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, item.entryName.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, st.st_size);
    archive_entry_set_mtime(entry, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    const int rc = archive_write_header(a, entry);
    archive_entry_free(entry);
    if (rc != ARCHIVE_OK) {
      ::close(fd);
      return fail(item.entryName + ": " + (archive_error_string(a) ? archive_error_string(a) : ""));
    }
    std::uint64_t copied = 0;
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const std::string text = item.path + ": " + errnoText();
        ::close(fd);
        return fail(text);
      }
      if (n == 0) break;
      if (archive_write_data(a, buffer.data(), static_cast<size_t>(n)) != n) {
        ::close(fd);
        return fail(item.entryName + ": " + (archive_error_string(a) ? archive_error_string(a) : ""));
      }
      copied += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    if (copied != static_cast<std::uint64_t>(st.st_size)) return fail(item.path + ": az állomány olvasás közben megváltozott");
  }
  if (archive_write_close(a) != ARCHIVE_OK) return fail(archive_error_string(a) ? archive_error_string(a) : "");
  archive_write_free(a);
  a = nullptr;
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  if (::rename(temp.c_str(), archivePath.c_str()) != 0) {
    result.message = archivePath + ": " + errnoText();
    ::unlink(temp.c_str());
    return result;
  }
  rt::syncDir(dir);
  result.ok = true;
  return result;
}

// ---- unpacking ------------------------------------------------------------------------------

std::string makePrivateFolder(const std::string& parent) {
  std::string base = parent;
  if (base.empty()) {
    try {
      base = rt::workDir();
    } catch (const rt::RuntimeError&) {
      return {};
    }
  }
  std::string tmpl = base + "/fogad.XXXXXX";
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}

void removeFolder(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

UnpackResult unpackArchive(const UnpackRequest& request) {
  UnpackResult result;
  const std::string label = baseName(request.archivePath);
  bool made = false;
  std::string staging = request.stagingDir;
  std::string why;
  if (staging.empty()) {
    staging = makePrivateFolder();
    if (staging.empty()) {
      result.message = label + ": nem hozható létre fogadó mappa";
      return result;
    }
    made = true;
  } else if (!usableStaging(staging, &why)) {
    result.message = label + ": " + why;
    return result;
  }
  bool ok = false;
  switch (sniff(request.archivePath)) {
    case Format::SevenZip: ok = unpack7z(request, staging, &result, &why); break;
    case Format::Arj: ok = unpackArj(request, staging, &result, &why); break;
    case Format::Unknown:
      why = ::access(request.archivePath.c_str(), R_OK) == 0 ? "nem 7z vagy ARJ archívum" : "nem olvasható";
      break;
  }
  if (!ok) {
    result.files.clear();
    if (made)
      removeFolder(staging);
    else
      emptyFolder(staging);
    result.message = label + ": az archívum nem fogadható el: " + why;
    return result;
  }
  result.ok = true;
  result.stagingDir = staging;
  return result;
}

std::vector<std::string> archiveEntryNames(const std::string& archivePath, std::string* why) {
  std::vector<EntryInfo> entries;
  std::string text;
  bool ok = false;
  switch (sniff(archivePath)) {
    case Format::SevenZip: ok = list7z(archivePath, &entries, &text); break;
    case Format::Arj: {
      int volumes = 0;
      ok = listArj(archivePath, &entries, &volumes, &text);
      break;
    }
    case Format::Unknown: text = "nem 7z vagy ARJ archívum"; break;
  }
  std::vector<std::string> names;
  if (!ok) {
    if (why) *why = text;
    return names;
  }
  for (const EntryInfo& e : entries) names.push_back(e.name);
  return names;
}

}  // namespace vab::os
