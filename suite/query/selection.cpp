/*
 * Keeps and checks the ranges of job codes in USRF, one row per user and starting code.
 * O_VERSELFSV() takes its input from the KTB globals and counts rows in up to two steps: first the
 * user's ranges, then those that contain the job. add_job_filter() writes them under the same
 * user_code() form of the user, so both sides address the same rows.
 */
#include "suite/query/selection.h"

#include <stdexcept>

#include "platform/db/statement.h"
#include "platform/text/text.h"
#include "suite/framework/statement_guard.h"
#include "suite/framework/users.h"
#include "suite/globals/globals.h"

namespace suite {

using platform::db::Query;

namespace {

long count(Query& q) {
  long n = 0;
  detail::run_or_halt(q, [&](Query& query) {
    query.each([&](const soci::row& r) {
      n = static_cast<long>(platform::db::row_number(r, 0));
      return false;
    });
  });
  return n;
}

std::string checked_job(const std::string& code) {
  std::string c(platform::text::clip(code));
  // Measured after trimming: 20 characters pass, 21 throw.
  if (platform::text::length(c) > 20)
    throw std::invalid_argument("código de oficio demasiado largo: " + c);
  return c;
}

}  // namespace

bool O_VERSELFSV() {
  const auto& k = ktb();
  std::string user = user_code(k.USUARIO);
  std::string job =
      k.SELFSV.empty() ? std::string() : std::string(platform::text::clip(k.SELFSV.front()));
  auto& db = detail::session_database();
  Query any(db, "SELECT COUNT(*) FROM USRF WHERE USUARIO = ?");
  any.bind(user);
  if (count(any) == 0) return true;
  // Codes compare as text: with a range from 100 to 199, job 1000 is inside, since "100" <= "1000"
  // <= "199".
  Query within(db, "SELECT COUNT(*) FROM USRF WHERE USUARIO = ? AND DESDE <= ? AND HASTA >= ?");
  within.bind(user).bind(job).bind(job);
  return count(within) > 0;
}

void add_job_filter(const std::string& user, const std::string& from, const std::string& to) {
  std::string u = user_code(user);
  if (u.empty()) throw std::invalid_argument("el usuario no puede estar en blanco");
  Query q(detail::session_database(),
          "INSERT INTO USRF (USUARIO, DESDE, HASTA) VALUES (?, ?, ?) "
          "ON CONFLICT (USUARIO, DESDE) DO UPDATE SET HASTA = excluded.HASTA");
  q.bind(u).bind(checked_job(from)).bind(checked_job(to));
  detail::execute_or_halt(q);
}

}  // namespace suite
