/*
 * Reads a workbook by running a small Python script on it and parsing what the script prints. The
 * script goes to a temporary file and its standard output to another, which is read back after the
 * child ends. Its first line is the sheet title and each later line one row, split into cells. A
 * reader that fails ends in an exception.
 */
#include "tests/support/workbook.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace qxtest {

namespace {

// Cells separated by a unit separator, rows by line feeds (a cell's own line feeds escaped).
const char* const kScript = R"(import sys, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title)
for row in ws.iter_rows():
    cells = []
    for c in row:
        v = c.value
        if isinstance(v, datetime.datetime): cells.append('date:' + v.strftime('%Y-%m-%d'))
        elif isinstance(v, bool): cells.append('bool:' + str(v))
        elif isinstance(v, (int, float)):
            cells.append('number:' + repr(float(v)) + ('' if c.number_format == 'General' else ' ' + c.number_format))
        elif v is None: cells.append('')
        else: cells.append('text:' + str(v).replace('\\', '\\\\').replace('\n', '\\n'))
    print('\x1f'.join(cells))
)";

}  // namespace

Worksheet read_workbook(const std::string& path) {
  const auto dir = std::filesystem::temp_directory_path();
  // Process id and argument address together keep the file names of simultaneous calls apart.
  const std::string stem = "qxev-workbook-" + std::to_string(getpid()) + "-" +
                           std::to_string(reinterpret_cast<uintptr_t>(&path));
  const std::string script = (dir / (stem + ".py")).string(), out = (dir / (stem + ".out")).string();
  // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
  // closed before Python opens it.
  std::ofstream(script) << kScript;
  std::vector<std::string> a = {"/usr/bin/python3", script, path};
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // A file, unlike a pipe, cannot fill up and stall the child, so waiting for it before reading
  // works.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  int rc = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::error_code ec;
  // Both files go before rc is checked, so a failed read leaves none behind; with ec, a failed
  // removal does not throw.
  std::filesystem::remove(script, ec);
  std::filesystem::remove(out, ec);
  if (rc != 0) throw std::runtime_error("openpyxl could not read " + path + " (" + std::to_string(rc) + ")");
  Worksheet w;
  std::string line;
  std::getline(text, w.title);
  while (std::getline(text, line)) {
    std::vector<std::string> cells;
    size_t from = 0;
    // Empty cells are kept so that columns stay in place: "text:a", two separators and
    // "number:2.0" give three cells, the middle one "". An empty line gives one empty cell.
    for (;;) {
      size_t at = line.find('\x1f', from);
      cells.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
      if (at == std::string::npos) break;
      from = at + 1;
    }
    w.rows.push_back(std::move(cells));
  }
  return w;
}

}  // namespace qxtest
