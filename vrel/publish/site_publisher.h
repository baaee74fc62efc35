// Publishing pages of a site as static files, the way site owners pre-generate their public pages.
//
// Every page runs as a GET request on one in-memory host (one Application, one Session for the
// whole run). A page that answers 200 is written under the output folder at the file
// static_file_name.h gives it, in the bytes a browser would receive (its code page kept). In HTML
// pages, every link to another published page becomes the relative link to its file, and, when
// assets are copied, every link to a copied file too; all other links stay as they are. A page
// that fails (a script error, a redirect, another status, a content type without a static form)
// writes nothing and is reported.
//
// With crawling, the links of the pages (and of the site's static .htm/.html files they link) are
// followed to further pages, breadth first: links within the site only, to files that exist and
// that the web host would run as pages, never form actions (a form's target answers its input).
// What a path is (page, static file, or never served: include folders, the data folder) is decided
// by the web host's own rules, so nothing is published that `vrel serve` would not serve.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vrel::publish {

struct PublishOptions {
  std::string site_root;  // the site's folder
  std::string out_dir;    // where the files go; made when missing; never the site's folder
  std::string codepage = "gbk";
  std::vector<std::string> addresses;  // start pages, as links from the site root: "/news.asp?id=5"
  bool crawl = false;
  size_t max_pages = 1000;  // pages run at most; the rest are counted in `unvisited`
  bool copy_assets = false;  // copy the static files the pages link into the output folder
  std::string origin;        // "http://www.example.com": absolute links to it are the site's own
};

struct PublishedFile {
  std::string address;  // "/news.asp?id=5", or the site path of a copied file
  std::string file;     // relative to the output folder
};

struct PublishFailure {
  std::string address;
  std::string reason;
};

struct PublishReport {
  std::vector<PublishedFile> pages;   // in the order they ran
  std::vector<PublishedFile> assets;  // copied static files
  std::vector<PublishFailure> failures;
  size_t unvisited = 0;  // pages found but not run because max_pages was reached
};

// Throws std::runtime_error when the folders cannot be used (no site folder, an output folder that
// is the site's, one that cannot be made).
PublishReport PublishSite(const PublishOptions& options);

}  // namespace vrel::publish
