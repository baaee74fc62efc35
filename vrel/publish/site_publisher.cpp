/*
 * Runs the pages of a site and writes their answers as static files, in three phases. First a
 * queue is worked off: each page runs on the in-memory host, its answer is kept in memory, and its
 * links may queue more pages and mark files for copying. Then the marked files are copied, and
 * last the pages are written. Writing waits because a page may link to one that runs later; Edits
 * needs the finished `published_` and `copied_` to know which links have a file. A page or file
 * that fails is noted in the report and the rest goes on.
 */
#include "vrel/publish/site_publisher.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "vrel/automation/component_progids.h"
#include "vrel/automation/page_runner.h"
#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/publish/html_links.h"
#include "vrel/publish/site_address.h"
#include "vrel/publish/static_file_name.h"
#include "web/site_files.h"

namespace vrel::publish {
namespace {

namespace fs = std::filesystem;

// What a link of the site leads to, by the web host's rules.
struct Target {
  enum Kind { kPage, kStatic } kind = kPage;
  std::string path;  // the site path, a folder's default document filled in
  std::string raw_query;
  // "/a.css?v=1" and "/a.css?v=2" are one file, so a static key leaves the query out; a page
  // answers its query, so its key takes it in.
  std::string key;  // pages: path and query suffix, one per page whatever the query's form
};

struct FoundLink {
  HtmlLink link;
  Target target;
  std::optional<std::string> fragment;
};

struct RenderedPage {
  std::string address;
  std::string file;
  PageResult result;
  bool html = false;
  std::vector<FoundLink> links;
};

struct Queued {
  Target target;
  bool static_document = false;  // a static .htm/.html file read for its links only
};

std::string Display(const std::string& path, const std::string& raw_query) {
  return raw_query.empty() ? path : path + "?" + raw_query;
}

bool IsHtmlFile(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".htm" || ext == ".html";
}

// Without throwing: a link may name a path the system refuses (too long, not readable).
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Compares whole steps, not characters: "/out2/a" is not within "/out". Both paths must be
// canonical, since links and ".." are not resolved here.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

class Publisher {
 public:
  explicit Publisher(const PublishOptions& options) : options_(options) {
    if (!IsKnownCharset(options.codepage)) throw std::runtime_error("unknown code page " + options.codepage);
    std::error_code ec;
    site_ = fs::canonical(options.site_root, ec);
    if (ec || !fs::is_directory(site_)) throw std::runtime_error(options.site_root + ": no such folder");
    out_ = fs::weakly_canonical(fs::absolute(options.out_dir), ec);
    if (ec) throw std::runtime_error(options.out_dir + ": " + ec.message());
    // Files of the site and files written would share names (help.html): the site would lose its own.
    if (out_ == site_) throw std::runtime_error(options.out_dir + ": the output folder cannot be the site's folder");
    fs::create_directories(out_, ec);
    if (ec || !fs::is_directory(out_)) throw std::runtime_error(options.out_dir + ": cannot make the folder");
    // Taken again now that the folder exists, so that Place compares its canonical parent folders
    // with a path of the same kind.
    out_ = fs::canonical(out_);
    root_ = site_.string();
  }

  PublishReport Run() {
    RegisterAutomationComponents();
    MemoryHost host(root_, options_.codepage);
    for (const std::string& address : options_.addresses) AddStart(address);
    size_t run = 0;
    while (!queue_.empty()) {
      Queued next = std::move(queue_.front());
      queue_.pop_front();
      if (next.static_document) {
        ReadStaticDocument(next.target);
        continue;
      }
      if (run == options_.max_pages) {
        // The page just popped is the 1; the loop adds the pages still queued. With max_pages 2,
        // five different start pages and no crawling, two run and `unvisited` is 3. Static
        // documents do not count towards the limit.
        report_.unvisited = 1;
        for (const Queued& q : queue_) report_.unvisited += q.static_document ? 0 : 1;
        break;
      }
      ++run;
      RunPage(host, next.target);
    }
    CopyAssets();
    for (const RenderedPage& page : rendered_) WritePage(page);
    return std::move(report_);
  }

 private:
  // Finds the file behind an address, or nullopt when the site serves none. `address.path` must
  // not be empty; ResolveSiteLink turns an empty one into "/".
  std::optional<Target> Classify(const SiteAddress& address) const {
    Target target{Target::kPage, address.path, address.raw_query, ""};
    // Whether a folder is served is asked through a made-up file in it, such as "/news/x". If no
    // default document is found, the path still ends in "/" and fails the IsFile test below.
    if (target.path.back() == '/' && web::ClassifyPath(target.path + "x", rules_) == web::PathKind::kStatic) {
      for (const char* name : web::kDefaultDocuments) {
        if (IsFile(root_ + target.path + name)) {
          target.path += name;
          break;
        }
      }
    }
    web::PathKind kind = web::ClassifyPath(target.path, rules_);
    if (kind != web::PathKind::kPage && kind != web::PathKind::kStatic) return std::nullopt;
    if (!IsFile(root_ + target.path)) return std::nullopt;
    target.kind = kind == web::PathKind::kPage ? Target::kPage : Target::kStatic;
    target.key = target.kind == Target::kPage ? target.path + QueryFileSuffix(target.raw_query) : target.path;
    return target;
  }

  void Fail(std::string address, std::string reason) { report_.failures.push_back({std::move(address), std::move(reason)}); }

  void AddStart(const std::string& text) {
    std::optional<SiteAddress> address = ResolveSiteLink("/", text, options_.codepage, options_.origin);
    if (!address) return Fail(text, "not an address of the site");
    if (std::optional<Target> target = Classify(*address); target && target->kind == Target::kPage) {
      return Enqueue(*target);
    }
    // Classify gives no reason for a refusal, so its questions are asked again in the same order
    // to name one.
    web::PathKind kind = web::ClassifyPath(address->path, rules_);
    if (kind != web::PathKind::kPage && kind != web::PathKind::kStatic) return Fail(text, "not a page the site serves");
    if (!IsFile(root_ + address->path)) return Fail(text, "no such page");
    Fail(text, "a static file, not a page");
  }

  // Keys stay in `queued_` after a page has run, so pages that link to each other do not run
  // twice.
  void Enqueue(const Target& target) {
    if (!queued_.insert(target.key).second) return;
    queue_.push_back({target, false});
  }

  // The links of a document that lead somewhere in the site; with crawling, they are followed.
  std::vector<FoundLink> FollowLinks(const std::string& path, const std::string& html, const std::string& charset) {
    std::vector<FoundLink> found;
    for (HtmlLink& link : FindLinks(html)) {
      std::optional<SiteAddress> address = ResolveSiteLink(path, link.value, charset, options_.origin);
      if (!address) continue;
      std::optional<Target> target = Classify(*address);
      if (!target) continue;
      if (target->kind == Target::kStatic) {
        if (options_.copy_assets) wanted_assets_.insert(target->path);
        // Followed even when assets are not copied: a static page may be the only way to a further
        // page.
        if (options_.crawl && IsHtmlFile(target->path) && queued_.insert(target->key).second) {
          queue_.push_back({*target, true});
        }
      } else if (options_.crawl && link.attribute != "action") {
        Enqueue(*target);
      }
      // Form actions and links met without crawling are recorded too, since their target may be
      // published as a start page. The moves come last, after the uses of `target` above.
      found.push_back({std::move(link), std::move(*target), std::move(address->fragment)});
    }
    return found;
  }

  void ReadStaticDocument(const Target& target) {
    std::ifstream in(root_ + target.path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Only the side effects count here, queued pages and wanted files; the returned links are
    // dropped because a static file is not edited.
    FollowLinks(target.path, ToUtf8(bytes.str(), options_.codepage), options_.codepage);
  }

  void RunPage(MemoryHost& host, const Target& target) {
    std::string address = Display(target.path, target.raw_query);
    PageRequest request;
    request.script_name = target.path;
    request.query_string = target.raw_query;
    std::optional<ScriptFailure> failure;
    RenderedPage page;
    try {
      // A script can fail in two ways, by the returned ScriptFailure or by a thrown ScriptError;
      // both end in `failure`.
      page.result = host.Run(request, [&] { failure = RunPageScript(root_, target.path, options_.codepage); });
    } catch (const ScriptError& e) {
      failure = ScriptFailure{e.number(), e.description(), target.path, 0};
    }
    const PageResult& result = page.result;
    if (failure) return Fail(address, failure->Text());
    // Tested before the status, so that the report names where the redirect leads. A location
    // counts as a redirect even with status 200.
    if (!result.location.empty() || (result.status >= 300 && result.status < 400)) {
      return Fail(address, "redirects to " + (result.location.empty() ? "nowhere" : result.location));
    }
    if (result.status != 200) return Fail(address, "answers " + std::to_string(result.status) + " " + result.status_text);
    std::optional<std::string> extension = ExtensionForContentType(result.content_type);
    if (!extension) return Fail(address, "answers " + result.content_type + ", which has no static form");

    std::string charset = result.charset.empty() ? options_.codepage : result.charset;
    if (!IsKnownCharset(charset)) return Fail(address, "answers in the unknown character set " + charset);

    page.address = address;
    page.file = StaticFileName(target.path, target.raw_query, *extension);
    // Should two addresses map to one file name, the first keeps it. The later one fails before it
    // reaches `published_`, so links to it stay as they are.
    if (auto [it, added] = files_.emplace(page.file, address); !added) {
      return Fail(address, "its file " + page.file + " is already that of " + it->second);
    }
    page.html = *extension == ".html";
    if (page.html) page.links = FollowLinks(target.path, result.body, charset);
    published_.emplace(target.key, page.file);
    rendered_.push_back(std::move(page));
  }

  // Writes through a file beside the target and renames it, so that a failed write leaves the old
  // file or none, never half of one. "" when done, else the reason.
  std::string Place(const std::string& file, const std::function<void(const fs::path&)>& write) {
    fs::path relative = fs::path(file).lexically_normal();
    // "a/../../b" normalizes to "../b" and is refused; "a/../b" becomes "b" and passes. The empty
    // test comes first because an empty path has no first step to read.
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return "its file leaves the output folder";
    fs::path target = out_ / relative;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::path parent = fs::canonical(target.parent_path(), ec);
    if (ec) return "cannot make the folder of " + file + ": " + ec.message();
    // A folder of the output that is a link to elsewhere would take the file out of it.
    if (!IsWithin(parent, out_)) return "its file leaves the output folder";
    // In the same folder as the target, because a rename cannot cross file systems.
    fs::path temporary = target;
    temporary += ".vrel-part";
    try {
      write(temporary);
      fs::rename(temporary, target);
    } catch (const std::exception& e) {
      fs::remove(temporary, ec);
      return std::string("cannot write ") + file + ": " + e.what();
    }
    return "";
  }

  void CopyAssets() {
    for (const std::string& path : wanted_assets_) {
      std::string file = path.substr(1);
      // A page's file wins over a site file of the same name. All page files are known by now,
      // since copying starts after the queue is done.
      if (auto it = files_.find(file); it != files_.end()) {
        Fail(path, "not copied: " + file + " is the static copy of " + it->second);
        continue;
      }
      std::string error = Place(file, [&](const fs::path& temporary) {
        fs::copy_file(root_ + path, temporary, fs::copy_options::overwrite_existing);
      });
      if (!error.empty()) {
        Fail(path, error);
        continue;
      }
      copied_.insert(path);
      report_.assets.push_back({path, file});
    }
  }

  // Keeps the source order of `page.links`, which ApplyLinkEdits needs. A link whose target has no
  // file is passed over and so stays as typed.
  std::vector<LinkEdit> Edits(const RenderedPage& page) const {
    std::vector<LinkEdit> edits;
    for (const FoundLink& found : page.links) {
      // A static file cannot take a post: the form keeps its page.
      if (found.link.posted) continue;
      std::string link;
      if (found.target.kind == Target::kPage) {
        auto it = published_.find(found.target.key);
        if (it == published_.end()) continue;
        link = RelativeLink(page.file, it->second);
      } else {
        if (!copied_.count(found.target.path)) continue;
        link = RelativeLink(page.file, found.target.path.substr(1));
        // A page's query went into the choice of its file, but a copied file keeps its own:
        // "/a.css?v=2" linked from "news/b.html" becomes "../a.css?v=2".
        if (!found.target.raw_query.empty()) link += "?" + found.target.raw_query;
      }
      if (found.fragment) link += "#" + *found.fragment;
      edits.push_back({found.link.offset, found.link.length, link});
    }
    return edits;
  }

  void WritePage(const RenderedPage& page) {
    PageResult result = page.result;
    // Edited before encoding, because the spans were measured in the text FollowLinks saw, not in
    // the encoded bytes.
    if (page.html) result.body = ApplyLinkEdits(result.body, Edits(page));
    std::string bytes = result.EncodedBody(options_.codepage);
    std::string error = Place(page.file, [&](const fs::path& temporary) {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Closed before the test, as buffered bytes may fail only when flushed. The throw makes
      // Place remove the temporary and return the reason.
      out.close();
      if (!out) throw std::runtime_error("the disk refused it");
    });
    if (!error.empty()) return Fail(page.address, error);
    report_.pages.push_back({page.address, page.file});
  }

  const PublishOptions& options_;
  web::SiteRules rules_;
  fs::path site_, out_;
  // Site paths start with "/" and are appended to this as they are.
  std::string root_;
  std::deque<Queued> queue_;
  std::set<std::string> queued_;
  std::vector<RenderedPage> rendered_;
  std::map<std::string, std::string> published_;  // page key -> file
  std::map<std::string, std::string> files_;      // file -> the address it holds
  std::set<std::string> wanted_assets_, copied_;
  PublishReport report_;
};

}  // namespace

PublishReport PublishSite(const PublishOptions& options) { return Publisher(options).Run(); }

}  // namespace vrel::publish
