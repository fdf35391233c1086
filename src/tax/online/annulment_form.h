// The owner's form of a technical annulment: the annulment code, chosen from those the firm's
// interface takes (each shown with its Hungarian text), and the reason, which must be given and
// holds at most what the annulment document takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vab::tax {

// At most this many characters of reason go into the annulment document.
inline constexpr size_t kAnnulmentReasonMax = 1024;

struct AnnulmentCode {
  const char* code;  // as the document carries it ("ERRATIC_DATA", ...)
  const char* text;  // what the owner reads
};
// The codes of the interface the firm reports through: four on 3.0, the first two on 1.1.
std::vector<AnnulmentCode> annulmentCodes();
// Whether `code` is one of annulmentCodes().
bool annulmentCodeAllowed(std::string_view code);

struct AnnulmentChoice {
  std::string code;
  std::string reason;  // trimmed, not empty
};
// ONLSZLAERVENYT: the form for invoice `number`; nullopt when the owner leaves it with Esc.
// PgDn takes it once a listed code and a reason are given; otherwise it says what is missing
// and reads again.
std::optional<AnnulmentChoice> annulmentForm(const std::string& number);

}  // namespace vab::tax
