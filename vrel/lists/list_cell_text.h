// The text of one cell of a list as Lib_Record::List fills in its placeholders ("$p", "$delete",
// "rs[0]", "rs[title]", ...), one after the other.
//
// Every placeholder begins with "$" or "rs[", so where those leads stand is found once each time
// the text changes (and only once a step asks), and a step that looks for its placeholder
// compares only there: a list of 20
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

  bool HoldsDollar() { return !Dollars().empty(); }
  bool HoldsRs() { return !Rs().empty(); }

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
  // Where the text holds "$" and "rs[": found when first asked after a change of the text.
  struct Leads {
    std::vector<size_t> at;
    bool found = false;
  };
  const std::vector<size_t>& Dollars();
  const std::vector<size_t>& Rs();
  const std::vector<size_t>& LeadsOf(std::string_view placeholder) {
    return placeholder.starts_with('$') ? Dollars() : Rs();
  }
  bool Holds(std::string_view placeholder);
  void Replace(std::string_view placeholder, std::string_view with);
  void Changed() { dollars_.found = rs_.found = false; }

  std::string text_, spare_;  // spare_: the buffer the next replacement is built in
  Leads dollars_, rs_;
};

}  // namespace vrel
