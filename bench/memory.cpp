// Object sizes: the bytes a module allocates in makeModule and in open, counted
// by the program's operator new (tests/support/allocation_counter.h).
#include <fstream>

#include "allocation_counter.h"
#include "module_list.h"
#include "report.h"
#include "rig.h"

namespace vorla::bench {

namespace {

// Bytes allocated while `work` runs.
template <class Work>
std::size_t Count(Work work)
{
    test::StartCountingAllocations();
    work();
    return test::StopCountingAllocations().bytes;
}

}  // namespace
std::map<std::string, ModuleSize> MeasureModuleSizes()
{
    std::map<std::string, ModuleSize> sizes;
    for (const char* name : kModuleNames) {
        const std::string path = std::string(VORLA_PLUGIN_DIR) + "/" + name + VORLA_PLUGIN_SUFFIX;
        if (!std::ifstream(path).good()) continue;
        const host::ModuleLibrary& library = Library(name);
        ModuleSize size;
        void* record = nullptr;
        size.object = Count([&] { record = library.MakeModule(0, 1, &host::ModuleInstance::HostCallback, nullptr); });
        if (record != nullptr) {
            auto* module = static_cast<ModuleRecord*>(record);
            module->dispatcher(module, MOD_CLOSE, 0, 0, nullptr, 0.0f);
        }
        host::InstanceOptions options = BlockOptions();
        options.announce_inputs = false;
        host::ModuleInstance instance(library, options);
        size.open = Count([&] { instance.Open(); });
        sizes[name] = size;
    }
    return sizes;
}

}  // namespace vorla::bench
