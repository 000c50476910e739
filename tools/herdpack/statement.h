// The problem statement stub: a plain-text template with {{placeholders}},
// rendered into the form each contest system shows.
//
// Template rules: a line "# Heading" starts a section (the first one names
// the problem); paragraphs are separated by blank lines; lines indented by
// four blanks are shown as they stand.
#pragma once

#include <map>
#include <string>

namespace herdpack {

// The built-in template; `herdpack --print-statement-template` shows it.
const std::string& defaultStatementTemplate();

// `text` with each {{key}} of `values` replaced; an unknown {{key}} is left
// as it stands.
std::string fillTemplate(const std::string& text, const std::map<std::string, std::string>& values);

// For problemtools (problem.en.tex), DOMjudge (problem.html) and CMS
// (statement.pdf, one or more A4 pages of plain text).
std::string statementLatex(const std::string& filled);
std::string statementHtml(const std::string& filled);
std::string statementPdf(const std::string& filled);

}  // namespace herdpack
