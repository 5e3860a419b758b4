#pragma once
// The variables the host and the suite's modules share within one host session: the
// framework's (KTB:*) and the suite's (GLO:*). One copy per host session, seen by all of its
// threads; the session lock keeps them from racing.
#include <string>
#include <vector>

namespace suite {

struct FrameworkGlobals {  // KTB:*
  std::string USUARIO;     // user
  std::string APLICACION = "QXEV";  // text(12)
  std::string GRUPO;       // text(4), the user's group
  std::string PROCESO;     // text(25), the current procedure key
  unsigned char A_ADI = 0, A_MOD = 0, A_BOR = 0, A_VERONLY = 0;  // rights on PROCESO
  std::string CNFOPCION;   // text(60), version text of the security prompt
  bool ESADMIN = false;    // the user administers the framework
  // Output settings of the device dialog.
  std::string DESTINO, TMPFILE, GENPRINT, SAVPRINTER, LOGO, SLCFONT, TYPEFACE, FONTCOLOR,
      FONTSTYLE, COMPANIA;
  int NCOPIAS = 1, FONTSIZE = 0;
  bool LANDSCAPE = false;
  std::vector<std::string> SELFSV;  // job filter input of O_VERSELFSV
};

struct QclEntry {  // one classification criterion of GLO:QCL
  long CNS = 0;  // priority; 0 or less: not used
  std::string CLASIFICA, DESDE, HASTA, CAMPO;
  // Taken from the priority and the name when the criterion is accepted; the list is kept
  // in ascending order of ORDEN.
  long ORDEN = 0;
  std::string NOMBRE{};
  // Reference attributes: 1 when the attribute's codes are defined per company.
  unsigned char PORCOMPANIA = 0;
};

struct SuiteGlobals {  // GLO:*
  std::string CIAUSR, COMPANIA, EMPRESA, USUARIO, ESADMIN, USJADM;
  int FECHA = 0, HORA = 0;
  std::string E_D, E_H;
  int F_I = 0, F_F = 0;
  std::string INDICE, FILTRADO, ORDEN, MODULO, STRING99, TIPOPLT;
  std::vector<QclEntry> QCL;
  std::vector<std::string> QTX;
  // The evaluation module's own: the evaluation and evaluator chosen in the current window,
  // and the options of its bulk operations (1 = checked).
  std::string EVALUACION, EVALUADOR;
  unsigned char BORRACLA = 0, GENFACTORES = 0, CALCULADO = 0, RANGFECHAS = 0;
  // The evaluation format (FMT:CNSFMT) whose items the report window lists and the report
  // prints.
  std::string FORMATOEV;
};

// This session's globals (the calling thread's session).
FrameworkGlobals& ktb();
SuiteGlobals& glo();

}  // namespace suite
