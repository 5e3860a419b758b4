#pragma once
// The evaluation report's layout: its page header and footer and its body bands, as bands of
// the report manager's engine (platform/classes/report.h), on letter paper in mils.
#include <string>

#include "platform/classes/report.h"

namespace qxev::reports {

namespace report = platform::report;

// The fonts of the report: Arial 10 with bold labels and a larger title, or, when the user
// chose a font of their own for the report, that font for every text.
struct ReportFonts {
  report::Font normal, label, title, small;
};
ReportFonts default_fonts();
// The user's font: typeface, size in points, colour "#RRGGBB" and style ("Negrita",
// "Cursiva", "Negrita Cursiva"); a size of 0 keeps 10 points, a bad colour black.
ReportFonts chosen_fonts(const std::string& typeface, int size, const std::string& colour,
                         const std::string& style);

// The body reaches the paper's right edge; what is printed keeps this much from it, as much
// as the body keeps from the left edge.
inline constexpr int kRightMargin = 300;

// The page as the report lays it out; landscape keeps the same margins on the turned paper.
report::PageFormat page_format(bool landscape);

// What the page header shows.
struct HeaderValues {
  std::string logo;  // a picture file; blank draws the default emblem
  std::string company, date, time, user, employee_name, range_line, title;
};
report::Band page_header(const HeaderValues& v, const ReportFonts& f, int width);

// The footer: the signature rules of the employee and of the evaluator.
report::Band page_footer(const std::string& employee_name, const std::string& evaluator_name,
                         const ReportFonts& f, int width);

struct EmployeeValues {
  std::string code, name, document, job, job_description;
};
report::Band employee_band(const EmployeeValues& v, const ReportFonts& f, int width);

struct EvaluationValues {
  std::string code, description, start_date, evaluator, evaluator_name;
};
report::Band evaluation_band(const EvaluationValues& v, const ReportFonts& f, int width);

report::Band item_title_band(const std::string& description, const ReportFonts& f, int width);
report::Band entry_title_band(const std::string& title, const ReportFonts& f, int width);
report::Band template_value_band(const std::string& name, const std::string& value,
                                 const ReportFonts& f, int width);
report::Band text_line_band(const std::string& line, const ReportFonts& f);
// The width of a text line, into which long texts are broken.
inline constexpr int kTextLineWidth = 5417;
inline constexpr int kTextLineX = 600;

report::Band factor_headings_band(const ReportFonts& f, int width);
struct FactorValues {
  std::string factor, factor_description, question, question_description, value_code;
  double assigned = 0, proposed = 0;
};
report::Band factor_line_band(const FactorValues& v, const ReportFonts& f, int width);

}  // namespace qxev::reports
