// vorla-sine-feeder: a JACK client that plays two sines, for the scope's
// inputs in a real LV2 host. B makes about one cycle per 102-sample window and
// A twice that, both a little detuned, so the Lissajous figure (a figure
// eight) turns slowly and the scope's trail shows it moving.
//
// Usage: vorla-sine-feeder DESTINATION_A DESTINATION_B
// Connects output "a" to DESTINATION_A and "b" to DESTINATION_B, then plays
// until it gets SIGTERM or SIGINT. The server is the one JACK_DEFAULT_SERVER
// names; it is never started.
#include <jack/jack.h>

#include <unistd.h>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kAmplitude = 0.9;

// Set by the signal handler; the main thread polls it.
volatile std::sig_atomic_t g_stop = 0;

// The state the JACK process thread owns once the client is active.
struct Voices {
    jack_port_t* a = nullptr;  // output port "a"
    jack_port_t* b = nullptr;  // output port "b"
    double step_a = 0.0;       // phase step per sample, in cycles
    double step_b = 0.0;
    double phase_a = 0.0;  // current phase, in cycles, 0 to 1
    double phase_b = 0.0;
};

void OnSignal(int) { g_stop = 1; }

// Real-time thread: fills both outputs.
int Process(jack_nframes_t frames, void* argument)
{
    auto* voices = static_cast<Voices*>(argument);
    auto* a = static_cast<float*>(jack_port_get_buffer(voices->a, frames));
    auto* b = static_cast<float*>(jack_port_get_buffer(voices->b, frames));
    for (jack_nframes_t i = 0; i < frames; ++i) {
        a[i] = static_cast<float>(kAmplitude * std::sin(2.0 * std::numbers::pi * voices->phase_a));
        b[i] = static_cast<float>(kAmplitude * std::sin(2.0 * std::numbers::pi * voices->phase_b));
        voices->phase_a = std::fmod(voices->phase_a + voices->step_a, 1.0);
        voices->phase_b = std::fmod(voices->phase_b + voices->step_b, 1.0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorla-sine-feeder DESTINATION_A DESTINATION_B\n");
        return 2;
    }
    jack_status_t status{};
    jack_client_t* client = jack_client_open("vorla_sines", JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "vorla-sine-feeder: no JACK server (status 0x%x)\n", static_cast<unsigned>(status));
        return 1;
    }
    Voices voices;
    const double rate = jack_get_sample_rate(client);
    const double frequency_b = rate / 102.0 + 1.1;
    voices.step_b = frequency_b / rate;
    voices.step_a = (2.0 * frequency_b + 0.1) / rate;
    voices.a = jack_port_register(client, "a", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    voices.b = jack_port_register(client, "b", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (voices.a == nullptr || voices.b == nullptr || jack_set_process_callback(client, Process, &voices) != 0 ||
        jack_activate(client) != 0) {
        std::fprintf(stderr, "vorla-sine-feeder: cannot set up the client\n");
        jack_client_close(client);
        return 1;
    }
    if (jack_connect(client, jack_port_name(voices.a), argv[1]) != 0 ||
        jack_connect(client, jack_port_name(voices.b), argv[2]) != 0) {
        std::fprintf(stderr, "vorla-sine-feeder: cannot connect to %s and %s\n", argv[1], argv[2]);
        jack_client_close(client);
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    while (g_stop == 0) usleep(20000);
    jack_client_close(client);
    return 0;
}
