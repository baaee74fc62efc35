#include "web/request_builder.h"

#include <sstream>

#include <Poco/Net/MessageHeader.h>
#include <Poco/Net/MultipartReader.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/StreamCopier.h>

#include "vrel/base/charset.h"
#include "vrel/base/text.h"
#include "vrel/frame/host/encoding.h"

namespace vrel::web {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "HTTP_" and the header's name in capitals with "-" as "_", as CGI names them.
std::string HeaderVariable(const std::string& name) {
  std::string out = "HTTP_";
  for (char c : name) out += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void ReadMultipart(const std::string& body, const std::string& boundary, const std::string& codepage,
                   const RequestLimits& limits, RequestData& into) {
  std::istringstream stream(body);
  Poco::Net::MultipartReader reader(stream, boundary);
  size_t parts = 0;
  try {
    while (reader.hasNextPart()) {
      if (++parts > limits.max_form_fields) throw BadForm("too many form fields");
      Poco::Net::MessageHeader header;
      reader.nextPart(header);
      std::string disposition;
      Poco::Net::NameValueCollection params;
      Poco::Net::MessageHeader::splitParameters(header.get("Content-Disposition", ""), disposition, params);
      std::string data;
      Poco::StreamCopier::copyToString(reader.stream(), data);
      std::string name = ToUtf8(params.get("name", ""), codepage);
      if (params.has("filename")) {
        into.files.push_back({name, ToUtf8(params.get("filename"), codepage), header.get("Content-Type", ""),
                              std::move(data)});
      } else {
        into.form.Add(std::move(name), ToUtf8(data, codepage));
      }
    }
  } catch (const Poco::Exception& e) {
    throw BadForm("unreadable multipart body: " + e.displayText());
  }
}

}  // namespace

void FillRequest(const Poco::Net::HTTPServerRequest& http, const std::string& path, const std::string& raw_query,
                 const std::string& body, const std::string& codepage, const RequestLimits& limits,
                 RequestData& into) {
  into.raw_query = raw_query;
  ParseUrlEncoded(raw_query, codepage, into.query);

  std::string media;
  Poco::Net::NameValueCollection type_params;
  Poco::Net::MessageHeader::splitParameters(http.getContentType(), media, type_params);
  media = Lower(media);
  if (media == "application/x-www-form-urlencoded") {
    ParseUrlEncoded(body, codepage, into.form);
    if (into.form.Count() > limits.max_form_fields) throw BadForm("too many form fields");
  } else if (media == "multipart/form-data") {
    std::string boundary = type_params.get("boundary", "");
    if (boundary.empty()) throw BadForm("multipart body without a boundary");
    ReadMultipart(body, boundary, codepage, limits, into);
  }

  // The server library splits the Cookie header but leaves the values encoded.
  Poco::Net::NameValueCollection cookies;
  http.getCookies(cookies);
  for (const auto& [name, value] : cookies) into.cookies.Add(UrlDecodeIn(name, codepage), UrlDecodeIn(value, codepage));

  const Poco::Net::SocketAddress& server = http.serverAddress();
  std::string host = http.getHost();
  std::string server_name = host;
  if (size_t colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    server_name = host.substr(0, colon);
  }
  if (server_name.empty()) server_name = server.host().toString();
  std::string remote = http.clientAddress().host().toString();
  ValueCollection& sv = into.server_variables;
  sv.Reserve(16 + http.size());
  sv.Add("REQUEST_METHOD", http.getMethod());
  sv.Add("QUERY_STRING", raw_query);
  sv.Add("SCRIPT_NAME", path);
  sv.Add("URL", path);
  sv.Add("PATH_INFO", path);
  sv.Add("SERVER_NAME", server_name);
  sv.Add("SERVER_PORT", std::to_string(server.port()));
  sv.Add("SERVER_PROTOCOL", http.getVersion());
  sv.Add("SERVER_SOFTWARE", "vrelpad/" VREL_VERSION);
  sv.Add("HTTPS", "off");
  sv.Add("REMOTE_ADDR", remote);
  sv.Add("REMOTE_HOST", remote);
  sv.Add("CONTENT_TYPE", http.getContentType());
  sv.Add("CONTENT_LENGTH", std::to_string(body.size()));
  sv.Add("INSTANCE_ID", "1");
  sv.Add("INSTANCE_META_PATH", "/LM/W3SVC/1");
  for (const auto& [name, value] : http) sv.Add(HeaderVariable(name), ToUtf8(value, codepage));
}

}  // namespace vrel::web
