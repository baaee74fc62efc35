// Where the static copy of a page lives: the mapping from a page's address to a file under the
// output folder.
//
// The file keeps the page's folder and name, with the extension of what the page answered
// (".html" for HTML), so links between pages of one folder stay links within one folder:
//   /index.asp                 -> index.html
//   /news/list.asp?p=2&id=5    -> news/list_id-5_p-2.html
//   /news.asp?key=%D0%C2       -> news_key-~D0~C2.html
// The query's pairs are decoded, names in lower case (pages read them without regard to case),
// ordered by name (pairs of one name keep their order, which a page can see) and written as
// name-value, joined by "_". In names and values every byte but ASCII letters, digits and "." is
// written "~XX", so the suffix stays within safe characters and two queries a page reads
// differently never share a file. A query whose suffix would make the name longer than file
// systems allow is replaced by a digest of it. Pairs without a name ("&&") are dropped, as pages
// never see them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vrel::publish {

// `site_path`: the page's decoded site path ("/news/list.asp"); `raw_query`: as sent, without "?";
// `extension`: ".html" and the like. The result is relative to the output folder ("news/list.html").
std::string StaticFileName(std::string_view site_path, std::string_view raw_query, std::string_view extension);

// The part of the name that stands for the query ("_id-5_p-2", "" for none), before any digest:
// two addresses of one page give the same suffix whatever the order and encoding of their pairs.
std::string QueryFileSuffix(std::string_view raw_query);

// The extension of the static copy of a response of `content_type` (".html" for "text/html" and an
// unset type, ".xml", ".json", ".txt", ".css", ".js"), or nullopt for a type that a static file of
// its own would not serve right (an image a page draws, a download).
std::optional<std::string> ExtensionForContentType(std::string_view content_type);

}  // namespace vrel::publish
