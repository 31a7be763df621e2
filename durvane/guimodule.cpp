// durvane's panel (GuiModule): the plain panel base, created by makeModule
// type 2.
#include "guimodule.h"

#include <new>

#include "vorlamodule_base.h"

namespace durvane {

GuiModule::GuiModule(VorlaHostCallback callback, void* host_value) : VorlaGUI_base(callback, host_value) {}

GuiModule::~GuiModule() = default;

}  // namespace durvane

GuiRecord* VorlaCreatePanel(VorlaHostCallback callback, void* host_value)
{
    auto* panel = new (std::nothrow) durvane::GuiModule(callback, host_value);
    return panel != nullptr ? panel->Record() : nullptr;
}
