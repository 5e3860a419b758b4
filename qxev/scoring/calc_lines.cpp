#include "qxev/scoring/calc_lines.h"

#include <soci/soci.h>

#include <algorithm>
#include <numeric>

#include "platform/db/dialect.h"
#include "platform/db/rejected.h"
#include "qxev/scoring/calc_log.h"
#include "suite/dictionary/dictionary.h"

namespace qxev::scoring {

namespace {

constexpr size_t kFetchRows = 4096;
constexpr size_t kWriteRows = 20000;

// "?" marks as the database library takes them (":p1", ":p2", ...); the statements here hold no
// quoted "?".
std::string numbered(const std::string& text) {
  std::string out;
  int n = 0;
  for (char c : text) {
    if (c == '?')
      out += ":p" + log_count(++n);
    else
      out += c;
  }
  return out;
}

// Interning with a memory of the previous row's text: most columns repeat from one line of an
// employee to the next.
struct Column {
  uint32_t last_id = 0;
  std::string last;
  bool have = false;
  uint32_t id(Codes& codes, const std::string& text) {
    if (!have || text != last) {
      last = text;
      last_id = codes.intern(text);
      have = true;
    }
    return last_id;
  }
};

// Key order (employee, line number) for the lines themselves, and the calculation's order
// (employee, job, competency, evaluator; equal lines in number order) as a permutation. Texts
// compare by their bytes, as both databases order them.
void put_in_order(Lines& out) {
  const Codes& codes = out.codes;
  auto text_less = [&](uint32_t a, uint32_t b) { return a != b && codes.text(a) < codes.text(b); };
  auto key_less = [&](const Line& a, const Line& b) {
    if (a.empleado != b.empleado) return text_less(a.empleado, b.empleado);
    return a.cnshevm < b.cnshevm;
  };
  // The lines often come in key order already (SQLite reads the table by its key); checking
  // costs one pass.
  if (!std::is_sorted(out.lines.begin(), out.lines.end(), key_less))
    std::sort(out.lines.begin(), out.lines.end(), key_less);

  out.order.resize(out.lines.size());
  std::iota(out.order.begin(), out.order.end(), 0u);
  auto less = [&](uint32_t x, uint32_t y) {
    const Line& a = out.lines[x];
    const Line& b = out.lines[y];
    if (a.oficio != b.oficio) return text_less(a.oficio, b.oficio);
    if (a.habilidad != b.habilidad) return text_less(a.habilidad, b.habilidad);
    return text_less(a.evaluador, b.evaluador);
  };
  for (size_t from = 0; from < out.order.size();) {
    size_t to = from + 1;
    while (to < out.order.size() && out.lines[to].empleado == out.lines[from].empleado) ++to;
    std::stable_sort(out.order.begin() + static_cast<long>(from),
                     out.order.begin() + static_cast<long>(to), less);
    from = to;
  }
}

}  // namespace

uint32_t Codes::intern(std::string_view text) {
  auto it = ids_.find(text);
  if (it != ids_.end()) return it->second;
  texts_.emplace_back(text);
  uint32_t id = static_cast<uint32_t>(texts_.size() - 1);
  ids_.emplace(std::string_view(texts_.back()), id);
  return id;
}

std::string Selection::text() const {
  std::string s =
      "SELECT EMPLEADO, CNSHEVM, OFICIO, HABILIDAD, CODPREGUNTA, CNSHETV, LIMITE_INF, EVALUADOR "
      "FROM HEVM WHERE CNSHEV = ?";
  if (!whole_evaluation) s += " AND EMPLEADO = ?";
  // No order is asked for: the lines are put in order here, which spares the server a sort of
  // the whole evaluation (PostgreSQL reads the table and sorts it on disk otherwise).
  return s + " AND INDEVALUACION IN ('C', 'c')";
}

std::string Selection::description() const {
  return whole_evaluation ? describe(text(), {cnshev}) : describe(text(), {cnshev, empleado});
}

std::string describe(const std::string& text, const std::vector<std::string>& values) {
  std::string s = text + "  (";
  for (size_t i = 0; i < values.size(); ++i) s += (i ? ", '" : "'") + values[i] + "'";
  return s + ")";
}

Lines select_lines(platform::db::Database& db, const Selection& selection) {
  Lines out;
  const std::string text = selection.text();
  std::vector<std::string> empleado(kFetchRows), cnshevm(kFetchRows), oficio(kFetchRows),
      habilidad(kFetchRows), codpregunta(kFetchRows), cnshetv(kFetchRows), evaluador(kFetchRows);
  std::vector<double> limite(kFetchRows);
  Column c_empleado, c_oficio, c_habilidad, c_codpregunta, c_cnshetv, c_evaluador;
  std::string cnshev = selection.cnshev, emp = selection.empleado;
  try {
    soci::statement st(db.sql());
    st.alloc();
    st.prepare(numbered(text));
    st.exchange(soci::use(cnshev));
    if (!selection.whole_evaluation) st.exchange(soci::use(emp));
    st.exchange(soci::into(empleado));
    st.exchange(soci::into(cnshevm));
    st.exchange(soci::into(oficio));
    st.exchange(soci::into(habilidad));
    st.exchange(soci::into(codpregunta));
    st.exchange(soci::into(cnshetv));
    st.exchange(soci::into(limite));
    st.exchange(soci::into(evaluador));
    st.define_and_bind();
    st.execute(false);
    while (st.fetch()) {
      const size_t n = empleado.size();
      for (size_t i = 0; i < n; ++i) {
        Line l;
        l.empleado = c_empleado.id(out.codes, empleado[i]);
        l.oficio = c_oficio.id(out.codes, oficio[i]);
        l.habilidad = c_habilidad.id(out.codes, habilidad[i]);
        l.codpregunta = c_codpregunta.id(out.codes, codpregunta[i]);
        l.cnshetv = c_cnshetv.id(out.codes, cnshetv[i]);
        l.evaluador = c_evaluador.id(out.codes, evaluador[i]);
        l.cnshevm = std::move(cnshevm[i]);
        l.limite_inf = limite[i];
        out.lines.push_back(std::move(l));
      }
      // The library shrinks the vectors to the rows it fetched; they take the next batch at
      // their first size again (within their capacity, so nothing moves).
      for (auto* v : {&empleado, &cnshevm, &oficio, &habilidad, &codpregunta, &cnshetv, &evaluador})
        v->resize(kFetchRows);
      limite.resize(kFetchRows);
    }
  } catch (const soci::soci_error& e) {
    platform::db::halt_rejected(platform::db::refusal_error_text(e), text,
                                platform::db::refusal_source_text(db, e));
  }
  put_in_order(out);
  return out;
}

long write_back(platform::db::Database& db, const std::string& cnshev, const Lines& lines,
                Written written) {
  const auto& hevm = suite::table("HEVM");
  std::vector<uint32_t> order;  // the lines to store, in key order
  order.reserve(lines.lines.size());
  for (uint32_t i = 0; i < lines.lines.size(); ++i)
    if (lines.lines[i].store) order.push_back(i);
  const bool all = written == Written::AllFour;
  const std::string text = std::string("UPDATE HEVM SET PUNTAJE = ?, FACTOR = ?") +
                           (all ? ", PONDERADOR = ?, PESOPARCIAL = ?" : "") +
                           " WHERE CNSHEV = ? AND EMPLEADO = ? AND CNSHEVM = ?";
  long changed = 0;
  for (size_t from = 0; from < order.size(); from += kWriteRows) {
    const size_t to = std::min(order.size(), from + kWriteRows);
    std::vector<platform::db::BulkColumn> key(3), set(all ? 4 : 2);
    key[0].column = &hevm.column("CNSHEV");
    key[1].column = &hevm.column("EMPLEADO");
    key[2].column = &hevm.column("CNSHEVM");
    set[0].column = &hevm.column("PUNTAJE");
    set[1].column = &hevm.column("FACTOR");
    if (all) {
      set[2].column = &hevm.column("PONDERADOR");
      set[3].column = &hevm.column("PESOPARCIAL");
    }
    for (auto& c : key) c.texts.reserve(to - from);
    for (auto& c : set) c.numbers.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
      const Line& l = lines.lines[order[i]];
      key[0].texts.push_back(cnshev);
      key[1].texts.push_back(lines.codes.text(l.empleado));
      key[2].texts.push_back(l.cnshevm);
      set[0].numbers.push_back(l.puntaje);
      set[1].numbers.push_back(l.factor);
      if (all) {
        set[2].numbers.push_back(l.ponderador);
        set[3].numbers.push_back(l.pesoparcial);
      }
    }
    try {
      changed += db.dialect().bulk_update(db.sql(), hevm, key, set);
    } catch (const soci::soci_error& e) {
      platform::db::halt_rejected(platform::db::refusal_error_text(e), text,
                                  platform::db::refusal_source_text(db, e));
    }
  }
  return changed;
}

}  // namespace qxev::scoring
