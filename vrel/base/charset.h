// Conversion between the library's UTF-8 text and the named character sets met at its edges
// (files, HTTP bodies, the database wire, the response).
//
// Names are the ones sites and browsers use ("gbk", "GB2312", "utf-8", "unicode", "big5", ...),
// compared without regard to case and surrounding spaces. "gb2312" and its aliases are read as GBK
// (code page 936), the superset that sites labelled gb2312 really contain. "big5" is code page
// 950, "shift_jis" code page 932, "euc-kr" code page 949 (the Windows forms of those sets).
// "unicode" and "utf-16" mean UTF-16LE; no byte-order mark is written, and one that is read stays
// in the text as U+FEFF, as a UTF-8 BOM does: callers decide what a mark means.
//
// Encoding (FromUtf8): a character that the target set cannot encode becomes "?"; an invalid
// UTF-8 byte in the input counts as U+FFFD, so it becomes "?" too unless the target can encode
// U+FFFD.
// Decoding (ToUtf8): every byte that does not start a valid sequence of the source set becomes
// U+FFFD and decoding resumes at the next byte, so ASCII after a broken sequence is never lost.
// For UTF-16 the unit of damage is a two-byte code unit (an unpaired surrogate, a final odd byte).
// GBK text that code page 936 rejects is decoded as GB18030 where that succeeds (GB18030 accepts
// the user-defined areas and four-byte sequences), since GB18030 is its forgiving superset.
// "us-ascii" writes ASCII (anything else becomes "?") and reads as windows-1252, as browsers do.
// The result of ToUtf8 is always well-formed UTF-8.
//
// An unknown name raises ScriptError 5 (invalid procedure call) naming the character set.
// Conversion state is cached per thread, so the functions are safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

namespace vrel {

std::string ToUtf8(std::string_view bytes, std::string_view charset);
std::string FromUtf8(std::string_view text, std::string_view charset);

bool IsKnownCharset(std::string_view name);

// The canonical lower-case name of a character set ("gb2312" -> "gbk", "Unicode" -> "utf-16le",
// "UTF8" -> "utf-8"), or "" when the name is unknown.
std::string NormalizeCharset(std::string_view name);

}  // namespace vrel
