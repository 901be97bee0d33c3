// Holds an exclusive lock on a database for a while: BEGIN EXCLUSIVE, write the ready file,
// sleep, COMMIT. Usage: sqlite_lock_holder <database> <hold milliseconds> <ready file>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sqlite_lock_holder <database> <hold ms> <ready file>\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
  if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return 1;
  if (FILE* ready = std::fopen(argv[3], "w")) {
    std::fclose(ready);
  } else {
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return 1;
  sqlite3_close(db);
  return 0;
}
