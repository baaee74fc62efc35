<%@ Language="JScript" %><%
// What every page pays before its first statement: the script, a Lib and a written word.
var lib = Server.CreateObject("Vrel.Lib");
lib.ECHO("ok");
lib.Term();
%>
