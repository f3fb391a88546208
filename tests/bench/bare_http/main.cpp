// bench_server_load's reference: Qt's HTTP layer alone on 127.0.0.1, answering every request with
// the bytes of a file (a reply of the stand-in) as JSON, without routing, session or database.
//   bare_http BODY_FILE   prints "port N" once it listens
#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>

#include <cstdio>

namespace {

class BareServer : public QAbstractHttpServer {
 public:
  explicit BareServer(QByteArray body) : body_(std::move(body)) {}

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    makeResponder(request, socket).write(body_, "application/json");
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override { socket->abort(); }

 private:
  QByteArray body_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QFile file(QCoreApplication::arguments().value(1));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "bare_http BODY_FILE\n");
    return 2;
  }
  BareServer server(file.readAll());
  auto* listener = new QTcpServer(&server);
  if (!listener->listen(QHostAddress::LocalHost, 0)) return 1;
  server.bind(listener);
  std::printf("port %d\n", int(listener->serverPort()));
  std::fflush(stdout);
  return QCoreApplication::exec();
}
