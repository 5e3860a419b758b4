// The report manager alone: the sample report's bands laid out, written as page files,
// numbered, and drawn into one PDF, for a growing number of bands. The run prints one line
// per size:
//
//   bands N pages=P seconds=S pages_per_second=R rss_mb=M pdf_mb=F
//
// rss_mb is the process's peak resident memory after that size (the sizes run from small to
// large, so each figure is the peak up to then). The goal: memory that does not grow with the
// pages (the pages are streamed to the PDF one at a time), and the time growing in step with
// the pages.
//
//   tests/bench/run build bands
//   build/bin/qxev_bands_bench [BANDS...]   (10000 100000 400000 by default)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/classes/report_render.h"

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000, 400000};
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("qxev-bands-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (int bands : sizes) {
    std::string pdf = (dir / "sample.pdf").string();
    auto start = std::chrono::steady_clock::now();
    int pages = platform::report::render_sample_pdf(bands, pdf);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bands %d pages=%d seconds=%.2f pages_per_second=%.0f rss_mb=%.1f pdf_mb=%.1f\n",
                bands, pages, seconds, pages / seconds, usage.ru_maxrss / 1024.0,
                fs::file_size(pdf) / 1048576.0);
    std::fflush(stdout);
  }
  fs::remove_all(dir);
}
