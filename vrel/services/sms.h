// Text messages through the outside SMS gateway: the request of Lib's SMS.
//
//   BuildSmsRequest("13800000000", "验证码 1234", "")
//     -> "http://GATEWAY/MessageGate/Message.aspx?id=USER20091005080309&username=USER&sendnum=...
//         &content=...&sendtiming=0&sendtime=...&reserve=Vrelpad&md5string=<32 hex digits>"
//
// The gateway is the SmsUrl setting when it is set (a base such as "http://sms.example.com:8080",
// or that base with the path already on it), otherwise the deployment default below. The account
// key only enters the digest; it is never sent, logged or put into Errmsg. Every value is escaped
// as a query component in the response's character set (GBK when none is set), so that no value
// can add or change a parameter.
#pragma once

#include <string>
#include <string_view>

#include "vrel/base/variant.h"

namespace vrel {

inline constexpr const char* kSmsGatewayPath = "/MessageGate/Message.aspx";
inline constexpr const char* kSmsSuccessText = "已提交到发送队列";

// The gateway base used when the SmsUrl setting is empty; a deployment sets its own at start-up.
void SetDefaultSmsGateway(std::string base);
std::string DefaultSmsGateway();

std::string BuildSmsRequest(const Variant& sendNum, const Variant& content, const Variant& sendTime);

}  // namespace vrel
