// The text of one cell of a list as Lib_Record::List fills in its placeholders ("$p", "$delete",
// "rs[0]", "rs[title]", ...), one after the other.
//
// Every placeholder begins with "$" or "rs[", so where those leads stand is found once each time
// the text changes, and a step that looks for its placeholder compares only there: a list of 20
// rows takes some 2,000 such looks, most of them finding nothing in a cell of a few hundred bytes.
// A step sees the text as the steps before left it, values they put in included, exactly as a
// search of the whole text would.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vrel {

class ListCellText {
 public:
  void Start(const std::string& text);

  bool HoldsDollar() const { return !dollars_.empty(); }
  bool HoldsRs() const { return !rs_.empty(); }

  // Replaces every `placeholder` (beginning with "$" or "rs[") by `with`.
  void Fill(std::string_view placeholder, std::string_view with) {
    if (Holds(placeholder)) Replace(placeholder, with);
  }
  // The same with the text `make()` gives, made only when the placeholder is there.
  template <typename Make>
  void FillMade(std::string_view placeholder, Make&& make) {
    if (Holds(placeholder)) Replace(placeholder, make());
  }

  const std::string& text() const { return text_; }

 private:
  bool Holds(std::string_view placeholder) const;
  void Replace(std::string_view placeholder, std::string_view with);
  void Scan();

  std::string text_, spare_;  // spare_: the buffer the next replacement is built in
  std::vector<size_t> dollars_, rs_;
};

}  // namespace vrel
