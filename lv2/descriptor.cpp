// The plug-in binary's one export: lv2_descriptor, one descriptor per module of
// the project (VORLA_LV2_MODULES, given by the build), each driving its module
// library from the bundle through Plugin.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include <lv2/core/lv2.h>

#include "plugin.h"
#include "port_map.h"

namespace {

using vorla::lv2::Plugin;

constexpr std::array kModules{VORLA_LV2_MODULES};

LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double sample_rate, const char* bundle_path,
                       const LV2_Feature* const* features)
{
    const std::string uri = descriptor->URI;
    const std::string module = uri.substr(std::strlen(vorla::lv2::VORLA_LV2_URI_PREFIX));
    try {
        return new Plugin(module, sample_rate, bundle_path != nullptr ? bundle_path : "", features);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", descriptor->URI, error.what());
        return nullptr;
    }
}

void ConnectPort(LV2_Handle instance, uint32_t port, void* data)
{
    static_cast<Plugin*>(instance)->ConnectPort(port, data);
}

void Activate(LV2_Handle instance)
{
    try {
        static_cast<Plugin*>(instance)->Activate();
    } catch (const std::exception& error) {
        // The plug-in stays inactive: its runs write nothing.
        std::fprintf(stderr, "vorla lv2: %s\n", error.what());
    }
}

void Run(LV2_Handle instance, uint32_t frames) { static_cast<Plugin*>(instance)->Run(frames); }

void Deactivate(LV2_Handle instance) { static_cast<Plugin*>(instance)->Deactivate(); }

void Cleanup(LV2_Handle instance) { delete static_cast<Plugin*>(instance); }

const void* ExtensionData(const char*) { return nullptr; }

struct Descriptors {
    std::array<std::string, kModules.size()> uris;
    std::array<LV2_Descriptor, kModules.size()> descriptors;

    Descriptors()
    {
        for (size_t i = 0; i < kModules.size(); ++i) {
            uris[i] = std::string(vorla::lv2::VORLA_LV2_URI_PREFIX) + kModules[i];
            descriptors[i] = {uris[i].c_str(), Instantiate, ConnectPort,  Activate, Run,
                              Deactivate,      Cleanup,     ExtensionData};
        }
    }
};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    static const Descriptors all;
    return index < all.descriptors.size() ? &all.descriptors[index] : nullptr;
}
