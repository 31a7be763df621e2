// Parameterised over every module library of the project; a module that is not
// built is skipped.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "module_driver.h"
#include "module_profile.h"
#include "plugin_path.h"

namespace vorla::test {

// Loads the library named by the test parameter in SetUp and skips the test when none is built.
class EveryModule : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        const std::string name = GetParam();
        m_library = reliability::LoadOnce(VORLA_PLUGIN_DIR, name, VORLA_PLUGIN_SUFFIX);
        if (m_library == nullptr) GTEST_SKIP() << name << " is not built";
    }
    // There is no null check here because GTEST_SKIP in SetUp keeps the test body from running.
    const host::ModuleLibrary& Library() const { return *m_library; }

private:
    const host::ModuleLibrary* m_library = nullptr;
};

// Names each instance after its module, so module names must use only letters, digits and
// underscores.
inline std::string ModuleTestName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace vorla::test

#define VORLA_INSTANTIATE_FOR_EVERY_MODULE(suite)                                                      \
    INSTANTIATE_TEST_SUITE_P(Modules, suite, ::testing::ValuesIn(::vorla::reliability::ModuleNames()), \
                             ::vorla::test::ModuleTestName)
