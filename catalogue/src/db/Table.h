#pragma once
// Typed rows over a declared table: each field ties a column declaration to a member of the
// row record. Statements are built from the declared names only; every value is bound.

#include <SQLiteCpp/SQLiteCpp.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/Schema.h"

namespace lumidrex::platform::db {

using Blob = std::vector<std::uint8_t>;

// Connection to a database file, with a busy timeout so that a lock held by another
// process is waited for instead of failing at once.
inline constexpr int kBusyTimeoutMs = 5000;
SQLite::Database open_database(const std::string& path, bool read_only);

// Binding of one value; unsigned 64-bit values are stored as the signed integer with the same bits.
inline void bind_value(SQLite::Statement& s, int i, const std::string& v) { s.bind(i, v); }
inline void bind_value(SQLite::Statement& s, int i, const char* v) { s.bind(i, std::string(v)); }
inline void bind_value(SQLite::Statement& s, int i, const Blob& v) {
  static const std::uint8_t empty = 0;
  s.bind(i, v.empty() ? static_cast<const void*>(&empty) : v.data(), static_cast<int>(v.size()));
}
inline void bind_value(SQLite::Statement& s, int i, std::int32_t v) { s.bind(i, v); }
inline void bind_value(SQLite::Statement& s, int i, std::int64_t v) { s.bind(i, v); }
inline void bind_value(SQLite::Statement& s, int i, std::uint64_t v) { s.bind(i, std::bit_cast<std::int64_t>(v)); }
inline void bind_value(SQLite::Statement& s, int i, bool v) { s.bind(i, static_cast<std::int32_t>(v ? 1 : 0)); }

template <class... Args>
void bind_all(SQLite::Statement& statement, const Args&... args) {
  int i = 0;
  (bind_value(statement, ++i, args), ...);
}

// Runs one statement with bound values; returns the number of changed rows.
template <class... Args>
int execute(SQLite::Database& database, const std::string& sql, const Args&... args) {
  SQLite::Statement statement(database, sql);
  bind_all(statement, args...);
  return statement.exec();
}

template <class Row>
using Member = std::variant<std::string Row::*, Blob Row::*, std::int32_t Row::*, std::int64_t Row::*, std::uint64_t Row::*,
                            bool Row::*>;

template <class Row>
struct Field {
  ColumnSpec column;
  Member<Row> member;
  bool assigned_by_sqlite = false;  // left out of inserts (an INTEGER PRIMARY KEY)
};

template <class Row>
class Table {
 public:
  Table(std::string name, std::vector<Field<Row>> fields) : name_(std::move(name)), fields_(std::move(fields)) {}

  const std::string& name() const { return name_; }

  TableSpec spec() const {
    TableSpec table{name_, {}};
    for (const auto& f : fields_) table.columns.push_back(f.column);
    return table;
  }

  // Rows WHERE where ORDER BY order; where and order are fixed SQL with "?" for args.
  template <class... Args>
  std::vector<Row> select(SQLite::Database& database, std::string_view where, std::string_view order,
                          const Args&... args) const {
    std::string sql = "SELECT " + column_list(false) + " FROM " + quote(name_);
    if (!where.empty()) sql.append(" WHERE ").append(where);
    if (!order.empty()) sql.append(" ORDER BY ").append(order);
    SQLite::Statement statement(database, sql);
    bind_all(statement, args...);
    std::vector<Row> rows;
    while (statement.executeStep()) {
      Row row{};
      for (std::size_t i = 0; i < fields_.size(); ++i) read(statement.getColumn(static_cast<int>(i)), fields_[i].member, row);
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // INSERT (or INSERT OR REPLACE) of the row; returns the new rowid.
  std::int64_t insert(SQLite::Database& database, const Row& row, bool replace) const {
    std::string sql = replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
    sql += quote(name_) + " (" + column_list(true) + ") VALUES (";
    int n = 0;
    for (const auto& f : fields_) {
      if (f.assigned_by_sqlite) continue;
      sql += n++ ? ", ?" : "?";
    }
    sql += ")";
    SQLite::Statement statement(database, sql);
    int i = 0;
    for (const auto& f : fields_) {
      if (!f.assigned_by_sqlite) bind_member(statement, ++i, f.member, row);
    }
    statement.exec();
    return database.getLastInsertRowid();
  }

  // UPDATE of every other column of the row with the row's primary key.
  int update(SQLite::Database& database, const Row& row) const {
    std::string sql = "UPDATE " + quote(name_) + " SET ";
    const Field<Row>* key = nullptr;
    int n = 0;
    for (const auto& f : fields_) {
      if (f.column.primary_key) {
        key = &f;
        continue;
      }
      sql += (n++ ? ", " : "") + quote(f.column.name) + " = ?";
    }
    sql += " WHERE " + quote(key->column.name) + " = ?";
    SQLite::Statement statement(database, sql);
    int i = 0;
    for (const auto& f : fields_) {
      if (!f.column.primary_key) bind_member(statement, ++i, f.member, row);
    }
    bind_member(statement, ++i, key->member, row);
    return statement.exec();
  }

 private:
  std::string column_list(bool for_insert) const {
    std::string list;
    for (const auto& f : fields_) {
      if (for_insert && f.assigned_by_sqlite) continue;
      if (!list.empty()) list += ", ";
      list += quote(f.column.name);
    }
    return list;
  }

  static void bind_member(SQLite::Statement& statement, int i, const Member<Row>& member, const Row& row) {
    std::visit([&](auto pointer) { bind_value(statement, i, row.*pointer); }, member);
  }

  static void read(const SQLite::Column& column, const Member<Row>& member, Row& row) {
    std::visit(
        [&](auto pointer) {
          using T = std::remove_cvref_t<decltype(row.*pointer)>;
          if constexpr (std::is_same_v<T, std::string>) {
            row.*pointer = column.getString();
          } else if constexpr (std::is_same_v<T, Blob>) {
            const auto* data = static_cast<const std::uint8_t*>(column.getBlob());
            row.*pointer = data ? Blob(data, data + column.getBytes()) : Blob();
          } else if constexpr (std::is_same_v<T, bool>) {
            row.*pointer = column.getInt64() != 0;
          } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            row.*pointer = std::bit_cast<std::uint64_t>(column.getInt64());
          } else {
            row.*pointer = static_cast<T>(column.getInt64());
          }
        },
        member);
  }

  std::string name_;
  std::vector<Field<Row>> fields_;
};

// Values of one column of the rows WHERE where (fixed SQL with "?" for args).
template <class... Args>
std::vector<std::string> select_texts(SQLite::Database& database, const std::string& sql, const Args&... args) {
  SQLite::Statement statement(database, sql);
  bind_all(statement, args...);
  std::vector<std::string> values;
  while (statement.executeStep()) values.push_back(statement.getColumn(0).getString());
  return values;
}

}  // namespace lumidrex::platform::db
