// Fetching a URL for a page: the procedure behind Geturl, Posturl and the text-message sender.
//
//   FetchUrl("http://host/a.asp", "", "GET")      -> the page's text, decoded in its declared charset
//   FetchUrl("http://host/a.asp?x=1", "", "POST") -> "x=1" posted as a form to http://host/a.asp
//   FetchUrl("http://host/a.jpg", "up/a.jpg", "GET") -> True once the bytes are in that file
//
// The request goes through the component named by the XmlHttp setting (Server.CreateObject); when
// it cannot be created the setting switches to the other known HTTP component, and when that fails
// too the page ends with "Faild Geturl". Errors of the fetch are absorbed: the current Lib's Errmsg
// holds the description of the error that stopped the fetch, or "".
#pragma once

#include <string>
#include <string_view>

#include "vrel/base/variant.h"

namespace vrel {

// `kind` (any case): "xml" the response document, "body" the bytes, "text" the component's own
// decoding, "stream" a binary stream of the bytes, "" the text in the page's declared character
// set; anything else is a file path the bytes are saved to, and the result says whether the whole
// fetch succeeded.
Variant FetchUrl(std::string_view url, std::string_view kind, std::string_view method);

// The text of `bytes` (a byte array, or text taken as its bytes) in `charset`; empty when the
// character set is unknown or the value holds no bytes.
std::string DecodeBytes(const Variant& bytes, std::string_view charset);

// What a page declares in its meta tag, as a pattern for Reg: the http-equiv form
// (content="text/html; charset=gbk") or the HTML5 one (<meta charset="utf-8">, quoted or not). The
// third group is the character set; it ends at a quote, blank, ";", "/" or ">", so an opening quote
// is never taken into the name. The declaration is looked for inside one <meta> tag on one line.
inline constexpr const char* kMetaCharsetPattern = "(<meta)[^>\\n]+?(charset\\s*=\\s*)[\"']?([^\"'\\s;/>]+)";

// Puts the HTTP components ("Microsoft.XMLHTTP", "msxml2.xmlhttp") and "ADODB.Stream" into the
// component registry. Only the first call registers, so a test's RegistryOverride made after it
// stays in force; the procedures that create the components call it.
void RegisterHttpComponents();

}  // namespace vrel
