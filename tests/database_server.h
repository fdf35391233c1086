// A PostgreSQL server of the test program's own, for the tests of the server back end: made
// with initdb in a private folder under /tmp at the first test that asks for it, listening on a
// free port of 127.0.0.1 and on a socket in that folder, and stopped (its folder removed) when
// the program ends; a server whose program dies is killed with it. The server refuses to run as
// root: a program run by root runs it as the user "vabtest" (./dev makes that user). Each test
// gets a database of its own, dropped when the test is over. Over the socket the test user needs
// no password; over 127.0.0.1 every user gives one.
#pragma once

#include <fcntl.h>
#include <glob.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vab::testing {

class DatabaseServer {
 public:
  // The program's server, started on first use; check ok() (error() says why not).
  static DatabaseServer& instance() {
    static DatabaseServer server;
    return server;
  }

  bool ok() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  const std::string& user() const { return user_; }
  const std::string& port() const { return port_; }
  const std::string& socketDir() const { return dir_; }

  // "postgresql://user@<socket folder>:port/<database>"
  std::string location(const std::string& database) const {
    std::string host;
    for (char c : dir_) host += c == '/' ? std::string("%2F") : std::string(1, c);
    return "postgresql://" + user_ + "@" + host + ":" + port_ + "/" + database;
  }
  // The same over TCP to 127.0.0.1.
  std::string tcpLocation(const std::string& database) const {
    return "postgresql://" + user_ + "@127.0.0.1:" + port_ + "/" + database;
  }

  // Runs a statement on the maintenance database; false (with error()) when it fails.
  bool admin(const std::string& sql) {
    if (!admin_) return false;
    PGresult* r = PQexec(admin_, sql.c_str());
    const bool good = r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
    if (!good) error_ = PQerrorMessage(admin_);
    if (r) PQclear(r);
    return good;
  }

  // A new empty database; its name.
  std::string createDatabase() {
    std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
    if (!admin("CREATE DATABASE " + name)) return {};
    return name;
  }
  void dropDatabase(const std::string& name) { admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"); }

  ~DatabaseServer() { stop(); }
  DatabaseServer(const DatabaseServer&) = delete;
  DatabaseServer& operator=(const DatabaseServer&) = delete;

 private:
  DatabaseServer() { start(); }

  static std::string binDir() {
    glob_t g{};
    std::string best;
    if (::glob("/usr/lib/postgresql/*/bin/postgres", 0, nullptr, &g) == 0) {
      std::vector<std::string> found(g.gl_pathv, g.gl_pathv + g.gl_pathc);
      std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return std::atoi(a.c_str() + 20) < std::atoi(b.c_str() + 20);  // by the version after /usr/lib/postgresql/
      });
      best = found.back().substr(0, found.back().size() - 9);
    }
    ::globfree(&g);
    return best;
  }

  // Runs `argv` as the server's user with output to `log`; with `server` the child is killed
  // when this process dies. Returns the child's pid (0 on failure).
  pid_t spawn(const std::vector<std::string>& argv, const std::string& log, bool server) {
    const pid_t parent = ::getpid();
    // Made before the fork: the child of a process with threads allocates nothing.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return 0;
    if (pid == 0) {
      if (uid_ != ::getuid()) {
        if (::setgid(gid_) != 0 || ::setuid(uid_) != 0) ::_exit(126);
      }
      if (server) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(125);
      }
      int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::close(fd);
      }
      int nul = ::open("/dev/null", O_RDONLY);
      if (nul >= 0) ::dup2(nul, 0);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    return pid;
  }

  static std::string freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    std::string port;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = std::to_string(ntohs(a.sin_port));
    if (s >= 0) ::close(s);
    return port;
  }

  void start() {
    owner_ = ::getpid();
    const std::string bin = binDir();
    if (bin.empty()) {
      error_ = "no PostgreSQL server under /usr/lib/postgresql (./dev installs Debian's postgresql)";
      return;
    }
    uid_ = ::getuid();
    gid_ = ::getgid();
    if (uid_ == 0) {
      passwd* pw = ::getpwnam("vabtest");
      if (!pw) {
        error_ = "run as root, the tests need the user vabtest for their database server (./dev makes it)";
        return;
      }
      uid_ = pw->pw_uid;
      gid_ = pw->pw_gid;
      user_ = "vabtest";
    } else {
      passwd* pw = ::getpwuid(uid_);
      user_ = pw ? pw->pw_name : "postgres";
    }
    char tmpl[] = "/tmp/vab-pg-XXXXXX";
    if (!::mkdtemp(tmpl)) {
      error_ = "cannot make the server's folder";
      return;
    }
    dir_ = tmpl;
    if (::chown(dir_.c_str(), uid_, gid_) != 0) {
      error_ = "cannot give the server's folder to its user";
      return;
    }
    const std::string data = dir_ + "/data", log = dir_ + "/server.log";
    // The socket lets the test user in; 127.0.0.1 asks every user for a password.
    pid_t init = spawn({bin + "/initdb", "-D", data, "-U", user_, "--auth-local=trust", "--auth-host=scram-sha-256",
                        "-E", "UTF8", "--locale=C",
                        "--no-sync", "--wal-segsize=1"},
                       dir_ + "/initdb.log", false);
    int st = 0;
    if (init <= 0 || ::waitpid(init, &st, 0) != init || !WIFEXITED(st) || WEXITSTATUS(st) != 0) {
      error_ = "initdb failed (see " + dir_ + "/initdb.log)";
      return;
    }
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
      port_ = freePort();
      launch(bin);
    }
    if (pid_ <= 0 && error_.empty()) error_ = "the database server did not start (see " + log + ")";
  }

  // Starts the server of the folder on port_; pid_ once it answers.
  void launch(const std::string& bin) {
    const std::string data = dir_ + "/data", log = dir_ + "/server.log";
    int st = 0;
    pid_t pid = spawn({bin + "/postgres", "-D", data, "-k", dir_, "-p", port_, "-h", "127.0.0.1", "-c", "fsync=off",
                       "-c", "synchronous_commit=off", "-c", "full_page_writes=off", "-c", "shared_buffers=16MB",
                       "-c", "max_connections=200", "-c", "min_wal_size=2MB", "-c", "max_wal_size=32MB",
                       "-c", "logging_collector=off"},
                      log, true);
    if (pid <= 0) return;
    const std::string conninfo = "host=" + dir_ + " port=" + port_ + " user=" + user_ + " dbname=postgres";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool up = false, died = false;
    while (std::chrono::steady_clock::now() < until) {
      if (PQping(conninfo.c_str()) == PQPING_OK) {
        up = true;
        break;
      }
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        died = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (up) {
      pid_ = pid;
      admin_ = PQconnectdb(conninfo.c_str());
      if (PQstatus(admin_) != CONNECTION_OK) error_ = PQerrorMessage(admin_);
    } else if (!died) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
    }
  }

 public:
  // Restarts the server on its port as an administrator would: `immediate` without a clean
  // shutdown (the server recovers at its start), else a fast one (sessions ended, then stopped).
  bool restart(bool immediate) {
    if (pid_ <= 0) return false;
    if (admin_) PQfinish(admin_);
    admin_ = nullptr;
    ::kill(pid_, immediate ? SIGQUIT : SIGINT);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = 0;
    launch(binDir());
    return ok();
  }

 private:

  void stop() {
    if (::getpid() != owner_) return;  // a forked child's copy: the server is its parent's
    if (admin_) PQfinish(admin_);
    admin_ = nullptr;
    if (pid_ > 0) {
      ::kill(pid_, SIGQUIT);  // immediate shutdown: its data goes with its folder
      int st = 0;
      ::waitpid(pid_, &st, 0);
      pid_ = 0;
    }
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  pid_t owner_ = 0;
  pid_t pid_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string dir_, port_, user_, error_;
  PGconn* admin_ = nullptr;
  int databases_ = 0;
};

// A database of the program's server for one test: made at construction, dropped at the end.
class TestDatabase {
 public:
  TestDatabase() {
    DatabaseServer& s = DatabaseServer::instance();
    if (!s.ok()) return;
    name_ = s.createDatabase();
  }
  ~TestDatabase() {
    if (!name_.empty()) DatabaseServer::instance().dropDatabase(name_);
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  bool ok() const { return !name_.empty(); }
  std::string error() const { return DatabaseServer::instance().error(); }
  const std::string& name() const { return name_; }
  // The database's location, as server paths begin.
  std::string location() const { return DatabaseServer::instance().location(name_); }

 private:
  std::string name_;
};

}  // namespace vab::testing
