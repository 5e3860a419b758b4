#pragma once
// A text document too long for a browser tab (a calculation log of hundreds of megabytes) is
// shown as its first part, in a page that says in Spanish that it goes on, how big it is, and
// offers the whole file as a download.
#include <cstdint>
#include <string>
#include <string_view>

namespace host::web {

// How many bytes of `head` (the first bytes of a longer text) the first part keeps: up to the
// end of its last whole line; when `head` has no line end at all, up to the end of its last
// whole UTF-8 character.
size_t first_part_length(std::string_view head);

// A size as people read it: "950 bytes", "12,5 KB", "387,2 MB", "1,5 GB" (units of 1024).
std::string size_text(uint64_t bytes);

// The page of a text shown in part: `first` (the first part, as first_part_length cut it), the
// file's `name` and whole `size`, and the address that downloads it whole. Every text in it is
// escaped; it links only the server's own style sheet, so it runs nothing.
std::string partial_page(std::string_view first, const std::string& name, uint64_t size,
                         const std::string& download_url);

}  // namespace host::web
