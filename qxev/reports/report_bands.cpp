/*
 * Builds the bands of the evaluation report as positioned texts, lines and shapes. The functions
 * keep no state: each takes values, fonts and the printable width and returns a finished band,
 * whose height must cover what is drawn in it. Positions on the right are computed from the width,
 * so the same code serves upright and landscape pages. Texts are cut to a number of characters
 * before they are placed. The headings and lines of the factor table share one set of column
 * positions.
 */
#include "qxev/reports/report_bands.h"

#include <cstdlib>

#include "platform/text/picture.h"
#include "platform/text/text.h"

namespace qxev::reports {

namespace text = platform::text;
using report::Align;
using report::Band;
using report::Font;

namespace {

constexpr std::uint32_t kInk = 0x1F2A44;     // the emblem's and the headings' dark blue
constexpr std::uint32_t kShade = 0xE8ECF2;   // behind the factor headings
constexpr int kLine = 165;                   // one line of 10-point text
constexpr int kRule = 8;                     // pen of the thin rules

// `n` characters at most, as a picture @sN shows a text.
std::string cut(const std::string& s, int n) { return std::string(text::clip(text::cut(s, n))); }

// The font is taken by value, so the caller's own font stays unchanged.
Font with(Font f, int size, bool bold) {
  f.size = size;
  f.bold = bold;
  return f;
}

}  // namespace

ReportFonts default_fonts() {
  Font base;  // Arial 10
  return {base, with(base, 10, true), with(base, 14, true), with(base, 8, false)};
}

// A blank typeface or a size of 0 or less keeps the default. The style is searched for its words
// in any letter case, so "Negrita Cursiva" sets both bold and italic.
ReportFonts chosen_fonts(const std::string& typeface, int size, const std::string& colour,
                         const std::string& style) {
  Font f;
  if (!text::clip(typeface).empty()) f.typeface = std::string(text::clip(typeface));
  if (size > 0) f.size = size;
  const std::string s = text::upper(style);
  f.bold = s.find("NEGRITA") != std::string::npos;
  f.italic = s.find("CURSIVA") != std::string::npos;
  const std::string c(text::clip(colour));
  // The colour is taken only when all that follows the # reads as hexadecimal: "#1F2A44" gives
  // 0x1F2A44, while "#12G456" stops at the G and leaves the default.
  if (c.size() == 7 && c[0] == '#') {
    char* end = nullptr;
    const unsigned long v = std::strtoul(c.c_str() + 1, &end, 16);
    if (end && *end == '\0') f.colour = static_cast<std::uint32_t>(v);
  }
  // The four roles share one font, so labels and titles no longer stand out except where a band
  // sets a size or weight itself.
  return {f, f, f, f};
}

report::PageFormat page_format(bool landscape) {
  report::PageFormat p;
  p.landscape = landscape;
  if (landscape) {
    // The turned page keeps the margins: a wider body, shorter by the paper's difference.
    const int gain = report::kLetterHeight - report::kLetterWidth;
    p.body.w += gain;
    p.body.h -= gain;
    // Letter paper is 8500 by 11000 mils, so gain is 2500. The footer rises by what the body loses
    // in height, which keeps the distance between them.
    p.footer_y -= gain;
  }
  return p;
}

Band page_header(const HeaderValues& v, const ReportFonts& f, int width) {
  Band b;
  b.height = 1250;
  // The logo: the picture named by the settings, or the module's emblem.
  if (!v.logo.empty()) {
    b.image(0, 0, 1100, 560, v.logo);
  } else {
    report::Rect box{.box = {0, 20, 1100, 520}, .width = kRule, .colour = kInk, .filled = true,
                     .fill_colour = kInk};
    // The filled box goes in before the white texts, which are drawn on top of it.
    b.add(box);
    Font emblem = with(f.normal, 16, true);
    emblem.colour = 0xFFFFFF;
    b.text(0, 150, 1100, 260, "RH", emblem, Align::center);
    Font under = with(f.small, 6, false);
    under.colour = 0xFFFFFF;
    b.text(0, 380, 1100, 120, "Evaluación", under, Align::center);
  }
  const int left = 1250;
  const int right_w = 2200;
  // The company gets what is left between the logo and the page number: 4450 on a width of 7900.
  b.text(left, 20, width - left - right_w, 220, cut(v.company, 100), with(f.label, 12, true));
  // The x's only hold the place of the numbers; the fill setting marks the text for the engine to
  // complete.
  report::Text pages{.box = {width - right_w, 20, right_w, kLine},
                     .text = "Pagina xxxxx de xxxxx",
                     .font = f.normal,
                     .align = Align::right,
                     .fill = report::Fill::page_numbers};
  b.add(pages);
  b.text(left, 260, 3000, kLine, "Gestión Humana y Nómina", f.small);
  b.text(0, 300, width, 260, "Evaluaciones", f.title, Align::center);
  b.text(width - right_w, 320, right_w, kLine, "Fecha : " + v.date, f.normal, Align::right);
  b.text(0, 640, 1500, kLine, "Ref.Qxev:RptHEV", f.small);
  b.text(1600, 640, 3800, kLine, cut(v.employee_name, 50), f.normal);
  b.text(width - right_w - 1300, 640, 1200, kLine, cut(v.user, 8), f.normal, Align::right);
  b.text(width - right_w, 640, right_w, kLine, "Hora : " + v.time, f.normal, Align::right);
  const int block = 5521;
  b.text((width - block) / 2, 900, block, kLine, v.range_line, f.label, Align::center);
  b.text(width - 1600, 900, 1600, kLine, cut(v.title, 20), f.normal, Align::right);
  b.line(0, 1180, width, 1180, 20);
  return b;
}

Band page_footer(const std::string& employee_name, const std::string& evaluator_name,
                 const ReportFonts& f, int width) {
  Band b;
  b.height = 594;
  const int rule = 3200;
  // Three equal gaps surround the two signature rules. On a width of 7900 the gap is 500, so the
  // rules start at 500 and 4200 and the second ends 500 before the edge. A width under 6400 would
  // make the gap negative.
  const int gap = (width - 2 * rule) / 3;
  const int x1 = gap, x2 = 2 * gap + rule;
  b.text(x1, 120, rule, kLine, cut(employee_name, 50), f.normal, Align::center);
  b.text(x2, 120, rule, kLine, cut(evaluator_name, 45), f.normal, Align::center);
  b.line(x1, 310, x1 + rule, 310, kRule);
  b.line(x2, 310, x2 + rule, 310, kRule);
  b.text(x1, 340, rule, kLine, "Evaluado", f.label, Align::center);
  b.text(x2, 340, rule, kLine, "Evaluador", f.label, Align::center);
  return b;
}

Band employee_band(const EmployeeValues& v, const ReportFonts& f, int width) {
  Band b;
  b.height = 740;
  b.line(0, 30, width, 30, 20);
  b.text(0, 110, 1000, kLine, "Evaluado :", f.label);
  b.text(1050, 110, 1400, kLine, cut(v.code, 20), f.normal);
  // The name ends 1700 before the right edge and the document number starts at 1650, which leaves
  // 50 between them.
  b.text(2500, 110, width - 2500 - 1700, kLine, cut(v.name, 60), f.label);
  b.text(width - 1650, 110, 1650, kLine, cut(v.document, 20), f.normal, Align::right);
  b.text(0, 400, 1000, kLine, "Cargo :", f.label);
  b.text(1050, 400, 1400, kLine, cut(v.job, 12), f.normal);
  b.text(2500, 400, width - 2500, kLine, cut(v.job_description, 150), f.normal);
  b.line(0, 700, width, 700, kRule);
  return b;
}

Band evaluation_band(const EvaluationValues& v, const ReportFonts& f, int width) {
  Band b;
  b.height = 500;
  b.text(0, 50, 1000, kLine, "Proceso :", f.label);
  b.text(1050, 50, 1400, kLine, cut(v.code, 20), f.normal);
  // The description stops 2900 before the right edge, 50 short of the date's label.
  b.text(2500, 50, width - 2500 - 2900, kLine, cut(v.description, 45), f.normal);
  b.text(width - 2850, 50, 1900, kLine, "Fecha de Elavoracion :", f.label, Align::right);
  b.text(width - 900, 50, 900, kLine, v.start_date, f.normal, Align::right);
  b.text(0, 260, 1000, kLine, "Evaluador  :", f.label);
  b.text(1050, 260, 1400, kLine, cut(v.evaluator, 20), f.normal);
  b.text(2500, 260, width - 2500, kLine, cut(v.evaluator_name, 45), f.normal);
  b.line(0, 480, width, 480, kRule);
  return b;
}

Band item_title_band(const std::string& description, const ReportFonts& f, int width) {
  Band b;
  b.height = 146;
  Font title = f.label;
  // Colour 0 is replaced by the headings' blue; any other colour, such as one chosen by the user,
  // is kept.
  if (title.colour == 0) title.colour = kInk;
  b.text(0, 0, width, 146, cut(description, 60), title);
  return b;
}

Band entry_title_band(const std::string& title, const ReportFonts& f, int width) {
  Band b;
  b.height = 177;
  Font entry = f.label;
  entry.italic = true;
  b.text(300, 10, width - 300, kLine, cut(title, 60), entry);
  return b;
}

Band template_value_band(const std::string& name, const std::string& value, const ReportFonts& f,
                         int width) {
  Band b;
  b.height = 177;
  b.text(kTextLineX, 10, 2600, kLine, cut(name, 40), f.normal);
  b.text(kTextLineX + 2700, 10, width - kTextLineX - 2700, kLine, cut(value, 150), f.normal);
  return b;
}

// Takes no width, because the line is expected to be already broken to kTextLineWidth. Text and
// band have the same height, so successive lines follow without a gap.
Band text_line_band(const std::string& line, const ReportFonts& f) {
  Band b;
  b.height = 146;
  b.text(kTextLineX, 0, kTextLineWidth, 146, cut(line, 255), f.normal);
  return b;
}

// Column positions of the factor table, from the right edge for the two values.
namespace {
struct FactorColumns {
  int factor = 0, factor_description = 850, question, question_description, value_code, assigned,
      proposed, value_width = 560;
  // On a width of 7900 the columns start at 3200, 3850, 6340, 6760 and 7340, and the last value
  // ends exactly at the edge. The factor columns stay fixed on the left, so extra width on a
  // landscape page goes to the factor description.
  explicit FactorColumns(int width)
      : question(width - 4700),
        question_description(width - 4050),
        value_code(width - 1560),
        assigned(width - 1140),
        proposed(width - 560) {}
};
}  // namespace

Band factor_headings_band(const ReportFonts& f, int width) {
  const FactorColumns c(width);
  Band b;
  b.height = 375;
  report::Rect shade{.box = {0, 20, width, 330}, .width = kRule, .colour = kShade, .filled = true,
                     .fill_colour = kShade};
  // Added first so that the headings are drawn over the shade.
  b.add(shade);
  b.text(c.factor + 40, 120, 2000, kLine, "Factor", f.label);
  b.text(c.question, 120, 1500, kLine, "Grado", f.label);
  b.text(c.value_code - 60, 120, 420, kLine, "Nivel", f.label, Align::center);
  // Spans both value columns, centred above their two headings.
  b.text(c.assigned, 30, 2 * c.value_width, kLine, "Valor", f.label, Align::center);
  Font small_label = f.label;
  // Two points below the label but never under 6: 10 gives 8, and 7 gives 6.
  small_label.size = std::max(6, small_label.size - 2);
  // The offsets make each heading end where its values end in factor_line_band: at assigned + 540
  // here, and at proposed + 560 below. Change them together with the widths there.
  b.text(c.assigned - 40, 200, c.value_width + 20, kLine, "Asignado", small_label, Align::right);
  b.text(c.proposed - 20, 200, c.value_width + 20, kLine, "Propuesto", small_label, Align::right);
  b.line(0, 350, width, 350, kRule);
  return b;
}

Band factor_line_band(const FactorValues& v, const ReportFonts& f, int width) {
  const FactorColumns c(width);
  // Shows three decimals, so 4.5 prints as 4.500 and the right-aligned values line up on the
  // point.
  const text::Picture number = text::Picture::parse("@n7.3");
  Band b;
  b.height = 292;
  b.text(c.factor + 40, 60, c.factor_description - 80, kLine, cut(v.factor, 12), f.normal);
  b.text(c.factor_description, 60, c.question - c.factor_description - 60, kLine,
         cut(v.factor_description, 45), f.normal);
  b.text(c.question, 60, c.question_description - c.question - 40, kLine, cut(v.question, 12),
         f.normal);
  b.text(c.question_description, 60, c.value_code - c.question_description - 60, kLine,
         cut(v.question_description, 35), f.normal);
  b.text(c.value_code, 60, 300, kLine, cut(v.value_code, 2), f.normal, Align::center);
  b.text(c.assigned, 60, c.value_width - 20, kLine, text::format(number, v.assigned), f.normal,
         Align::right);
  b.text(c.proposed, 60, c.value_width, kLine, text::format(number, v.proposed), f.normal,
         Align::right);
  b.line(0, 285, width, 285, 4);
  return b;
}

}  // namespace qxev::reports
