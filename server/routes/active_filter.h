#pragma once

#include <optional>

namespace tenvalo::server {

class Request;

// The list filter "active": absent or empty lists everything, 1 the active records, 0 the passive
// ones; anything else is refused.
std::optional<bool> activeFilter(const Request& req);

}  // namespace tenvalo::server
