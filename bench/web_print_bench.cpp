// The endpoint for web pages timed against the watched folder and `lp -o raw`, with a plain HTTP
// client that keeps its connection, as a page's fetch does:
//   web_print_bench latency RUNS JOBS_DIR SPOOL_DIR PRINTER ORIGIN
//       a 4 KiB label, job after job, each way in turn: a ticket renamed into the watched folder,
//       the label posted to the endpoint, lp, on PRINTER-watch, PRINTER-web and PRINTER-lp; each
//       until the print service has the document.
//       Prints "median_us p90_us" for the watched folder, the endpoint, lp, then the endpoint's
//       answer (201), then the waits that gave up.
//   web_print_bench crowd web|watch COUNT CLIENTS JOBS_DIR SPOOL_DIR PRINTER ORIGIN RUN_LOG
//       COUNT labels, each with a serial of its own, from CLIENTS clients at once (web) or renamed
//       into the watched folder one after another (watch), each client's (or every CLIENTS-th)
//       on a printer of its own, PRINTER0 and on. Prints the microseconds until all were accepted
//       (answered 201; listed in the run log), until the print service had all of their
//       documents, the documents taken and the jobs refused.
//   web_print_bench printed COUNT OUT_DIR
//       waits (at most 120 s) until OUT_DIR and the folders in it hold COUNT captured jobs, then
//       counts how often each serial printed. Prints "once twice_or_more missing".
//   web_print_bench idle COUNT ORIGIN
//       opens COUNT connections, each after one whole request and its answer, prints "ready"
//       and holds them until its input ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

inline constexpr int kPort = 37052;
inline constexpr std::size_t kLabelBytes = 4096;

long Micros(Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

long Percentile(std::vector<long> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * (values.size() - 1))];
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A label of kLabelBytes whose first line names its serial.
std::string Label(int serial) {
  std::string label = "Bench label " + std::to_string(serial) + "\n";
  label.resize(kLabelBytes, 'L');
  return label;
}

// The print service's spool folder, watched for documents taken (a file whose name starts with
// "d" closed after writing), and the jobs folder for files deleted.
class Watch {
 public:
  Watch(const std::string& spool, const std::string& jobs) {
    fd_ = inotify_init1(IN_CLOEXEC);
    spool_ = inotify_add_watch(fd_, spool.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    if (!jobs.empty()) jobs_ = inotify_add_watch(fd_, jobs.c_str(), IN_DELETE);
  }
  bool Ok() const { return fd_ >= 0 && spool_ >= 0 && jobs_ >= 0; }

  // Waits until count documents more are taken, at most bound; false when they did not come.
  bool Documents(int count, std::chrono::seconds bound = std::chrono::seconds(30)) {
    return Until(bound, [&](int wd, uint32_t mask, const std::string& name) {
      if (wd == spool_ && (mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) && name[0] == 'd' &&
          seen_.insert(name).second)
        --count;
      if (wd == jobs_ && (mask & IN_DELETE)) deleted_.insert(name);
      return count <= 0;
    });
  }
  // Waits until the file named gone is deleted from the jobs folder (or was, since the last
  // wait), at most 30 s.
  bool Deleted(const std::string& gone) {
    const auto seen = [&](int wd, uint32_t mask, const std::string& name) {
      if (wd == spool_ && (mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) && name[0] == 'd')
        seen_.insert(name);
      if (wd == jobs_ && (mask & IN_DELETE)) deleted_.insert(name);
      return deleted_.contains(gone);
    };
    const bool done = deleted_.contains(gone) || Until(std::chrono::seconds(30), seen);
    deleted_.erase(gone);
    return done;
  }

 private:
  template <typename Seen>
  bool Until(std::chrono::seconds bound, Seen seen) {
    const auto end = Clock::now() + bound;
    alignas(inotify_event) char buffer[64 * 1024];
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) continue;
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) continue;
      bool done = false;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0) continue;
        if (seen(event->wd, event->mask, std::string(event->name))) done = true;
      }
      if (done) return true;
    }
    return false;
  }

  int fd_ = -1, spool_ = -1, jobs_ = 0;
  std::set<std::string> seen_;     // a document is counted once, however often it is closed
  std::set<std::string> deleted_;  // files deleted from the jobs folder, not yet waited for
};

// A connection to the endpoint, kept from request to request.
class Client {
 public:
  explicit Client(std::string origin) : origin_(std::move(origin)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval bound{30, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  bool Ok() const { return fd_ >= 0; }

  // Sends the job; its bytes as the body.
  bool SendJob(const std::string& printer, const std::string& bytes) {
    return Send("POST /v1/jobs HTTP/1.1\r\nHost: 127.0.0.1:37052\r\nOrigin: " + origin_ +
                "\r\nContent-Type: application/octet-stream\r\nQuillaven-Printer: " + printer +
                "\r\nQuillaven-Name: Bench\r\nContent-Length: " + std::to_string(bytes.size()) +
                "\r\n\r\n" + bytes);
  }
  bool SendGet(const std::string& path) {
    return Send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:37052\r\nOrigin: " + origin_ +
                "\r\n\r\n");
  }
  // Reads one answer; its status (0 when none came) and body.
  int Answer(std::string& body) {
    std::size_t head;
    while ((head = in_.find("\r\n\r\n")) == std::string::npos)
      if (!Fill()) return 0;
    const std::string header = in_.substr(0, head);
    int status = 0;
    std::sscanf(header.c_str(), "HTTP/1.1 %d", &status);
    std::size_t length = 0;
    std::string lower = header;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    const auto at = lower.find("content-length:");
    if (at != std::string::npos) length = std::stoul(lower.substr(at + 15));
    while (in_.size() < head + 4 + length)
      if (!Fill()) return 0;
    body = in_.substr(head + 4, length);
    in_.erase(0, head + 4 + length);
    return status;
  }

 private:
  bool Send(const std::string& text) {
    for (std::size_t sent = 0; sent < text.size();) {
      const ssize_t wrote = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) return false;
      sent += static_cast<std::size_t>(wrote);
    }
    return true;
  }
  bool Fill() {
    char buffer[4096];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    in_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  int fd_ = -1;
  std::string origin_;
  std::string in_;
};

// The id in an answer's JSON body ({"id":"...",...}); empty without one.
std::string IdOf(const std::string& body) {
  const auto at = body.find("\"id\":\"");
  if (at == std::string::npos) return {};
  const auto end = body.find('"', at + 6);
  return body.substr(at + 6, end - at - 6);
}

// A watched folder's ticket for the data file data, written beside it under a temporary name.
void WriteTicket(const std::string& ticket, const std::string& data, const std::string& printer) {
  Write(ticket, "file=" + data + "\nname=Bench\nprinter=" + printer + "\ncopies=1\n");
}

// Each way prints on a printer of its own (PRINTER-watch, PRINTER-web, PRINTER-lp), and the two
// ways through the program take turns to go first, so each job finds its printer idle and neither
// way always follows the other.
int Latency(int runs, const std::string& jobs, const std::string& spool, const std::string& printer,
            const std::string& origin) {
  Watch watch(spool, jobs);
  Client client(origin);
  if (!watch.Ok() || !client.Ok()) return 2;
  std::vector<long> watched, web, answered, lp;
  int failed = 0;
  const std::string bytes = Label(0);
  for (int run = 0; run < runs; ++run) {
    const std::string data = "b" + std::to_string(run) + ".prn";
    std::string webData;
    // The watched folder: the ticket renamed in until its document is taken.
    const auto byWatch = [&] {
      Write(jobs + "/" + data, bytes);
      WriteTicket(jobs + "/.ticket.tmp", jobs + "/" + data, printer + "-watch");
      const auto start = Clock::now();
      fs::rename(jobs + "/.ticket.tmp", jobs + "/" + data + ".job");
      if (!watch.Documents(1)) ++failed;
      watched.push_back(Micros(Clock::now() - start));
    };
    // The endpoint: the label posted on the kept connection, its answer, its document taken.
    const auto byWeb = [&] {
      const auto start = Clock::now();
      std::string body;
      if (!client.SendJob(printer + "-web", bytes)) return false;
      if (const int status = client.Answer(body); status != 201) {
        std::fprintf(stderr, "the endpoint answered %d %s\n", status, body.c_str());
        return false;
      }
      answered.push_back(Micros(Clock::now() - start));
      if (!watch.Documents(1)) ++failed;
      web.push_back(Micros(Clock::now() - start));
      webData = "web-" + IdOf(body) + ".dat";
      return true;
    };
    if (run % 2 == 0) byWatch();
    if (!byWeb()) return 3;
    if (run % 2 == 1) byWatch();

    // lp with the same file, timed to the same moment.
    const std::string copy = jobs + "/../lp.prn";
    Write(copy, bytes);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
      std::freopen("/dev/null", "w", stdout);  // lp's "request id" line is not a figure
      execlp("lp", "lp", "-d", (printer + "-lp").c_str(), "-o", "raw", "-t", "Bench", copy.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (!watch.Documents(1)) ++failed;
    lp.push_back(Micros(Clock::now() - start));
    int status = 0;
    waitpid(child, &status, 0);
    // Both jobs printed and their files deleted: the station is idle again.
    if (!watch.Deleted(data)) ++failed;
    if (!watch.Deleted(webData)) ++failed;
  }
  std::printf("%ld %ld %ld %ld %ld %ld %ld %ld %d\n", Percentile(watched, 0.5),
              Percentile(watched, 0.9), Percentile(web, 0.5), Percentile(web, 0.9),
              Percentile(lp, 0.5), Percentile(lp, 0.9), Percentile(answered, 0.5),
              Percentile(answered, 0.9), failed);
  return 0;
}

// The "Add Job: " lines in the run log at log.
int JobsAdded(const std::string& log) {
  std::ifstream in(log);
  int added = 0;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("Add Job: ")) ++added;
  return added;
}

// Client (or ticket) c prints on PRINTER<c % clients>: one printer for each client, side by side.
int Crowd(const std::string& how, int count, int clients, const std::string& jobs,
          const std::string& spool, const std::string& printer, const std::string& origin,
          const std::string& log) {
  Watch watch(spool, "");
  if (!watch.Ok()) return 2;
  const auto printerOf = [&](int serial) { return printer + std::to_string(serial % clients); };
  std::atomic<int> refused{0};
  Clock::time_point start;
  long accepted = 0;
  if (how == "web") {
    std::vector<std::unique_ptr<Client>> connections;
    for (int c = 0; c < clients; ++c) {
      connections.push_back(std::make_unique<Client>(origin));
      if (!connections.back()->Ok()) return 2;
    }
    start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        Client& client = *connections[static_cast<std::size_t>(c)];
        std::string body;
        for (int serial = c; serial < count; serial += clients)
          if (!client.SendJob(printerOf(serial), Label(serial)) || client.Answer(body) != 201)
            ++refused;
      });
    for (auto& thread : threads) thread.join();
    accepted = Micros(Clock::now() - start);
  } else {
    // Every data file and ticket written first, the tickets beside the folder; then each renamed
    // in, one after another; accepted once the run log has listed them all.
    const std::string stage = jobs + "/../stage";
    fs::create_directories(stage);
    for (int serial = 0; serial < count; ++serial) {
      const std::string data = jobs + "/c" + std::to_string(serial) + ".prn";
      Write(data, Label(serial));
      WriteTicket(stage + "/c" + std::to_string(serial) + ".prn.job", data, printerOf(serial));
    }
    const int before = JobsAdded(log);
    start = Clock::now();
    for (int serial = 0; serial < count; ++serial) {
      const std::string name = "/c" + std::to_string(serial) + ".prn.job";
      fs::rename(stage + name, jobs + name);
    }
    const auto end = start + std::chrono::seconds(120);
    while (JobsAdded(log) - before < count && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    accepted = JobsAdded(log) - before < count ? -1 : Micros(Clock::now() - start);
  }
  const bool all = watch.Documents(count - refused, std::chrono::seconds(240));
  const long took = Micros(Clock::now() - start);
  std::printf("%ld %ld %d %d\n", accepted, took, all ? count - refused.load() : -1, refused.load());
  return 0;
}

int Printed(int count, const std::string& out) {
  const auto end = Clock::now() + std::chrono::seconds(120);
  std::vector<fs::path> captured;
  while (Clock::now() < end) {
    captured.clear();
    for (const auto& entry : fs::recursive_directory_iterator(out))
      if (entry.path().extension() == ".data") captured.push_back(entry.path());
    if (static_cast<int>(captured.size()) >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::map<int, int> times;
  for (const auto& path : captured) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    int serial = -1;
    if (std::sscanf(line.c_str(), "Bench label %d", &serial) == 1) ++times[serial];
  }
  int once = 0, more = 0, missing = 0;
  for (int serial = 0; serial < count; ++serial) {
    const int n = times.count(serial) ? times[serial] : 0;
    if (n == 1) ++once;
    if (n > 1) ++more;
    if (n == 0) ++missing;
  }
  std::printf("%d %d %d\n", once, more, missing);
  return 0;
}

int Idle(int count, const std::string& origin) {
  std::vector<std::unique_ptr<Client>> held;
  for (int c = 0; c < count; ++c) {
    held.push_back(std::make_unique<Client>(origin));
    std::string body;
    if (!held.back()->Ok() || !held.back()->SendGet("/v1/jobs/none") ||
        held.back()->Answer(body) == 0)
      return 2;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char ignored;
  while (read(0, &ignored, 1) > 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 6 && args[0] == "latency")
    return Latency(std::stoi(args[1]), args[2], args[3], args[4], args[5]);
  if (args.size() == 9 && args[0] == "crowd")
    return Crowd(args[1], std::stoi(args[2]), std::stoi(args[3]), args[4], args[5], args[6],
                 args[7], args[8]);
  if (args.size() == 3 && args[0] == "printed") return Printed(std::stoi(args[1]), args[2]);
  if (args.size() == 3 && args[0] == "idle") return Idle(std::stoi(args[1]), args[2]);
  std::fprintf(stderr, "usage: see the top of web_print_bench.cpp\n");
  return 2;
}
