// Page navigation bars: Lib.Page and Lib.MsgBoxPage, and the list classes' wrappers that fill the
// link template from the request and write the bar.
#include <functional>

#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/lib_record1.h"

namespace vrel {
namespace {

std::string NumberText(double n) { return Variant(n).Text(); }

// What sets the two kinds of bar apart.
struct BarForm {
  double half_width;
  // The start of a link up to its address; the address then follows, and the link's end.
  std::string link_open;
  std::function<std::string(const std::string& first_link)> first_shortcut;
  std::function<std::string(const std::string& last_link, const std::string& pages)> last_shortcut;
};

std::string Bar(const Variant& vUrl, const Variant& vRecordCount, const Variant& vPageCount, const Variant& vCurrent,
                const BarForm& form) {
  const double pages = vPageCount.ToDouble();
  if (pages < 2) return "";
  const double current = vCurrent.ToDouble();
  const std::string url = vUrl.Text(), pages_text = vPageCount.Text();
  auto link = [&](double n) { return Replace(url, "$p", NumberText(n)); };

  std::string out = "<div class=\"page\"><a>" + vRecordCount.Text() + "/" + pages_text + "</a>";
  out += form.link_open + link(current > 1 ? current - 1 : 1) + "\">< Prev</a>";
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
  if (lo - 1 > 1) out += form.first_shortcut(link(1));
  for (double n = lo; n <= hi; ++n) {
    out += form.link_open + link(n) + (n == current ? "\" class=\"current\">" : "\">") + NumberText(n) + "</a>";
  }
  if (pages - hi > 1) out += form.last_shortcut(link(pages), pages_text);
  out += form.link_open + link(pages > current ? current + 1 : pages) + "\">Next ></a>";
  return out + "</div>";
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
  BarForm form{5, "<a href=\"",
               [](const std::string& first) { return "<a href=\"" + first + "\">1...</a>"; },
               [](const std::string& last, const std::string& pages) {
                 return "<a href=\"" + last + "\">..." + pages + "</a>";
               }};
  std::string bar = Bar(vUrl, vRecordCount, vPageCount, vCurrent, form);
  return bar.empty() ? Variant() : Variant(std::move(bar));
}

Variant Lib::MsgBoxPage(const Variant& vUrl, const Variant& vRecordCount, const Variant& vPageCount,
                        const Variant& vCurrent, const Variant& vTitle, const Variant& vMax) {
  const std::string a = " href=\"javascript:;\" onclick=\"msgbox(this," + LCase(vMax.Text()) + ");\" title=\"" +
                        vTitle.Text() + "\" ";
  const std::string open = "<a" + a + "url=\"";
  BarForm form{vMax.ToBool() ? 4.0 : 2.0, open,
               [&](const std::string& first) { return open + first + "\">1</a>..."; },
               [&](const std::string& last, const std::string& pages) {
                 return "..." + open + last + "\">" + pages + "</a>";
               }};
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
