// durvane's panel (GuiModule): the plain panel base, created by makeModule
// type 2.
#include "guimodule.h"

namespace durvane {

GuiModule::GuiModule(VorlaHostCallback callback, void* host_value) : VorlaGUI_base(callback, host_value) {}

GuiModule::~GuiModule() = default;

}  // namespace durvane
