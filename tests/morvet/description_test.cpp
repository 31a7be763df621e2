// What the host reads from morvet before it runs it: the description and the pins.
#include <gtest/gtest.h>

#include "morvet_driver.h"
#include "pin_table.h"

namespace morvet_test {
namespace {

// The description is read from the shared library object without opening any instance, and each
// field is compared exactly.
TEST(MorvetDescription, NamesItselfAndExplainsItsModes)
{
    const auto& description = Library().Description();
    EXPECT_EQ(description.name, "morvet");
    EXPECT_EQ(description.id, "zn morvet");
    EXPECT_EQ(description.kit_version, 2120);
    // Name and author, a date line, then the three usage lines, each ended.
    const std::string& about = description.about;
    // rfind starting at position 0 can only match at the very start, so this checks that the about
    // text begins with the name prefix; whatever follows the prefix is left unchecked.
    EXPECT_EQ(about.rfind("morvet by ", 0), 0u);
    const std::string notes =
        "\nmode 0, 1 = pickup attack constant time, 2, 3 = constant rate\n"
        "mode 0, 2 = no sleep\n"
        "use this mode with high audio rate triggering\n";
    ASSERT_GT(about.size(), notes.size());
    EXPECT_EQ(about.substr(about.size() - notes.size()), notes);
    // The notes hold four newlines, and their leading one ends the date line, so a total of five
    // leaves exactly one for the name-and-author line, with no blank or extra lines anywhere.
    EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 5);

    // With these arguments the factory must refuse and return null instead of a module.
    EXPECT_EQ(Library().MakeModule(0, 2, nullptr, nullptr), nullptr);
}

TEST(MorvetDescription, DescribesTenPins)
{
    // A constructed but unopened instance is enough to list the pins.
    vorla::host::ModuleInstance module(Library());
    const vorla::test::ExpectedPin expected[] = {
        {"gate", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"a", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"d", DR_IN, DT_FSAMPLE, "6.6", nullptr},
        {"s", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"r", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"amp", DR_IN, DT_FSAMPLE, "10", nullptr},
        {"curve a", DR_IN, DT_FSAMPLE, "0", "10,-10,10,-10"},
        {"curve d", DR_IN, DT_FSAMPLE, "0", "10,-10,10,-10"},
        {"mode", DR_IN, DT_LIST, "0", "0,1,2,3"},
        {"out", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    };
    // Pins are compared in order, so their indices must match the Pin enum of the shared driver,
    // from gate at 0 to out at 9.
    vorla::test::ExpectPins(module.Pins(), expected);
    // The cast keeps the bits of the unsigned literal in the signed int32 field.
    EXPECT_EQ(module.Record()->magic, static_cast<int32_t>(0x9EE90CC4u));
}

}  // namespace
}  // namespace morvet_test
