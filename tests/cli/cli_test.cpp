// vorla end to end: patch files rendered into audio files by the real program,
// checked against the patch core run directly, and every kind of bad input
// ending with one clear line, its exit code and no output file.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "patch.h"
#include "plugin_path.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int exit_code;
    std::string out;
    std::string err;
};

// Reads the whole file into one string; Run uses it to read back the stdout and stderr that the
// shell redirected into files.
std::string ReadText(const fs::path& path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Each test gets a fresh directory under /tmp. It holds the patch files, the captured streams and
// an out folder that Render points the program at. TearDown removes all of it, so no test sees
// another's files.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the six X characters in place, so the pattern must be a writable array
        // rather than a string literal. If mkdtemp fails, ASSERT_NE ends SetUp before m_dir is
        // set.
        char pattern[] = "/tmp/vorla-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directory(m_dir / "out");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Overwrites any file of the same name. The temporary ofstream is closed at the end of the
    // statement, so the file is complete before the program reads it.
    fs::path WritePatch(const std::string& text, const std::string& name = "patch.json")
    {
        const fs::path path = m_dir / name;
        std::ofstream(path) << text;
        return path;
    }

    // Runs the program through the shell with both streams sent to files, then reads them back.
    // WEXITSTATUS takes the exit code out of the status word that std::system returns, so an exit
    // of 3 reads back as 3.
    Result Run(const std::string& arguments)
    {
        const std::string command = std::string(VORLA_PROGRAM) + " " + arguments + " >" + (m_dir / "stdout").string() +
                                    " 2>" + (m_dir / "stderr").string();
        const int status = std::system(command.c_str());
        return {WEXITSTATUS(status), ReadText(m_dir / "stdout"), ReadText(m_dir / "stderr")};
    }

    // Sends every output under out, so that OutFiles can see exactly what a run left.
    Result Render(const fs::path& patch)
    {
        return Run("render " + patch.string() + " --out-dir " + (m_dir / "out").string());
    }

    // Lists every entry under out, recursively, as full paths. Tests use its size to check that a
    // run left nothing, or just one file.
    std::vector<std::string> OutFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir / "out"))
            names.push_back(entry.path().string());
        return names;
    }

    fs::path m_dir;
};

// A decoded file: SF_INFO carries the format, channel count, sample rate and frame count as
// libsndfile reports them.
struct Audio {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
};

// Reads every frame as floats. If the file cannot be opened, the samples come back empty.
Audio ReadAudio(const fs::path& path)
{
    Audio audio;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &audio.info);
    if (file == nullptr) return audio;
    // One float per channel per frame, so 4800 frames of two channels need 9600 values.
    audio.samples.resize(static_cast<size_t>(audio.info.frames * audio.info.channels));
    sf_readf_float(file, audio.samples.data(), audio.info.frames);
    sf_close(file);
    return audio;
}

// An ovenda gated at 10 ms for 40 ms, 100 ms at 48 kHz in blocks of 64.
const char* kEnvelopePatch = R"({
  "sample_rate": 48000, "block_size": 64, "duration": 0.1,
  "modules": [
    {"name": "env", "library": "ovenda",
     "inputs": {"gate": {"step": [[0, 0], [0.01, 10], [0.05, 0]]}, "a": 1, "d": 2, "s": 5, "r": 1}}
  ],
  "audio": {"file": "env.wav", "format": "FORMAT",
            "channels": ["env.out", {"signal": "env.out", "gain": -0.5}]}
})";

// Puts the format name in place of the FORMAT marker. The 6 is the marker's length, so the
// surrounding quotes stay and the result is still a JSON string.
std::string EnvelopePatch(const std::string& format)
{
    std::string text = kEnvelopePatch;
    text.replace(text.find("FORMAT"), 6, format);
    return text;
}

// The same patch run directly through the patch core.
std::vector<float> EnvelopeReference()
{
    // Mirrors kEnvelopePatch by hand. The step times become sample clocks: 0.01 s at 48 kHz is 480
    // and 0.05 s is 2400. The file's gate of 10 and its a, d, s, r of 1, 2, 5, 1 appear here as a
    // tenth of each. The tests compare for exact equality, so the program must turn the file's
    // numbers into these same values.
    vorla::host::PatchOptions options;
    options.sample_rate = 48000.0f;
    options.block_size = 64;
    vorla::host::Patch patch(options);
    const int32_t env = patch.AddModule("env", vorla::test::PluginPath("ovenda"));
    patch.SetAutomation({env, 0}, {{0, 0.0f}, {480, 1.0f}, {2400, 0.0f}});
    patch.SetValue({env, 1}, 0.1f);
    patch.SetValue({env, 2}, 0.2f);
    patch.SetValue({env, 3}, 0.5f);
    patch.SetValue({env, 4}, 0.1f);
    patch.Start();
    std::vector<float> out;
    // Runs 75 blocks of 64 samples until the clock reaches 4800, which is 0.1 s at 48 kHz. After
    // each block it appends pin 6's samples.
    while (patch.Clock() < 4800) {
        patch.RunBlock(64);
        const float* block = patch.Samples({env, 6});
        out.insert(out.end(), block, block + 64);
    }
    return out;
}

TEST_F(Cli, RendersAFloatWavThatMatchesThePatchRunDirectly)
{
    const Result result = Render(WritePatch(EnvelopePatch("float")));
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("env.wav"), std::string::npos);

    const Audio audio = ReadAudio(m_dir / "out" / "env.wav");
    EXPECT_EQ(audio.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(audio.info.channels, 2);
    EXPECT_EQ(audio.info.samplerate, 48000);
    ASSERT_EQ(audio.info.frames, 4800);
    const std::vector<float> reference = EnvelopeReference();
    // Channel 1 is the signal and channel 2 is the same signal with gain -0.5. In float format
    // both must match the reference bit for bit.
    for (size_t i = 0; i < 4800; ++i) {
        ASSERT_EQ(audio.samples[2 * i], reference[i]) << "frame " << i;
        ASSERT_EQ(audio.samples[2 * i + 1], reference[i] * -0.5f) << "frame " << i;
    }
    // Silent until the gate at 10 ms, then an envelope reaching the sustain.
    EXPECT_EQ(audio.samples[2 * 479], 0.0f);
    EXPECT_GT(audio.samples[2 * 600], 0.3f);
    EXPECT_EQ(OutFiles().size(), 1u);  // nothing half-written left beside it
}

TEST_F(Cli, WritesPcmAndHonoursTheOutputOption)
{
    // Each PCM format is checked within one step of its quantisation: 1/32768 at 16 bits and
    // 1/8388608 at 24 bits. Only the first channel is compared.
    for (const auto& [format, code, step] : {std::tuple{"pcm16", SF_FORMAT_PCM_16, 1.0f / 32768.0f},
                                             std::tuple{"pcm24", SF_FORMAT_PCM_24, 1.0f / 8388608.0f}}) {
        const fs::path target = m_dir / (std::string(format) + ".wav");
        // -o writes to a path outside out, so out must stay empty afterwards.
        const Result result = Run("render " + WritePatch(EnvelopePatch(format)).string() + " -o " + target.string());
        ASSERT_EQ(result.exit_code, 0) << result.err;
        const Audio audio = ReadAudio(target);
        EXPECT_EQ(audio.info.format, SF_FORMAT_WAV | code);
        const std::vector<float> reference = EnvelopeReference();
        ASSERT_EQ(audio.info.frames, 4800);
        for (size_t i = 0; i < 4800; ++i) ASSERT_NEAR(audio.samples[2 * i], reference[i], step) << format << " " << i;
    }
    EXPECT_TRUE(OutFiles().empty());  // -o replaced the patch's own file name
}

TEST_F(Cli, TheOutputOptionWritesThatAudioFileAlone)
{
    // Audio, a plot and a panel: all of them by default, with -o just its file.
    const fs::path patch = WritePatch(R"({"duration": 0.05, "modules": [
        {"name": "env", "library": "ovenda", "inputs": {"gate": 10}}, {"name": "scope", "library": "koptra"}],
      "audio": {"file": "env.wav", "channels": ["env.out"]},
      "plots": [{"file": "env.png", "signals": ["env.out"]}],
      "panels": [{"module": "scope", "file": "scope.png", "animation": "scope.gif"}]})");
    const fs::path out = m_dir / "out";
    const fs::path alone = m_dir / "alone.wav";
    // For each option string, the case lists every file the run must leave, both in out and at the
    // alone path.
    struct Case {
        std::string options;
        std::vector<fs::path> written;
    };
    const Case cases[] = {
        {"", {out / "env.wav", out / "env.png", out / "scope.png", out / "scope.gif"}},
        {" -o " + alone.string(), {alone}},
    };
    for (const Case& test : cases) {
        // Clears out and the alone file before each case, so the listing shows only that run's
        // files.
        fs::remove_all(out);
        fs::create_directory(out);
        fs::remove(alone);
        const Result result = Run("render " + patch.string() + " --out-dir " + out.string() + test.options);
        ASSERT_EQ(result.exit_code, 0) << test.options << ": " << result.err;
        std::vector<fs::path> written;
        // From the test directory itself only the alone file is taken, since that directory also
        // holds the patch and the captured streams.
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path() == alone) written.push_back(entry.path());
        for (const auto& entry : fs::directory_iterator(out)) written.push_back(entry.path());
        std::sort(written.begin(), written.end());
        std::vector<fs::path> expected = test.written;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected) << test.options;
        // The program prints one line per file written, so stdout's newline count must equal the
        // number of expected files.
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), static_cast<std::ptrdiff_t>(expected.size()))
            << test.options << ": " << result.out;
    }
    // The patch gives no sample rate, and 2205 frames for 0.05 s is 44100 frames a second.
    EXPECT_EQ(ReadAudio(alone).info.frames, 2205);
}

TEST_F(Cli, BadInputEndsWithOneLineNamingFilePlaceAndProblem)
{
    // In the cases below, exit_code is 3 for a library that cannot be found and 1 for every other
    // bad patch. Each string in expected must appear somewhere in the message.
    struct Case {
        const char* name;
        std::string patch;
        int exit_code;
        std::vector<std::string> expected;  // parts of the message
    };
    // head leaves the module list open for each case to close. two closes it with modules a and b,
    // both ovenda, and leaves the object open so a wires or misspelt key can follow.
    const std::string head = R"({"duration": 0.05, "modules": [)";
    const std::string two = head + R"({"name": "a", "library": "ovenda"}, {"name": "b", "library": "ovenda"}])";
    const std::vector<Case> cases = {
        {"not json", "{\"duration\": 0.05,\n \"modules\": [}\n", 1, {"line 2, column", "not valid JSON"}},
        {"number beyond every number type",
         R"({"duration": 0.05, "sample_rate": 4411e30800, "modules": []})",
         1,
         {"not valid JSON", "number overflow", "4411e30800"}},
        {"missing library",
         head + R"({"name": "v", "library": "nosuchmodule"}]})",
         3,
         {"modules[0] \"v\".library", "\"nosuchmodule\" not found"}},
        {"unknown pin",
         head + R"({"name": "e", "library": "ovenda", "inputs": {"attack": 1}}]})",
         1,
         {"modules[0] \"e\" inputs.\"attack\"", "unknown pin", "\"a\""}},
        {"wrong value type",
         head + R"({"name": "e", "library": "ovenda", "inputs": {"a": "fast"}}]})",
         1,
         {"inputs.\"a\"", "expected a number", "found a text"}},
        {"output given a value",
         head + R"({"name": "e", "library": "ovenda", "inputs": {"out": 1}}]})",
         1,
         {"inputs.\"out\"", "is an output"}},
        {"input wired as a source",
         two + R"(, "wires": [["a.gate", "b.gate"]]})",
         1,
         {"wires[0]", "'gate' of 'a' is an input"}},
        {"output wired as a target",
         two + R"(, "wires": [["a.out", "b.out"]]})",
         1,
         {"wires[0]", "'out' of 'b' is an output"}},
        {"wire cycle",
         two + R"(, "wires": [["a.out", "b.gate"], ["b.out", "a.gate"]]})",
         1,
         {"wires", "cycle", "'a'", "'b'"}},
        {"unknown module in a wire",
         two + R"(, "wires": [["c.out", "b.gate"]]})",
         1,
         {"wires[0] from", "no module called \"c\""}},
        {"misspelt key", two + R"(, "wire": []})", 1, {"unknown key \"wire\""}},
        {"bad automation",
         head + R"({"name": "e", "library": "ovenda", "inputs": {"gate": {"step": [[1, 0], [0.5, 10]]}}}]})",
         1,
         {"step[1]", "in order of time"}},
        {"no duration", R"({"modules": []})", 1, {"no \"duration\""}},
        {"unknown list entry",
         head + R"({"name": "l", "library": "vimbel", "inputs": {"contour": "sine"}}]})",
         1,
         {"inputs.\"contour\"", "no list entry \"sine\"", "\"off\""}},
        {"list value of no entry",
         head + R"({"name": "l", "library": "vimbel", "inputs": {"contour": 39}}]})",
         1,
         {"inputs.\"contour\"", "no list entry has the value 39"}},
        {"ramp of a list",
         head + R"({"name": "l", "library": "vimbel", "inputs": {"contour": {"ramp": [[0, 1]]}}}]})",
         1,
         {"inputs.\"contour\"", "unknown key \"ramp\""}},
    };
    for (const Case& test : cases) {
        // Every case overwrites the same bad.json, so the path that must begin the message is the
        // same each time.
        const fs::path patch = WritePatch(test.patch + "\n", std::string("bad.json"));
        const Result result = Render(patch);
        EXPECT_EQ(result.exit_code, test.exit_code) << test.name << ": " << result.err;
        // rfind from position 0 can only match at the very start, so this checks that the message
        // begins with the program name and the path, not merely that it contains them.
        EXPECT_EQ(result.err.rfind("vorla: " + patch.string() + ": ", 0), 0u) << test.name << ": " << result.err;
        // Exactly one newline: the whole error must fit on one line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << test.name << ": " << result.err;
        for (const std::string& part : test.expected)
            EXPECT_NE(result.err.find(part), std::string::npos)
                << test.name << ": no '" << part << "' in " << result.err;
        // A patch that fails must leave nothing under out, not even a partly written file.
        EXPECT_TRUE(OutFiles().empty()) << test.name;
    }
}

TEST_F(Cli, AGatePatternCostsNothingPastTheEndOfTheRender)
{
    // A pulse every millisecond for a day would be 86 million pulses; only the
    // 50 of the render are made, so the file renders at once.
    const fs::path patch = WritePatch(R"({"duration": 0.05, "modules": [{"name": "e", "library": "ovenda",
        "inputs": {"gate": {"gate": {"every": 0.001, "length": 0.0005, "until": 86400}}}}],
        "audio": {"file": "e.wav", "channels": ["e.out"]}})");
    // Times the whole process against a 5 s bound. The 2205 frames then confirm that the render
    // still covered the full 0.05 s.
    const auto start = std::chrono::steady_clock::now();
    const Result result = Render(patch);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(ReadAudio(m_dir / "out" / "e.wav").info.frames, 2205);
}

TEST_F(Cli, ListPinsTakeEntryTextsAndValuesAndStepAtTheirClocks)
{
    // durvane: a time of 1 s (tenths: 1) in Hz mode is 1 Hz, written as 0.1; from
    // 10 ms on the time counts milliseconds: 1 ms is 1000 Hz, written as 100.
    const Result result = Render(WritePatch(R"json({
      "sample_rate": 48000, "block_size": 128, "duration": 0.05,
      "modules": [{"name": "t", "library": "durvane",
                   "inputs": {"Time": 1, "Pitch Mode": "Hz", "Time Mode": {"step": [[0, 0], [0.01, "(ms)"]]}}}],
      "audio": {"file": "t.wav", "channels": ["t.OSC PITCH"]}
    })json"));
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Audio audio = ReadAudio(m_dir / "out" / "t.wav");
    // 0.05 s at 48 kHz is 2400 frames. There is one channel, so each sample index is also its
    // frame number.
    ASSERT_EQ(audio.info.frames, 2400);
    // The step lands at sample 480, inside the fourth block.
    for (size_t i = 0; i < 480; ++i) ASSERT_FLOAT_EQ(audio.samples[i], 0.1f) << i;
    // From sample 480 on, the value must already be 100, not from the next block boundary at 512.
    for (size_t i = 480; i < 2400; ++i) ASSERT_FLOAT_EQ(audio.samples[i], 100.0f) << i;
}

TEST_F(Cli, PaintsAPanelAtItsRateIntoPictures)
{
    // koptra with "Signal A" at 1.0 and "Signal B" at 0 plots every point at
    // (50, 4) of its 100 x 100 area: 46 pixels above the centre.
    const Result result = Render(WritePatch(R"({
      "sample_rate": 48000, "block_size": 256, "duration": 1.0,
      "modules": [{"name": "scope", "library": "koptra", "inputs": {"Signal A": 10, "Signal B": 0}}],
      "panels": [{"module": "scope", "file": "scope.png", "animation": "scope.gif", "rate": 20, "scale": 2}]
    })"));
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(fs::exists(m_dir / "out" / "scope.png"));

    // A scale of 2 turns the 100 x 100 area into a 200 x 200 picture. One second painted 20 times
    // a second gives about 20 images, so one more or fewer is allowed.
    int error = 0;
    GifFileType* gif = DGifOpenFileName((m_dir / "out" / "scope.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 200);
    EXPECT_EQ(gif->SHeight, 200);
    EXPECT_NEAR(gif->ImageCount, 20, 1);  // 20 paints a second
    const GifByteType* last = gif->SavedImages[gif->ImageCount - 1].RasterBits;
    // Each area pixel becomes a 2 x 2 block, so point (x, y) starts at row 2y, column 2x of the
    // 200-wide raster. Any nonzero colour index counts as lit.
    const auto lit = [&](int x, int y) { return last[(2 * y) * 200 + 2 * x] != 0; };
    EXPECT_TRUE(lit(50, 4));
    // The centre (50, 50) and the point mirrored below it (50, 96) must both stay dark, so only
    // the point above is drawn.
    EXPECT_FALSE(lit(50, 50));
    EXPECT_FALSE(lit(50, 96));
    DGifCloseFile(gif, &error);
}

TEST_F(Cli, AFailedWriteLeavesNoFileBehind)
{
    // The output's folder cannot be made: a file stands in its place.
    std::ofstream(m_dir / "out" / "blocker") << "x";
    // The program would have to make a folder where the file blocker already stands, so the write
    // must fail with exit code 1.
    const Result result = Run("render " + WritePatch(EnvelopePatch("float")).string() + " -o " +
                              (m_dir / "out" / "blocker" / "env.wav").string());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
    EXPECT_EQ(OutFiles().size(), 1u);  // the blocker alone
}

TEST_F(Cli, InfoDescribesALibraryAndHelpAndVersionAreThere)
{
    const Result info = Run("info ovenda");
    ASSERT_EQ(info.exit_code, 0) << info.err;
    // Each fragment must appear in the plain info text, and the markdown form must contain the
    // whole table row for pin 2.
    for (const char* part : {"zn ovenda", "kit:        2120", "6.6 (0.66)", "amp", "out"})
        EXPECT_NE(info.out.find(part), std::string::npos) << part << " in " << info.out;
    const Result markdown = Run("info " + vorla::test::PluginPath("ovenda") + " --markdown");
    ASSERT_EQ(markdown.exit_code, 0) << markdown.err;
    EXPECT_NE(markdown.out.find("| 2 | d | in | audio | 6.6 (0.66) |  |"), std::string::npos) << markdown.out;

    const Result missing = Run("info nosuchmodule");
    EXPECT_EQ(missing.exit_code, 3);
    EXPECT_NE(missing.err.find("not found"), std::string::npos);

    // The bare program and each command must answer --help with a usage text and exit 0. A render
    // without a patch, or an unknown command, exits with 2.
    for (const char* command : {"", "render ", "info ", "plot "}) {
        const Result help = Run(std::string(command) + "--help");
        EXPECT_EQ(help.exit_code, 0) << command;
        EXPECT_NE(help.out.find("Usage"), std::string::npos) << command;
    }
    EXPECT_EQ(Run("render").exit_code, 2);
    EXPECT_EQ(Run("frobnicate").exit_code, 2);

    // The version needs no command, although every other use does.
    const Result version = Run("--version");
    EXPECT_EQ(version.exit_code, 0);
    // VORLA_VERSION is a string macro joined to the literals around it, so the output must be
    // exactly the name, the version and one newline.
    EXPECT_EQ(version.out, "vorla " VORLA_VERSION "\n");
}

TEST_F(Cli, PlotsSignalsOfAPatchAndChannelsOfAnAudioFile)
{
    const fs::path patch = WritePatch(EnvelopePatch("float"));
    // Plots the two named signals of the patch into the picture -o names, without writing the
    // patch's audio.
    const Result from_patch =
        Run("plot " + patch.string() + " env.gate env.out -o " + (m_dir / "p.png").string() + " --width 640");
    ASSERT_EQ(from_patch.exit_code, 0) << from_patch.err;
    EXPECT_TRUE(fs::exists(m_dir / "p.png"));
    EXPECT_FALSE(fs::exists(m_dir / "out" / "env.wav"));  // plotting writes no audio

    ASSERT_EQ(Render(patch).exit_code, 0);
    // Given an audio file and no -o, the picture is named after the file with -plot.png added and
    // goes to the --out-dir folder.
    const Result from_audio = Run("plot " + (m_dir / "out" / "env.wav").string() + " --out-dir " + m_dir.string());
    ASSERT_EQ(from_audio.exit_code, 0) << from_audio.err;
    EXPECT_TRUE(fs::exists(m_dir / "env-plot.png"));

    // An unknown pin ends with exit code 1 and a message that names both the module and the pin.
    const Result unknown = Run("plot " + patch.string() + " env.nothing");
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_NE(unknown.err.find("\"env\" has no pin \"nothing\""), std::string::npos) << unknown.err;
}

}  // namespace
