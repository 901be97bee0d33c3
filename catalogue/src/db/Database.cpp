/*
 * Opens SQLite connections; a missing file is created for writing but makes a read-only open
 * throw.
 */
#include "db/Table.h"

namespace lumidrex::platform::db {

SQLite::Database open_database(const std::string& path, bool read_only) {
  const int flags = read_only ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
  return SQLite::Database(path, flags, kBusyTimeoutMs);
}

}  // namespace lumidrex::platform::db
