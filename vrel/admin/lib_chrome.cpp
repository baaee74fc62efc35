// The administration page frame: Header, Footer and the search box (Search).
//
// Header(True) leaves open the body container, the layout table, its row and content cell, the main
// block and the content area; Footer(True) closes exactly those. Header(False) leaves open three
// blocks, which Footer(False) closes. For a request made by the page's own script (This_ajax) both
// write nothing, so the page can answer it with a bare fragment.
#include <string>

#include "vrel/admin/link_list.h"
#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"

namespace vrel {
namespace {

constexpr const char* kDocumentStart =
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

// A menu held in the session: rendered as list items, its protected form stored back.
void WriteMenu(Response& out, Session& session, const std::string& name, const std::string& menu) {
  std::string list = ProtectLinkList(menu);
  session.Set(name, Variant(list));
  for (const std::string& item : LinkListItems(list)) {
    LinkItem link = ParseLinkItem(item, false);
    out.Write("<li><a href=\"" + link.address + "\">" + link.label + "</a></li>");
  }
}

}  // namespace

void Lib::Header(const Variant& showHeader) {
  if (IsTrue(This_ajax)) return;
  Settings& s = ThreadSettings();
  Response& out = HostResponse();
  const std::string src = s.Src.Text();
  const std::string page = This.Text();

  out.Write(kDocumentStart);
  out.Write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + out.CharSet() + "\" />");
  out.Write("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=EmulateIE7\" /> ");
  out.Write("<title>" + s.Title.Text() + "</title>");
  out.Write("<link type=\"text/css\" href=\"" + src + "images/style.css\" rel=\"stylesheet\" />");
  out.Write("<script type=\"text/javascript\" src=\"" + src + "images/func.js\"></script>");
  out.Write("</head>");
  out.Write("<body>");
  out.Write("<div id=\"container\"></div>");
  out.Write("<div id=\"msgbox\">");
  out.Write("<div id=\"msgtitle\"></div>");
  out.Write("<div id=\"msgcontent\"></div>");
  out.Write("</div>");
  if (!AsksForFullHeader(showHeader)) {
    out.Write("<div id=\"body\"><div id=\"main\"><div id=\"contentarea\">");
    return;
  }

  // Top bar: logo, greeting, guide links, log-out link.
  Session& session = HostSession();
  const std::string user = session.Get(s.UserName.Text()).Text();
  out.Write("<div id=\"header\">");
  out.Write("<div id=\"logo\"><a href=\"http://" + LCase(s.Url.Text()) + "/\" target=\"_blank\"><img src=\"" +
            src + "images/logo.gif\" border=\"0\" /></a></div>");
  out.Write("<div id=\"info\">");
  if (IsTrue(s.Message)) out.Write("<span id=\"msg\"></span>");
  if (!user.empty()) {
    const std::string member = s.MemberURL.Text();
    out.Write("欢迎你，");
    if (!member.empty()) out.Write("<a href=\" " + member + "\">");
    out.Write(user);
    if (!member.empty()) out.Write("</a>");
  }
  if (std::string guide = s.Guide.Text(); !guide.empty()) {
    guide = ProtectLinkList(guide);
    s.Guide = guide;
    bool first = true;
    for (const std::string& item : LinkListItems(guide)) {
      LinkItem link = ParseLinkItem(item, true);
      // The first link needs a separator only after the greeting.
      if (!first || !user.empty()) out.Write("<span>|</span>");
      first = false;
      out.Write("<a href=\"" + link.address + "\">" + link.label + "</a>");
    }
  }
  if (std::string logout = s.LogoutURL.Text(); !logout.empty()) {
    out.Write("<span>|</span>");
    out.Write("<a href=\"" + logout + "\">退出</a>");
  }
  out.Write("</div>");
  out.Write("<div class=\"clear\"></div>");
  out.Write("</div>");

  out.Write("<div id=\"body\">");
  out.Write("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">");
  out.Write("<tr>");

  // Menu column, from the session.
  const std::string diy_name = s.DiyMenu.Text();
  const std::string sys_name = s.SysMenu.Text();
  const std::string diy = session.Get(diy_name).Text();
  const std::string sys = session.Get(sys_name).Text();
  if (!diy.empty() || !sys.empty()) {
    out.Write("<td width=\"120\" valign=\"top\">");
    out.Write("<div id=\"menu\">");
    if (!diy.empty()) {
      out.Write("<div><span onclick=\"showmenu('diymenu');\" id=\"diytitle\">我的菜单</span>");
      out.Write("<ul id=\"diymenu\">");
      WriteMenu(out, session, diy_name, diy);
      out.Write("</ul>");
      out.Write("<script>initmenu('diymenu');</script>");
      out.Write("</div>");
    }
    if (!sys.empty()) {
      out.Write("<div class=\"sys\">");
      out.Write("<span  onclick=\"showmenu('sysmenu');\" id=\"systitle\">系统菜单</span>");
      out.Write("<ul id=\"sysmenu\">");
      WriteMenu(out, session, sys_name, sys);
      out.Write("</ul>");
      out.Write("<script>initmenu('sysmenu');</script>");
      out.Write("</div>");
    }
    out.Write("</div>");
    out.Write("</td>");
  }

  out.Write("<td valign=\"top\">");
  out.Write("<div id=\"main\">");

  // Guide bar: help, title link, navigation links, search link.
  const std::string search = s.Search.Text();
  const bool searching = !search.empty() && LCase(search) != "false";
  const std::string help = s.Help.Text();
  const std::string title = s.Title.Text();
  std::string navs = s.Navs.Text();
  if (searching || !navs.empty() || !title.empty() || !help.empty()) {
    out.Write("<div id=\"guide\">");
    if (!help.empty()) {
      out.Write(
          "<span id=\"help\"><a href=\"javascript:;\" onclick=\"msgbox(this,true);\" title=\"帮助\" url=\"" +
          help + "\">[?]</a></span>");
    }
    std::string target = s.Titleurl.Text();
    target = target.empty() ? page : Replace(target, "$this", page);
    s.Titleurl = target;
    out.Write("<a href=\"" + target + "\">" + title + "</a>");
    if (searching || !navs.empty()) out.Write("<span id=\"nav\">[");
    if (!navs.empty()) {
      navs = ProtectLinkList(navs);
      s.Navs = navs;
      const std::string query = This_QS.Text();
      bool first = true;
      for (const std::string& item : LinkListItems(navs)) {
        LinkItem link = ParseLinkItem(item, true);
        if (!first) out.Write("|");
        first = false;
        // Current: the address is a prefix of the running page and its query (an empty one always is).
        bool current = LCase(link.raw_address) == Left(query, Len(link.raw_address));
        out.Write("<a href=\"" + link.address + (current ? "\" class=\"current\">" : "\">") + link.label +
                  "</a>");
      }
    }
    if (searching) {
      if (!navs.empty()) out.Write("|");
      const std::string key = This_key.Text();
      std::string link =
          LCase(search) == "true"
              ? "<a href=\"javascript:;\" title=\"搜索\" srcid=\"msgsearch\" onclick=\"msgbox(this);\">搜索"
              : "<a href=\"javascript:;\" title=\"搜索\" url=\"" + search +
                    "\" onclick=\"msgbox(this);\">搜索";
      if (!key.empty()) link += "<font color=\"red\">\"" + HostServer().HTMLEncode(key) + "\"</font>";
      out.Write(link + "</a>");
    }
    if (searching || !navs.empty()) out.Write("]</span>");
    out.Write("</div>");
  }
  out.Write("<div id=\"contentarea\">");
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
