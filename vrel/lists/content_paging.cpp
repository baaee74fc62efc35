// Content paging: Lib.Paging puts page-break markers into a long HTML text after enough
// paragraphs to fill a page; Lib.getPaging cuts one page out at those markers.
#include "vrel/base/ansi.h"
#include "vrel/base/text.h"
#include "vrel/frame/lib.h"

namespace vrel {
namespace {

// Also a printed page break, so a text carrying it shows and prints right without getPaging.
constexpr const char* kPageBreakMarker =
    "<div style=\"page-break-after: always\"><span style=\"display: none\">&nbsp;</span></div>";

std::string MarkerOf(const Variant& pagingStr) {
  std::string marker = pagingStr.Text();
  return LCase(marker.empty() ? std::string(kPageBreakMarker) : marker);
}

}  // namespace

Variant Lib::Paging(const Variant& Content, const Variant& pagingNum, const Variant& pagingKey,
                    const Variant& pagingStr) {
  const int32_t page_width = IsNum(pagingNum) ? pagingNum.ToLong() : 1000;
  const std::string key = pagingKey.Text().empty() ? std::string("</p>") : LCase(pagingKey.Text());
  const std::string marker = MarkerOf(pagingStr);
  std::string text = Content.Text();
  if (LCase(text).find(marker) != std::string::npos) return Variant();
  // Every break point spelled as the key itself, so that the split below finds all of them.
  text = Replace(text, key, key, 1, -1, true);
  std::vector<std::string> pieces = Split(text, key);
  std::string out;
  // Widths are summed in 64 bits: a long article without breaks must not overflow the count.
  int64_t width = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const bool last = i + 1 == pieces.size();
    // A text that ends with a break point ends with an empty piece: no page follows it, so no
    // marker goes after the last break point.
    const bool nothing_follows = last || (i + 2 == pieces.size() && pieces.back().empty());
    width += TextWidth(pieces[i]);
    out += pieces[i];
    if (!last) out += key;
    if (width >= page_width && !nothing_follows) {
      out += marker;
      width = 0;
    }
  }
  return out;
}

Variant Lib::getPaging(const Variant& Content, const Variant& pagingNum, const Variant& pagingStr) {
  const int32_t page = IsNum(pagingNum) ? pagingNum.ToLong() : 1;
  std::vector<std::string> pieces = Split(Content.Text(), MarkerOf(pagingStr));
  if (page < 1 || static_cast<size_t>(page) > pieces.size()) return Variant();
  return pieces[static_cast<size_t>(page) - 1];
}

}  // namespace vrel
