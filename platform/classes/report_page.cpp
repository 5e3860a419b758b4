// Page files: one line per item, fields separated by tabs, texts escaped so that a tab or a
// line break in a text cannot split its line.
#include "platform/classes/report_page.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace platform::report {

namespace {

constexpr const char* kMagic = "QXPAGE 1";

// Replaces the first mark only, and does nothing when there is none, so successive calls fill
// successive marks.
void replace_mark(std::string& text, const std::string& value) {
  static const std::string mark = "xxxxx";
  if (auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
}

// The backslash is escaped too; otherwise a text holding a backslash followed by "t" would read
// back as a tab.
std::string escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The inverse of escape(). It fails on an unknown escape or a lone backslash at the end, and `out`
// may then hold part of the text.
bool unescape(const std::string& s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

// Keeps empty fields, so a line with n tabs gives n + 1 fields, and even an empty line gives one.
// parse_item relies on that when it takes f[0] unchecked.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    auto tab = line.find('\t', start);
    // On the last field `tab` is npos; the count is then still past the end of the line, and
    // substr stops there.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// The whole field must be the number: an empty field, "12x", a leading blank or a value out of
// range for T is refused.
template <typename T>
bool number(const std::string& field, T& value) {
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  return ec == std::errc() && end == field.data() + field.size();
}

// Writes each kind of item as one line. The order and number of the fields must match the indices
// and sizes in parse_item, so the two change together. Only strings need escape(); colours go out
// as decimal numbers.
struct Writer {
  std::ostream& out;
  void operator()(const Text& t) const {
    out << "T\t" << t.box.x << '\t' << t.box.y << '\t' << t.box.w << '\t' << t.box.h << '\t'
        << static_cast<int>(t.align) << '\t' << static_cast<int>(t.fill) << '\t' << t.font.size
        << '\t' << (t.font.bold ? 1 : 0) << '\t' << (t.font.italic ? 1 : 0) << '\t' << t.font.colour
        << '\t' << escape(t.font.typeface) << '\t' << escape(t.text) << '\n';
  }
  void operator()(const Line& l) const {
    out << "L\t" << l.x1 << '\t' << l.y1 << '\t' << l.x2 << '\t' << l.y2 << '\t' << l.width << '\t'
        << l.colour << '\n';
  }
  void operator()(const Rect& r) const {
    out << "R\t" << r.box.x << '\t' << r.box.y << '\t' << r.box.w << '\t' << r.box.h << '\t'
        << r.width << '\t' << r.colour << '\t' << (r.filled ? 1 : 0) << '\t' << r.fill_colour
        << '\n';
  }
  void operator()(const Image& i) const {
    out << "I\t" << i.box.x << '\t' << i.box.y << '\t' << i.box.w << '\t' << i.box.h << '\t'
        << escape(i.file) << '\n';
  }
};

// Reads four fields from `at` on without checking that they exist; the caller tests the field
// count first.
bool box(const std::vector<std::string>& f, std::size_t at, Box& b) {
  return number(f[at], b.x) && number(f[at + 1], b.y) && number(f[at + 2], b.w) &&
         number(f[at + 3], b.h);
}

bool flag(const std::string& field, bool& value) {
  int v = 0;
  if (!number(field, v) || (v != 0 && v != 1)) return false;
  value = v == 1;
  return true;
}

// The exact field count is tested together with the kind, before any field is indexed. A text line
// has 13: the kind, four for the box, and eight for alignment, fill, size, bold, italic, colour,
// typeface and text. An unknown kind or a wrong count gives nothing.
std::optional<Item> parse_item(const std::string& line) {
  auto f = split_tabs(line);
  const std::string& kind = f[0];
  if (kind == "T" && f.size() == 13) {
    Text t;
    int align = 0, fill = 0;
    // The ranges of align and fill are tested before the casts below, so that no value without an
    // enumerator gets into the page. A new enumerator needs its limit raised here.
    if (!box(f, 1, t.box) || !number(f[5], align) || align < 0 || align > 2 ||
        !number(f[6], fill) || fill < 0 || fill > 1 || !number(f[7], t.font.size) ||
        !flag(f[8], t.font.bold) || !flag(f[9], t.font.italic) || !number(f[10], t.font.colour) ||
        !unescape(f[11], t.font.typeface) || !unescape(f[12], t.text))
      return std::nullopt;
    t.align = static_cast<Align>(align);
    t.fill = static_cast<Fill>(fill);
    return t;
  }
  if (kind == "L" && f.size() == 7) {
    Line l;
    if (!number(f[1], l.x1) || !number(f[2], l.y1) || !number(f[3], l.x2) || !number(f[4], l.y2) ||
        !number(f[5], l.width) || !number(f[6], l.colour))
      return std::nullopt;
    return l;
  }
  if (kind == "R" && f.size() == 9) {
    Rect r;
    if (!box(f, 1, r.box) || !number(f[5], r.width) || !number(f[6], r.colour) ||
        !flag(f[7], r.filled) || !number(f[8], r.fill_colour))
      return std::nullopt;
    return r;
  }
  if (kind == "I" && f.size() == 6) {
    Image i;
    if (!box(f, 1, i.box) || !unescape(f[5], i.file)) return std::nullopt;
    return i;
  }
  return std::nullopt;
}

}  // namespace

void fill_page_numbers(Page& page, int page_count, int page_number) {
  for (auto& item : page.items) {
    auto* text = std::get_if<Text>(&item);
    if (!text || text->fill != Fill::page_numbers) continue;
    // The order matters: once the first mark holds the page number, the next search finds the
    // second one for the count. A text with a single mark gets the page number alone.
    replace_mark(text->text, std::to_string(page_number));
    replace_mark(text->text, std::to_string(page_count));
    text->fill = Fill::none;  // filled once: a second numbering finds no marks to fill
  }
}

namespace {

std::string page_text(const Page& page) {
  std::ostringstream out;
  out << kMagic << '\n' << "P\t" << page.width << '\t' << page.height << '\n';
  Writer writer{out};
  for (const auto& item : page.items) std::visit(writer, item);
  return out.str();
}

// One bad line refuses the whole page, so a caller never gets part of one. The paper size must be
// positive.
std::optional<Page> parse_page(std::istream& file) {
  std::string line;
  if (!std::getline(file, line) || line != kMagic) return std::nullopt;
  Page page;
  if (!std::getline(file, line)) return std::nullopt;
  auto size = split_tabs(line);
  if (size.size() != 3 || size[0] != "P" || !number(size[1], page.width) ||
      !number(size[2], page.height) || page.width <= 0 || page.height <= 0)
    return std::nullopt;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;  // a blank line, or the filler of a numbering
    auto item = parse_item(line);
    if (!item) return std::nullopt;
    page.items.push_back(std::move(*item));
  }
  return page;
}

}  // namespace

void write_page_file(const Page& page, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << page_text(page);
  // Closing before the test flushes the buffered text, so a write that fails only then is also
  // noticed.
  file.close();
  if (!file) throw std::runtime_error("No se pudo escribir la página del informe " + path);
}

std::optional<Page> read_page_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return parse_page(file);
}

// Reads and parses the whole file before it is opened for writing, so a file that does not parse
// is not touched. A filler line from an earlier numbering is skipped by the parse and therefore
// does not pile up.
bool number_page_file(const std::string& path, int page_count, int page_number) {
  std::string old;
  {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream all;
    all << file.rdbuf();
    old = all.str();
  }
  std::istringstream in(old);
  auto page = parse_page(in);
  if (!page) return false;
  fill_page_numbers(*page, page_count, page_number);
  std::string text = page_text(*page);
  // A mark takes five bytes, so numbers of up to five digits never lengthen the text; a longer one
  // may, and then the file is rewritten whole.
  if (text.size() > old.size()) {
    write_page_file(*page, path);
    return true;
  }
  // Written over the old text, with a filler line for the bytes the numbers did not take:
  // a page file keeps its length, and the file system does no truncation per page.
  std::size_t spare = old.size() - text.size();
  // The filler is exactly `spare` bytes long. For page 3 of 12, two marks of ten bytes in all
  // become three digits, which leaves seven: "#", five blanks and the line break. A single spare
  // byte has no room for "#" and a line break, so it becomes a blank line.
  if (spare == 1)
    text += '\n';
  else if (spare >= 2)
    text += '#' + std::string(spare - 2, ' ') + '\n';
  // Opening for both input and output keeps the existing contents, where output alone would
  // truncate the file. As the text now has the old length, nothing of the old contents remains
  // after it.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) throw std::runtime_error("No se pudo escribir la página del informe " + path);
  return true;
}

}  // namespace platform::report
