// The tests' log of the calls a module or a panel makes into the host: the
// host offers a hook for them (HostCallHook), and these keep what it sees.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "module_instance.h"
#include "panel_instance.h"

namespace vorla::test {

// Every host call in order, and how many of each opcode there were since the
// log began.
class CallLog {
public:
    void Add(const host::HostCall& call)
    {
        m_calls.push_back(call);
        ++m_counts[call.opcode];
    }
    // A hook that adds to this log; the log must outlive whatever calls it.
    host::HostCallHook Hook()
    {
        return [this](const host::HostCall& call) { Add(call); };
    }

    const std::vector<host::HostCall>& Calls() const { return m_calls; }
    // Forgets the calls so far; the counts go on.
    void ClearCalls() { m_calls.clear(); }
    // Calls of `opcode` since the log began, cleared or not.
    int64_t CallCount(int32_t opcode) const
    {
        const auto found = m_counts.find(opcode);
        return found != m_counts.end() ? found->second : 0;
    }

private:
    std::vector<host::HostCall> m_calls;
    std::map<int32_t, int64_t> m_counts;
};

namespace detail {

inline host::InstanceOptions Logged(host::InstanceOptions options, CallLog& log)
{
    options.on_host_call = log.Hook();
    return options;
}

}  // namespace detail

// A module instance that logs its host calls from makeModule on. The log is
// the first base, made before the instance.
class LoggedInstance : public CallLog, public host::ModuleInstance {
public:
    explicit LoggedInstance(const host::ModuleLibrary& library, host::InstanceOptions options = {})
        : CallLog(), ModuleInstance(library, detail::Logged(std::move(options), *this))
    {}
};

// A panel instance that logs its host calls from makeModule on.
class LoggedPanel : public CallLog, public host::PanelInstance {
public:
    explicit LoggedPanel(const host::ModuleLibrary& library) : CallLog(), PanelInstance(library, Hook()) {}
};

}  // namespace vorla::test
