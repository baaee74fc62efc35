#include "vrel/lists/list_cell_text.h"

#include "vrel/base/text.h"
#include "vrel/base/utf8.h"

namespace vrel {

void ListCellText::Start(const std::string& text) {
  text_ = text;
  Scan();
}

void ListCellText::Scan() {
  dollars_.clear();
  rs_.clear();
  for (size_t at = text_.find('$'); at != std::string::npos; at = text_.find('$', at + 1)) dollars_.push_back(at);
  for (size_t at = text_.find("rs["); at != std::string::npos; at = text_.find("rs[", at + 1)) rs_.push_back(at);
}

bool ListCellText::Holds(std::string_view placeholder) const {
  const std::vector<size_t>& leads = placeholder.starts_with('$') ? dollars_ : rs_;
  for (size_t at : leads) {
    if (std::string_view(text_).substr(at, placeholder.size()) == placeholder) return true;
  }
  return false;
}

// Every occurrence, left to right without overlap, as Replace does; an ASCII placeholder (the
// usual case) is built into the spare buffer, so that filling cells reuses two buffers.
void ListCellText::Replace(std::string_view placeholder, std::string_view with) {
  if (!utf8::IsAscii(placeholder)) {
    text_ = vrel::Replace(text_, placeholder, with);
  } else {
    spare_.clear();
    size_t copied = 0;
    for (size_t m = text_.find(placeholder); m != std::string::npos; m = text_.find(placeholder, copied)) {
      spare_.append(text_, copied, m - copied);
      spare_.append(with);
      copied = m + placeholder.size();
    }
    spare_.append(text_, copied);
    text_.swap(spare_);
  }
  Scan();
}

}  // namespace vrel
