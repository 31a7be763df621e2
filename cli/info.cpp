/*
 * Builds a text description of a module library: its identifier, kit version, whether it offers a
 * panel, and a table of its pins. The library is loaded, and an instance is created only to read
 * its pin descriptions. A PanelInstance is tried once to learn whether a panel exists. The result
 * is either a Markdown table or aligned plain text that also carries the library's about text.
 */
#include "info.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "host_error.h"
#include "module_instance.h"
#include "module_library.h"
#include "panel_instance.h"
#include "pin_text.h"

namespace vorla::cli {

namespace {

// Any direction other than DR_OUT is shown as "in".
const char* Direction(const host::PinDescription& pin) { return pin.direction == DR_OUT ? "out" : "in"; }

const char* Type(const host::PinDescription& pin) { return host::DatatypeName(pin.datatype); }

std::string Default(const host::PinDescription& pin)
{
    if (!pin.has_default) return "";
    if (pin.datatype != DT_FSAMPLE) return pin.default_text;
    char sample[32];
    // Sample pins show the default text followed by the value the host derives from it, printed
    // with %g.
    std::snprintf(sample, sizeof sample, "%g", static_cast<double>(host::DefaultSampleValue(pin)));
    return pin.default_text + " (" + sample + ")";
}

// List entries as "text", or "text=value" where the text is not the value.
std::string Entries(const host::PinDescription& pin)
{
    if (!pin.has_extra) return "";
    if (pin.datatype != DT_LIST) return "range text " + pin.extra_text;
    std::string text;
    for (const host::ListEntry& entry : host::ParseListEntries(pin.extra_text)) {
        text += text.empty() ? "" : ", ";
        text += entry.text;
        // The value is added only where the text is not its decimal form: entries "soft"=0 and
        // "1"=1 show as "soft=0, 1".
        if (entry.text != std::to_string(entry.value)) text += "=" + std::to_string(entry.value);
    }
    return text;
}

std::string Escaped(std::string text)
{
    std::string out;
    for (char c : text) {
        // A pipe would end a Markdown table cell and a newline would end the row, so both are
        // replaced.
        if (c == '|') out += "\\|";
        else if (c == '\n') out += "<br>";
        else out += c;
    }
    return out;
}

std::string Trimmed(const std::string& text)
{
    // Only trailing carriage returns, newlines and spaces are removed; text made only of them
    // becomes empty, and the about section is then left out.
    const size_t end = text.find_last_not_of("\r\n ");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

std::string DescribeLibrary(const std::string& path, bool markdown)
{
    host::ModuleLibrary library(path);
    const host::ModuleDescription& description = library.Description();
    host::InstanceOptions options;
    host::ModuleInstance instance(library, options);  // described, never opened
    std::string panel = "none";
    // A HostError while the probe is built leaves panel as "none"; a requested width of 0 or less
    // adds no size.
    try {
        host::PanelInstance probe(library);
        panel = "yes";
        if (probe.RequestedWidth() > 0)
            panel += ", asks for " + std::to_string(probe.RequestedWidth()) + " x " +
                     std::to_string(probe.RequestedHeight()) + " pixels";
    } catch (const host::HostError&) {
        // makeModule answered no panel object
    }

    std::ostringstream out;
    if (markdown) {
        out << "Identifier \"" << Escaped(description.id) << "\", kit " << description.kit_version
            << ", panel: " << panel << ".\n\n";
        out << "| # | pin | direction | type | default | list entries / range |\n";
        out << "|---|---|---|---|---|---|\n";
        for (const host::PinDescription& pin : instance.Pins())
            out << "| " << pin.index << " | " << Escaped(pin.name) << " | " << Direction(pin) << " | " << Type(pin)
                << " | " << Escaped(Default(pin)) << " | " << Escaped(Entries(pin)) << " |\n";
        return out.str();
    }
    out << description.name << "  (" << library.Path() << ")\n";
    out << "  identifier: " << description.id << "\n";
    out << "  kit:        " << description.kit_version << "\n";
    out << "  panel:      " << panel << "\n";
    const std::string about = Trimmed(description.about);
    if (!about.empty()) {
        out << "  about:\n";
        std::istringstream lines(about);
        for (std::string line; std::getline(lines, line);) out << "    " << line << "\n";
    }
    // The name column is at least 4 wide so that the "name" heading fits.
    size_t name_width = 4;
    for (const host::PinDescription& pin : instance.Pins()) name_width = std::max(name_width, pin.name.size());
    out << "  pins (audio defaults in tenths, sample value in brackets):\n";
    char line[512];
    std::snprintf(line, sizeof line, "    %3s  %-*s  %-3s  %-5s  %-12s  %s\n", "#", static_cast<int>(name_width),
                  "name", "dir", "type", "default", "list entries / range");
    out << line;
    for (const host::PinDescription& pin : instance.Pins()) {
        std::snprintf(line, sizeof line, "    %3d  %-*s  %-3s  %-5s  %-12s  ", pin.index, static_cast<int>(name_width),
                      pin.name.c_str(), Direction(pin), Type(pin), Default(pin).c_str());
        // The entries are streamed after the formatted part, so a long entry list is not cut short
        // by the 512-byte line buffer.
        out << line << Entries(pin) << "\n";
    }
    return out.str();
}

}  // namespace vorla::cli
