// Lib member GetPicture: the picture addresses of an HTML fragment.
#include "vrel/base/variant_array.h"
#include "vrel/frame/lib.h"
#include "vrel/templates/template_patterns.h"
#include "vrel/text/lib_reg.h"

namespace vrel {

Variant Lib::GetPicture(const Variant& HTML, const Variant& PicSrc) {
  std::string html = HTML.ToString();
  // The prefix is pattern text, as sites have always passed it ("uploadfile/" or "http://img\.").
  std::string prefix = PicSrc.Text();
  if (prefix.empty()) prefix = "http://";
  RegExp& reg = LibReg(*this);
  reg.Pattern(template_patterns::PictureAddress(prefix));
  std::vector<Variant> addresses;
  for (RegMatch& match : reg.Execute(html)) addresses.emplace_back(std::move(match.Value));
  if (addresses.empty()) return Variant::Null();
  return VariantArray(std::move(addresses));
}

}  // namespace vrel
