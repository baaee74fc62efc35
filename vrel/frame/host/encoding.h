// URL and HTML encoding as the hosts do it, in the page's code page.
#pragma once

#include <string>
#include <string_view>

#include "vrel/frame/host/request.h"

namespace vrel {

// The classic Server.URLEncode: letters and digits kept, space as "+", every other byte of the text
// in `charset` as %XX.
std::string UrlEncodeIn(std::string_view text, std::string_view charset);

// An address typed as text, sent as a browser sends it: ASCII stays as it is, every other character
// is written in `charset` and percent-encoded ("?key=新" in GBK gives "?key=%D0%C2").
std::string PercentEncodeNonAscii(std::string_view text, std::string_view charset);

// Percent-decoding ("+" as space) of bytes in `charset`, giving UTF-8. A "%" not followed by two hex
// digits stays as it is.
std::string UrlDecodeIn(std::string_view encoded, std::string_view charset);

// Splits "a=1&b=2" into `into`, decoding names and values in `charset`.
void ParseUrlEncoded(std::string_view raw, std::string_view charset, ValueCollection& into);

// Server.HTMLEncode: & < > " as entities.
std::string HtmlEncode(std::string_view text);

}  // namespace vrel
