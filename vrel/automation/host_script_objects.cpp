#include "vrel/automation/host_script_objects.h"

#include <functional>
#include <vector>

#include "vrel/automation/class_tables.h"
#include "vrel/automation/member_list.h"
#include "vrel/automation/request_item.h"
#include "vrel/automation/response_cookie.h"
#include "vrel/base/error.h"

namespace vrel {
namespace {

std::string Name(const Variant& value) { return value.Text(); }

// Session and Application state behind one set of members.
struct NamedStore {
  std::function<Variant(std::string_view)> get;
  std::function<void(std::string_view, Variant)> set;
  std::function<void(std::string_view)> remove;
  std::function<std::vector<std::string>()> keys;

  // A name, or an index from 1 into the keys.
  std::string KeyOf(const Variant& key) const {
    if (!key.IsNumber()) return Name(key);
    std::vector<std::string> all = keys();
    int32_t index = key.ToLong();
    if (index < 1 || static_cast<size_t>(index) > all.size()) Raise(err::kInvalidCall);
    return all[index - 1];
  }
};

class ContentsObject : public TableObject {
 public:
  explicit ContentsObject(NamedStore store) : store_(std::move(store)) {}
  const MemberTable& Members() const override;
  const NamedStore& store() const { return store_; }

 private:
  NamedStore store_;
};

const MemberTable& ContentsObject::Members() const {
  static const MemberTable table = [] {
    MemberList<ContentsObject> m;
    m.Property(
         "Item", kVariantProperty, [](ContentsObject& c, Args a) { return c.store().get(c.store().KeyOf(a[0])); },
         [](ContentsObject& c, Args a) { c.store().set(c.store().KeyOf(a[0]), a[1]); }, {Arg("key")})
        .Default();
    m.Getter("Count", [](ContentsObject& c, Args) { return Variant(c.store().keys().size()); });
    m.Getter("Key", [](ContentsObject& c, Args a) { return Variant(c.store().KeyOf(a[0].ToLong())); },
             {Arg("index")});
    m.Procedure("Remove", {Arg("key")}, [](ContentsObject& c, Args a) { c.store().remove(c.store().KeyOf(a[0])); });
    m.Procedure("RemoveAll", {}, [](ContentsObject& c, Args) {
      for (const std::string& key : c.store().keys()) c.store().remove(key);
    });
    return MemberTable("IVariantDictionary", m.Take());
  }();
  return table;
}

// Items a script names directly: Session.user, Application["count"].
Variant StoreItem(const NamedStore& store, std::string_view name, CallKind kind, Args args) {
  if (kind == CallKind::PropertyLet || kind == CallKind::PropertySet) {
    if (args.size() != 1) RaiseWrongArgumentCount();
    store.set(name, args[0]);
    return Variant();
  }
  if (!args.empty()) RaiseWrongArgumentCount();
  return store.get(name);
}

template <class T>
void AddItemMembers(MemberList<T>& m) {
  m.Property(
       "Item", kVariantProperty, [](T& o, Args a) { return o.store().get(Name(a[0])); },
       [](T& o, Args a) { o.store().set(Name(a[0]), a[1]); }, {Arg("name")})
      .Default();
  m.Getter("Contents", [](T& o, Args) { return Variant(ObjectPtr(std::make_shared<ContentsObject>(o.store()))); });
}

class RequestObject : public TableObject {
 public:
  explicit RequestObject(std::shared_ptr<Request> request) : request_(std::move(request)) {}
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<RequestObject> m;
      m.Getter(
           "Item", [](RequestObject& o, Args a) { return Variant(NewRequestItem(o.request_->ItemValues(Name(a[0])))); },
           {Arg("name")})
          .Default();
      m.Getter(
          "QueryString",
          [](RequestObject& o, Args a) {
            if (a[0].IsEmpty()) return Variant(o.request_->QueryString());
            return Variant(NewRequestItem(o.request_->QueryStringValues(Name(a[0]))));
          },
          {Arg("name", Variant())});
      m.Getter(
          "Form", [](RequestObject& o, Args a) { return Variant(NewRequestItem(o.request_->FormValues(Name(a[0])))); },
          {Arg("name")});
      m.Getter("Cookies", [](RequestObject& o, Args a) { return Variant(o.request_->Cookies(Name(a[0]))); },
               {Arg("name")});
      m.Getter("ServerVariables",
               [](RequestObject& o, Args a) { return Variant(o.request_->ServerVariables(Name(a[0]))); },
               {Arg("name")});
      return MemberTable("IRequest", m.Take());
    }();
    return table;
  }

 private:
  std::shared_ptr<Request> request_;
};

class ResponseObject : public TableObject {
 public:
  explicit ResponseObject(std::shared_ptr<Response> response) : response_(std::move(response)) {}
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<ResponseObject> m;
      auto ignored = [](ResponseObject&, Args) {};
      m.Procedure("Write", {Arg("text")}, [](ResponseObject& o, Args a) { o.response_->Write(ResponseText(a[0])); });
      m.Procedure("End", {}, [](ResponseObject& o, Args) {
        o.response_->End();
        throw PageEnd{};
      });
      m.Procedure("Redirect", {Arg("url")}, [](ResponseObject& o, Args a) {
        o.response_->Redirect(a[0].ToString());
        o.response_->End();
        throw PageEnd{};
      });
      m.Procedure("Clear", {}, [](ResponseObject& o, Args) { o.response_->Clear(); });
      m.Procedure("Flush", {}, ignored);
      m.Procedure("AddHeader", {Arg("name"), Arg("value")},
                  [](ResponseObject& o, Args a) { o.response_->AddHeader(a[0].ToString(), a[1].Text()); });
      // Response.Cookies("u") is the cookie to set; Response.Cookies("u") = "a" sets its value, and
      // so does the call with the value as a second argument.
      auto set_value = [](ResponseObject& o, const Variant& name, const Variant& value) {
        Variant put[] = {value};
        NewResponseCookie(o.response_, name.ToString())->Invoke("", CallKind::PropertyLet, put);
      };
      m.Property(
          "Cookies", kGet | kLet,
          [set_value](ResponseObject& o, Args a) {
            if (a[1].IsEmpty()) return Variant(NewResponseCookie(o.response_, a[0].ToString()));
            set_value(o, a[0], a[1]);
            return Variant();
          },
          [set_value](ResponseObject& o, Args a) { set_value(o, a[0], a.back()); },
          {Arg("name"), Arg("value", Variant())});
      m.Property(
          "CharSet", kGet | kLet, [](ResponseObject& o, Args) { return Variant(o.response_->CharSet()); },
          [](ResponseObject& o, Args a) { o.response_->CharSet(a.back().Text()); });
      m.Property(
          "ContentType", kGet | kLet, [](ResponseObject& o, Args) { return Variant(o.response_->ContentType()); },
          [](ResponseObject& o, Args a) { o.response_->ContentType(a.back().Text()); });
      m.Property("Status", kLet, nullptr,
                 [](ResponseObject& o, Args a) { o.response_->Status(a.back().ToString()); });
      m.Property("CacheControl", kLet, nullptr,
                 [](ResponseObject& o, Args a) { o.response_->AddHeader("Cache-Control", a.back().Text()); });
      m.Property("Buffer", kGet | kLet, [](ResponseObject&, Args) { return Variant(true); }, ignored);
      m.Property("Expires", kLet, nullptr, ignored);
      m.Property("ExpiresAbsolute", kLet, nullptr, ignored);
      m.Getter("IsClientConnected", [](ResponseObject&, Args) { return Variant(true); });
      return MemberTable("IResponse", m.Take());
    }();
    return table;
  }

 private:
  std::shared_ptr<Response> response_;
};

class ServerObject : public TableObject {
 public:
  explicit ServerObject(std::shared_ptr<Server> server) : server_(std::move(server)) {}
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<ServerObject> m;
      m.Method("CreateObject", {Arg("progid")},
               [](ServerObject& o, Args a) { return Variant(o.server_->CreateObject(a[0].ToString())); });
      m.Method("MapPath", {Arg("path")},
               [](ServerObject& o, Args a) { return Variant(o.server_->MapPath(a[0].Text())); });
      m.Method("URLEncode", {Arg("text")},
               [](ServerObject& o, Args a) { return Variant(o.server_->URLEncode(a[0].Text())); });
      m.Method("HTMLEncode", {Arg("text")},
               [](ServerObject& o, Args a) { return Variant(o.server_->HTMLEncode(a[0].Text())); });
      m.Property(
          "ScriptTimeout", kGet | kLet, [](ServerObject& o, Args) { return Variant(o.server_->ScriptTimeout()); },
          [](ServerObject& o, Args a) { o.server_->SetScriptTimeout(a.back().ToLong()); });
      return MemberTable("IServer", m.Take());
    }();
    return table;
  }

 private:
  std::shared_ptr<Server> server_;
};

class SessionObject : public TableObject {
 public:
  explicit SessionObject(std::shared_ptr<Session> session) : session_(std::move(session)) {
    // The store may outlive this object (a script keeps Session.Contents), so it shares the session.
    std::shared_ptr<Session> s = session_;
    store_ = {[s](std::string_view name) { return s->Get(name); },
              [s](std::string_view name, Variant value) { s->Set(name, std::move(value)); },
              [s](std::string_view name) { s->Remove(name); }, [s] { return s->Keys(); }};
  }
  const NamedStore& store() const { return store_; }

  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<SessionObject> m;
      AddItemMembers(m);
      m.Getter("SessionID", [](SessionObject& o, Args) { return Variant(o.session_->SessionID()); });
      m.Property(
          "Timeout", kGet | kLet, [](SessionObject& o, Args) { return Variant(o.session_->Timeout()); },
          [](SessionObject& o, Args a) { o.session_->Timeout(a.back().ToLong()); });
      m.Procedure("Abandon", {}, [](SessionObject& o, Args) { o.session_->Abandon(); });
      return MemberTable("ISessionObject", m.Take(), [](Object& self, std::string_view name, CallKind kind, Args a) {
        return StoreItem(static_cast<SessionObject&>(self).store(), name, kind, a);
      });
    }();
    return table;
  }

 private:
  std::shared_ptr<Session> session_;
  NamedStore store_;
};

class ApplicationObject : public TableObject {
 public:
  explicit ApplicationObject(std::shared_ptr<Application> application) : application_(std::move(application)) {
    std::shared_ptr<Application> app = application_;
    store_ = {[app](std::string_view name) { return app->Get(name); },
              [app](std::string_view name, Variant value) { app->Set(name, std::move(value)); },
              [app](std::string_view name) { app->Remove(name); }, [app] { return app->Keys(); }};
  }
  const NamedStore& store() const { return store_; }

  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<ApplicationObject> m;
      AddItemMembers(m);
      m.Procedure("Lock", {}, [](ApplicationObject& o, Args) { o.application_->Lock(); });
      m.Procedure("UnLock", {}, [](ApplicationObject& o, Args) { o.application_->UnLock(); });
      return MemberTable("IApplicationObject", m.Take(),
                         [](Object& self, std::string_view name, CallKind kind, Args a) {
                           return StoreItem(static_cast<ApplicationObject&>(self).store(), name, kind, a);
                         });
    }();
    return table;
  }

 private:
  std::shared_ptr<Application> application_;
  NamedStore store_;
};

}  // namespace

std::string ResponseText(const Variant& value) {
  if (value.IsObject()) {
    ObjectPtr object = value.ToObject();
    std::optional<Variant> inner = object ? DefaultValue(*object) : std::nullopt;
    if (!inner || inner->IsObject()) Raise(err::kTypeMismatch);
    return inner->Text();
  }
  return value.Text();
}

const MemberTable* HostObjectMembers(std::string_view name) {
  // The tables are the classes' own; objects without a request behind them only hand them out.
  static const RequestObject request(nullptr);
  static const ResponseObject response(nullptr);
  static const ServerObject server(nullptr);
  if (name == "Request") return &request.Members();
  if (name == "Response") return &response.Members();
  if (name == "Server") return &server.Members();
  return nullptr;
}

HostScriptObjects MakeHostScriptObjects(const ObjectContext& context) {
  HostScriptObjects objects;
  if (context.request) objects.request = std::make_shared<RequestObject>(context.request);
  if (context.response) objects.response = std::make_shared<ResponseObject>(context.response);
  if (context.server) objects.server = std::make_shared<ServerObject>(context.server);
  if (context.session) objects.session = std::make_shared<SessionObject>(context.session);
  if (context.application) objects.application = std::make_shared<ApplicationObject>(context.application);
  return objects;
}

}  // namespace vrel
