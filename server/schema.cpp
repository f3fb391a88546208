#include "schema.h"

// Local wall-clock text, the form the client reads record times in.
#define LOCAL_NOW "(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))"

namespace tenvalo::server {

const std::vector<Migration> &migrations()
{
    static const std::vector<Migration> steps = {
        {1,
         {
             QStringLiteral("CREATE TABLE firms ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " name TEXT NOT NULL,"
                            " city TEXT NOT NULL DEFAULT '',"
                            " phone TEXT NOT NULL DEFAULT '',"
                            " email TEXT NOT NULL DEFAULT '',"
                            " address TEXT NOT NULL DEFAULT '',"
                            " sms_credit INTEGER NOT NULL DEFAULT 0,"
                            " whatsapp_credit INTEGER,"
                            " whatsapp_connected INTEGER NOT NULL DEFAULT 0,"
                            " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
             QStringLiteral("CREATE TABLE users ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " firm_id INTEGER REFERENCES firms(id) ON DELETE CASCADE,"
                            " username TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                            " password_hash TEXT NOT NULL,"
                            " full_name TEXT NOT NULL DEFAULT '',"
                            " role TEXT NOT NULL DEFAULT 'staff',"
                            " role_label TEXT NOT NULL DEFAULT '',"
                            " email TEXT UNIQUE COLLATE NOCASE,"
                            " phone TEXT NOT NULL DEFAULT '',"
                            " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
             QStringLiteral("CREATE INDEX users_firm ON users(firm_id)"),
             // Times of sessions and resets are seconds since the epoch: they are compared, never shown.
             QStringLiteral("CREATE TABLE sessions ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " token_hash TEXT NOT NULL UNIQUE,"
                            " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
                            " created_at INTEGER NOT NULL,"
                            " expires_at INTEGER NOT NULL,"
                            " revoked INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX sessions_user ON sessions(user_id)"),
             QStringLiteral("CREATE TABLE password_resets ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " token_hash TEXT NOT NULL UNIQUE,"
                            " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
                            " created_at INTEGER NOT NULL,"
                            " expires_at INTEGER NOT NULL,"
                            " used INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX password_resets_user ON password_resets(user_id)"),
         }},
    };
    return steps;
}

} // namespace tenvalo::server

#undef LOCAL_NOW
