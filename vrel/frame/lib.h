// Lib: the façade a page creates once per request.
//
//   vrel::Lib lib;                    // attaches the host objects of the running page
//   lib.Prm->tbPre = "cms_";
//   lib.ECHO("Hello $this", true);
//   lib.Term();                       // or let it go out of scope
//
// Creation fails outside a page run. The most recently created Lib of a thread is the thread's
// current Lib, through which the other classes reach the request values and Errmsg. Members are
// declared here grouped by subsystem; each group is defined in its subsystem's folder.
#pragma once

#include <memory>

#include "vrel/admin/lib_fck.h"
#include "vrel/base/object.h"
#include "vrel/base/regex.h"
#include "vrel/base/variant.h"
#include "vrel/data/db/connection.h"
#include "vrel/frame/lib_config.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/lib_record1.h"
#include "vrel/services/file_system.h"

namespace vrel {

class Lib : public Object {
 public:
  Lib();
  ~Lib() override;
  Lib(const Lib&) = delete;
  Lib& operator=(const Lib&) = delete;

  std::string TypeName() const override { return "Lib"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  // Companions.
  std::shared_ptr<Lib_Config> Prm;
  std::shared_ptr<Lib_Fck> Fck;
  std::shared_ptr<Lib_Record> DB;
  std::shared_ptr<Lib_Record1> DB1;
  std::shared_ptr<RegExp> Reg;
  std::shared_ptr<FileSystemObject> Fso;

  // Request context.
  Variant DataQuerys;
  Variant ScriptStart;
  Variant This;
  Variant This_p;
  Variant This_id;
  Variant This_act;
  Variant This_key;
  Variant This_url;
  Variant This_ajax;
  Variant This_QS;
  Variant Errmsg;

  // Lifecycle and request values: defined in vrel/frame/lib.cpp.
  Variant Version();
  Variant DatabaseType();
  void Term();
  Variant Getvar(const Variant& vAttr, const Variant& vlen = 0);

  // Output and small helpers: defined in vrel/frame/lib_output.cpp.
  void ECHO(const Variant& vStr, const Variant& vBr = false);
  void Br();
  void Die(const Variant& vStr = "");
  void Go(const Variant& vUrl = "", const Variant& vJsTime = 0);
  void Alert(const Variant& vStr, const Variant& vUrl = "");
  Variant RunTime(const Variant& vShowEnd = false);
  Variant IIF(const Variant& vA, const Variant& vB, const Variant& vC = "");
  bool IsNum(const Variant& vStr);
  Variant GetIP();
  Variant StrLen(const Variant& vStr, const Variant& vNum = 0, const Variant& vExt = "");

  // Dates and times: defined in vrel/frame/lib_dates.cpp.
  Variant Timenow();
  Variant GetDate(const Variant& vTime, const Variant& vFormat = "");
  Variant FormatDate(const Variant& vDate, const Variant& vFormat = "");
  Variant FormatGMT(const Variant& vDate = -1);

  // Data access: defined in vrel/data/.
  // A vConn holding a connection object runs the statement there; otherwise the shared connection.
  Variant Query(const Variant& vSQL, const Variant& vConn = Variant());
  int32_t Queryx(const Variant& vSQL, const Variant& vConn = Variant());
  Variant QueryGetString(const Variant& vField, const Variant& vTableAndSQL, const Variant& vDefault = "");
  bool Execute(const Variant& vSQL, const Variant& vConn = Variant());
  bool Update(const Variant& vTable, const Variant& vWhere = "", const Variant& vConn = Variant());
  bool Insert(const Variant& vTable, const Variant& vConn = Variant());
  void Field(const Variant& vField, const Variant& vValue = "");
  int32_t LastID(const Variant& vTableField, const Variant& vConn = Variant());
  int32_t MaxID(const Variant& vTableField, const Variant& vConn = Variant());
  int32_t Count(const Variant& vTableField, const Variant& vWhere = "", const Variant& vConn = Variant());
  bool SetAccess(const Variant& vPath);
  bool SetTable(const Variant& vTableField);
  bool DelTable(const Variant& vTable, const Variant& vOwner = "dbo");
  bool SetField(const Variant& vTableField, const Variant& vDataType, const Variant& vIndex = false);
  bool DelField(const Variant& vTableField);
  bool SetIndex(const Variant& vTableField);
  bool DelIndex(const Variant& vTableField);
  std::shared_ptr<Connection> NewConn(const Variant& Connstr, const Variant& MySqlSet = "gbk");

  // Paged lists and content paging: defined in vrel/lists/.
  // Navigation bars: empty when vPageCount is below 2; every "$p" of vUrl becomes a page number.
  Variant Page(const Variant& vUrl, const Variant& vRecordCount, const Variant& vPageCount, const Variant& vCurrent);
  Variant MsgBoxPage(const Variant& vUrl, const Variant& vRecordCount, const Variant& vPageCount,
                     const Variant& vCurrent, const Variant& vTitle, const Variant& vMax = false);
  Variant Paging(const Variant& Content, const Variant& pagingNum = "", const Variant& pagingKey = "",
                 const Variant& pagingStr = "");
  Variant getPaging(const Variant& Content, const Variant& pagingNum = "", const Variant& pagingStr = "");

  // Templates and content transforms: defined in vrel/templates/.
  Variant GetTemplate(const Variant& vPath, const Variant& vSource, const Variant& vA = "", const Variant& vB = "");
  // Tag finders: arrays of Variant arrays, or Null when nothing is found.
  Variant Parser(const Variant& vCode, bool vDuble = false);
  Variant GetAttr(const Variant& vCode, const Variant& vAttr = "");
  Variant ParserIF(const Variant& vCode);

  // Pictures, formatter and keyword links: defined in vrel/templates/.
  // The picture addresses of HTML in document order, or Null when there is none.
  Variant GetPicture(const Variant& HTML, const Variant& PicSrc = "");
  Variant FormatHTML(const Variant& HTML);
  Variant formathtmltab(const Variant& Num);
  // Links the keywords of the site's key table (cached 9999 seconds as "parserkey") in the text
  // between the tags of HTML. A caller's sql must return the columns in the default's order.
  Variant ParserKey(const Variant& HTML,
                    const Variant& sql = "select name,style,fontsize,url,replacenum,target from {pre}key where "
                                         "sitelink=1 order by rank,id");

  // Administration HTML: defined in vrel/admin/.
  void Table_Init(const Variant& vHead, const Variant& vClass = "");
  void Table_Item(const Variant& vValue);
  void Table_Term();
  void Header(const Variant& showHeader = true);
  void Footer(const Variant& showFooter = true);
  void Search();
  void Frm_Init(const Variant& vAction = "", const Variant& vID = "");
  void Frm_Term();
  void Frm_Label(const Variant& vLabel = "", const Variant& vHelp = "", const Variant& vID = "");
  void Frm_Hidden(const Variant& vName, const Variant& vValue = "");
  void Frm_Input(const Variant& vName, const Variant& vValue = "", const Variant& vValues = "",
                 const Variant& vWidth = 200);
  void Frm_Date(const Variant& vName, const Variant& vValue = "", const Variant& vValues = "",
                const Variant& vWidth = 200);
  void Frm_PassWord(const Variant& vName, const Variant& vValue = "", const Variant& vValues = "",
                    const Variant& vWidth = 200);
  void Frm_TextArea(const Variant& vName, const Variant& vValue = "", const Variant& vWidth = 400,
                    const Variant& vHeight = 80);
  void Frm_Select(const Variant& vName, const Variant& vValue, const Variant& vValues = "",
                  const Variant& vSize = 0);
  void Frm_Editor(const Variant& vName, const Variant& vValue = "", const Variant& vToolbar = "",
                  const Variant& vWidth = "100%", const Variant& vHeight = 300);
  void Frm_Checkbox(const Variant& vName, const Variant& vValue, const Variant& vValues);
  void Frm_Radio(const Variant& vName, const Variant& vValue, const Variant& vValues);
  void Frm_Submit(const Variant& vValue = "提交", const Variant& vOther = "");
  void Frm_Button(const Variant& vValue = "按钮", const Variant& vOther = "");
  void Frm_Reset(const Variant& vValue = "重置", const Variant& vOther = "");
  void Frm_Btns();
  void Frm_Js(const Variant& vStr);
  void JS(const Variant& vStr);
  void Frm_State(const Variant& vID);
  // `str` is the style code; an empty or 0 code is rewritten to 11 for the caller.
  Variant getstyle(const Variant& Val, Variant& str, const Variant& Fontsize = 0);
  Variant getstyleval();
  void initcolor(const Variant& fid, const Variant& Style);

  // Text and data utilities: defined in vrel/text/.
  // Cache stores vVal (an array, or a value whose text is not the read marker kCacheReadMarker of
  // vrel/text/cache.h) or, without vVal, reads the entry.
  Variant Cache(const Variant& vName, const Variant& vVal = "-999999999999999999#");
  void ClsCache();
  bool CacheExist(const Variant& vName, const Variant& vTime = int16_t{-1});

  // Validation, conversions, digests, encodings and random strings: defined in vrel/text/.
  // Check takes one of the names of vrel/text/validation_patterns.h or a pattern of its own.
  bool Check(const Variant& vVal, const Variant& vPattern);
  Variant Replacex(const Variant& vStr, const Variant& vPattern, const Variant& vValue = "");
  Variant LetterFilter(const Variant& str);
  Variant Japan(const Variant& str);
  // Empty when the pinyin database vData (a physical path) cannot be opened.
  Variant Pinyin(const Variant& vStr, const Variant& vData = Variant());
  // A numeric vlen selects the length (16 or 32); any other text is an extra key, salted per site.
  Variant MD5(const Variant& vStr, const Variant& vlen = int16_t{32});
  Variant EnCode(const Variant& vStr);
  Variant DeCode(const Variant& vStr);
  // A number from vlen to vType when vType is numeric; else vlen letters, or digits for "num".
  Variant Rand(const Variant& vlen, const Variant& vType = "");

  // Files and outbound services: defined in vrel/services/.
  // Paths are site paths or physical ones (d:\data\x); failures give false or "", never an error.
  bool FileExist(const Variant& vPath);
  bool FolderExist(const Variant& vPath);
  bool SetFile(const Variant& vPath, const Variant& vContent = "", const Variant& vCharset = "");
  bool DelFile(const Variant& vPath);
  Variant GetFile(const Variant& vPath, const Variant& vCharset = "");
  bool SetFolder(const Variant& vPath);
  bool DelFolder(const Variant& vPath);
  Variant GetFolders(const Variant& vPath, const Variant& vPre = "");
  Variant GetFiles(const Variant& vPath, const Variant& vPre = "");
  Variant Path(const Variant& str);
  Variant GetFileExt(const Variant& Path);
  Variant GetFileName(const Variant& Path);
  Variant GetSizeType(const Variant& s);
  // Fetches synchronously; vType "" gives the text in the page's own charset, "xml", "body", "text"
  // and "stream" the response as such, any other text a file path to save the bytes to (True/False).
  Variant Geturl(const Variant& vUrl, const Variant& vType = "");
  Variant Posturl(const Variant& vUrl, const Variant& vType = "");
  // True when the SMS gateway queued the message; an empty or invalid vSendTime sends now.
  Variant SMS(const Variant& vSendNum, const Variant& vContent, const Variant& vSendTime = "");
  // One HTML mail through the mail settings; False with the reason in Errmsg on failure.
  Variant Mail(const Variant& vUser, const Variant& vTitle, const Variant& vContent);
  // The path the page should show: vSaveAS once the thumbnail exists, vSource when it is remote or
  // could not be processed, the empty value when the source file is missing.
  Variant Jpeg(const Variant& vSource, const Variant& vSaveAS, const Variant& vWidth, const Variant& vHeight,
               const Variant& vA = "", const Variant& vB = "");

 private:
  void ReadRequestValues();
  bool terminated_ = false;
};

// The most recently created Lib of the thread; null when there is none.
Lib* CurrentLib();
// The current Lib, or an error to the script when there is none.
Lib& RequireCurrentLib();

}  // namespace vrel
