// Query parameters of a server call, in the order they are written.
#pragma once

#include <QString>

#include <utility>
#include <vector>

using Query = std::vector<std::pair<QString, QString>>;
