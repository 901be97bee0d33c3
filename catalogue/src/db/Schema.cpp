/*
 * Brings the tables and indexes of an SQLite file in line with a declared Schema. For each table,
 * sync_schema reads the stored columns and then creates the table, adds columns, rebuilds it
 * through a backup table that receives the rows, or leaves it alone when nothing differs. Indexes
 * follow, and one transaction covers it all. once_per_path lets callers run such work a single
 * time per path.
 */
#include "db/Schema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace lumidrex::platform::db {
namespace {

const char* type_name(Type type) {
  switch (type) {
    case Type::integer:
      return "INTEGER";
    case Type::text:
      return "TEXT";
    case Type::blob:
      return "BLOB";
  }
  return "BLOB";
}

const char* zero_literal(Type type) {
  switch (type) {
    case Type::integer:
      return "0";
    case Type::text:
      return "''";
    case Type::blob:
      return "x''";
  }
  return "0";
}

std::string upper(std::string text) {
  // toupper is undefined for negative values, hence the unsigned char. SQLite keeps a type as it
  // was declared, so a stored "integer" has to compare equal to INTEGER.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

struct StoredColumn {
  std::string name;
  std::string type;
  bool not_null = false;
  bool primary_key = false;
};

std::vector<StoredColumn> stored_columns(SQLite::Database& database, const std::string& table) {
  SQLite::Statement query(database, R"(SELECT "name", "type", "notnull", "pk" FROM pragma_table_info(?))");
  query.bind(1, table);
  std::vector<StoredColumn> columns;
  while (query.executeStep()) {
    columns.push_back({query.getColumn(0).getString(), upper(query.getColumn(1).getString()),
                       query.getColumn(2).getInt() != 0, query.getColumn(3).getInt() != 0});
  }
  return columns;
}

const StoredColumn* find(const std::vector<StoredColumn>& columns, const std::string& name) {
  for (const auto& c : columns) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

bool matches(const StoredColumn& stored, const ColumnSpec& column) {
  return stored.type == type_name(column.type) && stored.not_null && stored.primary_key == column.primary_key;
}

// A column that ALTER TABLE ADD COLUMN can add to a table with rows.
bool addable(const ColumnSpec& column) {
  // SQLite refuses to add a PRIMARY KEY or UNIQUE column this way, and a NOT NULL one needs a
  // non-null default.
  return !column.primary_key && !column.unique && column.default_value.has_value();
}

std::string column_sql(const ColumnSpec& column) {
  std::string sql = quote(column.name) + " " + type_name(column.type);
  if (column.primary_key) sql += " PRIMARY KEY";
  sql += " NOT NULL";
  if (column.unique) sql += " UNIQUE";
  if (column.default_value) sql += " DEFAULT " + std::to_string(*column.default_value);
  return sql;
}

void rebuild(SQLite::Database& database, const TableSpec& table, const std::vector<StoredColumn>& stored) {
  const std::string backup = table.name + "_backup";
  std::string targets, sources;
  auto add = [&](const std::string& target, const std::string& source) {
    if (!targets.empty()) {
      targets += ", ";
      sources += ", ";
    }
    targets += target;
    sources += source;
  };
  // A new column with a default, or a new integer key, is left out so that SQLite fills it. With
  // id (key), name and size (default 0) declared but name and age stored, only "name" is copied.
  for (const auto& column : table.columns) {
    if (find(stored, column.name)) {
      add(quote(column.name), quote(column.name));
    } else if (!column.default_value && !(column.primary_key && column.type == Type::integer)) {
      add(quote(column.name), zero_literal(column.type));
    }
  }
  database.exec("DROP TABLE IF EXISTS " + quote(backup));
  database.exec(create_table_sql(table, backup));
  if (!targets.empty()) {
    database.exec("INSERT INTO " + quote(backup) + " (" + targets + ") SELECT " + sources + " FROM " + quote(table.name));
  }
  database.exec("DROP TABLE " + quote(table.name));
  database.exec("ALTER TABLE " + quote(backup) + " RENAME TO " + quote(table.name));
}

void sync_table(SQLite::Database& database, const TableSpec& table) {
  const auto stored = stored_columns(database, table.name);
  if (stored.empty()) {
    database.exec(create_table_sql(table, table.name));
    return;
  }
  bool needs_rebuild = false;
  std::vector<const ColumnSpec*> missing;
  for (const auto& s : stored) {
    const auto declared = std::find_if(table.columns.begin(), table.columns.end(),
                                       [&](const ColumnSpec& c) { return c.name == s.name; });
    if (declared == table.columns.end() || !matches(s, *declared)) needs_rebuild = true;
  }
  for (const auto& column : table.columns) {
    if (!find(stored, column.name)) {
      missing.push_back(&column);
      if (!addable(column)) needs_rebuild = true;
    }
  }
  // A rebuild already creates the missing columns, so adding them afterwards would fail as
  // duplicates.
  if (needs_rebuild) {
    rebuild(database, table, stored);
    return;
  }
  for (const auto* column : missing) {
    database.exec("ALTER TABLE " + quote(table.name) + " ADD COLUMN " + column_sql(*column));
  }
}

}  // namespace

std::string quote(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) {
    // Doubling an inner quote keeps it inside the identifier: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string create_table_sql(const TableSpec& table, const std::string& as_name) {
  std::string sql = "CREATE TABLE " + quote(as_name) + " (";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i) sql += ", ";
    sql += column_sql(table.columns[i]);
  }
  return sql + ")";
}

std::string create_index_sql(const IndexSpec& index) {
  std::string sql = index.unique ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ";
  sql += quote(index.name) + " ON " + quote(index.table) + " (";
  for (std::size_t i = 0; i < index.columns.size(); ++i) {
    if (i) sql += ", ";
    sql += quote(index.columns[i]);
  }
  return sql + ")";
}

void sync_schema(SQLite::Database& database, const Schema& schema) {
  // IMMEDIATE takes the write lock before the columns are read, so no other connection can change
  // them in between. An exception skips the commit, and the destructor rolls back.
  SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
  for (const auto& table : schema.tables) sync_table(database, table);
  // Has to follow the tables, because a rebuild drops the old table together with its indexes.
  for (const auto& index : schema.indexes) database.exec(create_index_sql(index));
  transaction.commit();
}

void once_per_path(const std::string& path, const std::function<void()>& sync) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<std::once_flag>> flags;
  std::once_flag* flag = nullptr;
  {
    // The lock covers just the map lookup, so a slow sync holds up callers with the same path but
    // not the others. Entries are never erased, which keeps flag valid after the lock is released.
    std::lock_guard lock(mutex);
    auto& entry = flags[path];
    if (!entry) entry = std::make_unique<std::once_flag>();
    flag = entry.get();
  }
  std::call_once(*flag, sync);
}

}  // namespace lumidrex::platform::db
