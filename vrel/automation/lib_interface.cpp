#include "vrel/automation/lib_interface.h"

#include "vrel/automation/member_table.h"

namespace vrel {
namespace {

// One line per run of members that one subsystem supplies, in the order the interface has them.
constexpr InterfaceEntry kLibInterface[] = {
    {"Prm", kObjectProperty}, {"Fck", kObjectProperty}, {"DB", kObjectProperty}, {"DB1", kObjectProperty},
    {"Reg", kObjectProperty}, {"Fso", kObjectProperty},
    {"DataQuerys", kVariantProperty}, {"ScriptStart", kVariantProperty}, {"This", kVariantProperty},
    {"This_p", kVariantProperty}, {"This_id", kVariantProperty}, {"This_act", kVariantProperty},
    {"This_key", kVariantProperty}, {"This_url", kVariantProperty}, {"This_ajax", kVariantProperty},
    {"This_QS", kVariantProperty}, {"Errmsg", kVariantProperty},
    {"Version", kMethod}, {"DatabaseType", kMethod}, {"Term", kMethod},
    {"Query", kMethod}, {"Queryx", kMethod}, {"QueryGetString", kMethod}, {"Execute", kMethod},
    {"Update", kMethod}, {"Insert", kMethod}, {"Field", kMethod},
    {"LastID", kMethod}, {"MaxID", kMethod}, {"Count", kMethod},
    {"Timenow", kMethod},
    {"GetIP", kMethod}, {"IIF", kMethod}, {"IsNum", kMethod},
    {"Getvar", kMethod},
    {"ECHO", kMethod}, {"Br", kMethod}, {"Die", kMethod}, {"Go", kMethod},
    {"Rand", kMethod},
    {"Alert", kMethod}, {"RunTime", kMethod},
    {"MD5", kMethod}, {"EnCode", kMethod}, {"DeCode", kMethod},
    {"Cache", kMethod}, {"ClsCache", kMethod}, {"CacheExist", kMethod},
    {"FileExist", kMethod}, {"FolderExist", kMethod},
    {"Check", kMethod},
    {"StrLen", kMethod},
    {"Replacex", kMethod},
    {"SetAccess", kMethod}, {"SetTable", kMethod}, {"DelTable", kMethod}, {"SetField", kMethod},
    {"DelField", kMethod}, {"SetIndex", kMethod}, {"DelIndex", kMethod},
    {"FormatDate", kMethod}, {"FormatGMT", kMethod}, {"GetDate", kMethod},
    {"SMS", kMethod},
    {"Jpeg", kMethod},
    {"Mail", kMethod},
    {"Table_Init", kMethod}, {"Table_Item", kMethod}, {"Table_Term", kMethod},
    {"Parser", kMethod}, {"GetAttr", kMethod}, {"ParserIF", kMethod},
    {"Header", kMethod}, {"Footer", kMethod}, {"Search", kMethod},
    {"SetFile", kMethod}, {"DelFile", kMethod}, {"GetFile", kMethod}, {"SetFolder", kMethod},
    {"DelFolder", kMethod}, {"GetFolders", kMethod}, {"GetFiles", kMethod}, {"Path", kMethod},
    {"Geturl", kMethod}, {"Posturl", kMethod},
    {"Frm_Init", kMethod}, {"Frm_Term", kMethod}, {"Frm_Label", kMethod}, {"Frm_Hidden", kMethod},
    {"Frm_Input", kMethod}, {"Frm_Date", kMethod}, {"Frm_PassWord", kMethod}, {"Frm_TextArea", kMethod},
    {"Frm_Select", kMethod},
    {"Frm_Editor", kMethod},
    {"Frm_Checkbox", kMethod}, {"Frm_Radio", kMethod},
    {"Frm_Submit", kMethod}, {"Frm_Button", kMethod}, {"Frm_Reset", kMethod}, {"Frm_Btns", kMethod},
    {"Frm_Js", kMethod}, {"JS", kMethod}, {"Frm_State", kMethod},
    {"Page", kMethod}, {"MsgBoxPage", kMethod},
    {"NewConn", kMethod},
    {"getstyle", kMethod}, {"getstyleval", kMethod}, {"initcolor", kMethod},
    {"GetPicture", kMethod},
    {"GetTemplate", kMethod},
    {"Paging", kMethod}, {"getPaging", kMethod},
    {"ParserKey", kMethod},
    {"LetterFilter", kMethod},
    {"GetFileExt", kMethod}, {"GetFileName", kMethod}, {"GetSizeType", kMethod},
    {"Japan", kMethod}, {"Pinyin", kMethod},
    {"FormatHTML", kMethod}, {"formathtmltab", kMethod},
};

}  // namespace

std::span<const InterfaceEntry> LibInterface() { return kLibInterface; }

}  // namespace vrel
