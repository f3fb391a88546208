#pragma once

#include <QStringList>

#include <vector>

namespace tenvalo::server {

// A schema step. Append new steps with the next version; never edit an applied one.
struct Migration {
  int version;
  QStringList statements;  // one SQL statement each
};

const std::vector<Migration>& migrations();

}  // namespace tenvalo::server
