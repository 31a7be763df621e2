// The plug-in binary's one export: lv2_descriptor, one descriptor per module of
// the project (VORLA_LV2_MODULES, given by the build), each driving its module
// library from the bundle through Plugin, then one per ready-made voice whose
// modules are all built (voice_layout.h), each through VoicePlugin.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>

#include "plugin.h"
#include "port_map.h"
#include "voice_plugin.h"

namespace {

using vorla::lv2::Plugin;
using vorla::lv2::VoicePlugin;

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

LV2_Handle InstantiateVoice(const LV2_Descriptor* descriptor, double sample_rate, const char* bundle_path,
                            const LV2_Feature* const* features)
{
    try {
        return new VoicePlugin(*vorla::lv2::FindVoiceDesign(descriptor->URI), sample_rate,
                               bundle_path != nullptr ? bundle_path : "", features);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", descriptor->URI, error.what());
        return nullptr;
    }
}

// The entry points past instantiate, the same for both kinds of plug-in.
template <class P>
void ConnectPort(LV2_Handle instance, uint32_t port, void* data)
{
    static_cast<P*>(instance)->ConnectPort(port, data);
}

template <class P>
void Activate(LV2_Handle instance)
{
    try {
        static_cast<P*>(instance)->Activate();
    } catch (const std::exception& error) {
        // The plug-in stays inactive: its runs write nothing.
        std::fprintf(stderr, "vorla lv2: %s\n", error.what());
    }
}

template <class P>
void Run(LV2_Handle instance, uint32_t frames)
{
    static_cast<P*>(instance)->Run(frames);
}

template <class P>
void Deactivate(LV2_Handle instance)
{
    static_cast<P*>(instance)->Deactivate();
}

template <class P>
void Cleanup(LV2_Handle instance)
{
    delete static_cast<P*>(instance);
}

const void* ExtensionData(const char*) { return nullptr; }

template <class P>
LV2_Descriptor DescriptorOf(const std::string& uri, decltype(LV2_Descriptor::instantiate) instantiate)
{
    return {uri.c_str(), instantiate, ConnectPort<P>, Activate<P>, Run<P>, Deactivate<P>, Cleanup<P>, ExtensionData};
}

struct Descriptors {
    std::vector<std::string> uris;
    std::vector<LV2_Descriptor> descriptors;

    Descriptors()
    {
        const auto built = [](const std::string& module) {
            return std::find(kModules.begin(), kModules.end(), module) != kModules.end();
        };
        for (const char* module : kModules) uris.push_back(std::string(vorla::lv2::VORLA_LV2_URI_PREFIX) + module);
        const size_t modules = uris.size();
        for (const vorla::lv2::VoiceDesign& design : vorla::lv2::VoiceDesigns())
            if (std::all_of(design.stages.begin(), design.stages.end(),
                            [&](const vorla::lv2::VoiceStage& stage) { return built(stage.module); }))
                uris.push_back(vorla::lv2::VORLA_LV2_URI_PREFIX + design.id);
        // The URIs stay where they are: the descriptors point at them.
        for (size_t i = 0; i < uris.size(); ++i)
            descriptors.push_back(i < modules ? DescriptorOf<Plugin>(uris[i], Instantiate)
                                              : DescriptorOf<VoicePlugin>(uris[i], InstantiateVoice));
    }
};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    static const Descriptors all;
    return index < all.descriptors.size() ? &all.descriptors[index] : nullptr;
}
