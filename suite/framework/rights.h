#pragma once
// Access to procedures: which users may run which procedure, and with which rights (table
// DER). Rights are given to a user or to a group; a user's own rights on a procedure take the
// place of its group's.
#include <string>

namespace suite {

// The four rights on a procedure, each 0 (not granted) or 1.
struct Rights {
  unsigned char add = 0;        // KTB:A_ADI
  unsigned char change = 0;     // KTB:A_MOD
  unsigned char remove = 0;     // KTB:A_BOR
  unsigned char view_only = 0;  // KTB:A_VERONLY
};

enum class Grantee { User, Group };

// True when `user` may run the procedure `key` of `application`, leaving the user's rights on
// it in KTB:A_ADI, KTB:A_MOD, KTB:A_BOR and KTB:A_VERONLY (all 0 when false); an active
// administrator may run every procedure with all four rights, an unknown or inactive user none.
bool O_VERIFI(const std::string& user, const std::string& application, const std::string& key);

// Lets a user or group run the procedure `key` of `application` with exactly `rights` (all 0
// still lets it open the procedure to look), replacing what it had on that key. Throws
// std::invalid_argument for a blank or too long code, application or key.
void grant_rights(Grantee grantee, const std::string& code, const std::string& application,
                  const std::string& key, const Rights& rights);

}  // namespace suite
