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
  explicit DemoSession(const QString& username = QStringLiteral("demo"), int timeoutMs = 3000)
      : auth(sandbox.auth(server.baseUrl(), timeoutMs)) {
    if (!await(auth->login(username, kDemoPassword))) qFatal("demo sign-in failed");
  }
  ~DemoSession() { settle(); }
  StandInServer server;
  Sandbox sandbox;
  std::unique_ptr<AuthService> auth;
};

}  // namespace testenv
