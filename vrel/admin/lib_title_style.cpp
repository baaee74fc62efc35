// Lib members for title styles: getstyle renders a text with a style code, initcolor writes the
// style picker into a form, getstyleval reads the picker's posted fields back into a code.
#include <optional>

#include "vrel/admin/title_style.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"

namespace vrel {

Variant Lib::getstyle(const Variant& Val, Variant& str, const Variant& Fontsize) {
  if (str.Text().empty()) str = 0;
  // Text that is not a number is not 0; it fails below unless it starts and ends with a digit.
  if (str.IsNumeric() && str.ToDouble() == 0) str = 11;
  StyleDigits digits = StyleDigitsOf(str);
  std::optional<int> size_order = Compare(Fontsize, 0);
  std::string size = size_order && *size_order > 0 ? "font-size:" + Fontsize.Text() + "px;" : "";
  std::string css = DecorationCss(digits.decoration) + ColourCss(digits.colour) + size;
  if (css.empty()) return Val;
  return "<font style=\"" + css + "\">" + Val.Text() + "</font>";
}

Variant Lib::getstyleval() {
  std::string switches = Getvar("styleb").Text() + Getvar("stylei").Text() + Getvar("styleu").Text();
  return Getvar("style").Text() + std::to_string(DecorationOfSwitches(switches));
}

void Lib::initcolor(const Variant& fid, const Variant& Style) {
  const StyleDigits digits = StyleDigitsOf(Style);
  const std::string id = fid.Text();
  const std::string preview = "$('" + id + "')";
  auto on = [](bool b) { return Variant(b ? 1 : 0); };

  ECHO("<img src='" + ThreadSettings().Src.Text() +
       "images/style.gif' onclick='stylefor(this)' "
       "style='margin-bottom:-7px;*+margin-bottom:-4px;cursor:pointer'>");
  Frm_Hidden("style", digits.colour);
  Frm_Hidden("styleb", on(DecorationIsBold(digits.decoration)));
  Frm_Hidden("stylei", on(DecorationIsItalic(digits.decoration)));
  Frm_Hidden("styleu", on(DecorationIsUnderlined(digits.decoration)));
  for (int colour = 2; colour <= 9; ++colour) {
    Frm_Js("if($('style').value==" + std::to_string(colour) + ") " + preview + ".style.color='" +
           ColourName(colour) + "';");
  }
  Frm_Js("if($('styleb').value==1) " + preview + ".style.fontWeight='bold';");
  Frm_Js("if($('stylei').value==1) " + preview + ".style.fontStyle='italic';");
  Frm_Js("if($('styleu').value==1) " + preview + ".style.textDecoration='underline';");

  ECHO("<div id=stylefor style='position:absolute;display:none'>");
  ECHO(
      "<table border=0 cellpadding=0 cellspacing=1 bordercolor=#ffffff style='cursor:pointer' "
      "ondblclick=\"hide('stylefor');\">");
  ECHO("<tr>");
  ECHO("<td width=23 height=23 bgcolor=black onclick=\"setcolor(1,'');\"></td>");
  ECHO("<td width=23 bgcolor=red onclick=\"setcolor(2,'red');\"></td>");
  ECHO("<td width=23 bgcolor=orange onclick=\"setcolor(3,'orange');\"></td>");
  ECHO("<td width=23 align=center valign=middle bgcolor=\"#dddddd\" onclick=\"hide('stylefor');\">X</td>");
  ECHO("</tr>");
  ECHO("<tr>");
  ECHO("<td height=23 bgcolor=yellow onclick=\"setcolor(4,'yellow');\"></td>");
  ECHO("<td bgcolor=green onclick=\"setcolor(5,'green');\"></td>");
  ECHO("<td bgcolor=cyan onclick=\"setcolor(6,'cyan');\"></td>");
  ECHO("<td></td>");
  ECHO("</tr>");
  ECHO("<tr>");
  ECHO("<td height=23 bgcolor=blue onclick=\"setcolor(7,'blue');\"></td>");
  ECHO("<td bgcolor=purple onclick=\"setcolor(8,'purple');\"></td>");
  ECHO("<td bgcolor=gray onclick=\"setcolor(9,'gray');\"></td>");
  ECHO("<td></td>");
  ECHO("</tr>");
  ECHO("<tr>");
  ECHO(
      "<td height=23 align=center valign=middle bgcolor=\"#dddddd\" "
      "onclick=\"if($('styleb').value==1){$('styleb')"
      ".value=0;" +
      preview + ".style.fontWeight='';}else{$('styleb').value=1;" + preview +
      ".style.fontWeight='bold';}\"><strong>B</strong></td>");
  ECHO(
      "<td align=center valign=middle bgcolor=\"#dddddd\" "
      "onclick=\"if($('stylei').value==1){$('stylei').value=0;" +
      preview + ".style.fontStyle='';}else{$('stylei').value=1;" + preview +
      ".style.fontStyle='italic';}\"><em>I</em></td>");
  ECHO(
      "<td align=center valign=middle bgcolor=\"#dddddd\" "
      "onclick=\"if($('styleu').value==1){$('styleu').value=0;" +
      preview + ".style.textDecoration='';}else{$('styleu').value=1;" + preview +
      ".style.textDecoration='underline';}\"><u>U</u></td>");
  ECHO("<td></td>");
  ECHO("</tr>");
  ECHO("</table>");
  Frm_Js("function setcolor(a,b){$('style').value=a;" + preview + ".style.color=b;}");
  ECHO("</div>");
}

}  // namespace vrel
