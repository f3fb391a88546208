/*
 * Turns the ordered schema steps into migrations, one for each version, by calling the pieces of a
 * step in turn and joining their statements.
 */
#include "store/schema.h"

#include <stdexcept>

namespace tenvalo::server {

std::vector<Migration> schemaSteps(std::initializer_list<SchemaStep> steps) {
  std::vector<Migration> out;
  for (const SchemaStep& step : steps) {
    // After two accepted steps the next must be version 3; a gap, a repeat or a swap throws.
    const int expected = static_cast<int>(out.size()) + 1;
    if (step.version != expected)
      throw std::logic_error("schema step " + std::to_string(step.version) + " where " + std::to_string(expected) +
                             " was due");
    Migration migration{step.version, {}};
    for (SchemaPiece piece : step.pieces) migration.statements += piece();
    out.push_back(std::move(migration));
  }
  return out;
}

}  // namespace tenvalo::server
