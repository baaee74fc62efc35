/*
 * Runs a page function in memory, without a web server. Run builds the request, response and
 * server objects for one page, makes them current while the function executes, and copies the
 * outcome into a PageResult. The application store and the session belong to the host, so they
 * carry over from one run to the next.
 */
#include "vrel/frame/host/memory_host.h"

#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/host/encoding.h"
#include "vrel/frame/host/object_context.h"

namespace vrel {
namespace {

std::string NewSessionId(int number) { return "MEMORY" + std::to_string(number); }

}  // namespace

// A charset set by the page wins over the given code page.
std::string PageResult::EncodedBody(std::string_view codepage) const {
  return FromUtf8(body, charset.empty() ? codepage : std::string_view(charset));
}

MemoryHost::MemoryHost(std::string site_root, std::string codepage)
    : site_root_(std::move(site_root)),
      codepage_(std::move(codepage)),
      application_(std::make_shared<SharedApplication>()),
      session_(std::make_shared<SessionData>(NewSessionId(++session_number_))) {}

PageResult MemoryHost::Run(const PageRequest& page_request, const std::function<void()>& page) {
  std::shared_ptr<SessionData> session;
  {
    std::lock_guard lock(session_mutex_);
    // An abandoned session lasts until the next run, which replaces it under a new number, for
    // example MEMORY2 after MEMORY1.
    if (session_->Abandoned()) session_ = std::make_shared<SessionData>(NewSessionId(++session_number_));
    // The local pointer keeps this run's session alive even if another run replaces the member.
    session = session_;
  }
  // These values go into the lasting session, so later runs see them too.
  for (const auto& [name, value] : page_request.session) session->Set(name, Variant(value));

  auto request = std::make_shared<RequestData>();
  request->raw_query = page_request.query_string;
  ParseUrlEncoded(page_request.query_string, codepage_, request->query);
  // Form fields and cookies are added as given; unlike the query string they are not URL-decoded
  // and must arrive as plain text.
  for (const auto& [name, value] : page_request.form) request->form.Add(name, value);
  for (const auto& [name, value] : page_request.cookies) request->cookies.Add(name, value);

  NameValues defaults = {
      {"SCRIPT_NAME", page_request.script_name},
      {"URL", page_request.script_name},
      {"PATH_INFO", page_request.script_name},
      {"QUERY_STRING", page_request.query_string},
      {"REQUEST_METHOD", page_request.method},
      {"SERVER_NAME", "localhost"},
      {"SERVER_PORT", "80"},
      {"HTTP_HOST", "localhost"},
      {"REMOTE_ADDR", "127.0.0.1"},
      {"INSTANCE_ID", "1"},
      {"INSTANCE_META_PATH", "/LM/W3SVC/1"},
  };
  auto overridden = [&](const std::string& name) {
    for (const auto& item : page_request.server_variables) {
      if (StrComp(item.first, name, true) == 0) return true;
    }
    return false;
  };
  // A default is left out when the request supplies that variable, so the name is not added twice.
  for (auto& [name, value] : defaults) {
    if (!overridden(name)) request->server_variables.Add(name, value);
  }
  for (const auto& [name, value] : page_request.server_variables) request->server_variables.Add(name, value);

  // Read after the merge, so a SCRIPT_NAME among the request's server variables also decides the
  // path given to SiteServer.
  std::string script_path = request->ServerVariables("SCRIPT_NAME");
  auto response = std::make_shared<BufferedResponse>();
  auto context = std::make_shared<ObjectContext>();
  context->application = application_;
  context->server = std::make_shared<SiteServer>(site_root_, script_path, codepage_);
  context->session = session;
  context->request = request;
  context->response = response;

  // Stays false when PageEnd cuts the page short, which lets the caller tell that from a normal
  // return.
  bool ran_to_end = false;
  {
    ObjectContextScope scope(context);
    try {
      page();
      ran_to_end = true;
    } catch (const PageEnd&) {
      // The page ended through Die, Alert, Go or Response.End: nothing more of it runs.
    } catch (...) {
      // The rethrow skips the release after the try block, so the lock is given up here; otherwise
      // other threads' writes would wait on it.
      application_->ReleaseLocksOfThisThread();
      throw;
    }
    application_->ReleaseLocksOfThisThread();
  }

  // The response is still held by the local pointer, so it can be read after the scope has closed.
  PageResult result;
  result.status = response->status_code();
  result.status_text = response->status_text();
  result.location = response->location();
  result.content_type = response->ContentType();
  result.charset = response->CharSet();
  result.headers = response->headers();
  result.cookies = response->cookies();
  result.body = response->TakeBody();
  result.ended = response->Ended();
  result.ran_to_end = ran_to_end;
  return result;
}

}  // namespace vrel
