// Appending a printout's pages to a PDF already there ("+" with a PDF device), through qpdf:
// cairo writes only whole documents, so the new pages are made as a document of their own and
// qpdf copies them after the pages of the existing file into a new file.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace talvex::printer {

// The Creator this program writes into its PDF files; only such a file takes appended pages.
inline constexpr const char* kPdfCreator = "TALVEX";

// Empty when file is a PDF this program wrote; else why no pages may be added to it.
std::string append_refusal(const std::filesystem::path& file);

// The pages of base followed by those of added (the bytes of a PDF), as the bytes of one PDF,
// into pdf; empty, or the cause when it could not be made.
std::string appended_pdf(const std::filesystem::path& base, std::string_view added, std::string& pdf);

}  // namespace talvex::printer
