// The administration page frame: Header, Footer and the search box (Search).
//
// Header(True) leaves open the body container, the layout table, its row and content cell, the main
// block and the content area; Footer(True) closes exactly those. Header(False) leaves open three
// blocks, which Footer(False) closes. For a request made by the page's own script (This_ajax) both
// write nothing, so the page can answer it with a bare fragment.
#include <string>
#include <string_view>

#include "vrel/admin/link_list.h"
#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"

namespace vrel {
namespace {

constexpr char kDocumentStart[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>";

// A truth value as a script's If reads it; Null counts as false.
bool IsTrue(const Variant& value) { return !value.IsNull() && value.ToBool(); }

// The full header is asked for by True (-1) alone: the flag is tested through its bitwise
// complement, so 1 and other non-zero numbers give the bare frame.
bool AsksForFullHeader(const Variant& flag) {
  if (flag.IsNull()) return false;
  if (flag.IsBoolean()) return flag.ToBool();
  return flag.ToLong() == -1;
}

// A piece of the frame; a literal's length is known without counting.
template <size_t N>
std::string_view Piece(const char (&literal)[N]) {
  return std::string_view(literal, N - 1);
}
std::string_view Piece(std::string_view text) { return text; }

// Appends the pieces to `html`: the frame is built in one string and written once.
template <typename... Pieces>
void Add(std::string& html, const Pieces&... pieces) {
  (html.append(Piece(pieces)), ...);
}

// A menu held in the session: rendered as list items, its protected form stored back.
void AddMenu(std::string& html, Session& session, const std::string& name, const std::string& menu) {
  std::string list = ProtectLinkList(menu);
  session.Set(name, Variant(list));
  for (const std::string& item : LinkListItems(list)) {
    LinkItem link = ParseLinkItem(item, false);
    Add(html, "<li><a href=\"", link.address, "\">", link.label, "</a></li>");
  }
}

void AddHeader(std::string& html, Lib& lib, const Variant& showHeader) {
  Settings& s = ThreadSettings();
  Response& out = HostResponse();
  const std::string src = s.Src.Text();
  const std::string page = lib.This.Text();

  Add(html, kDocumentStart);
  Add(html, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=", out.CharSet(), "\" />");
  Add(html, "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=EmulateIE7\" /> ");
  Add(html, "<title>", s.Title.Text(), "</title>");
  Add(html, "<link type=\"text/css\" href=\"", src, "images/style.css\" rel=\"stylesheet\" />");
  Add(html, "<script type=\"text/javascript\" src=\"", src, "images/func.js\"></script>");
  Add(html, "</head><body><div id=\"container\"></div><div id=\"msgbox\"><div id=\"msgtitle\"></div>"
            "<div id=\"msgcontent\"></div></div>");
  if (!AsksForFullHeader(showHeader)) {
    Add(html, "<div id=\"body\"><div id=\"main\"><div id=\"contentarea\">");
    return;
  }

  // Top bar: logo, greeting, guide links, log-out link.
  Session& session = HostSession();
  const std::string user = session.Get(s.UserName.Text()).Text();
  Add(html, "<div id=\"header\">");
  Add(html, "<div id=\"logo\"><a href=\"http://", LCase(s.Url.Text()),
      "/\" target=\"_blank\"><img src=\"", src, "images/logo.gif\" border=\"0\" /></a></div><div id=\"info\">");
  if (IsTrue(s.Message)) Add(html, "<span id=\"msg\"></span>");
  if (!user.empty()) {
    const std::string member = s.MemberURL.Text();
    Add(html, "欢迎你，");
    if (!member.empty()) Add(html, "<a href=\" ", member, "\">");
    Add(html, user);
    if (!member.empty()) Add(html, "</a>");
  }
  if (std::string guide = s.Guide.Text(); !guide.empty()) {
    guide = ProtectLinkList(guide);
    s.Guide = guide;
    bool first = true;
    for (const std::string& item : LinkListItems(guide)) {
      LinkItem link = ParseLinkItem(item, true);
      // The first link needs a separator only after the greeting.
      if (!first || !user.empty()) Add(html, "<span>|</span>");
      first = false;
      Add(html, "<a href=\"", link.address, "\">", link.label, "</a>");
    }
  }
  if (std::string logout = s.LogoutURL.Text(); !logout.empty()) {
    Add(html, "<span>|</span><a href=\"", logout, "\">退出</a>");
  }
  Add(html, "</div><div class=\"clear\"></div></div>");

  Add(html, "<div id=\"body\"><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>");

  // Menu column, from the session.
  const std::string diy_name = s.DiyMenu.Text();
  const std::string sys_name = s.SysMenu.Text();
  const std::string diy = session.Get(diy_name).Text();
  const std::string sys = session.Get(sys_name).Text();
  if (!diy.empty() || !sys.empty()) {
    Add(html, "<td width=\"120\" valign=\"top\"><div id=\"menu\">");
    if (!diy.empty()) {
      Add(html, "<div><span onclick=\"showmenu('diymenu');\" id=\"diytitle\">我的菜单</span><ul id=\"diymenu\">");
      AddMenu(html, session, diy_name, diy);
      Add(html, "</ul><script>initmenu('diymenu');</script></div>");
    }
    if (!sys.empty()) {
      Add(html, "<div class=\"sys\"><span  onclick=\"showmenu('sysmenu');\" id=\"systitle\">系统菜单</span>"
                "<ul id=\"sysmenu\">");
      AddMenu(html, session, sys_name, sys);
      Add(html, "</ul><script>initmenu('sysmenu');</script></div>");
    }
    Add(html, "</div></td>");
  }

  Add(html, "<td valign=\"top\"><div id=\"main\">");

  // Guide bar: help, title link, navigation links, search link.
  const std::string search = s.Search.Text();
  const bool searching = !search.empty() && LCase(search) != "false";
  const std::string help = s.Help.Text();
  const std::string title = s.Title.Text();
  std::string navs = s.Navs.Text();
  if (searching || !navs.empty() || !title.empty() || !help.empty()) {
    Add(html, "<div id=\"guide\">");
    if (!help.empty()) {
      Add(html, "<span id=\"help\"><a href=\"javascript:;\" onclick=\"msgbox(this,true);\" title=\"帮助\" url=\"", help,
          "\">[?]</a></span>");
    }
    std::string target = s.Titleurl.Text();
    target = target.empty() ? page : Replace(target, "$this", page);
    s.Titleurl = target;
    Add(html, "<a href=\"", target, "\">", title, "</a>");
    if (searching || !navs.empty()) Add(html, "<span id=\"nav\">[");
    if (!navs.empty()) {
      navs = ProtectLinkList(navs);
      s.Navs = navs;
      const std::string query = lib.This_QS.Text();
      bool first = true;
      for (const std::string& item : LinkListItems(navs)) {
        LinkItem link = ParseLinkItem(item, true);
        if (!first) Add(html, "|");
        first = false;
        // Current: the address is a prefix of the running page and its query (an empty one always is).
        bool current = LCase(link.raw_address) == Left(query, Len(link.raw_address));
        Add(html, "<a href=\"", link.address, current ? "\" class=\"current\">" : "\">", link.label, "</a>");
      }
    }
    if (searching) {
      if (!navs.empty()) Add(html, "|");
      const std::string key = lib.This_key.Text();
      const std::string marked_key = key.empty() ? std::string() : HostServer().HTMLEncode(key);
      if (LCase(search) == "true") {
        Add(html, "<a href=\"javascript:;\" title=\"搜索\" srcid=\"msgsearch\" onclick=\"msgbox(this);\">搜索");
      } else {
        Add(html, "<a href=\"javascript:;\" title=\"搜索\" url=\"", search, "\" onclick=\"msgbox(this);\">搜索");
      }
      if (!key.empty()) Add(html, "<font color=\"red\">\"", marked_key, "\"</font>");
      Add(html, "</a>");
    }
    if (searching || !navs.empty()) Add(html, "]</span>");
    Add(html, "</div>");
  }
  Add(html, "<div id=\"contentarea\">");
}

}  // namespace

void Lib::Header(const Variant& showHeader) {
  if (IsTrue(This_ajax)) return;
  Response& out = HostResponse();
  std::string html;
  html.reserve(4096);
  try {
    AddHeader(html, *this, showHeader);
  } catch (...) {
    out.Write(html);  // what came before the failing part, as piece by piece writing left it
    throw;
  }
  out.Write(html);
}

void Lib::Footer(const Variant& showFooter) {
  if (IsTrue(This_ajax)) return;
  Settings& s = ThreadSettings();
  Response& out = HostResponse();
  if (IsTrue(showFooter)) {
    out.Write("</div></div></td></tr></table></div>");
    const std::string url = s.Url.Text();
    out.Write("<div id=\"footer\">Powered By <a href=\"http://" + LCase(url) + "\" target=\"_blank\">" + url +
              "</a> All Rights Reserved.<br /><span>" + RunTime(false).Text() + "</span></div>");
  } else {
    out.Write("</div></div></div>");
  }
  if (LCase(s.Search.Text()) == "true") Search();
  if (IsTrue(s.Message)) out.Write("<script>message();</script>");
  out.Write("</body>");
  out.Write("</html>");
}

void Lib::Search() {
  Settings& s = ThreadSettings();
  std::string action = s.SearchForm.Text();
  action = action.empty() ? This.Text() : Replace(action, "$this", This.Text());
  s.SearchForm = action;
  HostResponse().Write("<div id=\"msgsearch\">");
  Frm_Init(action, "frmsearch");
  Frm_Label("关键字", "", "");
  Frm_Input("key", This_key, s.SearchValues, 200);
  Frm_Label("", "", "");
  Frm_Submit("搜索", "");
  Frm_Button("关闭", "onclick='msgboxclose();'");
  Frm_Term();
  HostResponse().Write("</div>");
}

}  // namespace vrel
