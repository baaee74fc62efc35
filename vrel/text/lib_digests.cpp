// Lib members for digests, encodings and random strings: MD5, EnCode, DeCode, Rand.
#include <cmath>

#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/text/base64_text.h"
#include "vrel/text/md5.h"
#include "vrel/text/random_draw.h"

namespace vrel {
namespace {

// Ten characters bound to the web site: two fixed runs of the digest of its instance identifier.
std::string SiteSalt() {
  std::string id = HostRequest().ServerVariables("INSTANCE_ID");
  if (id.empty()) id = HostRequest().ServerVariables("INSTANCE_META_PATH");
  std::string digest = MD5Hex(id, 32);
  return digest.substr(3, 4) + digest.substr(17, 6);
}

}  // namespace

Variant Lib::MD5(const Variant& vStr, const Variant& vlen) {
  std::string text = vStr.ToString();
  if (IsNum(vlen)) return MD5Hex(text, Equals(vlen, 16) ? 16 : 32);
  // A length that is no number is an extra key, salted with the site.
  return MD5Hex(SiteSalt() + text + vlen.Text(), 32);
}

Variant Lib::EnCode(const Variant& vStr) {
  std::string text = vStr.ToString();
  if (text.empty()) return Variant();
  return EncodeBase64Utf16(text);
}

Variant Lib::DeCode(const Variant& vStr) {
  std::optional<std::string> text = DecodeBase64Utf16(vStr.ToString());
  if (!text) return Variant();
  return std::move(*text);
}

Variant Lib::Rand(const Variant& vlen, const Variant& vType) {
  if (IsNum(vType)) {
    double low = vlen.ToDouble();
    double high = vType.ToDouble();
    return Int(RandomUnit() * (high - low + 1) + low);
  }
  double count = Int(vlen.ToDouble());
  if (count < 1) return Variant();
  const bool digits = vType.Text() == "num";
  std::string out;
  for (double i = 1; i <= count; ++i) {
    double r = RandomUnit();
    if (digits) {
      out.push_back(static_cast<char>('0' + static_cast<int>(r * 10)));
    } else {
      int c = static_cast<int>(r * 58) + 65;
      if (c > 90 && c < 97) c += 10;
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace vrel
