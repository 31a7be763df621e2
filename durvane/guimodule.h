// durvane's panel (GuiModule): the plain panel base. It draws nothing and
// makes no host call.
#pragma once

#include "vorlagui_base.h"

namespace durvane {

class GuiModule : public VorlaGUI_base {
public:
    GuiModule(VorlaHostCallback callback, void* host_value);
    ~GuiModule() override;
};

}  // namespace durvane
