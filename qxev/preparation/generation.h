#pragma once
// The two bulk operations of the employee assignment. Each runs once its dialog has returned
// completion, for the chosen evaluation and evaluator (GLO:EVALUACION, GLO:EVALUADOR): it
// checks, asks and tells the user what its documents say, shows its progress, and writes all
// or nothing.

namespace qxev {

// "Asignacion Global de Empleados": the employees of the master that meet the criteria of
// GLO:QCL, with the scheduled date GLO:F_I, after deleting the previous selection when
// GLO:BORRACLA is 1.
void assign_employees();

// "Asignacion Global de Competencias": the result lines of the evaluator's employees from
// their jobs' competency questions (and the factor questions when GLO:GENFACTORES is 1),
// after deleting the previous lines when GLO:BORRACLA is 1.
void generate_competencies();

}  // namespace qxev
