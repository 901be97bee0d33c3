#pragma once
// Table and index declarations of a profile database and the synchronisation that brings
// an existing file up to them while keeping its rows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace lumidrex::platform::db {

enum class Type { integer, text, blob };

// Every column is NOT NULL.
struct ColumnSpec {
  std::string name;
  Type type = Type::integer;
  bool primary_key = false;
  bool unique = false;
  std::optional<std::int64_t> default_value;  // integer defaults only
};

struct TableSpec {
  std::string name;
  std::vector<ColumnSpec> columns;
};

struct IndexSpec {
  std::string name;
  std::string table;
  std::vector<std::string> columns;
  bool unique = false;
};

struct Schema {
  std::vector<TableSpec> tables;
  std::vector<IndexSpec> indexes;
};

// SQL text of the declarations. Names are the declared constants, always quoted.
std::string quote(const std::string& name);
std::string create_table_sql(const TableSpec& table, const std::string& as_name);
std::string create_index_sql(const IndexSpec& index);

// In one transaction: creates missing tables; adds missing columns that have a default;
// rebuilds a table whose columns differ otherwise (name, type, NOT NULL or primary key),
// copying the columns it shares with the declaration (a new NOT NULL column without a
// default takes 0, '' or an empty blob; a new integer key is assigned); then creates
// missing indexes. Throws the SQLite wrapper's exception on failure (nothing is changed).
void sync_schema(SQLite::Database& database, const Schema& schema);

// Runs sync at most once per database path in this process. sync must not throw.
void once_per_path(const std::string& path, const std::function<void()>& sync);

}  // namespace lumidrex::platform::db
