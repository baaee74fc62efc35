// Lib's GetTemplate: a template file with its includes expanded one level deep and its asset links
// pointed into the template folder, optionally kept in the application cache.
#include <string>
#include <vector>

#include "vrel/base/regex.h"
#include "vrel/base/text.h"
#include "vrel/frame/lib.h"
#include "vrel/templates/template_patterns.h"

namespace vrel {

namespace {

// The finished template or an include as cached; anything but text counts as a miss.
std::string CachedText(const Variant& cached) { return cached.IsString() ? cached.Str() : std::string(); }

}  // namespace

Variant Lib::GetTemplate(const Variant& vPath, const Variant& vSource, const Variant& vA, const Variant& vB) {
  Variant charset = "";
  Variant life = -1;
  if (!vA.Text().empty()) {
    if (IsNum(vA)) {
      life = vA;
    } else {
      charset = vA;
      if (IsNum(vB)) life = vB;
    }
  }
  const bool cached = life.ToDouble() > 0;
  const std::string source = vSource.Text();

  std::string html;
  if (cached && CacheExist(vPath, life)) html = CachedText(Cache(vPath));
  if (!html.empty()) return html;

  html = GetFile(vPath, charset).Text();
  // The host's include comments become our own markers, so that this member includes the file.
  html = Replacex(html, template_patterns::kIncludeDirective, "{file:$2}").Text();

  if (LCase(html).find("{file:") != std::string::npos) {
    Reg->Pattern(template_patterns::kIncludeMarker);
    std::vector<RegMatch> markers = Reg->Execute(html);
    for (const RegMatch& marker : markers) {
      std::vector<std::string> spec = Split(marker.SubMatches[0].value_or("") + " ", " ");
      std::string name = spec.empty() ? "" : spec[0];
      std::string attr = spec.size() > 1 ? spec[1] : "";
      std::string path = source + name;
      Variant t = attr.empty() ? Variant(-1) : GetAttr(attr, "cache");
      // A lifetime that is no number (cache='soon') means no caching rather than a failed page.
      double seconds = IsNum(t) ? double(t.ToLong()) : 0;
      std::string inc;
      if (seconds > 0 && CacheExist(path, t)) inc = CachedText(Cache(path));
      if (inc.empty()) {
        inc = GetFile(path, "").Text();
        if (seconds > 0) Cache(path, inc);
      }
      html = Replace(html, marker.Value, inc);
    }
  }

  html = Replacex(html, template_patterns::kAssetLink, "<$1$2$3" + source + "$5$6$3$7>").Text();
  if (cached) Cache(vPath, html);
  return html;
}

}  // namespace vrel
