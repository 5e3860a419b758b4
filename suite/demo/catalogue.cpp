/*
 * Holds the fixed master data of the demo company as constant tables, each built on the first call
 * of its function and then handed out by const reference. Rows point to one another through codes:
 * a job names its department, the department its area, and the area its division and company, so a
 * job's company is found by following that path. Jobs also lead to competencies and these to
 * courses, while branches lead to cities, regions, funds and locations. The compiler does not
 * check these links, so a renamed code has to change in every table that carries it.
 */
#include "suite/demo/catalogue.h"

namespace suite::demo::catalogue {

// Areas carry these codes in their last column, which is how a job is tied to a company. Only the
// area LOG leads to 02; the other six lead to 01. No job can reach a further company until some
// area names it.
const std::vector<Company>& companies() {
  // A function-local static is initialised once, even if several threads arrive together, and
  // lives until the program ends, so the reference handed out stays valid. It also works when
  // another static's initialiser calls the function. The rows hold pointers to string literals, so
  // a copied row stays usable, but == on two codes compares addresses: compare the text, for
  // example through std::string.
  static const std::vector<Company> v = {
      {"01", "Industrias Andinas del Valle S.A."},
      {"02", "Logística Andina S.A.S."},
  };
  return v;
}

// The third column must be a code of divisions() and the fourth one of companies(). COM and LOG
// each exist both as an area and as a division, so such a code means nothing without knowing which
// table it came from.
const std::vector<Area>& areas() {
  // The columns are filled by position and all have the same type, so two swapped values still
  // compile. In the LOG row the first LOG is the area, the second the division, and 02 the paying
  // company.
  static const std::vector<Area> v = {
      {"GER", "Gerencia General", "CORP", "01"},       {"FIN", "Área Financiera", "CORP", "01"},
      {"GHU", "Área de Gestión Humana", "CORP", "01"}, {"COM", "Área Comercial", "COM", "01"},
      {"OPE", "Área de Operaciones", "IND", "01"},     {"TEC", "Área de Tecnología", "CORP", "01"},
      {"LOG", "Área de Logística", "LOG", "02"},
  };
  return v;
}

// Sits between jobs and areas. Each subdivision here belongs to the division of the department's
// area: OPE02 is in area OPE, whose division is IND, and its subdivision is IND-MAN. A department
// moved to another area therefore needs its subdivision looked at too, because the two columns are
// stored independently.
const std::vector<Department>& departments() {
  // Department codes start with the area code, but the area is also a column of its own and need
  // not be cut out of the code. Departments may share a subdivision, as COM02 and COM03 share
  // COM-MER, while the cost centre differs in each row.
  static const std::vector<Department> v = {
      {"GER01", "Gerencia", "GER", "CORP-ADM", "1010"},
      {"FIN01", "Contabilidad", "FIN", "CORP-ADM", "1110"},
      {"FIN02", "Tesorería", "FIN", "CORP-ADM", "1120"},
      {"GHU01", "Nómina y Compensación", "GHU", "CORP-GH", "1210"},
      {"GHU02", "Selección y Desarrollo", "GHU", "CORP-GH", "1220"},
      {"COM01", "Ventas", "COM", "COM-VEN", "2110"},
      {"COM02", "Mercadeo", "COM", "COM-MER", "2120"},
      {"COM03", "Servicio al Cliente", "COM", "COM-MER", "2130"},
      {"OPE01", "Producción", "OPE", "IND-PRO", "3110"},
      {"OPE02", "Mantenimiento", "OPE", "IND-MAN", "3120"},
      {"OPE03", "Control de Calidad", "OPE", "IND-MAN", "3130"},
      {"TEC01", "Desarrollo de Sistemas", "TEC", "CORP-TEC", "1310"},
      {"TEC02", "Infraestructura y Soporte", "TEC", "CORP-TEC", "1320"},
      {"LOG01", "Almacén", "LOG", "LOG-ALM", "4110"},
      {"LOG02", "Transporte y Distribución", "LOG", "LOG-TRA", "4120"},
  };
  return v;
}

// Builds the hierarchy and says what each job is evaluated on. The order of the rows matters: a
// superior must come before the jobs that name it, so that one forward pass can resolve every
// superior. From OPRO the chain climbs through SPRO, JPRO and DOPE to GG, whose blank superior
// ends it. A new job goes below its superior, and a second row with a blank superior would create
// a second top.
const std::vector<Job>& jobs() {
  using P = Placement;
  using S = Site;
  // The LI competencies appear exactly in the jobs that another row names as superior: directors
  // have all four, the N2 heads LI01, LI02 and LI04, and the supervisors SVEN and SPRO only LI01
  // and LI04. Giving a job its first subordinate means adding them. Directors sit in a department
  // of their area, DFIN in FIN01 for instance, so a shared department does not say who reports to
  // whom. The share is relative: OPRO with 25 weighs five times as much as TMAN with 5, and 0
  // leaves a job with its first holder only.
  static const std::vector<Job> v = {
      {"GG", "Gerente General", "", "GER01", "DIRECTIVO", "N1", "DIRECTIVO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI03 LI04 GE02 GE03", 0, P::Corporate, S::Office},
      {"DFIN", "Director Financiero", "GG", "FIN01", "DIRECTIVO", "N1", "DIRECTIVO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI03 LI04 GE01 GE02", 0, P::Corporate, S::Office},
      {"DGHU", "Director de Gestión Humana", "GG", "GHU01", "DIRECTIVO", "N1", "DIRECTIVO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI03 LI04 GE01 GE04", 0, P::Corporate, S::Office},
      {"DCOM", "Director Comercial", "GG", "COM01", "DIRECTIVO", "N1", "DIRECTIVO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI03 LI04 GE02 GE03", 0, P::Corporate, S::Office},
      {"DOPE", "Director de Operaciones", "GG", "OPE01", "DIRECTIVO", "N1", "DIRECTIVO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI03 LI04 GE01 GE02 TE03", 0, P::Corporate, S::Office},
      {"DTEC", "Director de Tecnología", "GG", "TEC01", "DIRECTIVO", "N1", "DIRECTIVO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI03 LI04 GE01 GE02", 0, P::Corporate, S::Office},
      {"DLOG", "Director de Logística", "GG", "LOG01", "DIRECTIVO", "N1", "DIRECTIVO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI03 LI04 GE01 GE03", 0, P::Corporate, S::Office},
      {"ASIGG", "Asistente de Gerencia", "GG", "GER01", "ADMINISTRATIVO", "N4", "EMPLEADO",
       "CA01 CA02 CA04 GE01 GE04 TE02 TE05", 0.5, P::Corporate, S::Office},
      {"JCON", "Jefe de Contabilidad", "DFIN", "FIN01", "ADMINISTRATIVO", "N2", "EMPLEADO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE01 GE02 TE01 TE04", 0.2, P::Corporate, S::Office},
      {"JTES", "Jefe de Tesorería", "DFIN", "FIN02", "ADMINISTRATIVO", "N2", "EMPLEADO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE01 GE02 TE01 TE04", 0.2, P::Corporate, S::Office},
      {"JNOM", "Jefe de Nómina y Compensación", "DGHU", "GHU01", "ADMINISTRATIVO", "N2", "EMPLEADO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE01 GE04 TE01 TE05", 0.2, P::Corporate, S::Office},
      {"JSEL", "Jefe de Selección y Desarrollo", "DGHU", "GHU02", "ADMINISTRATIVO", "N2",
       "EMPLEADO", "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE01 GE04 TE01", 0.2, P::Corporate,
       S::Office},
      {"JVEN", "Jefe de Ventas", "DCOM", "COM01", "COMERCIAL", "N2", "EMPLEADO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE02 GE03 GE04", 0.4, P::Regional, S::Office},
      {"JMER", "Jefe de Mercadeo", "DCOM", "COM02", "COMERCIAL", "N2", "EMPLEADO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE01 GE02 GE03 TE04", 0.2, P::Corporate, S::Office},
      {"JSAC", "Jefe de Servicio al Cliente", "DCOM", "COM03", "COMERCIAL", "N2", "EMPLEADO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE01 GE04", 0.3, P::Regional, S::Office},
      {"JPRO", "Jefe de Producción", "DOPE", "OPE01", "OPERATIVO", "N2", "EMPLEADO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE01 GE02 TE01 TE03", 0.3, P::Corporate, S::Plant},
      {"JMAN", "Jefe de Mantenimiento", "DOPE", "OPE02", "OPERATIVO", "N2", "EMPLEADO",
       "CA02 CA03 CA04 LI01 LI02 LI04 GE01 TE01 TE03", 0.2, P::Corporate, S::Plant},
      {"JCAL", "Jefe de Control de Calidad", "DOPE", "OPE03", "OPERATIVO", "N2", "EMPLEADO",
       "CA02 CA03 CA04 LI01 LI02 LI04 GE01 TE01 TE04 TE05", 0.2, P::Corporate, S::Plant},
      {"JDES", "Jefe de Desarrollo de Sistemas", "DTEC", "TEC01", "ADMINISTRATIVO", "N2",
       "EMPLEADO", "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE01 GE02 TE01 TE02", 0.2, P::Corporate,
       S::Office},
      {"JINF", "Jefe de Infraestructura", "DTEC", "TEC02", "ADMINISTRATIVO", "N2", "EMPLEADO",
       "CA01 CA02 CA03 CA04 LI01 LI02 LI04 GE01 TE01 TE02", 0.2, P::Corporate, S::Office},
      {"JALM", "Jefe de Almacén", "DLOG", "LOG01", "OPERATIVO", "N2", "EMPLEADO",
       "CA02 CA03 CA04 LI01 LI02 LI04 GE01 TE01 TE03 TE05", 0.4, P::Regional, S::Plant},
      {"JTRA", "Jefe de Transporte", "DLOG", "LOG02", "OPERATIVO", "N2", "EMPLEADO",
       "CA01 CA03 CA04 LI01 LI02 LI04 GE01 GE03 TE03", 0.3, P::Regional, S::Plant},
      {"ACON", "Analista Contable", "JCON", "FIN01", "ADMINISTRATIVO", "N3", "EMPLEADO",
       "CA02 CA03 CA04 GE01 TE01 TE02 TE04 TE05", 2, P::Corporate, S::Office},
      {"AUXCON", "Auxiliar Contable", "JCON", "FIN01", "ADMINISTRATIVO", "N4", "EMPLEADO",
       "CA02 CA03 CA04 TE01 TE02 TE05", 3, P::Corporate, S::Office},
      {"ATES", "Analista de Tesorería", "JTES", "FIN02", "ADMINISTRATIVO", "N3", "EMPLEADO",
       "CA02 CA03 CA04 TE01 TE02 TE04 TE05", 1, P::Corporate, S::Office},
      {"CAJ", "Cajero", "JTES", "FIN02", "ADMINISTRATIVO", "N4", "EMPLEADO",
       "CA01 CA03 CA04 TE01 TE05", 1.5, P::Regional, S::Office},
      {"ANOM", "Analista de Nómina", "JNOM", "GHU01", "ADMINISTRATIVO", "N3", "EMPLEADO",
       "CA01 CA02 CA03 CA04 TE01 TE02 TE05", 1.5, P::Corporate, S::Office},
      {"PSEL", "Psicólogo de Selección", "JSEL", "GHU02", "ADMINISTRATIVO", "N3", "EMPLEADO",
       "CA01 CA02 CA04 GE04 TE01 TE04", 1, P::Regional, S::Office},
      {"ACAP", "Analista de Capacitación", "JSEL", "GHU02", "ADMINISTRATIVO", "N3", "EMPLEADO",
       "CA01 CA02 CA04 GE01 GE04 TE01 TE02", 1, P::Corporate, S::Office},
      {"SVEN", "Supervisor de Ventas", "JVEN", "COM01", "COMERCIAL", "N3", "EMPLEADO",
       "CA01 CA02 CA03 CA04 LI01 LI04 GE02 GE03 GE04", 2, P::Regional, S::Office},
      {"EVEN", "Ejecutivo de Ventas", "SVEN", "COM01", "COMERCIAL", "N4", "EMPLEADO",
       "CA01 CA02 CA04 GE02 GE03 GE04 TE01", 12, P::Regional, S::Office},
      {"AMER", "Analista de Mercadeo", "JMER", "COM02", "COMERCIAL", "N3", "EMPLEADO",
       "CA01 CA02 CA03 GE04 TE01 TE02 TE04", 1.5, P::Corporate, S::Office},
      {"ASAC", "Asesor de Servicio al Cliente", "JSAC", "COM03", "COMERCIAL", "N4", "EMPLEADO",
       "CA01 CA02 CA03 CA04 GE04 TE02", 8, P::Regional, S::Office},
      {"SPRO", "Supervisor de Producción", "JPRO", "OPE01", "OPERATIVO", "N3", "EMPLEADO",
       "CA02 CA03 CA04 LI01 LI04 GE01 TE01 TE03", 2, P::Corporate, S::Plant},
      {"OPRO", "Operario de Producción", "SPRO", "OPE01", "OPERATIVO", "N5", "OPERARIO",
       "CA02 CA03 CA04 TE01 TE03", 25, P::Corporate, S::Plant},
      {"TMAN", "Técnico de Mantenimiento", "JMAN", "OPE02", "OPERATIVO", "N4", "OPERARIO",
       "CA02 CA03 CA04 TE01 TE03 TE05", 5, P::Corporate, S::Plant},
      {"ICAL", "Inspector de Calidad", "JCAL", "OPE03", "OPERATIVO", "N4", "OPERARIO",
       "CA03 CA04 TE01 TE03 TE04 TE05", 3, P::Corporate, S::Plant},
      {"DSW", "Desarrollador de Software", "JDES", "TEC01", "ADMINISTRATIVO", "N3", "EMPLEADO",
       "CA02 CA03 CA04 GE01 TE01 TE02 TE04", 4, P::Corporate, S::Office},
      {"ASIS", "Analista de Sistemas", "JDES", "TEC01", "ADMINISTRATIVO", "N3", "EMPLEADO",
       "CA01 CA02 CA03 TE01 TE02 TE04", 2, P::Corporate, S::Office},
      {"TSOP", "Técnico de Soporte", "JINF", "TEC02", "ADMINISTRATIVO", "N4", "EMPLEADO",
       "CA01 CA02 CA04 TE01 TE02", 3, P::Regional, S::Office},
      {"AALM", "Auxiliar de Almacén", "JALM", "LOG01", "OPERATIVO", "N5", "OPERARIO",
       "CA02 CA03 CA04 TE01 TE03 TE05", 8, P::Regional, S::Plant},
      {"COND", "Conductor", "JTRA", "LOG02", "OPERATIVO", "N5", "OPERARIO",
       "CA01 CA03 CA04 TE01 TE03", 6, P::Regional, S::Plant},
      // Apprentices are trained, not evaluated: a job without competencies.
      {"APR", "Aprendiz", "JSEL", "GHU02", "OPERATIVO", "N5", "APRENDIZ", "", 2, P::Regional,
       S::Plant},
  };
  return v;
}

// Every competency names one of these in its type column. The competency codes hint at the type
// with their first two letters, as GE01 does for GESTION, but the column is what states it.
const std::vector<Code>& competency_types() {
  static const std::vector<Code> v = {
      {"CARDINAL", "Competencias cardinales"},
      {"GESTION", "Competencias de gestión"},
      {"LIDERAZGO", "Competencias de liderazgo"},
      {"TECNICA", "Competencias técnicas"},
  };
  return v;
}

// Joins three things: the type, the questions asked about the competency, and the courses that go
// with it. Jobs refer to these rows through their blank-separated list, so a code must not contain
// a blank. Every competency here is used by at least one job; removing one means taking its code
// out of those lists as well.
const std::vector<Competency>& competencies() {
  // Adjacent string literals are joined into one, which is how long questions run over two lines:
  // the blank before the closing quote keeps the words apart. A comma ends a question, so a
  // forgotten one would silently merge two questions. The number of questions varies, four for
  // CA01 and three for GE01, and the course list may be empty, as in TE01, so neither size can be
  // assumed.
  static const std::vector<Competency> v = {
      {"CA01",
       "Orientación al cliente",
       "CARDINAL",
       {"¿Identifica y atiende con oportunidad las necesidades de los clientes internos y "
        "externos?",
        "¿Da respuesta a las solicitudes y reclamos dentro de los tiempos acordados?",
        "¿Propone mejoras a partir de la retroalimentación de los clientes?",
        "¿Mantiene un trato cordial y respetuoso con los clientes aun en situaciones "
        "difíciles?"},
       {"SERVCLI"}},
      {"CA02",
       "Trabajo en equipo",
       "CARDINAL",
       {"¿Colabora con sus compañeros para alcanzar los objetivos del área?",
        "¿Comparte información y conocimientos útiles para el equipo?",
        "¿Acepta y respeta las opiniones diferentes a las suyas?",
        "¿Contribuye a resolver los conflictos del equipo de manera constructiva?"},
       {"TRABEQ", "COMUNIC"}},
      {"CA03",
       "Compromiso con la calidad",
       "CARDINAL",
       {"¿Realiza su trabajo cumpliendo los estándares y procedimientos establecidos?",
        "¿Revisa su trabajo para evitar errores y reprocesos?",
        "¿Participa activamente en las acciones de mejora continua?",
        "¿Cumple con los requisitos del sistema de gestión de calidad?"},
       {"CALIDAD"}},
      {"CA04",
       "Integridad",
       "CARDINAL",
       {"¿Actúa de acuerdo con los valores y el código de ética de la compañía?",
        "¿Hace uso adecuado de los recursos y de la información confidencial?",
        "¿Reconoce sus errores y asume la responsabilidad de sus actos?",
        "¿Cumple los compromisos que adquiere?"},
       {"ETICA"}},
      {"GE01",
       "Planificación y organización",
       "GESTION",
       {"¿Planifica sus actividades y cumple los plazos establecidos?",
        "¿Establece prioridades de acuerdo con la importancia de las tareas?",
        "¿Organiza los recursos disponibles para lograr los resultados?"},
       {"PROYEC"}},
      {"GE02",
       "Orientación a resultados",
       "GESTION",
       {"¿Cumple las metas e indicadores asignados a su cargo?",
        "¿Persiste en el logro de los objetivos a pesar de los obstáculos?",
        "¿Busca formas de hacer su trabajo con mayor eficiencia?"},
       {"PROYEC", "ANALIT"}},
      {"GE03",
       "Negociación",
       "GESTION",
       {"¿Prepara las negociaciones con información suficiente?",
        "¿Logra acuerdos beneficiosos para la compañía y para la contraparte?",
        "¿Mantiene relaciones de largo plazo con proveedores y clientes?"},
       {"NEGOC"}},
      {"GE04",
       "Comunicación efectiva",
       "GESTION",
       {"¿Expresa sus ideas de forma clara, tanto oralmente como por escrito?",
        "¿Escucha con atención y verifica que ha entendido?",
        "¿Mantiene informadas a las personas que dependen de su trabajo?"},
       {"COMUNIC"}},
      {"LI01",
       "Dirección de personas",
       "LIDERAZGO",
       {"¿Asigna las tareas de su equipo de acuerdo con las capacidades de cada persona?",
        "¿Hace seguimiento oportuno al trabajo de sus colaboradores?",
        "¿Comunica con claridad los objetivos y las prioridades del equipo?",
        "¿Reconoce los logros de sus colaboradores?"},
       {"LIDER"}},
      {"LI02",
       "Toma de decisiones",
       "LIDERAZGO",
       {"¿Toma decisiones oportunas con la información disponible?",
        "¿Evalúa los riesgos y las alternativas antes de decidir?",
        "¿Asume las consecuencias de las decisiones que toma?"},
       {"DECIS"}},
      {"LI03",
       "Pensamiento estratégico",
       "LIDERAZGO",
       {"¿Relaciona los objetivos de su área con la estrategia de la compañía?",
        "¿Anticipa cambios del entorno y sus efectos sobre el negocio?",
        "¿Propone iniciativas que generan valor a largo plazo?"},
       {"ESTRAT"}},
      {"LI04",
       "Desarrollo de colaboradores",
       "LIDERAZGO",
       {"¿Identifica las necesidades de formación de sus colaboradores?",
        "¿Brinda retroalimentación frecuente y constructiva?",
        "¿Promueve la participación de su equipo en programas de capacitación?"},
       {"COACH", "LIDER"}},
      {"TE01",
       "Conocimiento técnico del cargo",
       "TECNICA",
       {"¿Domina los conocimientos técnicos que requiere su cargo?",
        "¿Se mantiene actualizado en los temas propios de su oficio?",
        "¿Resuelve los problemas técnicos de su trabajo sin ayuda permanente?",
        "¿Aplica correctamente las normas y procedimientos técnicos del área?"},
       {}},
      {"TE02",
       "Manejo de herramientas informáticas",
       "TECNICA",
       {"¿Utiliza con destreza las herramientas ofimáticas de uso diario?",
        "¿Registra la información en los sistemas de la compañía de forma completa y oportuna?",
        "¿Aprovecha las funciones del sistema de información para mejorar su trabajo?"},
       {"EXCEL"}},
      {"TE03",
       "Seguridad y salud en el trabajo",
       "TECNICA",
       {"¿Usa correctamente los elementos de protección personal?",
        "¿Reporta oportunamente los actos y condiciones inseguras?",
        "¿Cumple las normas de orden y aseo de su puesto de trabajo?"},
       {"SST"}},
      {"TE04",
       "Análisis de información",
       "TECNICA",
       {"¿Recoge y organiza la información necesaria para sus análisis?",
        "¿Identifica tendencias y causas a partir de los datos?",
        "¿Presenta conclusiones claras que ayudan a tomar decisiones?"},
       {"ANALIT", "EXCEL"}},
      {"TE05",
       "Atención al detalle",
       "TECNICA",
       {"¿Revisa con cuidado los documentos y registros que elabora?",
        "¿Detecta inconsistencias antes de que causen problemas?",
        "¿Mantiene su trabajo libre de errores de forma consistente?"},
       {"CONTROL"}},
  };
  return v;
}

// The competencies refer to these codes in their last column. INDUCC is the one course that no
// competency leads to, so a walk from competencies to courses does not reach it; the full list has
// to be read here.
const std::vector<Code>& courses() {
  static const std::vector<Code> v = {
      {"ANALIT", "Analítica de datos para la toma de decisiones"},
      {"CALIDAD", "Fundamentos del sistema de gestión de calidad ISO 9001"},
      {"COACH", "Coaching para líderes"},
      {"COMUNIC", "Comunicación asertiva"},
      {"CONTROL", "Control de calidad y metrología"},
      {"DECIS", "Toma de decisiones basada en datos"},
      {"ESTRAT", "Planeación estratégica"},
      {"ETICA", "Ética y transparencia empresarial"},
      {"EXCEL", "Excel avanzado"},
      {"INDUCC", "Inducción corporativa"},
      {"LIDER", "Liderazgo y dirección de equipos"},
      {"NEGOC", "Técnicas de negociación"},
      {"PROYEC", "Gestión de proyectos"},
      {"SERVCLI", "Excelencia en el servicio al cliente"},
      {"SST", "Seguridad y salud en el trabajo"},
      {"TRABEQ", "Trabajo en equipo y colaboración"},
  };
  return v;
}

// Serves both as the list of birthplaces and as the target of the city codes in branches(), for
// the branch's own city and for those around it. A city used there must stay here even if nobody
// should be born in it.
const std::vector<City>& cities() {
  // Codes are text because some begin with a zero: 05001 read as a number would lose it. Colombian
  // cities have five digits, foreign ones two letters and three digits. The weights are relative
  // and need not reach 100: they add up to 93.6, so a draw in proportion gives Bogotá 20 / 93.6,
  // about 21 percent, and the eight foreign cities together 3.6 / 93.6, about 4 percent. Changing
  // one weight shifts the chances of all the others.
  static const std::vector<City> v = {
      {"05001", "Medellín", 10},
      {"05088", "Bello", 2},
      {"05360", "Itagüí", 2},
      {"08001", "Barranquilla", 7},
      {"11001", "Bogotá", 20},
      {"13001", "Cartagena", 4},
      {"15001", "Tunja", 2},
      {"17001", "Manizales", 3},
      {"19001", "Popayán", 2},
      {"20001", "Valledupar", 2},
      {"23001", "Montería", 2},
      {"25754", "Soacha", 2},
      {"41001", "Neiva", 2},
      {"47001", "Santa Marta", 2},
      {"50001", "Villavicencio", 2},
      {"52001", "Pasto", 2},
      {"54001", "Cúcuta", 3},
      {"63001", "Armenia", 2},
      {"66001", "Pereira", 3},
      {"68001", "Bucaramanga", 4},
      {"73001", "Ibagué", 3},
      {"76001", "Cali", 8},
      {"76520", "Palmira", 1},
      {"AR001", "Buenos Aires", 0.3},
      {"CL001", "Santiago de Chile", 0.2},
      {"EC001", "Quito", 0.5},
      {"ES001", "Madrid", 0.3},
      {"ES002", "Sevilla", 0.1},
      {"MX001", "Ciudad de México", 0.3},
      {"PE001", "Lima", 0.4},
      {"VE001", "Caracas", 1.5},
  };
  return v;
}

// Ties each place of work to its city, region, fund and two locations. Region and fund are used
// once each, so a new branch normally brings a row in regions(), funds() and cities(), and two in
// locations().
const std::vector<Branch>& branches() {
  // The weights add up to 100, so each reads as a percentage: of 50 regional people, BOG would get
  // about 17 or 18 and BUC 4. A new branch has to take its weight from the others to keep that
  // reading. The last column may be empty, as for BAQ and BUC, which leaves only the branch's own
  // city to live in. Office and plant codes have to be read from the row, since their endings
  // differ: BOG-ADM but MED-OFI, BAQ-PTO but CAL-BOD.
  static const std::vector<Branch> v = {
      {"BOG", "Sucursal Bogotá", "11001", "CENTRO", "CC01", "BOG-ADM", "BOG-PLT", 35, {"25754"}},
      {"MED",
       "Sucursal Medellín",
       "05001",
       "NOROCCIDENTE",
       "CC02",
       "MED-OFI",
       "MED-BOD",
       25,
       {"05088", "05360"}},
      {"CAL",
       "Sucursal Cali",
       "76001",
       "SUROCCIDENTE",
       "CC03",
       "CAL-OFI",
       "CAL-BOD",
       20,
       {"76520"}},
      {"BAQ", "Sucursal Barranquilla", "08001", "CARIBE", "CC04", "BAQ-OFI", "BAQ-PTO", 12, {}},
      {"BUC", "Sucursal Bucaramanga", "68001", "ORIENTE", "CC05", "BUC-OFI", "BUC-BOD", 8, {}},
  };
  return v;
}

// Every row is the office or the plant of exactly one branch. Each place has two wordings under
// the same code, so code that matches locations has to use the code: BAQ-OFI reads differently in
// each, while CAL-OFI reads the same.
const std::vector<Location>& locations() {
  // The first wording has a limit of 20 characters, and "Oficina Barranquilla" uses all of them,
  // hence shortened forms such as "Sede adm. Bogotá". The limit counts characters: in UTF-8 an
  // accented letter takes two bytes, so strlen gives more than the visible length.
  static const std::vector<Location> v = {
      {"BAQ-OFI", "Oficina Barranquilla", "Oficina B/quilla"},
      {"BAQ-PTO", "Patio Barranquilla", "Patio de cargue BAQ"},
      {"BOG-ADM", "Sede adm. Bogotá", "Oficina principal"},
      {"BOG-PLT", "Planta Fontibón", "Centro dist. Bogotá"},
      {"BUC-BOD", "Bodega Bucaramanga", "Bodega Girón"},
      {"BUC-OFI", "Oficina Bucaramanga", "Oficina B/manga"},
      {"CAL-BOD", "Bodega Acopi", "Centro dist. Cali"},
      {"CAL-OFI", "Oficina Cali", "Oficina Cali"},
      {"MED-BOD", "Bodega Itagüí", "Centro dist. Itagüí"},
      {"MED-OFI", "Oficina Medellín", "Oficina Medellín"},
  };
  return v;
}

// The jobs use these codes from N1 at the top down to N5. A code added or removed here needs the
// same change in levels_02(), or one company would lack a description for it.
const std::vector<Code>& levels() {
  static const std::vector<Code> v = {
      {"N1", "Directivo"}, {"N2", "Ejecutivo"}, {"N3", "Profesional"},
      {"N4", "Técnico"},   {"N5", "Operativo"},
  };
  return v;
}

// Only the wording differs from levels(): N2 is "Ejecutivo" there and "Jefatura" here, while N3
// and N4 read the same. A job stores just the code, so the company decides which of the two texts
// applies.
const std::vector<Code>& levels_02() {
  static const std::vector<Code> v = {
      {"N1", "Dirección"}, {"N2", "Jefatura"},          {"N3", "Profesional"},
      {"N4", "Técnico"},   {"N5", "Operativo y apoyo"},
  };
  return v;
}

// In jobs() the group goes together with the site: every OPERATIVO job works in a plant and the
// other three groups in an office. Both are separate columns, so a job that changes group needs
// its site checked by hand.
const std::vector<Code>& groups() {
  static const std::vector<Code> v = {
      {"ADMINISTRATIVO", "Personal administrativo"},
      {"COMERCIAL", "Fuerza comercial"},
      {"DIRECTIVO", "Personal directivo"},
      {"OPERATIVO", "Personal operativo"},
  };
  return v;
}

// No row of the other tables carries a subgroup, so it cannot be derived from a job. PLANTA stands
// for permanent staff, in contrast to TEMPORAL, and has nothing to do with Site::Plant.
const std::vector<Code>& subgroups() {
  static const std::vector<Code> v = {
      {"PLANTA", "Personal de planta"},
      {"PRACTICANTE", "Practicantes y aprendices"},
      {"TEMPORAL", "Personal temporal"},
  };
  return v;
}

// The employee class of a job comes from here. DIRECTIVO is also a code of groups(), and OPERARIO
// is easily mistaken for the group OPERATIVO: JPRO belongs to the group OPERATIVO but has the
// class EMPLEADO.
const std::vector<Code>& classes() {
  static const std::vector<Code> v = {
      {"APRENDIZ", "Aprendiz"},
      {"DIRECTIVO", "Directivo de dirección, confianza y manejo"},
      {"EMPLEADO", "Empleado"},
      {"OPERARIO", "Operario"},
  };
  return v;
}

// Areas point here, and the code returns as the first part of the subdivision codes. CORP covers
// four areas, GER, FIN, GHU and TEC; the other three divisions have one area each.
const std::vector<Code>& divisions() {
  static const std::vector<Code> v = {
      {"COM", "División comercial"},
      {"CORP", "División corporativa"},
      {"IND", "División industrial"},
      {"LOG", "División logística"},
  };
  return v;
}

// The part before the hyphen is the division, but a row has no column for it. The link is
// otherwise found only through a department and its area, so a new code should keep the prefix.
const std::vector<Code>& subdivisions() {
  static const std::vector<Code> v = {
      {"COM-MER", "Mercadeo y servicio"},
      {"COM-VEN", "Ventas"},
      {"CORP-ADM", "Administración y finanzas"},
      {"CORP-GH", "Gestión humana"},
      {"CORP-TEC", "Tecnología"},
      {"IND-MAN", "Mantenimiento y calidad"},
      {"IND-PRO", "Producción"},
      {"LOG-ALM", "Almacenamiento"},
      {"LOG-TRA", "Transporte"},
  };
  return v;
}

// Stands alone: no job, department or branch names a project, so whoever assigns one has to choose
// it from this list.
const std::vector<Code>& projects() {
  static const std::vector<Code> v = {
      {"ERP2026", "Implantación del nuevo ERP"},
      {"EXPANSION", "Expansión regional"},
      {"GENERAL", "Operación general"},
      {"ISO9001", "Recertificación ISO 9001"},
  };
  return v;
}

// Each region has exactly one branch here, which makes the branch enough to find the region. The
// reverse holds only until a second branch opens in one of them.
const std::vector<Code>& regions() {
  static const std::vector<Code> v = {
      {"CARIBE", "Región Caribe"},
      {"CENTRO", "Región Centro"},
      {"NOROCCIDENTE", "Región Noroccidente"},
      {"ORIENTE", "Región Oriente"},
      {"SUROCCIDENTE", "Región Suroccidente"},
  };
  return v;
}

// The kind of contract is not part of a job. APRENDIZAJE is the contract, APRENDIZ the employee
// class and APR the job: three codes in three tables that must not be exchanged.
const std::vector<Code>& labour_relations() {
  static const std::vector<Code> v = {
      {"APRENDIZAJE", "Contrato de aprendizaje"},
      {"FIJO", "Contrato a término fijo"},
      {"INDEFINIDO", "Contrato a término indefinido"},
      {"OBRA", "Contrato por obra o labor"},
  };
  return v;
}

// Not belonging to a union has a code of its own, NOSIND, so a person without a union can still be
// given a value from this table instead of a blank.
const std::vector<Code>& union_relations() {
  static const std::vector<Code> v = {
      {"NOSIND", "No sindicalizado"},
      {"SINDEMP", "Sindicato de empresa"},
      {"SINDIND", "Sindicato de industria"},
  };
  return v;
}

// Reached through the fund column of branches(), one fund for each branch. Codes keep to four
// characters, so a new one should continue as CC06 and not grow longer.
const std::vector<Code>& funds() {
  static const std::vector<Code> v = {
      {"CC01", "Caja de Compensación Familiar de Cundinamarca"},
      {"CC02", "Caja de Compensación Familiar de Antioquia"},
      {"CC03", "Caja de Compensación Familiar del Valle"},
      {"CC04", "Caja de Compensación Familiar del Atlántico"},
      {"CC05", "Caja de Compensación Familiar de Santander"},
  };
  return v;
}

// A payroll is identified by type and code together. The code 01 occurs under types 01, 02 and 03,
// so a search by code alone would stop at the first, the fortnightly administrative payroll, even
// when the directors' 02/01 is meant.
const std::vector<Payroll>& payrolls() {
  static const std::vector<Payroll> v = {
      {"01", "01", "Nómina quincenal administrativa"},
      {"01", "02", "Nómina quincenal operativa"},
      {"02", "01", "Nómina mensual de directivos"},
      {"03", "01", "Nómina de aprendices"},
  };
  return v;
}

// These are roles of people outside the hierarchy, kept apart from jobs(): they have no superior,
// department or competencies. The two-digit codes look like company codes, so 01 is only
// meaningful together with its table.
const std::vector<Code>& external_jobs() {
  static const std::vector<Code> v = {
      {"01", "Miembro de junta directiva"},
      {"02", "Consultor externo"},
      {"03", "Auditor externo"},
      {"04", "Psicólogo organizacional"},
      {"05", "Cliente corporativo"},
  };
  return v;
}

// Forty names, the same number as in female_names(), though nothing requires the two to match:
// take the size from the vector. Code that picks by position gets different names once an entry is
// added, moved or removed.
const std::vector<const char*>& male_names() {
  static const std::vector<const char*> v = {
      "Alberto", "Alejandro", "Andrés",  "Antonio", "Camilo",  "Carlos",   "Daniel",    "David",
      "Diego",   "Eduardo",   "Esteban", "Fabián",  "Felipe",  "Fernando", "Francisco", "Gabriel",
      "Germán",  "Gustavo",   "Hernán",  "Héctor",  "Iván",    "Javier",   "Jorge",     "José",
      "Juan",    "Julián",    "Luis",    "Manuel",  "Mario",   "Mauricio", "Miguel",    "Nicolás",
      "Óscar",   "Pablo",     "Rafael",  "Raúl",    "Ricardo", "Santiago", "Sebastián", "Sergio",
  };
  return v;
}

// Sorted as a reader expects, with Ángela between Andrea and Beatriz. A bytewise comparison puts Á
// after Z, so a binary search with strcmp would not work on this list or on the other two lists of
// names.
const std::vector<const char*>& female_names() {
  static const std::vector<const char*> v = {
      "Adriana",   "Alejandra", "Ana",     "Andrea",  "Ángela",  "Beatriz", "Camila",
      "Carolina",  "Catalina",  "Claudia", "Daniela", "Diana",   "Elena",   "Esperanza",
      "Gloria",    "Isabel",    "Johana",  "Juliana", "Laura",   "Liliana", "Lorena",
      "Lucía",     "Luisa",     "Marcela", "María",   "Mónica",  "Natalia", "Paola",
      "Patricia",  "Paula",     "Pilar",   "Rocío",   "Sandra",  "Sofía",   "Teresa",
      "Valentina", "Victoria",  "Viviana", "Ximena",  "Yolanda",
  };
  return v;
}

// With 74 surnames, one given name and one surname make 40 x 74 = 2960 combinations for each list
// of given names, so full names can repeat and must not serve as a key.
const std::vector<const char*>& surnames() {
  // Each surname appears once. In an even draw a repeated entry would double its chance, which is
  // also the simple way to make one more frequent.
  static const std::vector<const char*> v = {
      "Acosta",    "Aguilar", "Álvarez",   "Arango",   "Barrera",  "Becerra",   "Beltrán",
      "Bermúdez",  "Caicedo", "Cárdenas",  "Cardona",  "Castillo", "Castro",    "Cifuentes",
      "Cruz",      "Díaz",    "Duarte",    "Escobar",  "Flores",   "Franco",    "Galindo",
      "García",    "Giraldo", "Gómez",     "González", "Guerrero", "Gutiérrez", "Herrera",
      "Hernández", "Ibáñez",  "Jiménez",   "Londoño",  "López",    "Lozano",    "Martínez",
      "Medina",    "Mejía",   "Mendoza",   "Montoya",  "Morales",  "Moreno",    "Muñoz",
      "Navarro",   "Núñez",   "Orozco",    "Ortiz",    "Osorio",   "Ospina",    "Parra",
      "Peña",      "Pérez",   "Pineda",    "Quintero", "Ramírez",  "Restrepo",  "Reyes",
      "Ríos",      "Rivera",  "Rodríguez", "Rojas",    "Romero",   "Ruiz",      "Salazar",
      "Sánchez",   "Sierra",  "Suárez",    "Téllez",   "Torres",   "Uribe",     "Valencia",
      "Vargas",    "Vásquez", "Villalba",  "Zapata",
  };
  return v;
}

// Only the kind of street, written out in full; the numbers of an address have to be added by the
// caller. The entries are plain text without codes, so they cannot be looked up like the other
// tables.
const std::vector<const char*>& street_kinds() {
  static const std::vector<const char*> v = {"Calle", "Carrera", "Avenida", "Transversal",
                                             "Diagonal"};
  return v;
}

}  // namespace suite::demo::catalogue
