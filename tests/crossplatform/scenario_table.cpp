// The scenario table: a few seconds of varied input for every module, and the
// rule its outputs follow between platforms. A new module adds its entries here.
//
// Exact where the module's path calls none of the C runtime's functions that may
// round differently in the last bit (sine, cosine, power, tangent, logarithm):
// either no such call at all, or only calls whose result is exact everywhere,
// such as 2 to an integer power or the sine of 0 (the inputs are chosen so).
// Elsewhere a tight tolerance; a chaotic contour is restarted often enough by
// sync that a last-bit difference cannot grow beyond a bounded number of steps.
#include <string>

#include "scenario.h"

namespace vorla::crossplatform {

namespace {

// Tolerance where a power, sine, cosine or logarithm may round differently.
constexpr double kMathTolerance = 1e-5;

Scenario NewScenario(const std::string& module, const std::string& name)
{
    Scenario scenario;
    scenario.module = module;
    scenario.name = name;
    return scenario;
}

void AddOvenda(std::vector<Scenario>& table)
{
    Scenario notes = NewScenario("ovenda", "ovenda.notes");
    notes.seconds = 5.0;
    // clang-format off
    notes.inputs = {
        {"gate", Pulse(0.7, 0.3, 0.0f, 1.0f)},
        {"a", Sequence({0.0f, 0.2f, -0.3f, 0.5f}, 1.1)},
        {"d", Triangle(2.3, 0.0f, 0.8f)},
        {"s", RandomSteps(11, 0.4, -0.2f, 1.2f)},
        {"r", Sequence({0.1f, 0.4f, 0.0f}, 0.9)},
        {"amp", Triangle(1.7, 0.2f, 1.0f)},
    };
    // clang-format on
    notes.comparison = Close(kMathTolerance);
    table.push_back(notes);

    Scenario retrigger = NewScenario("ovenda", "ovenda.retrigger");
    retrigger.seconds = 3.0;
    retrigger.sample_rate = 48000.0f;
    retrigger.block_size = 64;
    // clang-format off
    retrigger.inputs = {
        {"gate", RandomSteps(12, 0.013, -0.5f, 1.0f)},
        {"a", RandomSteps(13, 0.05, -0.4f, 0.3f)},
        {"d", RandomSteps(14, 0.07, -0.4f, 0.3f)},
        {"s", Triangle(0.9, 0.0f, 1.0f)},
        {"r", RandomSteps(15, 0.03, -0.4f, 0.3f)},
    };
    // clang-format on
    retrigger.comparison = Close(kMathTolerance);
    table.push_back(retrigger);
}

void AddMorvet(std::vector<Scenario>& table)
{
    // Times of -0.5, 0 and 0.5 make the rate 2 to an integer power: exact.
    for (int16_t mode = 0; mode < 4; ++mode) {
        Scenario exact = NewScenario("morvet", "morvet.mode" + std::to_string(mode));
        exact.seconds = 3.0;
        // clang-format off
        exact.inputs = {
            {"gate", Pulse(0.45, 0.2, 0.0f, 1.0f)},
            {"a", Sequence({0.0f, -0.5f, 0.5f}, 0.7)},
            {"d", Sequence({0.5f, 0.0f}, 0.5)},
            {"s", RandomSteps(21, 0.3, -0.1f, 1.1f)},
            {"r", Sequence({0.0f, 0.5f, -0.5f}, 0.6)},
            {"amp", Triangle(1.3, -1.0f, 1.0f)},
            {"curve a", Triangle(0.8, -1.0f, 1.0f)},
            {"curve d", RandomSteps(22, 0.25, -1.0f, 1.0f)},
        };
        // clang-format on
        exact.lists = {{"mode", mode}};
        exact.comparison = Exact();
        table.push_back(exact);
    }

    Scenario times = NewScenario("morvet", "morvet.times");
    times.seconds = 3.0;
    times.block_size = 128;
    // clang-format off
    times.inputs = {
        {"gate", RandomSteps(23, 0.04, -0.2f, 1.0f)},
        {"a", RandomSteps(24, 0.1, -0.3f, 0.4f)},
        {"d", RandomSteps(25, 0.1, -0.3f, 0.4f)},
        {"s", Triangle(1.1, 0.0f, 1.0f)},
        {"r", RandomSteps(26, 0.1, -0.3f, 0.4f)},
        {"curve a", Triangle(0.5, -1.0f, 1.0f)},
        {"curve d", Triangle(0.7, 1.0f, -1.0f)},
    };
    // clang-format on
    times.lists = {{"mode", 1}, {"mode", 2, 1.5}};
    times.comparison = Close(kMathTolerance);
    table.push_back(times);
}

void AddDurvane(std::vector<Scenario>& table)
{
    // Kilohertz and hertz are a single division: exact. Octaves take a logarithm.
    Scenario frequencies = NewScenario("durvane", "durvane.frequencies");
    frequencies.inputs = {{"Time", RandomSteps(31, 0.01, -0.1f, 2.0f)}};
    frequencies.lists = {{"Pitch Mode", 1}, {"Time Mode", 1, 0.5}, {"Pitch Mode", 2, 1.0}, {"Time Mode", 0, 1.5}};
    frequencies.comparison = Exact();
    table.push_back(frequencies);

    Scenario octaves = NewScenario("durvane", "durvane.octaves");
    octaves.inputs = {{"Time", RandomSteps(32, 0.01, -0.1f, 2.0f)}};
    octaves.lists = {{"Pitch Mode", 0}, {"Time Mode", 1, 1.0}};
    octaves.comparison = Close(kMathTolerance);
    table.push_back(octaves);
}

// vimbel: one scenario per contour. Rates of -0.5, 0 and 0.5 give an increment
// of 2 to an integer power (exact); the tolerance cases sweep the rate.
void AddVimbel(std::vector<Scenario>& table)
{
    enum Rule { kExactAnyMod, kExactModZero, kMath };
    struct Contour {
        int16_t contour;
        Rule rule;
    };
    // clang-format off
    const Contour contours[] = {
        {0, kExactAnyMod},  {1, kExactAnyMod},  {2, kExactAnyMod},  {3, kExactAnyMod},
        {4, kExactAnyMod},  {5, kExactAnyMod},  {6, kExactAnyMod},  {7, kExactAnyMod},
        {8, kExactAnyMod},  {9, kExactAnyMod},  {10, kExactAnyMod}, {11, kExactAnyMod},
        {12, kExactAnyMod}, {13, kMath},        {14, kExactAnyMod}, {15, kExactAnyMod},
        {16, kMath},        {17, kExactAnyMod}, {18, kExactAnyMod}, {19, kExactAnyMod},
        {20, kExactAnyMod}, {21, kMath},        {22, kMath},        {23, kMath},
        {24, kMath},        {25, kMath},        {26, kMath},        {27, kMath},
        {28, kMath},        {29, kExactModZero}, {30, kExactModZero}, {31, kExactAnyMod},
        {32, kExactModZero}, {33, kExactModZero}, {34, kExactModZero}, {35, kMath},
        {36, kExactAnyMod}, {37, kExactAnyMod}, {38, kExactAnyMod},
    };
    // clang-format on
    for (const Contour& c : contours) {
        Scenario s = NewScenario("vimbel", "vimbel.contour" + std::to_string(c.contour));
        s.seconds = 2.0;
        s.block_size = c.contour % 2 == 0 ? 256 : 1024;
        s.inputs = {
            {"sync", Pulse(0.5, 0.05, 0.0f, 1.0f)},
            {"rate", Sequence({0.0f, 0.5f, -0.5f, 0.0f}, 0.35)},
            {"phase", Sequence({0.0f, 0.75f, -0.5f, 0.3f, 1.25f}, 0.45)},
            {"mod", Triangle(1.3, -0.2f, 1.2f)},
            {"amt", Triangle(1.7, -1.0f, 1.0f)},
        };
        s.lists = {{"contour", c.contour}};
        s.comparison = Exact();
        if (c.rule == kExactModZero) {
            s.inputs[3].signal = Constant(0.0f);
            table.push_back(s);
            // The same contour with mod: powers and sines that may round apart.
            s.name += ".mod";
            s.inputs[3].signal = Sequence({0.3f, 0.8f}, 0.9);
            s.comparison = Close(kMathTolerance);
            // Contour 34's map is chaotic: a last-bit difference may double with
            // every map step. At rate 0 (13.75 Hz, a step per half period) the
            // sync every 0.5 s restarts it after at most 14 steps.
            if (c.contour == 34) s.inputs[1].signal = Constant(0.0f);
        } else if (c.rule == kMath) {
            s.inputs[1].signal = Triangle(1.1, -0.9f, 0.4f);
            s.comparison = Close(kMathTolerance);
        }
        table.push_back(s);
    }

    // Contour changes while running: state handed from contour to contour.
    Scenario changes = NewScenario("vimbel", "vimbel.changes");
    changes.seconds = 3.0;
    changes.inputs = {
        {"sync", Pulse(0.9, 0.1, 0.0f, 1.0f)},
        {"rate", Sequence({0.0f, 0.5f}, 0.25)},
        {"phase", Constant(0.2f)},
        {"mod", Triangle(0.7, 0.0f, 1.0f)},
    };
    const int16_t order[] = {0, 6, 9, 14, 36, 31, 37, 12, 15, 7, 38, 2};
    for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i)
        changes.lists.push_back({"contour", order[i], 0.25 * static_cast<double>(i)});
    changes.comparison = Exact();
    table.push_back(changes);
}

void AddRuzoduru(std::vector<Scenario>& table)
// clang-format off
{
    // Sines, cosines and powers on every hop: within a tolerance throughout.
    Scenario voice = NewScenario("ruzoduru", "ruzoduru.voice");
    voice.seconds = 3.0;
    voice.inputs = {
        {"gate", Pulse(0.8, 0.5, 0.0f, 1.0f)},
        {"pitch", Sequence({0.5f, 0.35f, 0.6f}, 0.8)},
        {"m index", Triangle(2.1, 0.0f, 1.0f)},
        {"m scale", Constant(0.4f)},
        {"m amt", Constant(0.7f)},
        {"ph amt", Constant(0.3f)},
        {"ph rate", Constant(0.2f)},
        {"f index", Constant(0.1f)},
        {"f amt", Triangle(1.5, 0.0f, 0.5f)},
        {"c amt", Constant(0.5f)},
        {"f", Triangle(1.9, 0.2f, 0.9f)},
        {"q", Constant(0.3f)},
    };
    voice.comparison = Close(kMathTolerance);
    table.push_back(voice);

    Scenario settings = voice;
    settings.name = "ruzoduru.settings";
    settings.block_size = 1024;
    settings.lists = {{"window", 9},   {"overlap", 8},  {"partials", 64}, {"voices", 4},
                      {"series", 2},   {"keep f0", 1},  {"filter", 3},    {"filter", 9, 1.0},
                      {"filter", 0, 2.0}};
    table.push_back(settings);
}
// clang-format on

// koptra: the module hands windows to its panel, which draws them with the
// system's pixel call; the pictures must be identical.
void AddKoptra(std::vector<Scenario>& table)
{
    Scenario figures = NewScenario("koptra", "koptra.figures");
    figures.seconds = 1.5;
    figures.block_size = 510;
    figures.inputs = {
        {"Signal A", Triangle(0.0071, -0.9f, 0.9f)},
        {"Signal B", Triangle(0.0113, -1.2f, 1.2f)},
    };
    figures.connected = {"Signal A", "Signal B"};
    figures.panel.shown = true;
    table.push_back(figures);

    Scenario noise = figures;
    noise.name = "koptra.noise";
    noise.seconds = 0.6;
    noise.block_size = 128;
    noise.inputs = {
        {"Signal A", RandomSteps(41, 0.0005, -1.0f, 1.0f)},
        {"Signal B", RandomSteps(42, 0.0003, -1.0f, 1.0f)},
    };
    table.push_back(noise);
}

std::vector<Scenario> BuildTable()
{
    std::vector<Scenario> table;
    AddOvenda(table);
    AddMorvet(table);
    AddDurvane(table);
    AddVimbel(table);
    AddRuzoduru(table);
    AddKoptra(table);
    return table;
}

}  // namespace

const std::vector<Scenario>& AllScenarios()
{
    static const std::vector<Scenario> table = BuildTable();
    return table;
}

Scenario GenericScenario(const std::string& module)
{
    Scenario generic = NewScenario(module, module + ".generic");
    generic.drive_other_inputs = true;
    generic.comparison = Close(kMathTolerance);
    return generic;
}

}  // namespace vorla::crossplatform
