// A cell template of Lib_Record::List worked out once for the whole list: the steps that differ
// from row to row ("$record", "$delete", "rs[k]", "rs[name]") are run on the template with each
// value left as a hole, so that a row only copies the literal pieces and its values into place.
//
// That gives what the steps give one after the other only while no step can find its
// placeholder where a value stands, or where a value meets the text beside it. Whether the
// template's own text can make such a match is settled here, once; whether a row's values can is
// a look for "$" and "[" in them; a row that could is filled step by step, as List always did.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vrel/lists/list_cell_text.h"

namespace vrel {

struct ListCellStep {
  std::string placeholder;  // begins with "$" or "rs["
  size_t value;             // which of the row's values replaces it
};

class ListCellPlan {
 public:
  // `text`: the template with the steps that are the same for every row already done. `steps`
  // must outlive the plan.
  ListCellPlan(std::string text, const std::vector<ListCellStep>& steps);

  // Appends the cell of the row whose value `k` is `value_of(k)` (a const std::string&).
  // `scratch` serves the rows filled step by step.
  template <typename ValueOf>
  void AppendTo(std::string& out, ValueOf&& value_of, ListCellText& scratch) const {
    if (usable_) {
      const size_t start = out.size();
      bool fits = true;
      for (const Piece& piece : pieces_) {
        if (piece.value == kLiteral) {
          out.append(text_, piece.begin, piece.end - piece.begin);
          continue;
        }
        const std::string& value = value_of(piece.value);
        if (!Fits(piece, value)) {
          fits = false;
          break;
        }
        out += value;
      }
      if (fits) return;
      out.resize(start);
    }
    scratch.Start(text_);
    for (const ListCellStep& step : *steps_) {
      scratch.FillMade(step.placeholder, [&]() -> const std::string& { return value_of(step.value); });
    }
    out += scratch.text();
  }

 private:
  static constexpr size_t kLiteral = static_cast<size_t>(-1);
  // A piece of text_ (every literal piece is one: a step only ever turns text into a value), or
  // a value.
  struct Piece {
    size_t begin = 0, end = 0;  // of a literal in text_
    size_t value = kLiteral;
    bool dollar_step_after = false;  // a "$" step ran while this value stood in the text
    bool rs_step_after = false;      // so did an "rs[" step
    bool beside_value = false;       // another value stands right before or after it
  };

  // Whether no later step could find its placeholder in (or through) this value.
  static bool Fits(const Piece& piece, std::string_view value) {
    if (piece.dollar_step_after && value.find('$') != std::string_view::npos) return false;
    // An "rs[" placeholder inside a value holds "rs["; one made of two values standing together
    // has its "[" in one of them.
    return !(piece.rs_step_after && value.find('[') != std::string_view::npos &&
             (piece.beside_value || value.find("rs[") != std::string_view::npos));
  }

  void Build();
  void FillHoles(const ListCellStep& step);
  std::string_view Literal(const Piece& piece) const {
    return std::string_view(text_).substr(piece.begin, piece.end - piece.begin);
  }

  std::string text_;
  const std::vector<ListCellStep>* steps_;
  std::vector<Piece> pieces_;
  bool usable_ = true;
};

}  // namespace vrel
