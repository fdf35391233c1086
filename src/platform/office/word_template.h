// Word-processor templates as document files: the paragraphs of a .docx or .odt package read and
// filled, the result written as a new file. The template itself is only read. A binary ".DOC" file
// cannot be filled here and is refused by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vab::office {

enum class TemplateFormat { Docx, Odt, BinaryDoc, Other };

// The format a template's name gives (the extension in any case).
TemplateFormat templateFormatOf(const std::string& path);
// True for the names that can be filled (.docx, .odt in any case).
bool fillableTemplateName(const std::string& path);

// Bounds of what one template may take: packages and parts come from outside.
struct TemplateLimits {
  std::uint64_t maxFileBytes = 64ull << 20;    // the package file
  std::uint64_t maxPartBytes = 32ull << 20;    // the document part, unpacked
  std::size_t maxParagraphs = 200000;
};

// The text of each paragraph of the document part, in document order (tabs as "\t").
// Empty on success, else what is wrong, naming the file.
std::string readTemplateParagraphs(const std::string& path, std::vector<std::string>& out,
                                   const TemplateLimits& limits = {});

// Called for every paragraph with its text and number (from 1); an answer replaces the paragraph's
// text (its first run keeps the formatting), no answer leaves the paragraph as it is.
using ParagraphFill = std::function<std::optional<std::string>(const std::string& text, std::size_t number)>;

// Reads `source`, fills its paragraphs through `fill` and writes the result to `target` (replaced
// whole: a reader sees the old file or the new one). Nothing is written when the template cannot be
// read or filled. `source` is never written, also when it is the same file as `target`.
// Empty on success, else what went wrong, naming the file.
std::string fillTemplate(const std::string& source, const std::string& target, const ParagraphFill& fill,
                         const TemplateLimits& limits = {});

}  // namespace vab::office
