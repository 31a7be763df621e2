// Description, pins and lifecycle of the ruzoduru module.
#include "module.h"

#include "numeric.h"
#include "vorlamodule_definition.h"
#include "vorlapin.h"

namespace ruzoduru {

const VorlaPinText Module::kPins[kPinCount] = {
    {"gate", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"pitch", DR_IN, DT_FSAMPLE, "5", nullptr},
    {"m index", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"m scale", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"m log", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"m amt", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"ph index", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"ph scale", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"ph log", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"ph amt", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"f index", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"f scale", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"f log", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"f amt", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"c index", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"c scale", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"c log", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"c amt", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"ph rate", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"f", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"q", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"filter", DR_IN, DT_LIST, "16", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
    {"window", DR_IN, DT_LIST, "11", "7=7,8=8,9=9,10=10,11=11,12=12"},
    {"overlap", DR_IN, DT_LIST, "4", "2=2,4=4,8=8,16=16"},
    {"partials", DR_IN, DT_LIST, "256", "32=32,64=64,128=128,256=256,512=512,768=768,1024=1024"},
    {"keep f0", DR_IN, DT_LIST, "0", "0,1"},
    {"series", DR_IN, DT_LIST, "1", "1=1, 2=2"},
    {"voices", DR_IN, DT_LIST, "1", "1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8"},
    {"out 1", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    {"out 2", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
};

namespace {

// Working state of the module object stays well within what a host expects of
// one module (the contour tables and the frame store make up most of it).
constexpr size_t kSizeLimit = 1536u * 1024u;

}  // namespace

// The audio inputs in pin order, then the lists and the outputs.
Module::VariableTable Module::PinVariables()
{
    VariableTable variables{};
    for (int32_t i = 0; i < kAudioInputs; ++i) variables[static_cast<size_t>(i)] = &m_in[i];
    int16_t* const lists[] = {&m_filter_type, &m_window_exp, &m_overlap, &m_partials, &m_keep_f0, &m_series, &m_voices};
    for (int32_t i = kFilterPin; i <= kVoicesPin; ++i) variables[static_cast<size_t>(i)] = lists[i - kFilterPin];
    variables[kOut1] = &m_out1;
    variables[kOut2] = &m_out2;
    return variables;
}

void Module::Open()
{
    VorlaModule_base::Open();
    SetProcess(ProcessOf<&Module::Process>());

    m_sample_rate = SampleRate();
    m_drift_rate_scale = 13.75f * kTwoPi / m_sample_rate;

    // The first sample starts a hop in slot 0.
    m_slot = 4095;
    m_prev_slot = 4095;
    m_read_pos = 0;

    m_voice_bank.ResetDrift();
    m_transform.Init();
    m_voice_bank.SetSeed(m_tables.Build());
    m_filter.Open(m_sample_rate);
    m_overlap_add.Reset();
    // A gate already high on the first sample counts as a rising edge.
    m_prev_gate = kNotReadSinceOpen;
    m_partial_model.ResetCaches();

    GetPin(kOut1)->TransmitStatus(SampleClock(), STATUS_STREAMING);
    GetPin(kOut2)->TransmitStatus(SampleClock(), STATUS_STREAMING);
}

void Module::OnPinStatus(VorlaPin* pin)
{
    if (pin->Index() == kFilterPin) {
        m_filter.ForceUpdate();
    } else if (pin->Index() == kKeepF0Pin) {
        m_partial_model.InvalidateFrequencies();
    }
}

static_assert(sizeof(Module) < kSizeLimit, "the module object has outgrown its budget");

}  // namespace ruzoduru

const VorlaModuleDefinition kVorlaModuleDefinition = VorlaDefineModule<ruzoduru::Module>({
    "ruzoduru",
    "zn ruzoduru",
    "ruzoduru by the Vorla module team\n2026-12-12\n\n",
    0xD9C1DE00u,
});
