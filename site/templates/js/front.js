// Front page behaviour: open outside links in a new window.
window.onload = function () {
  var links = document.getElementsByTagName("a");
  for (var i = 0; i < links.length; i++) {
    if (links[i].host && links[i].host != location.host) links[i].target = "_blank";
  }
};
