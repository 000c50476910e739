/*
 * Renders a filled statement template as LaTeX, as an HTML page and as a plain-text PDF.
 * fillTemplate puts the values into the {{key}} placeholders first. Each renderer then passes the
 * filled text through parseBlocks, which splits it into headings, paragraphs and verbatim runs,
 * and writes that format's markup, escaping text the way that format needs. In LaTeX and HTML the
 * first heading names the problem. For the PDF, plainLines wraps paragraphs to a fixed width, and
 * statementPdf lays the lines out on fixed-size pages in a list of numbered objects with a
 * byte-offset table.
 */
#include "statement.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace herdpack {

// Built once, on the first call, as a function-local static; the placeholders title, full_score,
// time_limit and memory_limit are left for fillTemplate.
const std::string& defaultStatementTemplate() {
  static const std::string text = R"(# {{title}}

A farmer keeps a herd of cows. Every cow has the same attributes, and each
attribute takes one of the values X, Y or Z; no two cows are alike in every
attribute. One cow is hidden, and your program has to find it by asking
yes/no questions about its attributes.

# Interaction

First your program reads the herd from standard input: a line with the
number of cows n (2 to 50) and the number of attributes m (1 to 8), then n
lines, one per cow, each with the cow's m values separated by blanks. Cows
and attributes are numbered from 1 in this order.

Then it asks questions, one per line, and reads one answer line after each:

    Q a V1 [V2 [V3]]

asks whether the hidden cow's value of attribute a is one of the listed
values V1, V2, V3 (each X, Y or Z). The answer is 1 for yes and 0 for no.
Once your program knows the cow, it writes

    C k

naming cow k, reads the answer DONE (right) or ABORT (wrong), and ends.
Flush the output after every line. Any other line ends the run.

The judge does not choose the hidden cow in advance: it answers every
question so that your program needs as many questions as possible.

# Scoring

Let q be the number of questions that an optimal strategy needs in the
worst case for the test's herd. A correct claim scores 10 of {{full_score}}
points after at most q questions, 8 after q + 1, 5 after q + 2, 4 after
q + 3 to q + 5, and 3 after more. A wrong claim, a claim while more than one
cow is still possible, a 101st question or a line outside the format scores
0 points.

Time limit: {{time_limit}} seconds per test. Memory limit: {{memory_limit}} MB.
)";
  return text;
}

// Scans left to right for "{{" and the first "}}" after it, copies the text before it, then the
// key's value, or the placeholder itself when the key is unknown. With x=1, "a {{x}} b" gives "a 1
// b". Keys are not trimmed, so "{{ x }}" looks up " x ". A value is never scanned again, because
// pos jumps past the closing braces.
std::string fillTemplate(const std::string& text, const std::map<std::string, std::string>& values) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t open = text.find("{{", pos);
    // No "{{" left gives npos for both, and a "{{" with no "}}" after it also ends the loop;
    // either way the rest is copied as it stands.
    std::size_t close = open == std::string::npos ? open : text.find("}}", open + 2);
    if (close == std::string::npos) break;
    auto value = values.find(text.substr(open + 2, close - open - 2));
    out += text.substr(pos, open - pos);
    out += value == values.end() ? text.substr(open, close + 2 - open) : value->second;
    pos = close + 2;
  }
  return out + text.substr(pos < text.size() ? pos : text.size());
}

namespace {

// One unit of the template: a heading line, a paragraph, or a run of indented lines.
struct Block {
  enum Kind { kHeading, kParagraph, kVerbatim } kind;
  std::string text;  // lines joined by line feeds (paragraphs by blanks)
};

std::vector<Block> parseBlocks(const std::string& text) {
  std::vector<Block> blocks;
  std::istringstream lines(text);
  std::string line;
  // Points at the block that later lines may extend. It is set again right after every push_back,
  // and cleared after a heading, so it never points into storage that the vector has moved.
  Block* open = nullptr;
  while (std::getline(lines, line)) {
    // Drops a carriage return so that a template with CRLF line ends parses the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only "# " at the very start makes a heading; "##" or "#x" starts a paragraph. A heading also
    // ends any open block.
    if (line.rfind("# ", 0) == 0) {
      blocks.push_back({Block::kHeading, line.substr(2)});
      open = nullptr;
    } else if (line.rfind("    ", 0) == 0) {
      if (open == nullptr || open->kind != Block::kVerbatim) {
        blocks.push_back({Block::kVerbatim, ""});
        open = &blocks.back();
      }
      open->text += (open->text.empty() ? "" : "\n") + line.substr(4);
    } else if (line.find_first_not_of(" \t") == std::string::npos) {
      open = nullptr;
    } else {
      if (open == nullptr || open->kind != Block::kParagraph) {
        blocks.push_back({Block::kParagraph, ""});
        open = &blocks.back();
      }
      // Paragraph lines join with one blank, and any indent of fewer than four blanks stays.
      open->text += (open->text.empty() ? "" : " ") + line;
    }
  }
  return blocks;
}

// Backslash, caret and tilde get text commands, because a backslash in front of them would mean a
// line break or an accent; the other special characters take a plain backslash.
std::string latexEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\textbackslash{}"; break;
      case '{': case '}': case '$': case '&': case '#': case '_': case '%':
        out += '\\';
        out += c;
        break;
      case '^': out += "\\textasciicircum{}"; break;
      case '~': out += "\\textasciitilde{}"; break;
      default: out += c;
    }
  }
  return out;
}

// Covers the characters that matter in element content and in double-quoted attribute values.
std::string htmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// The first heading becomes \problemname and later ones \section*; verbatim blocks go out
// unescaped, since the verbatim environment prints its text as it stands.
std::string statementLatex(const std::string& filled) {
  std::string out;
  bool named = false;
  for (const Block& block : parseBlocks(filled)) {
    switch (block.kind) {
      case Block::kHeading:
        out += named ? "\n\\section*{" + latexEscaped(block.text) + "}\n"
                     : "\\problemname{" + latexEscaped(block.text) + "}\n";
        named = true;
        break;
      case Block::kParagraph: out += "\n" + latexEscaped(block.text) + "\n"; break;
      case Block::kVerbatim:
        out += "\n\\begin{verbatim}\n" + block.text + "\n\\end{verbatim}\n";
        break;
    }
  }
  return out;
}

std::string statementHtml(const std::string& filled) {
  std::vector<Block> blocks = parseBlocks(filled);
  // The page title comes from the first block only when it is a heading; otherwise the title is
  // empty.
  std::string title = !blocks.empty() && blocks[0].kind == Block::kHeading ? blocks[0].text : "";
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                    htmlEscaped(title) + "</title>\n</head>\n<body>\n";
  bool named = false;
  for (const Block& block : blocks) {
    switch (block.kind) {
      case Block::kHeading:
        // The first heading is h1, every later one h2.
        out += (named ? "<h2>" : "<h1>") + htmlEscaped(block.text) + (named ? "</h2>\n" : "</h1>\n");
        named = true;
        break;
      case Block::kParagraph: out += "<p>" + htmlEscaped(block.text) + "</p>\n"; break;
      case Block::kVerbatim: out += "<pre>" + htmlEscaped(block.text) + "</pre>\n"; break;
    }
  }
  return out + "</body>\n</html>\n";
}

namespace {

// Courier at 10 points is 6 points per character, so 88 columns span 528 points; starting at x=48
// they end at 576, inside the 595-point A4 width.
constexpr std::size_t kPdfColumns = 88;
// At a 12-point leading from y=800, the 62nd line sits at 800 - 61*12 = 68, still above the page's
// bottom edge.
constexpr std::size_t kPdfLinesPerPage = 62;

// Paragraphs wrapped at word boundaries; other blocks as they stand.
std::vector<std::string> plainLines(const std::string& filled) {
  std::vector<std::string> lines;
  for (const Block& block : parseBlocks(filled)) {
    // One empty line separates consecutive blocks.
    if (!lines.empty()) lines.push_back("");
    if (block.kind == Block::kHeading) {
      lines.push_back(block.text);
      // The underline is as long as the heading, but at most 88 characters.
      lines.push_back(std::string(block.text.size() < kPdfColumns ? block.text.size() : kPdfColumns, '='));
    } else if (block.kind == Block::kVerbatim) {
      std::istringstream in(block.text);
      for (std::string line; std::getline(in, line);) lines.push_back("    " + line);
    } else {
      std::istringstream words(block.text);
      std::string line;
      for (std::string word; words >> word;) {
        // A word goes to a new line when adding it with its blank would pass 88 columns. A single
        // word longer than that still lands alone on one line, unbroken, because the check needs a
        // non-empty line.
        if (!line.empty() && line.size() + 1 + word.size() > kPdfColumns) {
          lines.push_back(line);
          line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
      }
      if (!line.empty()) lines.push_back(line);
    }
  }
  return lines;
}

std::string pdfString(const std::string& line) {
  std::string out = "(";
  for (char c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += u >= 0x20 && u < 0x7F ? c : '?';
  }
  return out + ")";
}

}  // namespace

std::string statementPdf(const std::string& filled) {
  std::vector<std::string> lines = plainLines(filled);
  // Rounds up to whole pages and gives at least one: 130 lines make 3 pages; no lines make one
  // blank page.
  std::size_t pages = lines.empty() ? 1 : (lines.size() + kPdfLinesPerPage - 1) / kPdfLinesPerPage;
  // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content
  // for each page.
  std::vector<std::string> objects(3 + 2 * pages);
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  std::string kids;
  // Page p is object 4 + 2p and its content stream 5 + 2p, while objects[i] holds object number i
  // + 1.
  for (std::size_t p = 0; p < pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  objects[1] = "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages) + " >>";
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
  for (std::size_t p = 0; p < pages; ++p) {
    // Selects the font as F1 at 10 points with a 12-point leading and starts at (48, 800); each
    // line's Tj shows it and T* moves down one leading.
    std::string content = "BT /F1 10 Tf 12 TL 48 800 Td\n";
    for (std::size_t i = p * kPdfLinesPerPage; i < lines.size() && i < (p + 1) * kPdfLinesPerPage; ++i)
      content += pdfString(lines[i]) + " Tj T*\n";
    content += "ET\n";
    objects[3 + 2 * p] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                         "/Resources << /Font << /F1 3 0 R >> >> /Contents " +
                         std::to_string(5 + 2 * p) + " 0 R >>";
    // Length must be the content's exact byte count, which sits between "stream\n" and
    // "endstream".
    objects[4 + 2 * p] = "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                         content + "endstream";
  }
  std::string out = "%PDF-1.4\n";
  // The byte offset where each "N 0 obj" starts, needed for the cross-reference table.
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  // This offset is what startxref points to.
  std::size_t xref = out.size();
  // Entry 0 is the head of the free list, which is why the count and /Size are one more than the
  // number of objects.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    // Each entry is exactly 20 bytes: a ten-digit offset, a blank, the five-digit generation, a
    // blank, 'n', a blank and a line feed.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace herdpack
