// What the page knows of the modules before it runs any: every linked-in
// module's description, pins and panel, read through the binary interface as
// any host reads them.
//
// Threading: call from one thread at a time (it creates module objects).
#pragma once

#include <string>

namespace vorla::web {

// The modules as JSON (the form is in engine_api.h, vorla_web_modules).
std::string ModulesJson();

}  // namespace vorla::web
