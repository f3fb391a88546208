#pragma once

#include <QStringList>

#include <initializer_list>
#include <vector>

// Local wall-clock text, the form the client reads record times in: the default of a time column.
#define TENVALO_LOCAL_NOW "(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))"

namespace tenvalo::server {

// What one area adds to the schema in one step: SQL statements, one each. Each area's file
// defines its own (stockTables in stock_routes.cpp).
using SchemaPiece = QStringList (*)();

// A schema step as the database applies it: in one transaction, recorded by its version.
struct Migration {
  int version;
  QStringList statements;
};

// A step in the ordered list: its version and the areas' pieces, applied in the order named.
struct SchemaStep {
  int version;
  std::vector<SchemaPiece> pieces;
};

// The steps of the list with their pieces' statements. Versions count up by one from 1, so that two
// steps given the same version (say, by two areas added at once) stop the server at its start instead
// of one being skipped on databases that have the other.
std::vector<Migration> schemaSteps(std::initializer_list<SchemaStep> steps);

// The ordered list itself, beside the list of the areas' routes (routes/routes.cpp).
const std::vector<Migration>& migrations();

}  // namespace tenvalo::server
