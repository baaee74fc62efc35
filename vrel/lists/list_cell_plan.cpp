#include "vrel/lists/list_cell_plan.h"

#include <algorithm>
#include <utility>

#include "vrel/base/utf8.h"

namespace vrel {
namespace {

// Whether `text` ends with the first 1 to size-1 bytes of `placeholder`: a match that begins in
// the text before a value and runs on into it (or over an empty one).
bool EndsWithStartOf(std::string_view text, std::string_view placeholder) {
  const size_t longest = std::min(text.size(), placeholder.size() - 1);
  for (size_t a = 1; a <= longest; ++a) {
    if (text[text.size() - a] == placeholder[0] && text.substr(text.size() - a) == placeholder.substr(0, a)) {
      return true;
    }
  }
  return false;
}

// Whether a match can begin in the last one or two bytes of a value ("r", "rs") and go on in
// `text` after it; such a value holds no "[", so no look at the row's values finds it. A match
// that begins further back holds its "rs[" inside the value, which the look does find.
bool StartsWithRestOf(std::string_view text, std::string_view placeholder) {
  for (size_t m = 1; m <= 2 && m < placeholder.size(); ++m) {
    const std::string_view rest = placeholder.substr(m);
    const size_t common = std::min(text.size(), rest.size());
    if (common > 0 && text[0] == rest[0] && text.substr(0, common) == rest.substr(0, common)) return true;
  }
  return false;
}

}  // namespace

ListCellPlan::ListCellPlan(std::string text, const std::vector<ListCellStep>& steps)
    : text_(std::move(text)), steps_(&steps) {
  Build();
}

void ListCellPlan::Build() {
  if (!text_.empty()) pieces_.push_back({0, text_.size()});
  for (const ListCellStep& step : *steps_) {
    FillHoles(step);
    if (!usable_) return;
  }
  for (size_t i = 0; i < pieces_.size(); ++i) {
    if (pieces_[i].value == kLiteral) continue;
    pieces_[i].beside_value = (i > 0 && pieces_[i - 1].value != kLiteral) ||
                              (i + 1 < pieces_.size() && pieces_[i + 1].value != kLiteral);
  }
}

// One step on the pieces: first whether its placeholder could join a value with the text beside
// it (then the plan is given up), then every match in the literal pieces becomes a hole.
void ListCellPlan::FillHoles(const ListCellStep& step) {
  const std::string_view placeholder = step.placeholder;
  const bool dollar = placeholder.starts_with('$');
  bool found = false;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    Piece& piece = pieces_[i];
    if (piece.value == kLiteral) {
      found = found || Literal(piece).find(placeholder) != std::string_view::npos;
      continue;
    }
    const bool text_before = i > 0 && pieces_[i - 1].value == kLiteral;
    const bool text_after = i + 1 < pieces_.size() && pieces_[i + 1].value == kLiteral;
    if ((text_before && EndsWithStartOf(Literal(pieces_[i - 1]), placeholder)) ||
        (!dollar && text_after && StartsWithRestOf(Literal(pieces_[i + 1]), placeholder))) {
      usable_ = false;
      return;
    }
    (dollar ? piece.dollar_step_after : piece.rs_step_after) = true;
  }
  if (!found) return;
  // Replace matches a placeholder beyond ASCII by characters; on bytes it is the same only for
  // well-formed text, so such a match is left to the step-by-step fill.
  if (!utf8::IsAscii(placeholder)) {
    usable_ = false;
    return;
  }
  std::vector<Piece> filled;
  filled.reserve(pieces_.size() + 2);
  for (const Piece& piece : pieces_) {
    if (piece.value != kLiteral) {
      filled.push_back(piece);
      continue;
    }
    const std::string_view literal = Literal(piece);
    size_t copied = 0;
    for (size_t at = literal.find(placeholder); at != std::string_view::npos; at = literal.find(placeholder, copied)) {
      if (at > copied) filled.push_back({piece.begin + copied, piece.begin + at});
      filled.push_back({0, 0, step.value});
      copied = at + placeholder.size();
    }
    if (copied < literal.size()) filled.push_back({piece.begin + copied, piece.end});
  }
  pieces_ = std::move(filled);
}

}  // namespace vrel
