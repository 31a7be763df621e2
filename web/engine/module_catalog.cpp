/*
 * Builds the page's catalog of linked-in modules as one JSON array. For each module it loads the
 * library by name, creates a module instance to list its pins, and tries to create a panel to read
 * the size it asks for. Each pin becomes an object with index, name, direction, type and default;
 * audio pins may add min and max, and list pins add their entries. Float values pass through
 * ShortestDecimal so the JSON shows short decimals.
 */
#include "module_catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host_error.h"
#include "json_reader.h"
#include "module_instance.h"
#include "panel_instance.h"
#include "pin_text.h"
#include "static_modules.h"

namespace vorla::web {

namespace {

// A float pin value as JSON: the shortest decimal that reads back as the same
// float (6.6, not 6.599999904632568).
double ShortestDecimal(float value)
{
    // JSON has no NaN or infinity, so such values are reported as 0.
    if (!std::isfinite(value)) return 0.0;
    char text[32];
    // Tries 1 to 9 significant digits and stops at the first that reads back as the same float.
    // For 6.6f, "%.1g" gives "7", which fails; "%.2g" gives "6.6", which matches.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    // Reading the text back as a double keeps its decimal value, so the JSON prints 6.6 rather
    // than the float's widened value.
    return std::strtod(text, nullptr);
}

const char* TypeName(int32_t datatype)
{
    switch (datatype) {
    case DT_FSAMPLE:
        return "audio";
    case DT_LIST:
        return "list";
    case DT_FLAG:
        return "flag";
    default:
        return "value";
    }
}

cli::Json PinJson(const host::PinDescription& pin)
{
    cli::Json json{{"index", pin.index},
                   {"name", pin.name},
                   {"direction", pin.direction == DR_OUT ? "output" : "input"},
                   {"type", TypeName(pin.datatype)}};
    if (pin.datatype == DT_FSAMPLE) {
        json["default"] = ShortestDecimal(host::DefaultTenths(pin));
        // Taking min and max keeps min no greater than max even when the range text lists its
        // bounds high-to-low.
        if (const auto range = host::ParseRangeText(pin.extra_text)) {
            json["min"] = ShortestDecimal(std::min(range->first, range->second));
            json["max"] = ShortestDecimal(std::max(range->first, range->second));
        }
    } else {
        json["default"] = host::DefaultWholeNumber(pin);
    }
    if (pin.datatype == DT_LIST) {
        cli::Json entries = cli::Json::array();
        for (const host::ListEntry& entry : host::ParseListEntries(pin.extra_text))
            entries.push_back({{"text", entry.text}, {"value", entry.value}});
        json["entries"] = entries;
    }
    return json;
}

}  // namespace

std::string ModulesJson()
{
    cli::Json modules = cli::Json::array();
    for (const host::StaticModule& module : host::StaticModules()) {
        // The library is declared before the instance and the panel that are built from it, so it
        // is destroyed after them.
        const host::ModuleLibrary library(module.name);
        const host::ModuleInstance instance(library);
        cli::Json pins = cli::Json::array();
        for (const host::PinDescription& pin : instance.Pins()) pins.push_back(PinJson(pin));
        // Stays false unless a panel can be built.
        cli::Json panel = false;
        try {
            // Only host::HostError is caught, which is what a module without a panel produces; any
            // other exception leaves ModulesJson.
            const host::PanelInstance instance_panel(library);
            panel = {{"width", instance_panel.RequestedWidth()}, {"height", instance_panel.RequestedHeight()}};
        } catch (const host::HostError&) {
            // No panel: "panel" stays false.
        }
        modules.push_back(
            {{"name", module.name}, {"about", library.Description().about}, {"panel", panel}, {"pins", pins}});
    }
    return modules.dump();
}

}  // namespace vorla::web
