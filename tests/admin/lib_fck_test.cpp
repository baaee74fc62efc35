/*
 * Checks which browsers get the rich-text editor and which a plain text area, and the exact HTML
 * that follows from each choice. Browser builds a request with a given user agent, Written runs a
 * callback on a Lib for it and returns the output, and the markup table compares that text in
 * full. The later tests work on the Lib_Fck object reached through l.Fck: its starting values, its
 * setters and encoders, and its configuration dictionary, without which no Lib can be created.
 */
#include <gtest/gtest.h>

#include "tests/admin/admin_test_page.h"
#include "vrel/base/error.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/services/dictionary.h"

namespace vrel {
namespace {

using testing::AdminPage;
using testing::RunLibPage;
using testing::Written;

// The assignment replaces the whole list of server variables, so the agent is the only one the
// page sees.
PageRequest Browser(const std::string& agent, std::string query = "") {
  PageRequest request = AdminPage("/admin/edit.asp", std::move(query));
  request.server_variables = {{"HTTP_USER_AGENT", agent}};
  return request;
}

constexpr const char* kIE6 = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

// The rows sit on both sides of each limit. MSIE 5.0 fails and 5.5 passes, while 10.0 passes too,
// so versions must compare as numbers: as text "10.0" would sort before "5.5". Mac and Opera
// agents fail although they contain MSIE 6.0. For Gecko the build decides, with 20020530 refused
// and 20050915 accepted.
TEST(LibFckTest, EditorOrTextAreaPerBrowser) {
  struct Case {
    const char* agent;
    bool editor;
  };
  const Case cases[] = {
      {kIE6, true},
      {"Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)", false},
      {"Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)", true},
      {"Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/6.0)", true},
      {"Mozilla/4.0 (compatible; MSIE 6.0; mac_powerpc)", false},
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1) Opera 8.50", false},
      {"Mozilla/5.0 (Windows; U; Windows NT 5.1; rv:1.7.12) Gecko/20050915 Firefox/1.0.7", true},
      {"Mozilla/5.0 (X11; U; Linux i686; rv:1.0) Gecko/20020530", false},
      {"Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0", true},
      {"Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
       false},
      {"", false},
      // A version or build that is not a number is a browser the editor does not know.
      {"Mozilla/4.0 (compatible; MSIE x.y; Windows)", false},
      {"Mozilla/4.0 (compatible; MSIE", false},
      {"Gecko/abc", false},
      {"Gecko/9e99", false},
  };
  for (const Case& c : cases) {
    bool compatible = false;
    // The page output is ignored here; the callback hands its answer out through the captured
    // variable.
    Written(Browser(c.agent), [&](Lib& l) { compatible = l.Fck->IsCompatible(); });
    EXPECT_EQ(compatible, c.editor) << c.agent;
  }
}

TEST(LibFckTest, FrmEditorMarkup) {
  // Holds angle brackets, quotes and an ampersand, so both the hidden input and the text area must
  // escape it.
  const std::string content = "<p>say \"hi\" & go</p>";
  const std::string escaped = "&lt;p&gt;say &quot;hi&quot; &amp; go&lt;/p&gt;";
  struct Case {
    const char* what;
    PageRequest request;
    std::function<void(Lib&)> call;
    std::string html;
  };
  const std::vector<Case> cases = {
      {"editor with the defaults", Browser(kIE6), [&](Lib& l) { l.Frm_Editor("content", content); },
       "<div><input type=\"hidden\" id=\"content\" name=\"content\" value=\"" + escaped +
           "\" style=\"display:none\" /><input type=\"hidden\" id=\"content___Config\" value=\"\" "
           "style=\"display:none\" /><iframe id=\"content___Frame\" "
           "src=\"fckeditor/editor/fckeditor.html?InstanceName=content&amp;Toolbar=Basic\" width=\"100%\" "
           "height=\"300\" frameborder=\"0\" scrolling=\"no\"></iframe></div>"},
      {"text area with the defaults", Browser("Lynx/2.8"), [&](Lib& l) { l.Frm_Editor("content", content); },
       "<div><textarea name=\"content\" rows=\"4\" cols=\"40\" style=\"width: 100%; height: 300px\">" +
           escaped + "</textarea></div>"},
      {"own toolbar, size and Src; original page", Browser(kIE6, "fcksource=true"),
       [](Lib& l) {
         // Frm_Editor puts Src in front of the editor path at the time of the call; with Src unset
         // the path stays relative.
         l.Prm->Src = "/skin";
         // Null content becomes an empty value attribute. In the iframe 600 and "50%" appear as
         // given, while the text area adds px to a size such as 500 and leaves "100%" alone.
         l.Frm_Editor("body", Variant::Null(), "Full", 600, "50%");
       },
       "<div><input type=\"hidden\" id=\"body\" name=\"body\" value=\"\" style=\"display:none\" />"
       "<input type=\"hidden\" id=\"body___Config\" value=\"\" style=\"display:none\" />"
       "<iframe id=\"body___Frame\" src=\"/skin/fckeditor/editor/fckeditor.original.html?InstanceName=body"
       "&amp;Toolbar=Full\" width=\"600\" height=\"50%\" frameborder=\"0\" scrolling=\"no\"></iframe></div>"},
      {"fcksource must be exactly true", Browser(kIE6, "fcksource=TRUE"), [](Lib& l) { l.Frm_Editor("b"); },
       "<div><input type=\"hidden\" id=\"b\" name=\"b\" value=\"\" style=\"display:none\" />"
       "<input type=\"hidden\" id=\"b___Config\" value=\"\" style=\"display:none\" />"
       "<iframe id=\"b___Frame\" src=\"fckeditor/editor/fckeditor.html?InstanceName=b&amp;Toolbar=Basic\" "
       "width=\"100%\" height=\"300\" frameborder=\"0\" scrolling=\"no\"></iframe></div>"},
      {"pixel sizes in the text area", Browser("Lynx/2.8"),
       [](Lib& l) { l.Frm_Editor("b", "", "", 500, "20em"); },
       "<div><textarea name=\"b\" rows=\"4\" cols=\"40\" style=\"width: 500px; height: "
       "20empx\"></textarea></div>"},
      {"Create without a toolbar set, with configuration", Browser(kIE6),
       [](Lib& l) {
         // An empty toolbar set drops the Toolbar parameter from the iframe address.
         l.Fck->ToolbarSet("");
         // The equals sign inside the value turns into %3D, so it cannot be taken for the one
         // between key and value.
         l.Fck->Config("a", "x=1");
         l.Fck->Config("b", true);
         Variant name = "n";
         // Calling Create directly uses the object's own height of 200, not the 300 that
         // Frm_Editor applies.
         l.ECHO(l.Fck->Create(name));
       },
       "<div><input type=\"hidden\" id=\"n\" name=\"n\" value=\"\" style=\"display:none\" />"
       "<input type=\"hidden\" id=\"n___Config\" value=\"a=x%3D1&amp;b=True\" style=\"display:none\" />"
       "<iframe id=\"n___Frame\" src=\"fckeditor/editor/fckeditor.html?InstanceName=n\" width=\"100%\" "
       "height=\"200\" frameborder=\"0\" scrolling=\"no\"></iframe></div>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.request, c.call), c.html) << c.what;
}

TEST(LibFckTest, InitialValuesAndSetters) {
  MemoryHost host;
  // This page exists only to leave Src behind: the next Lib picks up "skin" while it is being
  // created.
  RunLibPage(host, AdminPage(), [](Lib& l) { l.Prm->Src = "skin"; });
  RunLibPage(host, AdminPage(), [](Lib& l) {
    Lib_Fck& fck = *l.Fck;
    // Init ran when the Lib was created, before the settings took their defaults again.
    EXPECT_EQ(fck.sBasePath.Text(), "skin//fckeditor/");
    EXPECT_EQ(fck.sWidth.Text(), "100%");
    EXPECT_EQ(fck.sHeight.Text(), "200");
    EXPECT_EQ(fck.sToolbarSet.Text(), "Default");
    EXPECT_TRUE(fck.sValue.IsString());
    EXPECT_TRUE(fck.sInstanceName.IsEmpty());
    EXPECT_TRUE(fck.oConfig.IsObject());
    // Null is stored as a string, whereas the number below keeps its type.
    fck.Value(Variant::Null());
    EXPECT_TRUE(fck.sValue.IsString());
    fck.Value(12);
    EXPECT_EQ(fck.sValue.Type(), VarType::Long);
    fck.BasePath("/x/");
    fck.instanceName("i");
    EXPECT_EQ(fck.sBasePath.Text(), "/x/");
    EXPECT_EQ(fck.sInstanceName.Text(), "i");

    Variant text = "a&b=c\"d";
    EXPECT_EQ(fck.EncodeConfig(text).Text(), "a%26b%3Dc%22d");
    Variant no = false;
    EXPECT_EQ(fck.EncodeConfig(no).Text(), "False");
    Variant number = "5,5";
    EXPECT_EQ(fck.ToNumericFormat(number).Text(), "5.5");
    // The conversion returns a new value and must leave its argument untouched.
    EXPECT_EQ(number.Text(), "5,5");
    EXPECT_EQ(fck.GetConfigFieldString().Text(), "");
  });
}

TEST(LibFckTest, DuplicateConfigKeyRaises) {
  int raised = 0;
  Written([&](Lib& l) {
    l.Fck->Config("Key", 1);
    l.Fck->Config("key", 2);  // keys compare exactly: another key
    // Caught inside the callback so that the dictionary can still be inspected on the same page.
    try {
      l.Fck->Config("Key", 3);
    } catch (const ScriptError& e) {
      raised = e.number();
    }
    // The refused call changes nothing: "Key" keeps 1, and the pairs stay in the order they were
    // added.
    EXPECT_EQ(l.Fck->GetConfigFieldString().Text(), "Key=1&amp;key=2");
  });
  EXPECT_EQ(raised, err::kDuplicateKey);
}

// The configuration dictionary comes from the component registry, so a site without the component
// cannot create a Lib.
TEST(LibFckTest, ConfigurationDictionaryComesFromTheRegistry) {
  // Must stay alive while the page below runs, since the lookup happens as the Lib is created.
  RegistryOverride missing(kDictionaryProgId, {});
  int raised = 0;
  MemoryHost host;
  // RunPage is used because the test has to create the Lib itself, inside its own try block.
  testing::RunPage(host, AdminPage(), [&] {
    try {
      Lib lib;
    } catch (const ScriptError& e) {
      raised = e.number();
    }
  });
  EXPECT_EQ(raised, err::kCannotCreateObject);
}

}  // namespace
}  // namespace vrel
