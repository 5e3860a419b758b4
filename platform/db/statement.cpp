/*
 * Runs SQL with bound values through SOCI and converts the rows it returns. The bind calls store
 * values in one deque per kind, while params_ keeps their order; execute() and each() then refuse
 * bad texts, prepare the statement, attach the values and run it. SOCI errors go through the
 * database's rethrow_refusal(). The row functions convert by the type SOCI reports for the column,
 * and load_record() picks among them by the declared column type.
 */
#include "platform/db/statement.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/db/dialects.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"

namespace platform::db {

// One pass that remembers which quote is open: a = ? AND b = '?' AND c = ? becomes a = :p1 AND b =
// '?' AND c = :p2.
std::string number_marks(const std::string& text, const char* prefix) {
  std::string out;
  out.reserve(text.size() + 16);
  int n = 0;
  char quote = 0;
  for (char ch : text) {
    if (quote) {
      // A doubled quote closes the literal and the next character reopens it, so the mark in
      // 'it''s ?' stays as it is.
      if (ch == quote) quote = 0;
      out += ch;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
      out += ch;
    } else if (ch == '?') {
      out += prefix + std::to_string(++n);
    } else {
      out += ch;
    }
  }
  return out;
}

ValueRefused::ValueRefused(long code)
    : soci::soci_error("Un texto contiene " + text::character_name(code) +
                       ", que no se puede guardar."),
      code_(code) {}

Query::Query(Database& db, std::string text) : db_(db), text_(number_marks(text)) {}

Query& Query::bind(std::string value) {
  // Checked before the move empties value. Only the first bad character is kept, and nothing is
  // thrown until the query runs.
  if (refused_code_ < 0) refused_code_ = text::refused_character(value, true).code;
  texts_.push_back(std::move(value));
  indicators_.push_back(soci::i_ok);
  params_.push_back({Kind::Text, texts_.size() - 1});
  return *this;
}

Query& Query::bind(double value) {
  reals_.push_back(value);
  params_.push_back({Kind::Real, reals_.size() - 1});
  return *this;
}

Query& Query::bind_integer(long long value) {
  integers_.push_back(value);
  params_.push_back({Kind::Integer, integers_.size() - 1});
  return *this;
}

Query& Query::bind(DateValue value) {
  texts_.push_back(text::iso_date(value.day));
  // A day of 0 or less is sent as NULL. Its text is stored all the same, because texts_ and
  // indicators_ must grow together: one index serves both.
  indicators_.push_back(value.day > 0 ? soci::i_ok : soci::i_null);
  params_.push_back({Kind::Date, texts_.size() - 1});
  return *this;
}

void Query::bind_all(soci::statement& st) {
  for (const auto& p : params_) {
    switch (p.kind) {
      case Kind::Text:
      case Kind::Date:
        // SOCI keeps references to these elements, not copies, so the deques must stay unchanged
        // until the statement is finished.
        st.exchange(soci::use(texts_[p.index], indicators_[p.index]));
        break;
      case Kind::Real:
        st.exchange(soci::use(reals_[p.index]));
        break;
      case Kind::Integer:
        st.exchange(soci::use(integers_[p.index]));
        break;
    }
  }
}

void Query::refuse_bad_values() const {
  if (refused_code_ >= 0) throw ValueRefused(refused_code_);
}

long Query::execute() {
  refuse_bad_values();
  soci::session& sql = db_.sql();
  StatementUse use(db_);
  try {
    soci::statement st(sql);
    st.alloc();
    st.prepare(text_);
    bind_all(st);
    st.define_and_bind();
    st.execute(true);
    return st.get_affected_rows();
  } catch (const soci::soci_error& e) {
    db_.rethrow_refusal(e);
  }
}

void Query::each(const std::function<bool(const soci::row&)>& on_row) {
  refuse_bad_values();
  soci::session& sql = db_.sql();
  StatementUse use(db_);
  // Declared before the statement, so it is destroyed after it: the statement fetches into this
  // row.
  soci::row row;
  bool got = false;
  // Optional so that construction happens inside the try, while the statement lives on for the
  // fetch loop below.
  std::optional<soci::statement> st;
  try {
    st.emplace(sql);
    st->alloc();
    st->prepare(text_);
    bind_all(*st);
    st->exchange(soci::into(row));
    st->define_and_bind();
    // This also fetches the first row; with an empty result got is false and on_row is never
    // called.
    got = st->execute(true);
  } catch (const soci::soci_error& e) {
    db_.rethrow_refusal(e);
  }
  while (got) {
    // What the caller does with a row is its own; only the fetch is this statement's.
    if (!on_row(row)) return;
    try {
      got = st->fetch();
    } catch (const soci::soci_error& e) {
      db_.rethrow_refusal(e);
    }
  }
}

std::string row_text(const soci::row& row, size_t i) {
  if (row.get_indicator(i) == soci::i_null) return {};
  const auto& p = row.get_properties(i);
  switch (p.get_data_type()) {
    case soci::dt_string:
      return row.get<std::string>(i);
    case soci::dt_double:
      return text::plain_number(row.get<double>(i));
    case soci::dt_integer:
      return std::to_string(row.get<int>(i));
    case soci::dt_long_long:
      return std::to_string(row.get<long long>(i));
    case soci::dt_unsigned_long_long:
      return std::to_string(row.get<unsigned long long>(i));
    case soci::dt_date: {
      std::tm tm = row.get<std::tm>(i);
      // tm_year counts from 1900 and tm_mon from 0: 124, 0 and 15 give 15 January 2024.
      return text::iso_date(text::day_number(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
    }
    default:
      return {};
  }
}

double row_number(const soci::row& row, size_t i) {
  if (row.get_indicator(i) == soci::i_null) return 0;
  const auto& p = row.get_properties(i);
  switch (p.get_data_type()) {
    case soci::dt_string: {
      const std::string s = row.get<std::string>(i);
      // strtod reads the leading number and ignores the rest: "12.5 kg" gives 12.5, and text
      // without a number gives 0.
      return s.empty() ? 0 : std::strtod(s.c_str(), nullptr);
    }
    case soci::dt_double:
      return row.get<double>(i);
    case soci::dt_integer:
      return row.get<int>(i);
    case soci::dt_long_long:
      return static_cast<double>(row.get<long long>(i));
    case soci::dt_unsigned_long_long:
      return static_cast<double>(row.get<unsigned long long>(i));
    case soci::dt_date:
      return row_date(row, i);
    default:
      return 0;
  }
}

int row_date(const soci::row& row, size_t i) {
  if (row.get_indicator(i) == soci::i_null) return 0;
  const auto& p = row.get_properties(i);
  if (p.get_data_type() == soci::dt_date) {
    std::tm tm = row.get<std::tm>(i);
    return text::day_number(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  }
  // Text that does not parse as an ISO date gives 0, the same as a null.
  if (p.get_data_type() == soci::dt_string) return text::parse_iso_date(row.get<std::string>(i)).value_or(0);
  // Numbers lose their fraction. row_number() calls back here only for dt_date, already handled
  // above, so the two cannot loop.
  return static_cast<int>(row_number(row, i));
}

void load_record(Record& record, const soci::row& row) {
  const Table& t = record.table();
  // Matching is by position alone, so the query must select the columns in the order select_list()
  // writes them.
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const Column& c = t.columns[i];
    int idx = static_cast<int>(i);
    if (is_text_type(c.type))
      record.set(idx, std::string_view(row_text(row, i)));
    else if (c.type == Type::Date)
      record.set(idx, static_cast<double>(row_date(row, i)));
    else
      record.set(idx, row_number(row, i));
  }
}

std::string select_list(const Table& t) {
  std::string s;
  for (const auto& c : t.columns) s += (s.empty() ? "" : ", ") + c.name;
  return s;
}

}  // namespace platform::db
