/* Client functions of the administration pages (ASCII only, with \u escapes, so that the file reads
   the same in a GBK and a UTF-8 page): the element finder, the message box, the ajax
   delete link, the side menus, the date picker and the title-style picker. Plain ES3 so that the
   pages work in old and new browsers alike. */

function $(id) {
  return document.getElementById(id);
}

function hide(id) {
  var el = $(id);
  if (el) el.style.display = "none";
}

/* The message box: a link with a title and either url (an address shown in a frame) or srcid (an
   element of the page moved into the box while it is open, so that its fields keep their ids). */
var msgboxSource = null;

function msgbox(link, large) {
  msgboxclose();
  var box = $("msgbox"), title = $("msgtitle"), content = $("msgcontent");
  if (!box) return false;
  title.innerHTML = "";
  var caption = document.createElement("span");
  caption.appendChild(document.createTextNode(link.getAttribute("title") || ""));
  var close = document.createElement("a");
  close.href = "javascript:;";
  close.className = "close";
  close.title = "\u5173\u95ed";
  close.innerHTML = "&times;";
  close.onclick = function () { msgboxclose(); return false; };
  title.appendChild(caption);
  title.appendChild(close);
  content.innerHTML = "";
  var srcid = link.getAttribute("srcid"), url = link.getAttribute("url");
  if (srcid && $(srcid)) {
    var source = $(srcid);
    msgboxSource = {node: source, parent: source.parentNode, next: source.nextSibling};
    content.appendChild(source);
    source.style.display = "block";
  } else if (url) {
    var frame = document.createElement("iframe");
    frame.src = url;
    frame.frameBorder = "0";
    frame.className = "msgframe";
    content.appendChild(frame);
  }
  box.className = large ? "large" : "";
  box.style.display = "block";
  var shade = $("container");
  if (shade) shade.style.display = "block";
  var first = content.getElementsByTagName("input")[0];
  if (first && first.type == "text") { try { first.focus(); first.select(); } catch (e) {} }
  return false;
}

function msgboxclose() {
  var box = $("msgbox");
  if (!box) return;
  if (msgboxSource) {
    var s = msgboxSource;
    msgboxSource = null;
    s.node.style.display = "";
    if (s.next && s.next.parentNode == s.parent) s.parent.insertBefore(s.node, s.next);
    else s.parent.appendChild(s.node);
  }
  box.style.display = "none";
  $("msgcontent").innerHTML = "";
  var shade = $("container");
  if (shade) shade.style.display = "none";
}

function newRequest() {
  if (window.XMLHttpRequest) return new XMLHttpRequest();
  return new ActiveXObject("Microsoft.XMLHTTP");
}

/* The delete link of a list row: the page answers "ok" when the record is gone, or a message. */
function ajaxdel(url, rowid) {
  var request = newRequest();
  request.open("GET", url + (url.indexOf("?") < 0 ? "?" : "&") + "t=" + new Date().getTime(), true);
  request.onreadystatechange = function () {
    if (request.readyState != 4) return;
    var text = request.status == 200 ? request.responseText : "\u5220\u9664\u5931\u8d25\uff08" + request.status + "\uff09";
    if (text == "ok") {
      var row = $(rowid);
      if (row) row.parentNode.removeChild(row);
    } else {
      alert(text);
    }
  };
  request.send(null);
  return false;
}

/* Side menus: a click on the title folds the list; the state is kept in a cookie per menu. */
function menuCookie(id, value) {
  if (value === undefined) {
    var m = document.cookie.match(new RegExp("(?:^|; )menu_" + id + "=([^;]*)"));
    return m ? m[1] : "";
  }
  document.cookie = "menu_" + id + "=" + value + "; path=/";
}

function showmenu(id) {
  var menu = $(id);
  if (!menu) return;
  var folded = menu.style.display != "none";
  menu.style.display = folded ? "none" : "";
  menuCookie(id, folded ? "0" : "1");
}

function initmenu(id) {
  var menu = $(id);
  if (!menu) return;
  if (menuCookie(id) == "0") menu.style.display = "none";
  var links = menu.getElementsByTagName("a");
  var here = location.pathname.substring(location.pathname.lastIndexOf("/") + 1) + location.search;
  for (var i = 0; i < links.length; i++) {
    var href = links[i].getAttribute("href");
    if (href && here.indexOf(href) == 0 && (here.length == href.length || href.indexOf("?") >= 0 ||
        here.charAt(href.length) == "?")) links[i].className = "current";
  }
}

/* The message area of the top bar: the date and a greeting for the time of day. */
function message() {
  var el = $("msg");
  if (!el) return;
  var now = new Date(), h = now.getHours();
  var greeting = h < 6 ? "\u591c\u6df1\u4e86" : h < 12 ? "\u4e0a\u5348\u597d" : h < 18 ? "\u4e0b\u5348\u597d" : "\u665a\u4e0a\u597d";
  el.innerHTML = greeting + "\uff0c\u4eca\u5929\u662f " + now.getFullYear() + "-" + pad2(now.getMonth() + 1) + "-" +
                 pad2(now.getDate()) + " ";
}

function pad2(n) {
  return (n < 10 ? "0" : "") + n;
}

function offsetOf(el) {
  var x = 0, y = 0;
  while (el) { x += el.offsetLeft; y += el.offsetTop; el = el.offsetParent; }
  return {x: x, y: y};
}

/* The date picker of date fields: a month grid under the field; a click on a day writes
   yyyy-mm-dd into the field. */
function datecontrol(input) {
  var picker = $("datecontrol");
  if (!picker) {
    picker = document.createElement("div");
    picker.id = "datecontrol";
    document.body.appendChild(picker);
  }
  var m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(input.value);
  var shown = m ? new Date(+m[1], m[2] - 1, 1) : new Date();
  function draw() {
    var year = shown.getFullYear(), month = shown.getMonth();
    var html = "<div class=\"dchead\"><a href=\"javascript:;\" data-move=\"-1\">&lt;</a><span>" + year + "\u5e74" +
               (month + 1) + "\u6708</span><a href=\"javascript:;\" data-move=\"1\">&gt;</a>" +
               "<a href=\"javascript:;\" data-move=\"0\" class=\"dcclose\">&times;</a></div><table><tr>";
    var names = ["\u65e5", "\u4e00", "\u4e8c", "\u4e09", "\u56db", "\u4e94", "\u516d"];
    for (var i = 0; i < 7; i++) html += "<th>" + names[i] + "</th>";
    html += "</tr><tr>";
    var first = new Date(year, month, 1).getDay(), days = new Date(year, month + 1, 0).getDate();
    for (i = 0; i < first; i++) html += "<td></td>";
    for (var d = 1; d <= days; d++) {
      if ((first + d - 1) % 7 == 0 && d > 1) html += "</tr><tr>";
      html += "<td><a href=\"javascript:;\" data-day=\"" + d + "\">" + d + "</a></td>";
    }
    picker.innerHTML = html + "</tr></table>";
    var links = picker.getElementsByTagName("a");
    for (i = 0; i < links.length; i++) {
      links[i].onclick = function () {
        var day = this.getAttribute("data-day"), move = this.getAttribute("data-move");
        if (day) {
          input.value = year + "-" + pad2(month + 1) + "-" + pad2(+day);
          picker.style.display = "none";
        } else if (move == "0") {
          picker.style.display = "none";
        } else {
          shown = new Date(year, month + (+move), 1);
          draw();
        }
        return false;
      };
    }
  }
  draw();
  var at = offsetOf(input);
  picker.style.left = at.x + "px";
  picker.style.top = (at.y + input.offsetHeight + 2) + "px";
  picker.style.display = "block";
}

/* The title-style picker: shows the pop-up "stylefor" under the picker image. */
function stylefor(img) {
  var popup = $("stylefor");
  if (!popup) return;
  if (popup.style.display == "block") { popup.style.display = "none"; return; }
  var at = offsetOf(img), parent = offsetOf(popup.offsetParent || document.body);
  popup.style.left = (at.x - parent.x) + "px";
  popup.style.top = (at.y - parent.y + img.offsetHeight + 2) + "px";
  popup.style.display = "block";
}
