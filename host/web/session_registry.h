#pragma once
// The web sessions every server holds, listed in the database (table QXWEBSES), so that a
// command run anywhere can end a user's sessions and say how many it ended, and the access
// stamps by which a server sees that a user's access changed under a live session (a password
// changed, the user disabled, the administrator flag taken away), by a command or by hand.
//
// A server lists a session when it begins and unlists it when it ends; it keeps its rows
// fresh, so that rows a server left when it died are not counted as live.
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform::db {
class Database;
}

namespace host::web {

// Rows not kept fresh for this long belong to a server that is gone.
inline constexpr std::chrono::seconds kListFresh{180};
inline constexpr std::chrono::seconds kListRefresh{60};

long long epoch_seconds();

void create_session_list(platform::db::Database& db);
void list_session(platform::db::Database& db, const std::string& id, const std::string& user,
                  const std::string& server);
void unlist_session(platform::db::Database& db, const std::string& id);
// The ids of the server's sessions still listed.
std::set<std::string> listed_sessions(platform::db::Database& db, const std::string& server);
// Marks the server's rows fresh and drops rows no server kept fresh for a day.
void refresh_session_list(platform::db::Database& db, const std::string& server);
// Unlists every session of the user and returns how many of them were live; their servers
// end them within a second or two.
long end_listed_sessions(platform::db::Database& db, const std::string& user);

// A digest of what a user's access is made of: password hash, active and administrator
// flags. Empty for a user that does not exist.
std::string access_stamp(platform::db::Database& db, const std::string& user);
// The same for several users at once, by user code.
std::map<std::string, std::string> access_stamps(platform::db::Database& db,
                                                 const std::vector<std::string>& users);

}  // namespace host::web
