// The floor of a list benchmark, in a process of its own so that neither the page's heap nor its
// list weighs on it: the page's request sent by the app's client and its reply parsed into a tree.
//   list_floor BASE_URL TOKEN TARGET...   (each TARGET a path with its encoded query)
// Reads commands on stdin, one a line, and answers each with one line:
//   "fetch I"  fetched and parsed once:     "fetch-ms X rows N" (N: entries of the longest list)
//   "parse I"  the reply fetched once, then parsed several times, medians:
//              "tree-ms X fast-ms Y bytes B" (the app's tree, and simdjson's DOM as a fast reader)
#include "services/api_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

size_t longestList(const Json& reply) {
  size_t longest = 0;
  if (reply.is_object())
    for (const auto& [key, value] : reply.items())
      if (value.is_array()) longest = std::max(longest, value.size());
  return longest;
}

// The reply's bytes as the client would receive them, for timing the parse alone.
QByteArray fetchRaw(const ApiClient& client, const QString& target) {
  QNetworkAccessManager network;
  QNetworkRequest request(client.uri(target, std::nullopt));
  for (const auto& [name, value] : client.headers()) request.setRawHeader(name, value);
  request.setRawHeader("Accept", "application/json");
  QNetworkReply* reply = network.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "list_floor BASE_URL TOKEN TARGET...\n");
    return 2;
  }
  ApiClient client(args[2], args[1], 60000);
  const QStringList targets = args.mid(3);
  simdjson::dom::parser fast;

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    int index = -1;
    words >> command >> index;
    if (index < 0 || index >= targets.size()) {
      std::printf("error no such request\n");
    } else if (command == "fetch") {
      QElapsedTimer timer;
      timer.start();
      try {
        const Json reply = QCoro::waitFor(client.get(&app, targets[index]));
        const double ms = msSince(timer);
        std::printf("fetch-ms %.3f rows %zu\n", ms, longestList(reply));
      } catch (const std::exception& e) {
        std::printf("error %s\n", e.what());
      }
    } else if (command == "parse") {
      const QByteArray body = fetchRaw(client, targets[index]);
      std::vector<double> tree, simd;
      for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
          const Json parsed = ApiClient::parse(200, "application/json", body);
          tree.push_back(msSince(timer));
        }
        timer.start();
        const auto parsed = fast.parse(body.constData(), size_t(body.size()));
        simd.push_back(msSince(timer));
        if (parsed.error()) std::fprintf(stderr, "list_floor: %s\n", simdjson::error_message(parsed.error()));
      }
      std::printf("tree-ms %.3f fast-ms %.3f bytes %lld\n", median(tree), median(simd), static_cast<long long>(body.size()));
    } else {
      std::printf("error unknown command\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
