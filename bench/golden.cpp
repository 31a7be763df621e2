// Fingerprints of every module's output, for checking that an optimisation
// leaves each output bit for bit as it was: renders a set of scenes per module
// (changing inputs, sync pulses, every contour and mode, odd call lengths) and
// prints one hash of the output bits per scene.
//   vorla_golden > before.txt; (change, rebuild); vorla_golden | diff before.txt -
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "rig.h"

#if defined(VORLA_BENCH_RUZODURU)
#include "transform.h"
#endif

namespace vorla::bench {

namespace {

// FNV-1a over the bits of every output sample.
class Fingerprint {
public:
    // Each sample's 32 bits are copied out with memcpy and folded in one byte at a time, lowest
    // byte first. The hash therefore follows the value's bits, not the machine's byte order, so
    // -0.0 and 0.0, or NaNs with different bits, hash differently.
    void Add(const float* samples, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &samples[i], sizeof bits);
            for (int b = 0; b < 4; ++b) {
                m_hash ^= (bits >> (8 * b)) & 0xFFu;
                m_hash *= 0x100000001B3ull;
            }
        }
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

// A scene writes the inputs of sample `t` (the running sample number) into
// `inputs` and may change list pins between calls.
using InputFunction = std::function<void(int64_t t, std::vector<float>& inputs)>;

// Runs `calls` process calls of the lengths in `lengths` (cycled), with inputs
// from `input` for the pins in `input_pins`, fingerprinting `output_pin`.
uint64_t Render(host::ModuleInstance& module, const std::vector<int32_t>& input_pins, int32_t output_pin,
                const InputFunction& input, int calls, const std::vector<int32_t>& lengths,
                const std::function<void(int call)>& between = nullptr)
{
    Fingerprint print;
    std::vector<float> values(input_pins.size());
    // t runs on across calls, so a scene's input function sees one continuous timeline however the
    // samples are split into calls.
    int64_t t = 0;
    for (int call = 0; call < calls; ++call) {
        // This is called before the call's inputs are written, so a list change made here holds
        // for the whole of that call.
        if (between) between(call);
        // Lengths cycle by call index: with kLengths, call 2 runs 37 samples and call 6 starts
        // again at 1024.
        const int32_t n = lengths[static_cast<size_t>(call) % lengths.size()];
        for (int32_t i = 0; i < n; ++i) {
            input(t + i, values);
            // values is reused from sample to sample, so an entry the scene leaves unset keeps its
            // previous value.
            for (size_t k = 0; k < input_pins.size(); ++k) module.Buffer(input_pins[k])[i] = values[k];
        }
        module.RunBlock(n);
        // Only the n samples just rendered are hashed, so the hash sees the concatenated output,
        // not where the calls split it.
        print.Add(module.Buffer(output_pin), n);
        t += n;
    }
    return print.Value();
}

void Print(const std::string& scene, uint64_t hash)
{
    // Prints one line per scene: the name padded to 40 columns and the hash as 16 hex digits, so
    // two runs can be compared with diff.
    std::printf("%-40s %016llx\n", scene.c_str(), static_cast<unsigned long long>(hash));
}

// Full, short, one-sample and half blocks in a cycle whose six lengths sum to 3598 samples.
const std::vector<int32_t> kLengths = {1024, 1000, 37, 1024, 1, 512};

// A slow wobble of an input between lo and hi, period `period` samples.
float Wobble(int64_t t, double period, float lo, float hi)
{
    // s sweeps between 0 and 1 in one sine cycle every `period` samples and is 0.5 at t = 0. For
    // example, Wobble(0, p, 0.5, 1.0) is 0.75.
    const double s = 0.5 + 0.5 * std::sin(6.283185307179586 * static_cast<double>(t) / period);
    return lo + static_cast<float>(s) * (hi - lo);
}

void Envelopes()
{
    for (const char* name : {"ovenda", "morvet"}) {
        const bool morvet = std::string(name) == "morvet";
        // morvet is rendered for each of the four values of its list pin 8; ovenda gets a single
        // pass.
        for (int mode = 0; mode < (morvet ? 4 : 1); ++mode) {
            // Each setting is rendered twice, the second time after StreamAllInputs, so both input
            // paths are fingerprinted.
            for (int streaming = 0; streaming < 2; ++streaming) {
                auto module = OpenModule(name);
                if (morvet) module->SetList(8, static_cast<int16_t>(mode));
                if (streaming != 0) StreamAllInputs(*module);
                std::vector<int32_t> pins = {0, 1, 2, 3, 4, 5};
                if (morvet) pins.insert(pins.end(), {6, 7});
                const InputFunction input = [](int64_t t, std::vector<float>& v) {
                    const int64_t note = t % 7919;
                    // Notes repeat every 7919 samples. The gate length steps through five values:
                    // 2500 in the first note, 4600 in the fourth, and at most 5300. Every note
                    // therefore falls before the next begins.
                    v[0] = note < 2500 + (t / 7919 % 5) * 700 ? 1.0f : 0.0f;  // gate
                    v[1] = Wobble(t, 40000, -0.3f, 0.2f);
                    v[2] = Wobble(t, 53000, -0.2f, 0.3f);
                    v[3] = Wobble(t, 61000, -0.1f, 1.2f);
                    v[4] = Wobble(t, 47000, -0.3f, 0.25f);
                    v[5] = Wobble(t, 3000, 0.5f, 1.0f);
                    if (v.size() > 6) {
                        v[6] = Wobble(t, 90000, -1.0f, 1.0f);
                        v[7] = Wobble(t, 70000, 1.0f, -1.0f);
                    }
                    // Overrides the note pattern: the gate stays off for samples 200001 to 259999.
                    if (t > 200000 && t < 260000) v[0] = 0.0f;  // a long rest
                };
                // 400 calls of kLengths cover 240553 samples. ovenda's output is pin 6 and
                // morvet's is pin 9.
                Print(std::string(name) + " mode " + std::to_string(mode) + (streaming != 0 ? " streaming" : ""),
                      Render(*module, pins, morvet ? 9 : 6, input, 400, kLengths));
            }
        }
    }
}

void Durvane()
{
    for (int16_t pitch = 0; pitch < 3; ++pitch) {
        for (int16_t time = 0; time < 2; ++time) {
            for (int streaming = 0; streaming < 2; ++streaming) {
                auto module = OpenModule("durvane");
                module->SetList(2, pitch);
                module->SetList(3, time);
                // Only the time input, pin 0, is declared streaming; list pins 2 and 3 carry the
                // pitch and time modes.
                if (streaming != 0) module->SetInputStatus(0, STATUS_STREAMING);
                const InputFunction input = [](int64_t t, std::vector<float>& v) {
                    // In every 997 samples, the first five are edge values: zero, a negative, a
                    // NaN, a subnormal and infinity. The rest wobble between 0.0001 and 3.
                    const int64_t k = t % 997;
                    if (k == 0) v[0] = 0.0f;
                    else if (k == 1) v[0] = -0.5f;
                    else if (k == 2) v[0] = std::numeric_limits<float>::quiet_NaN();
                    else if (k == 3) v[0] = 1e-38f;
                    else if (k == 4) v[0] = std::numeric_limits<float>::infinity();
                    else v[0] = Wobble(t, 5000, 0.0001f, 3.0f);
                };
                // 60 calls cycle kLengths ten times, for 35980 samples.
                Print("durvane " + std::to_string(pitch) + "-" + std::to_string(time) +
                          (streaming != 0 ? " streaming" : ""),
                      Render(*module, {0}, 1, input, 60, kLengths));
            }
        }
    }
}

void Vimbel()
{
    // Two rates: an LFO rate, and an audio rate with many cycles per call.
    for (float rate : {0.05f, 0.55f}) {
        // Covers all 39 contour values, 0 to 38, at each of the two rates.
        for (int16_t contour = 0; contour <= 38; ++contour) {
            auto module = OpenModule("vimbel");
            StreamAllInputs(*module);
            module->SetList(5, contour);
            const InputFunction input = [rate](int64_t t, std::vector<float>& v) {
                // A sync pulse three samples long, every 30011 samples.
                v[0] = (t % 30011) < 3 ? 1.0f : 0.0f;               // sync pulses
                v[1] = Wobble(t, 70001, rate - 0.1f, rate + 0.1f);  // rate
                v[2] = Wobble(t, 9001, -0.2f, 1.3f);                // phase
                v[3] = Wobble(t, 50021, -0.1f, 1.1f);               // mod
                v[4] = Wobble(t, 1999, -1.0f, 1.0f);                // amt
            };
            Print("vimbel " + std::to_string(contour) + " rate " + std::to_string(rate),
                  Render(*module, {0, 1, 2, 3, 4}, 6, input, 160, kLengths));
        }
    }
    // Contour changes along the way.
    auto module = OpenModule("vimbel");
    StreamAllInputs(*module);
    const InputFunction input = [](int64_t t, std::vector<float>& v) {
        v[0] = (t % 20011) < 2 ? 1.0f : 0.0f;
        v[1] = 0.3f;
        v[2] = Wobble(t, 9001, 0.0f, 1.0f);
        v[3] = Wobble(t, 50021, 0.0f, 1.0f);
        v[4] = 1.0f;
    };
    // Every fifth call, before that call runs, the contour moves to (call / 5 * 7) % 40. Call 5
    // sets 7, and call 30 sets 42 % 40 = 2.
    Print("vimbel contour changes", Render(*module, {0, 1, 2, 3, 4}, 6, input, 400, kLengths, [&](int call) {
              if (call % 5 == 0) module->SetList(5, static_cast<int16_t>((call / 5 * 7) % 40));
          }));
}

#if defined(VORLA_BENCH_RUZODURU)
void Ruzoduru()
{
    // The transform alone, every size, natural and bit-reversed input.
    auto transform = std::make_unique<ruzoduru::Transform>();
    transform->Init();
    for (int32_t exponent = 0; exponent <= ruzoduru::kMaxTransformExponent; ++exponent) {
        const int32_t size = 1 << exponent;
        std::vector<float> re(static_cast<size_t>(size)), im(re.size());
        // Each size gets its own seed. Every generator step gives one value, converted to signed
        // and scaled by 1e-9, so inputs lie within about ±2.15.
        uint32_t seed = 7u + static_cast<uint32_t>(exponent);
        for (int32_t i = 0; i < size; ++i) {
            seed = seed * 196314165u + 907633515u;
            re[static_cast<size_t>(i)] = static_cast<float>(static_cast<int32_t>(seed)) * 1e-9f;
            seed = seed * 196314165u + 907633515u;
            im[static_cast<size_t>(i)] = static_cast<float>(static_cast<int32_t>(seed)) * 1e-9f;
        }
        std::vector<float> scattered_re(re.size()), scattered_im(im.size());
        // The same inputs are scattered to the positions the reversed order gives, so
        // ForwardFromReversed receives a permuted copy of what Forward receives.
        const uint16_t* order = transform->ReversedOrder(exponent);
        for (int32_t i = 0; i < size; ++i) {
            scattered_re[order[i]] = re[static_cast<size_t>(i)];
            scattered_im[order[i]] = im[static_cast<size_t>(i)];
        }
        transform->Forward(exponent, re.data(), im.data());
        transform->ForwardFromReversed(exponent, scattered_re.data(), scattered_im.data());
        Fingerprint print;
        print.Add(re.data(), size);
        print.Add(im.data(), size);
        print.Add(scattered_re.data(), size);
        print.Add(scattered_im.data(), size);
        Print("ruzoduru transform " + std::to_string(size), print.Value());
    }

    // The voice: every window size, a few overlaps, partial counts, voices and
    // filters, with pitch and the contour quartets moving.
    struct Setting {
        int16_t window, overlap, partials, voices, filter;
    };
    // Eight voice settings of (window, overlap, partials, voices, filter), written to list pins
    // 22, 23, 24, 27 and 21 in that order.
    for (const Setting& s : {Setting{7, 2, 32, 1, 16}, Setting{8, 4, 64, 2, 0}, Setting{9, 8, 128, 3, 4},
                             Setting{10, 16, 256, 1, 9}, Setting{11, 4, 256, 1, 16}, Setting{11, 8, 1024, 8, 13},
                             Setting{12, 4, 768, 5, 2}, Setting{12, 16, 512, 1, 6}}) {
        auto module = OpenModule("ruzoduru");
        StreamAllInputs(*module);
        module->SetList(22, s.window);
        module->SetList(23, s.overlap);
        module->SetList(24, s.partials);
        module->SetList(27, s.voices);
        module->SetList(21, s.filter);
        Fingerprint print;
        int64_t t = 0;
        // 24 calls are four cycles of kLengths, 14392 samples per setting.
        for (int call = 0; call < 24; ++call) {
            const int32_t n = kLengths[static_cast<size_t>(call) % kLengths.size()];
            for (int32_t i = 0; i < n; ++i) {
                const int64_t u = t + i;
                // Pin 0 is high for the first 15000 of every 20011 samples.
                module->Buffer(0)[i] = (u % 20011) < 15000 ? 1.0f : 0.0f;
                module->Buffer(1)[i] = Wobble(u, 30011, 0.3f, 0.6f);
                // Pins 2 to 18 each wobble with their own period, 7001 + 1000 * pin: 9001 for pin
                // 2 and 25001 for pin 18.
                for (int32_t pin = 2; pin <= 18; ++pin)
                    module->Buffer(pin)[i] = Wobble(u, 7001.0 + 1000.0 * pin, -0.2f, 0.8f);
                module->Buffer(19)[i] = Wobble(u, 9001, 0.3f, 0.7f);
                module->Buffer(20)[i] = Wobble(u, 11003, 0.0f, 0.95f);
            }
            module->RunBlock(n);
            // Both output pins, 28 then 29, are hashed into the setting's single fingerprint.
            print.Add(module->Buffer(28), n);
            print.Add(module->Buffer(29), n);
            t += n;
        }
        Print("ruzoduru w" + std::to_string(s.window) + " o" + std::to_string(s.overlap) + " p" +
                  std::to_string(s.partials) + " v" + std::to_string(s.voices) + " f" + std::to_string(s.filter),
              print.Value());
    }
}
#endif

}  // namespace

}  // namespace vorla::bench

int main()
{
    // Scenes print in a fixed order, so two runs' outputs line up for diff line by line.
    vorla::bench::Envelopes();
    vorla::bench::Durvane();
    vorla::bench::Vimbel();
#if defined(VORLA_BENCH_RUZODURU)
    vorla::bench::Ruzoduru();
#endif
    return 0;
}
