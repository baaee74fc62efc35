// Page navigation bars: Lib.Page and Lib.MsgBoxPage, and the list classes' wrappers that fill the
// link template from the request and write the bar.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/lib_record1.h"

namespace vrel {
namespace {

std::string NumberText(double n) { return Variant(n).Text(); }

// What sets the two kinds of bar apart: the start of a link up to its address (the address then
// follows, and the link's end), and the text around the links to the first and the last page.
struct BarForm {
  double half_width;
  std::string link_open;
  std::string first_open, first_close;  // around the address of page 1
  std::string last_open, last_close;    // around the address of the last page; its number follows
};

// The link template cut at its "$p"s once, so that each link is its pieces with the page number
// between them: what Replace gives, without searching the template again for every link.
class PageLinks {
 public:
  explicit PageLinks(std::string url) : url_(std::move(url)) {
    const std::string_view text(url_);
    size_t copied = 0;
    for (size_t at = text.find("$p"); at != std::string_view::npos; at = text.find("$p", copied)) {
      pieces_.push_back(text.substr(copied, at - copied));
      copied = at + 2;
    }
    pieces_.push_back(text.substr(copied));
  }

  size_t size() const { return url_.size(); }
  void AppendTo(std::string& out, double n) const {
    AppendWith(out, pieces_.size() > 1 ? NumberText(n) : std::string());
  }
  // The same with the page number already written.
  void AppendWith(std::string& out, std::string_view number) const {
    out += pieces_[0];
    for (size_t i = 1; i < pieces_.size(); ++i) {
      out += number;
      out += pieces_[i];
    }
  }

 private:
  std::string url_;
  std::vector<std::string_view> pieces_;
};

std::string Bar(const Variant& vUrl, const Variant& vRecordCount, const Variant& vPageCount, const Variant& vCurrent,
                const BarForm& form) {
  const double pages = vPageCount.ToDouble();
  if (pages < 2) return "";
  const double current = vCurrent.ToDouble();
  const PageLinks links(vUrl.Text());
  const std::string pages_text = vPageCount.Text();
  auto link = [&](std::string& out, double n, std::string_view close) {
    out += form.link_open;
    links.AppendTo(out, n);
    out += close;
  };

  std::string out;
  out.reserve(256 + static_cast<size_t>(2 * form.half_width + 5) * (form.link_open.size() + links.size() + 40));
  out += "<div class=\"page\"><a>";
  out += vRecordCount.Text();
  out += "/";
  out += pages_text;
  out += "</a>";
  link(out, current > 1 ? current - 1 : 1, "\">< Prev</a>");
  double lo = current - form.half_width, hi = current + form.half_width;
  if (lo < 1) {
    hi += 1 - lo;
    lo = 1;
  }
  if (hi > pages) {
    lo += pages - hi;
    hi = pages;
    if (lo < 1) lo = 1;
  }
  if (lo - 1 > 1) {
    out += form.first_open;
    links.AppendTo(out, 1);
    out += form.first_close;
  }
  for (double n = lo; n <= hi; ++n) {
    const std::string number = NumberText(n);
    out += form.link_open;
    links.AppendWith(out, number);
    out += n == current ? "\" class=\"current\">" : "\">";
    out += number;
    out += "</a>";
  }
  if (pages - hi > 1) {
    out += form.last_open;
    links.AppendTo(out, pages);
    out += form.last_close;
    out += pages_text;
    out += "</a>";
  }
  link(out, pages > current ? current + 1 : pages, "\">Next ></a>");
  out += "</div>";
  return out;
}

// The wrappers' template: "$this", "$act" and "$key" from the request, in that order.
std::string FilledTemplate(const Variant& vUrl) {
  Lib& lib = RequireCurrentLib();
  std::string url = Replace(vUrl.Text(), "$this", lib.This.Text());
  url = Replace(url, "$act", lib.This_act.Text());
  return Replace(url, "$key", HostServer().URLEncode(lib.This_key.Text()));
}

void WriteBar(const Variant& bar) {
  std::string text = bar.Text();
  if (text.empty()) return;
  HostResponse().Write(text);
  ThrowIfPageEnded();
}

}  // namespace

Variant Lib::Page(const Variant& vUrl, const Variant& vRecordCount, const Variant& vPageCount, const Variant& vCurrent) {
  const BarForm form{5, "<a href=\"", "<a href=\"", "\">1...</a>", "<a href=\"", "\">..."};
  std::string bar = Bar(vUrl, vRecordCount, vPageCount, vCurrent, form);
  return bar.empty() ? Variant() : Variant(std::move(bar));
}

Variant Lib::MsgBoxPage(const Variant& vUrl, const Variant& vRecordCount, const Variant& vPageCount,
                        const Variant& vCurrent, const Variant& vTitle, const Variant& vMax) {
  const std::string a = " href=\"javascript:;\" onclick=\"msgbox(this," + LCase(vMax.Text()) + ");\" title=\"" +
                        vTitle.Text() + "\" ";
  const std::string open = "<a" + a + "url=\"";
  const BarForm form{vMax.ToBool() ? 4.0 : 2.0, open, open, "\">1</a>...", "..." + open, "\">"};
  std::string bar = Bar(vUrl, vRecordCount, vPageCount, vCurrent, form);
  return bar.empty() ? Variant() : Variant(std::move(bar));
}

void Lib_Record::Page(const Variant& vUrl) {
  WriteBar(RequireCurrentLib().Page(FilledTemplate(vUrl), RecordCount, PageCount, Current));
}

void Lib_Record::MsgBoxPage(const Variant& vTitle, const Variant& vMax, const Variant& vUrl) {
  WriteBar(RequireCurrentLib().MsgBoxPage(FilledTemplate(vUrl), RecordCount, PageCount, Current, vTitle, vMax));
}

void Lib_Record1::Page(const Variant& vUrl) {
  WriteBar(RequireCurrentLib().Page(FilledTemplate(vUrl), m_RecordCount, m_PageCount, m_CurrentPage));
}

}  // namespace vrel
