#include "vrel/lists/list_cell_text.h"

#include "vrel/base/text.h"
#include "vrel/base/utf8.h"

namespace vrel {

void ListCellText::Start(const std::string& text) {
  text_ = text;
  Changed();
}

const std::vector<size_t>& ListCellText::Dollars() {
  if (!dollars_.found) {
    dollars_.at.clear();
    for (size_t at = text_.find('$'); at != std::string::npos; at = text_.find('$', at + 1)) dollars_.at.push_back(at);
    dollars_.found = true;
  }
  return dollars_.at;
}

// "rs[" is found by its "[", which a cell seldom holds elsewhere, rather than by its "r".
const std::vector<size_t>& ListCellText::Rs() {
  if (!rs_.found) {
    rs_.at.clear();
    for (size_t at = text_.find('[', 2); at != std::string::npos; at = text_.find('[', at + 1)) {
      if (text_[at - 2] == 'r' && text_[at - 1] == 's') rs_.at.push_back(at - 2);
    }
    rs_.found = true;
  }
  return rs_.at;
}

bool ListCellText::Holds(std::string_view placeholder) {
  for (size_t at : LeadsOf(placeholder)) {
    if (std::string_view(text_).substr(at, placeholder.size()) == placeholder) return true;
  }
  return false;
}

// Every occurrence, left to right without overlap, as Replace does: each begins where a lead
// stands. An ASCII placeholder (the usual case) is built into the spare buffer, so that filling
// cells reuses two buffers.
void ListCellText::Replace(std::string_view placeholder, std::string_view with) {
  if (!utf8::IsAscii(placeholder)) {
    text_ = vrel::Replace(text_, placeholder, with);
  } else {
    const std::vector<size_t>& leads = LeadsOf(placeholder);
    const std::string_view text(text_);
    spare_.clear();
    size_t copied = 0;
    for (size_t at : leads) {
      if (at < copied || text.substr(at, placeholder.size()) != placeholder) continue;
      spare_.append(text, copied, at - copied);
      spare_.append(with);
      copied = at + placeholder.size();
    }
    spare_.append(text, copied);
    text_.swap(spare_);
  }
  Changed();
}

}  // namespace vrel
