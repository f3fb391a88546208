// Signed-in sessions for view tests: against a scripted server, or as the demo user of the stand-in.
#pragma once

#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace testenv {

inline const QString kDemoPassword = QStringLiteral("demo12345");

// The one call a test means to time out. From now on auth's client times out after 300 ms, until a
// request to method and path reaches the server: that one is answered too late (reply, 1.5 s on),
// and the calls after it have the app's time-out again, so a loaded machine cannot time them out.
inline void timeOutNextCall(FakeHttpServer& server, AuthService& auth, const QByteArray& method, const QByteArray& path,
                            FakeReply reply = {}) {
  auth.client().setTimeoutMs(300);
  reply.delayMs = 1500;
  server.onDynamic(method, path, [&auth, reply](const LoggedRequest&) {
    auth.client().setTimeoutMs(ApiClient::kDefaultTimeoutMs);
    return reply;
  });
}

// A session signed in against a scripted server whose sign-in answers the given user and firm.
struct FakeSession {
  explicit FakeSession(const QByteArray& fullName = R"("Ece Yılmaz")",
                       const QByteArray& firm = R"({"name":"Ece Kuaför"})") {
    server.onJson("POST", "/api/auth/login",
                  R"({"success":true,"token":"session-token","user":{"id":7,"username":"ece","full_name":)" + fullName +
                      R"(},"firm":)" + firm + "}");
    auth = sandbox.auth(server.baseUrl());
    if (!await(auth->login("ece", "secret"))) qFatal("sign-in failed");
    server.clearLog();
  }
  ~FakeSession() { settle(); }
  Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
};

// A session of the demo user (or another seeded one) against the real stand-in server.
struct DemoSession {
  explicit DemoSession(const QString& username = QStringLiteral("demo"), int timeoutMs = ApiClient::kDefaultTimeoutMs)
      : auth(sandbox.auth(server.baseUrl(), timeoutMs)) {
    if (!await(auth->login(username, kDemoPassword))) qFatal("demo sign-in failed");
  }
  ~DemoSession() { settle(); }
  StandInServer server;
  Sandbox sandbox;
  std::unique_ptr<AuthService> auth;
};

}  // namespace testenv
