// Maps SQLite result codes and errno values to the layer's error codes (error.h).
#pragma once

struct sqlite3;

namespace talvex::files {

class Session;

int code_of_errno(int err);
int code_of_sqlite(int rc, int sys_errno);
// Sets the session's error from a failed SQLite call on db (which may be null).
void set_sqlite_error(Session& session, sqlite3* db, int rc);

}  // namespace talvex::files
