#pragma once
// The two bulk operations of the employee assignment. Each runs once its dialog has returned
// completion (the caller tells the user of a cancelled dialog), for the chosen evaluation
// (GLO:EVALUACION): it tells the user what its documents say, shows its progress (employees
// done of the total), and writes all or nothing, in one transaction. A statement the database
// refuses halts the session; only a row that is already there is passed over.

namespace qxev {

// "Asignacion Global de Empleados": the employees of the master that meet the criteria of
// GLO:QCL (GLO:FILTRADO is left holding the condition), assigned to GLO:EVALUADOR with the
// scheduled date GLO:F_I and a copy of their classification, after deleting the evaluation's
// previous selection when GLO:BORRACLA is 1. Without a criterion it says "No se Indico
// Clasificacion " and writes nothing; an employee already in the evaluation, under any
// evaluator, is left as it is.
void assign_employees();

// "Asignacion Global de Competencias": the result lines of every employee of the evaluation,
// whatever the evaluator, from the competency questions of the employee's job and then, when
// GLO:GENFACTORES is 1, every factor question in question-code order; after deleting the
// evaluation's lines when GLO:BORRACLA is 1, and otherwise passing over an employee who has
// lines.
void generate_competencies();

}  // namespace qxev
