// Shared helpers of the durvane tests: the library and an opened instance set to
// one pair of modes.
#pragma once

#include <cstdint>
#include <memory>

#include "module_instance.h"
#include "module_library.h"
#include "plugin_path.h"
#include "test_signals.h"

namespace durvane_test {

enum Pin : int32_t { kTime, kPitch, kPitchMode, kTimeMode };
enum PitchMode : int16_t { kOct = 0, kKhz = 1, kHz = 2 };
enum TimeMode : int16_t { kSeconds = 0, kMilliseconds = 1 };

inline const vorla::host::ModuleLibrary& Library()
{
    static const vorla::host::ModuleLibrary library(vorla::test::PluginPath("durvane"));
    return library;
}

// An opened instance in the given modes, its "Time" input announced with
// `status`, all notifications delivered; of type `Instance`, a ModuleInstance
// or one derived from it.
template <class Instance = vorla::host::ModuleInstance>
std::unique_ptr<Instance> Open(int16_t pitch_mode, int16_t time_mode, int32_t status = STATUS_STREAMING,
                               vorla::host::InstanceOptions options = {})
{
    auto module = std::make_unique<Instance>(Library(), options);
    module->Open();
    module->SetList(kPitchMode, pitch_mode);
    module->SetList(kTimeMode, time_mode);
    module->SetInputStatus(kTime, status);
    module->DeliverDueEvents();
    return module;
}

}  // namespace durvane_test
