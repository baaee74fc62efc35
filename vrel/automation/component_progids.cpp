#include "vrel/automation/component_progids.h"

#include <mutex>

#include "vrel/admin/lib_fck.h"
#include "vrel/automation/reg_object.h"
#include "vrel/data/db/db_components.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/lib_config.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/lib_record1.h"
#include "vrel/services/dictionary.h"
#include "vrel/services/http_fetch.h"
#include "vrel/services/jpeg_image.h"
#include "vrel/services/mail_message.h"

namespace vrel {

void RegisterAutomationComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register("Vrel.Lib", [] { return std::make_shared<Lib>(); });
    registry.Register("Vrel.Lib_Config", [] { return std::make_shared<Lib_Config>(); });
    registry.Register("Vrel.Lib_Record", [] { return std::make_shared<Lib_Record>(); });
    registry.Register("Vrel.Lib_Record1", [] { return std::make_shared<Lib_Record1>(); });
    registry.Register("Vrel.Lib_Fck", [] { return std::make_shared<Lib_Fck>(); });
    registry.Register("VBScript.RegExp", [] { return std::make_shared<RegExpObject>(std::make_shared<RegExp>()); });
  });
  // The platform components, so that a page can create them by ProgID before any member has used one.
  RegisterDatabaseComponents();
  RegisterDictionaryComponent();
  RegisterHttpComponents();
  RegisterMailComponent();
  RegisterJpegComponent();
}

}  // namespace vrel
