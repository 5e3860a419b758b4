#pragma once
// The calculation log (RRU): a plain text file of single lines, re-created at every calculation
// so that it holds only the last one. Its place is the setting [RRU] Archivo of the module's
// settings file; without it, a file of the session's user in the system's temporary folder, so
// that two users never write into one log.
#include <cstdint>
#include <string>
#include <string_view>

namespace qxev::scoring {

// Longest line of the log, in characters; longer lines are cut.
inline constexpr int kLogLineWidth = 1500;

// Numbers as the log writes them, in plain decimal notation. (std::to_string is not used in the
// module: its digit table would keep the library from ever being unloaded.)
std::string log_number(double value);
std::string log_count(long value);

// The log file of the calling thread's session, as an absolute path.
std::string log_path();

class CalcLog {
 public:
  explicit CalcLog(std::string path);
  ~CalcLog();
  CalcLog(const CalcLog&) = delete;
  CalcLog& operator=(const CalcLog&) = delete;

  // Closes the file, deletes it and creates it empty. A file that cannot be created or written
  // is reported to the user, once per log; the lines written afterwards are lost.
  void reset();
  // Appends one line, cut to kLogLineWidth characters (blanks kept as they are).
  void write(std::string_view line);
  // Forgets every line written after the log had `size` bytes.
  void truncate(uint64_t size);
  // Bytes in the file, written lines included.
  uint64_t size() const { return size_; }
  // Writes out what is pending and closes the file.
  void close();

  const std::string& path() const { return path_; }
  bool exists() const;

 private:
  void flush();
  void report(const std::string& text, int error);

  std::string path_;
  int fd_ = -1;
  bool reported_ = false;
  std::string pending_;
  uint64_t size_ = 0;
};

}  // namespace qxev::scoring
