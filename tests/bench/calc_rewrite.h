#pragma once
// The rating calculation written by hand as plain set-based SQL, one UPDATE per method: the
// yardstick the calculation's time is measured against. It covers what the benchmark's
// evaluations hold (every line answered, codes without lower-case letters) and gives the same
// values as the calculation on all four columns; the benchmark checks that before it measures.
#include <string>
#include <utility>
#include <vector>

namespace qxbench {

// `x` rounded to hundredths, halves away from zero, judged on 15 significant digits.
inline std::string hundredths(bool postgresql, const std::string& x) {
  // PostgreSQL takes a double into numeric on 15 significant digits, and numeric rounds halves
  // away from zero. SQLite's round() of a whole number does the same, once the value has been
  // taken to its 15 significant digits.
  if (postgresql) return "CAST(round(CAST(" + x + " AS NUMERIC), 2) AS DOUBLE PRECISION)";
  return "(round(CAST(printf('%.15g', " + x + ") AS REAL) * 100) / 100.0)";
}

inline std::string real(bool postgresql, const std::string& x) {
  return "CAST(" + x + (postgresql ? " AS DOUBLE PRECISION)" : " AS REAL)");
}

inline const char* kSelected = "HEVM.CNSHEV = ? AND HEVM.INDEVALUACION IN ('C', 'c')";

// The direct method: each (job, competency, rating table, answer) of the evaluation gets its
// competency's weight in the job, shared out over the questions and the competencies of its
// type, and its score on the table's levels; one UPDATE joins the values to the lines. A
// missing count stops the shares as the calculation's steps do.
inline std::string direct_rewrite(bool pg) {
  const std::string type = "UPPER(RTRIM(COALESCE(HAB.TIPOCOMP, '')))";
  const std::string per_question = hundredths(pg, "v.W / " + real(pg, "v.QN"));
  const std::string per_competency = hundredths(pg, "v.W / " + real(pg, "v.CN"));
  const std::string rated = "RTRIM(v.CNSHETV) <> '' AND v.LN > 0";
  const std::string ok = rated + " AND v.QN > 0 AND v.W > 0 AND v.CN > 0";
  const std::vector<std::pair<std::string, std::string>> sets = {
      {"PONDERADOR", "CASE WHEN " + rated + " THEN v.W ELSE 0 END"},
      {"FACTOR", "CASE WHEN " + ok + " THEN " + per_question + " ELSE 0 END"},
      {"PESOPARCIAL", "CASE WHEN " + ok + " THEN " + per_competency + " ELSE 0 END"},
      {"PUNTAJE", "CASE WHEN " + ok + " THEN " +
                      hundredths(pg, per_question + " * v.LIMITE_INF / " + real(pg, "v.LN")) +
                      " ELSE 0 END"}};
  // The values are found once per combination, in X, and the lines take them from there.
  std::string values, set_list, columns, taken;
  for (const auto& [column, value] : sets) {
    const char* comma = set_list.empty() ? "" : ", ";
    values += comma + value + " AS " + column;
    set_list += comma + column + " = x." + column;
    columns += comma + column;
    taken += comma + std::string("x.") + column;
  }
  const std::string matched =
      "HEVM.OFICIO = x.OFICIO AND HEVM.HABILIDAD = x.HABILIDAD AND HEVM.CNSHETV = x.CNSHETV AND "
      "HEVM.LIMITE_INF = x.LIMITE_INF";
  return "WITH T AS (SELECT HABILIDAD, " + type +
         " AS TIPO FROM HAB), "
         "Q AS (SELECT OHAV.OFICIO, T.TIPO, COUNT(*) AS N FROM OHAV JOIN T ON T.HABILIDAD = "
         "OHAV.HABILIDAD GROUP BY OHAV.OFICIO, T.TIPO), "
         "C AS (SELECT OHA.OFICIO, T.TIPO, COUNT(*) AS N FROM OHA JOIN T ON T.HABILIDAD = "
         "OHA.HABILIDAD GROUP BY OHA.OFICIO, T.TIPO), "
         "L AS (SELECT CNSHETV, COUNT(*) AS N FROM HETP GROUP BY CNSHETV), "
         "K AS (SELECT DISTINCT OFICIO, HABILIDAD, CNSHETV, LIMITE_INF FROM HEVM WHERE " +
         std::string(kSelected) +
         "), "
         "V AS MATERIALIZED (SELECT K.OFICIO, K.HABILIDAD, K.CNSHETV, K.LIMITE_INF, "
         "COALESCE(OHA.PONDERADOR, "
         "0) AS W, COALESCE(Q.N, 0) AS QN, COALESCE(C.N, 0) AS CN, COALESCE(L.N, 0) AS LN "
         "FROM K LEFT JOIN T ON T.HABILIDAD = K.HABILIDAD "
         "LEFT JOIN OHA ON OHA.OFICIO = K.OFICIO AND OHA.HABILIDAD = K.HABILIDAD "
         "LEFT JOIN Q ON Q.OFICIO = K.OFICIO AND Q.TIPO = COALESCE(T.TIPO, '') "
         "LEFT JOIN C ON C.OFICIO = K.OFICIO AND C.TIPO = COALESCE(T.TIPO, '') "
         "LEFT JOIN L ON L.CNSHETV = K.CNSHETV), "
         "X AS MATERIALIZED (SELECT v.OFICIO, v.HABILIDAD, v.CNSHETV, v.LIMITE_INF, " +
         values + " FROM V v) " +
         (pg ? "UPDATE HEVM SET " + set_list + " FROM X x WHERE " + std::string(kSelected) +
                   " AND " + matched
             // SQLite joins the target table to a FROM list as it likes, and would take the
             // combinations outside and the lines inside; a row value subquery keeps the lines
             // outside.
             : "UPDATE HEVM SET (" + columns + ") = (SELECT " + taken + " FROM X x WHERE " +
                   matched + ") WHERE " + kSelected);
}

// The grouped method: lines added up per (employee, competency, evaluator), each line's score
// its answer on the group's average top, shared by the group's lines; its factor the question's.
inline std::string grouped_rewrite(bool pg) {
  // The top of a rating table: the whole part of the upper limit of its highest level.
  const std::string top = pg ? "trunc(LIMITE_SUP)" : real(false, "CAST(LIMITE_SUP AS INTEGER)");
  const std::string tops = "P AS (SELECT h.CNSHETV, " + top +
                           " AS TOP FROM HETP h WHERE h.LIMITE_INF = (SELECT MAX(x.LIMITE_INF) "
                           "FROM HETP x WHERE x.CNSHETV = h.CNSHETV))";
  const auto score = [&](const std::string& line, const std::string& top_of) {
    return hundredths(
        pg, "CASE WHEN " + top_of + " > 0 THEN " + line + ".LIMITE_INF * (G.MX / G.N) / " + top_of +
                " / (CASE WHEN G.N > 1 THEN G.N ELSE 1.0 END) ELSE " + line + ".LIMITE_INF END");
  };
  if (!pg) {
    // As for the direct method, a row value subquery keeps the lines outside: each looks up
    // its group, its table's top and its question.
    return "WITH " + tops +
           ", G AS MATERIALIZED (SELECT UPPER(RTRIM(HEVM.EMPLEADO)) AS GE, "
           "UPPER(RTRIM(HEVM.HABILIDAD)) AS GH, UPPER(RTRIM(HEVM.EVALUADOR)) AS GV, " +
           real(pg, "COUNT(*)") +
           " AS N, SUM(COALESCE(P.TOP, 0)) AS MX FROM HEVM LEFT JOIN P ON P.CNSHETV = "
           "HEVM.CNSHETV WHERE " +
           kSelected +
           " GROUP BY 1, 2, 3), T AS MATERIALIZED (SELECT CNSHETV, TOP FROM P) "
           "UPDATE HEVM SET (PUNTAJE, FACTOR) = (SELECT " +
           score("HEVM", "COALESCE(T.TOP, 0)") +
           ", COALESCE((SELECT f.FACTOR FROM OHAV f WHERE f.OFICIO = HEVM.OFICIO AND "
           "f.HABILIDAD = HEVM.HABILIDAD AND f.CODPREGUNTA = HEVM.CODPREGUNTA), 0) "
           "FROM G LEFT JOIN T ON T.CNSHETV = HEVM.CNSHETV WHERE G.GE = "
           "UPPER(RTRIM(HEVM.EMPLEADO)) AND G.GH = UPPER(RTRIM(HEVM.HABILIDAD)) AND G.GV = "
           "UPPER(RTRIM(HEVM.EVALUADOR))) WHERE " +
           kSelected;
  }
  return "WITH " + tops +
         ", M AS (SELECT HEVM.EMPLEADO, HEVM.CNSHEVM, HEVM.OFICIO, HEVM.HABILIDAD, "
         "HEVM.CODPREGUNTA, HEVM.LIMITE_INF, UPPER(RTRIM(HEVM.EMPLEADO)) AS GE, "
         "UPPER(RTRIM(HEVM.HABILIDAD)) AS GH, UPPER(RTRIM(HEVM.EVALUADOR)) AS GV, "
         "COALESCE(P.TOP, 0) AS TOP FROM HEVM LEFT JOIN P ON P.CNSHETV = HEVM.CNSHETV WHERE " +
         kSelected +
         "), "
         "G AS (SELECT GE, GH, GV, " +
         real(pg, "COUNT(*)") +
         " AS N, SUM(TOP) AS MX FROM M GROUP BY GE, GH, GV), "
         "R AS MATERIALIZED (SELECT M.EMPLEADO, M.CNSHEVM, " +
         score("M", "M.TOP") +
         " AS PUNTAJE, COALESCE(OHAV.FACTOR, 0) AS FACTOR FROM M "
         "JOIN G ON G.GE = M.GE AND G.GH = M.GH AND G.GV = M.GV "
         "LEFT JOIN OHAV ON OHAV.OFICIO = M.OFICIO AND OHAV.HABILIDAD = M.HABILIDAD AND "
         "OHAV.CODPREGUNTA = M.CODPREGUNTA) "
         "UPDATE HEVM SET PUNTAJE = r.PUNTAJE, FACTOR = r.FACTOR FROM R r WHERE HEVM.CNSHEV = ? "
         "AND HEVM.EMPLEADO = r.EMPLEADO AND HEVM.CNSHEVM = r.CNSHEVM";
}

}  // namespace qxbench
