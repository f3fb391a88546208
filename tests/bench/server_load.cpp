// Throughput of tenvalo-server over loopback: our own load generator, one thread per connection,
// each sending its next request when the last reply is read (keep-alive when the server allows it).
// Bounded in time and in requests. First the day at 8 connections against Qt's HTTP layer alone
// (tests/bench/bare_http, answering the same reply's bytes), in turns. Then requests a second and
// p50/p99 latency for:
//   GET /appointments of a day with 40 appointments, GET /customers?q= over 10,000 customers (a
//   search that finds 10 and one that finds 1,000), sign-in, and GET /auth/me while eight
//   sign-ins run.
// The server is the built binary (StandInProcess), so an older build can be measured the same way
// (TENVALO_BUILD_DIR); TENVALO_BENCH_SECONDS sets the time of each run (default 4).
#include "support/stand_in_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Both search counts rest on this number: with ten last names taken in turn by the tens digit,
// each gets 1,000 of the 10,000 rows.
constexpr int kCustomers = 10000;
constexpr int kDayAppointments = 40;
constexpr const char* kDay = "2031-03-04";
// Shared by all connections of one load, not per connection. It also bounds memory, since each
// request leaves one latency behind.
constexpr long kMaxRequests = 200000;

// One keep-alive connection speaking just enough HTTP/1.1 for JSON replies with Content-Length.
class Connection {
 public:
  // Does not connect: the first exchange opens the socket, so a refused connection shows up as a
  // failed request.
  explicit Connection(quint16 port) : port_(port) {}
  ~Connection() { close(); }

  // The status of the reply, or 0 when the exchange failed.
  int exchange(const std::string& request) {
    // A kept connection may have been closed by the server since the last reply, which shows only
    // on send or read. The second attempt then sends the whole request again on a fresh socket; a
    // failed connect ends the exchange at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (fd_ < 0 && !open()) return 0;
      if (!sendAll(request)) {
        close();
        continue;
      }
      const int status = readReply();
      if (status > 0) return status;
      // Half a reply may be left in the buffer; closing makes the next attempt go through open(),
      // which clears it.
      close();
    }
    return 0;
  }

 private:
  bool open() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    // Without this, Nagle's algorithm could hold back small segments until earlier ones are
    // acknowledged, and the wait would be counted as server latency.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close();
      return false;
    }
    // Bytes left from an earlier connection would be taken for the start of the next reply.
    buffer_.clear();
    return true;
  }

  // May be called repeatedly: fd_ is -1 whenever no socket is held, and exchange() reads that as a
  // need to open one.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool sendAll(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed connection into an error return; otherwise SIGPIPE would end the whole benchmark.
      const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += size_t(n);
    }
    return true;
  }

  // Blocks until some bytes arrive and appends them. False means the peer closed (0) or the read
  // failed (negative).
  bool fill() {
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, size_t(n));
    return true;
  }

  // Reads up to the blank line, then as many body bytes as Content-Length says, and returns the
  // status, or 0 if the connection ends first. The body is only counted off, not looked at.
  int readReply() {
    size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill()) return 0;
    }
    std::string head = buffer_.substr(0, headEnd);
    // Header names are case-insensitive, so the searches below run on a lowercased copy.
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    // "http/1.1 200 ok" gives 200. With no space in the head, npos + 1 wraps to 0 and atoi reads a
    // text without leading digits as 0, a failure.
    const int status = std::atoi(head.c_str() + head.find(' ') + 1);
    const size_t lengthAt = head.find("\r\ncontent-length:");
    // 17 is the length of "\r\ncontent-length:"; strtoul skips the space after it. A reply without
    // the header counts as having no body.
    const size_t length = lengthAt == std::string::npos ? 0 : std::strtoul(head.c_str() + lengthAt + 17, nullptr, 10);
    const bool closes = head.find("\r\nconnection: close") != std::string::npos;
    // The 4 is the blank line's "\r\n\r\n": a head of 120 bytes and a body of 2,000 need 2,124 in
    // the buffer.
    while (buffer_.size() < headEnd + 4 + length) {
      if (!fill()) return 0;
    }
    buffer_.erase(0, headEnd + 4 + length);
    // Closing now lets the next exchange connect straight away rather than lose its first attempt
    // on a dead socket.
    if (closes) close();
    return status;
  }

  quint16 port_;
  int fd_ = -1;
  std::string buffer_;
};

// The target goes in as it stands, so callers must percent-encode it.
std::string getRequest(const std::string& target, const std::string& token) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json\r\nAuthorization: Bearer " +
         token + "\r\nConnection: keep-alive\r\n\r\n";
}

std::string signInRequest() {
  const std::string body = R"({"username":"demo","password":"demo12345"})";
  return "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
}

struct Result {
  // Counts failed exchanges too; failures is a part of this number, not an addition to it.
  long requests = 0;
  long failures = 0;
  double seconds = 0;
  // One entry per request, failed ones included. load() returns them sorted, which percentile()
  // needs.
  std::vector<double> latenciesMs;
};

// Runs `connections` clients sending `request` until the time is up or the requests are spent;
// `stop` (optional) ends the run early when set.
Result load(quint16 port, int connections, const std::string& request, double seconds,
            const std::atomic<bool>* stop = nullptr) {
  std::atomic<long> issued{0};
  // One slot per thread, sized before any thread starts, so the threads need no lock and their
  // references stay valid.
  std::vector<Result> parts(static_cast<size_t>(connections));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(seconds);
  for (int i = 0; i < connections; ++i) {
    // i is copied because the loop goes on changing it; the rest can be captured by reference
    // since load() joins every thread before returning.
    threads.emplace_back([&, i] {
      Connection connection(port);
      Result& mine = parts[size_t(i)];
      // Checked only between requests, so an exchange under way at the deadline still finishes.
      // fetch_add returns the old value: numbers 0 to 199,999 are sent, and the next one ends the
      // thread.
      while (Clock::now() < deadline && issued.fetch_add(1) < kMaxRequests && !(stop && stop->load())) {
        const auto sent = Clock::now();
        const int status = connection.exchange(request);
        // Includes connecting and a second attempt where they were needed.
        mine.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        ++mine.requests;
        if (status != 200) ++mine.failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  Result all;
  // Taken after the joins, so requests that ended past the deadline are divided by the time they
  // really took.
  all.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& part : parts) {
    all.requests += part.requests;
    all.failures += part.failures;
    all.latenciesMs.insert(all.latenciesMs.end(), part.latenciesMs.begin(), part.latenciesMs.end());
  }
  std::sort(all.latenciesMs.begin(), all.latenciesMs.end());
  return all;
}

// CPU time the server process has used so far, in milliseconds: a measure that other work on the
// machine does not change much.
double serverCpuMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // The process name stands in parentheses and may hold spaces, so splitting starts after the last
  // one. The list then begins at the third field of the line, which puts fields 14 and 15 at
  // indexes 11 and 12.
  const QList<QByteArray> fields = line.sliced(line.lastIndexOf(')') + 2).split(' ');
  const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();  // utime, stime
  return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  // The index is cut down, not interpolated: p99 of 40 entries is 39.6, so entry 39, the largest.
  // The min keeps p = 1 inside the list.
  return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

void print(const char* what, int connections, const Result& result, double cpuMs = -1) {
  std::printf("server_load: %-40s %d conn %7.0f req/s  p50 %7.2f ms  p99 %7.2f ms", what, connections,
              double(result.requests) / result.seconds, percentile(result.latenciesMs, 0.50),
              percentile(result.latenciesMs, 0.99));
  // A negative cpuMs means not measured. 2,000 ms over 10,000 requests prints as 200 us; the max
  // avoids dividing by zero.
  if (cpuMs >= 0) std::printf("  server CPU %6.0f us/req", cpuMs * 1000.0 / double(std::max(1L, result.requests)));
  std::printf("  (%ld requests, %ld failed)\n", result.requests, result.failures);
}

// A run with the server's CPU time per request beside it.
void measure(const char* what, qint64 pid, quint16 port, const std::string& request, double seconds) {
  // Read right around the load, so the difference covers all the server did in that time.
  const double before = serverCpuMs(pid);
  const Result result = load(port, 8, request, seconds);
  print(what, 8, result, serverCpuMs(pid) - before);
}

// 10,000 customers of the salon and a crowded day on its calendar.
bool addFixtures(const QString& file) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fixtures"));
  db.setDatabaseName(file);
  if (!db.open()) return false;
  // One transaction for all rows; otherwise SQLite would commit each of the 10,000 inserts on its
  // own, which is far slower.
  bool ok = db.transaction();
  {
    const QStringList first = {"Ayşe", "Mehmet", "Elif", "Can", "Zeynep", "Burak", "Selin", "Oğuz", "Merve", "Emre"};
    const QStringList last = {"Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Yıldız", "Aydın", "Öztürk", "Arslan", "Koç"};
    QSqlQuery customer(db);
    customer.prepare(QStringLiteral("INSERT INTO customers (firm_id, full_name, phone) VALUES (1, :name, :phone)"));
    for (int i = 0; i < kCustomers && ok; ++i) {
      // Row 1234 becomes "Zeynep Şahin 1234": the last digit picks the first name, the tens digit
      // the last name.
      customer.bindValue(QStringLiteral(":name"), QStringLiteral("%1 %2 %3").arg(first[i % 10], last[(i / 10) % 10]).arg(i));
      customer.bindValue(QStringLiteral(":phone"), QStringLiteral("0532 %1").arg(i, 7, 10, QLatin1Char('0')));
      ok = customer.exec();
    }
    QSqlQuery staff(QStringLiteral("SELECT id FROM staff WHERE firm_id = 1 AND can_take_appointments = 1"), db);
    QList<int> staffIds;
    while (staff.next()) staffIds << staff.value(0).toInt();
    QSqlQuery appointment(db);
    appointment.prepare(QStringLiteral(
        "INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at, status, price_kurus,"
        " notes) VALUES (1, :customer, :staff, 1, :starts, :ends, 'confirmed', 35050, 'Kısa not')"));
    for (int i = 0; i < kDayAppointments && ok && !staffIds.isEmpty(); ++i) {
      // Fills a half hour across all staff before moving on, so nobody is booked twice at once.
      // With 4 staff, i = 9 lands at 10:00 with the second of them.
      const int minute = 9 * 60 + (i / int(staffIds.size())) * 30;
      const auto at = [](int m) { return QStringLiteral("%1 %2:%3:00").arg(kDay).arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')); };
      appointment.bindValue(QStringLiteral(":customer"), 1 + i);
      appointment.bindValue(QStringLiteral(":staff"), staffIds[i % staffIds.size()]);
      appointment.bindValue(QStringLiteral(":starts"), at(minute));
      appointment.bindValue(QStringLiteral(":ends"), at(minute + 30));
      ok = appointment.exec();
    }
    if (!ok) std::fprintf(stderr, "server_load: fixtures failed: %s\n", qPrintable(customer.lastError().text()));
  }
  ok = ok && db.commit();
  db.close();
  // Qt wants no handle or query left on a connection when it is removed; the queries went with the
  // block above.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("bench-fixtures"));
  return ok;
}

std::string tokenOf(quint16 port) {
  const StandInReply reply = StandInServer::exchange(
      "POST", QUrl(QStringLiteral("http://127.0.0.1:%1/api/auth/login").arg(port)),
      R"({"username":"demo","password":"demo12345"})");
  return reply.text("token").toStdString();
}

// The day at 8 connections, the server and the bare HTTP layer with the same reply in turns.
bool againstBareLayer(quint16 port, const std::string& token, const std::string& day, double seconds,
                      const QString& bodyFile) {
  const StandInReply reply = StandInServer::exchange(
      "GET", QUrl(QStringLiteral("http://127.0.0.1:%1/api/appointments?from=%2&to=%2").arg(port).arg(kDay)), {},
      QString::fromStdString(token));
  QFile body(bodyFile);
  // The bare layer serves this file, so both sides send equal bodies; a short write would spoil
  // that and counts as failure.
  if (!reply.answered || !body.open(QIODevice::WriteOnly) || body.write(reply.body) != reply.body.size()) return false;
  body.close();
  QProcess bare;
  bare.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bare_http"), {bodyFile});
  if (!bare.waitForReadyRead(15000)) {
    std::fprintf(stderr, "server_load: the bare HTTP layer did not start\n");
    return false;
  }
  // The port is the second word of the first line the child prints, which is why the start is
  // awaited by its output.
  const auto barePort = quint16(QString::fromUtf8(bare.readLine()).section(QLatin1Char(' '), 1).trimmed().toUInt());
  // Warms the bare layer up too, as main has already done for the server.
  load(barePort, 8, day, 0.5);
  std::vector<double> ratios;
  double served = 0, reference = 0;
  // Short runs in turns let a slow spell of the machine touch both sides. At 4 seconds each run
  // takes 2, about 12 in all.
  for (int round = 0; round < 3; ++round) {
    const Result b = load(barePort, 8, day, seconds / 2);
    const Result s = load(port, 8, day, seconds / 2);
    reference += double(b.requests) / b.seconds;
    served += double(s.requests) / s.seconds;
    // Kept per round only for the printed spread; the headline ratio comes from the sums.
    ratios.push_back((double(s.requests) / s.seconds) / (double(b.requests) / b.seconds));
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("server_load: the day of 40 at 8 connections: %.0f req/s, the bare HTTP layer %.0f req/s with the "
              "same %lld bytes, ratio %.2f (rounds %.2f-%.2f; target >= 0.7)\n",
              served / 3, reference / 3, static_cast<long long>(reply.body.size()), served / reference, ratios.front(),
              ratios.back());
  bare.kill();
  bare.waitForFinished(5000);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = qEnvironmentVariable("TENVALO_BENCH_SECONDS", QStringLiteral("4")).toDouble();
  // Declared before the server, so the directory is removed only after the server object is gone.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
  {
    // A first run puts the demo data into the file. Its scope closes before addFixtures writes to
    // the same database.
    StandInProcess seeding({QStringLiteral("--db"), file, QStringLiteral("--seed"), QStringLiteral("demo")});
    if (!seeding.start()) {
      std::fprintf(stderr, "server_load: the server did not start: %s\n", qPrintable(seeding.standardError()));
      return 1;
    }
  }
  if (!addFixtures(file)) return 1;

  StandInProcess server({QStringLiteral("--db"), file});
  if (!server.start()) {
    std::fprintf(stderr, "server_load: the server did not start again\n");
    return 1;
  }
  const quint16 port = server.port();
  const std::string token = tokenOf(port);
  if (token.empty()) {
    std::fprintf(stderr, "server_load: cannot sign in\n");
    return 1;
  }

  const std::string day = getRequest(std::string("/api/appointments?from=") + kDay + "&to=" + kDay, token);
  // Finds 1230 to 1239: the number must start with 12, and Şahin needs a 3 in the tens place.
  const std::string customers = getRequest("/api/customers?q=%C5%9Fahin+12", token);  // "şahin 12": 10 found
  const std::string manyCustomers = getRequest("/api/customers?q=demir", token);     // 1,000 found
  const qint64 pid = server.processId();
  load(port, 8, day, 0.5);  // warm up the server's threads and caches
  if (!againstBareLayer(port, token, day, seconds, dir.filePath(QStringLiteral("day.json")))) return 1;
  measure("GET /appointments, a day of 40", pid, port, day, seconds);
  measure("GET /customers?q=şahin 12 (10 of 10,000)", pid, port, customers, seconds);
  measure("GET /customers?q=demir (1,000 of 10,000)", pid, port, manyCustomers, seconds);
  measure("POST /auth/login", pid, port, signInRequest(), seconds);

  std::atomic<bool> signInsDone{false};
  // Written by the background thread, so it may be read only after the join.
  Result signIns;
  std::thread background([&] {
    signIns = load(port, 8, signInRequest(), seconds);
    signInsDone = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the sign-ins get going
  // The flag ends this run once the sign-ins are over, so that its latencies are those under load.
  const Result me = load(port, 1, getRequest("/api/auth/me", token), seconds, &signInsDone);
  background.join();
  // Printed without CPU time, as the server's total would mix both loads.
  print("GET /auth/me while eight sign-ins run", 1, me);
  print("  (the eight sign-ins meanwhile)", 8, signIns);
  return 0;
}
