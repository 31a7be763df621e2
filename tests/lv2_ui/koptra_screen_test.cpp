// koptra's LV2 screen without a plug-in: this program is the UI's host. It
// loads the UI library as an LV2 host does, gives it a parent window on the X
// display (a virtual one under xvfb-run), and plays the plug-in's part with a
// real koptra module object: the module's windows go to the screen as
// panel-message atoms through port_event, and the screen's "ack" atoms,
// received through the write function, go back to the module. Beside it, a
// second panel object fed the same messages paints on a canvas of the
// substitute host: the screen must show exactly that picture, enlarged.
// The last screenshot is saved as out/koptra-lv2-ui.png.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "canvas.h"
#include "module_instance.h"
#include "module_library.h"
#include "panel_atom.h"
#include "panel_instance.h"
#include "plugin_path.h"

namespace {

using vorla::host::Canvas;
using vorla::host::ModuleInstance;
using vorla::host::ModuleLibrary;
using vorla::host::PanelInstance;
using vorla::lv2::MakePanelAtom;
using vorla::lv2::PanelMessageView;
using vorla::lv2::ReadPanelAtom;
using vorla::picture::Colour;
using vorla::picture::Image;

constexpr int32_t kData = VORLA_TAG('d', 'a', 't', 'a');
constexpr int32_t kAck = VORLA_TAG('a', 'c', 'k', 0);
constexpr int32_t kZoom = 3;
constexpr int32_t kPanelSize = 100;
// Port indexes the host's port map gives; not the screen's fallback (4, 5), so
// that a screen ignoring the map fails.
constexpr uint32_t kPanelInPort = 7;
constexpr uint32_t kPanelOutPort = 8;

// Two sines as the scope picture tool plays them: B one cycle per window, A
// twice that, detuned, so the figure eight turns from window to window.
constexpr float kSampleRate = 44100.0f;
constexpr int32_t kBlockSize = 510;
constexpr int32_t kBlocks = 40;
constexpr double kFrequencyB = 44100.0 / 102.0 + 1.1;
constexpr double kFrequencyA = 2.0 * kFrequencyB + 0.1;

// The host's URID map: URIs numbered from 1 in order of asking.
class UridMap {
public:
    LV2_URID Map(const char* uri)
    {
        const auto found = m_ids.find(uri);
        if (found != m_ids.end()) return found->second;
        const auto id = static_cast<LV2_URID>(m_ids.size() + 1);
        m_ids.emplace(uri, id);
        return id;
    }
    LV2_URID_Map* Feature() { return &m_feature; }

private:
    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UridMap*>(handle)->Map(uri);
    }
    std::map<std::string, LV2_URID> m_ids;
    LV2_URID_Map m_feature{this, &UridMap::MapUri};
};

uint32_t PortIndex(LV2UI_Feature_Handle, const char* symbol)
{
    if (std::strcmp(symbol, VORLA_LV2_PANEL_IN_SYMBOL) == 0) return kPanelInPort;
    if (std::strcmp(symbol, VORLA_LV2_PANEL_OUT_SYMBOL) == 0) return kPanelOutPort;
    return LV2UI_INVALID_PORT_INDEX;
}

// One atom the screen wrote to a plug-in port.
struct Written {
    uint32_t port;
    uint32_t format;
    std::vector<uint8_t> atom;
};

// An 8-bit component from under `mask`.
uint32_t Component(unsigned long pixel, unsigned long mask)
{
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255u / top);
}

class KoptraScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X display: run under xvfb-run";
        m_parent = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 400, 400, 0, 0, 0);
        XMapWindow(m_display, m_parent);
        XSync(m_display, False);

        m_ui_library = dlopen(VORLA_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_ui_library, nullptr) << dlerror();
        const auto entry =
            reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(m_ui_library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        m_descriptor = entry(0);
        ASSERT_NE(m_descriptor, nullptr);
        EXPECT_STREQ(m_descriptor->URI, "urn:vorla:lv2:koptra#ui");
        EXPECT_EQ(entry(1), nullptr);
        const auto* idle =
            static_cast<const LV2UI_Idle_Interface*>(m_descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idle, nullptr);
        m_idle = idle->idle;

        m_message_type = m_urids.Map(VORLA_LV2_PANEL_MESSAGE);
        m_event_transfer = m_urids.Map(LV2_ATOM__eventTransfer);
    }

    void TearDown() override
    {
        if (m_ui != nullptr) m_descriptor->cleanup(m_ui);
        if (m_ui_library != nullptr) dlclose(m_ui_library);
        if (m_display != nullptr) XCloseDisplay(m_display);
    }

    // The features a full host gives: URID map, parent, port map, resize, idle.
    std::vector<LV2_Feature> AllFeatures()
    {
        return {{LV2_URID__map, m_urids.Feature()},
                {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(m_parent))},
                {LV2_UI__portMap, &m_port_map},
                {LV2_UI__resize, &m_resize},
                {LV2_UI__idleInterface, nullptr}};
    }

    LV2UI_Handle Instantiate(const std::vector<LV2_Feature>& features, const std::string& bundle)
    {
        std::vector<const LV2_Feature*> list;
        for (const LV2_Feature& feature : features) list.push_back(&feature);
        list.push_back(nullptr);
        m_widget = nullptr;
        return m_descriptor->instantiate(m_descriptor, "urn:vorla:lv2:koptra", bundle.c_str(), &Write, this, &m_widget,
                                         list.data());
    }

    // Instantiates with every feature on the bundle that holds koptra.so.
    void Open()
    {
        m_ui = Instantiate(AllFeatures(), std::string(VORLA_PLUGIN_DIR) + "/");
        ASSERT_NE(m_ui, nullptr);
        ASSERT_NE(m_widget, nullptr);
        m_window = static_cast<Window>(reinterpret_cast<uintptr_t>(m_widget));
        ASSERT_EQ(m_idle(m_ui), 0);
    }

    // The plug-in's side of an atom on panel_out.
    void Deliver(const std::vector<uint8_t>& atom, uint32_t port = kPanelOutPort, uint32_t format = 0)
    {
        m_descriptor->port_event(m_ui, port, static_cast<uint32_t>(atom.size()),
                                 format != 0 ? format : m_event_transfer, atom.data());
    }

    // What the X server shows in the screen's window, as 0x00BBGGRR colours.
    Image Screenshot()
    {
        XWindowAttributes attributes;
        EXPECT_NE(XGetWindowAttributes(m_display, m_window, &attributes), 0);
        XImage* image = XGetImage(m_display, m_window, 0, 0, static_cast<unsigned int>(attributes.width),
                                  static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
        Image shot(attributes.width, attributes.height);
        if (image == nullptr) {
            ADD_FAILURE() << "XGetImage failed";
            return shot;
        }
        for (int32_t y = 0; y < attributes.height; ++y) {
            for (int32_t x = 0; x < attributes.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                shot.SetPixel(
                    x, y,
                    vorla::picture::Rgb(static_cast<uint8_t>(Component(pixel, attributes.visual->red_mask)),
                                        static_cast<uint8_t>(Component(pixel, attributes.visual->green_mask)),
                                        static_cast<uint8_t>(Component(pixel, attributes.visual->blue_mask))));
            }
        }
        XDestroyImage(image);
        return shot;
    }

    // Screen pixels that differ from the picture enlarged kZoom times.
    static int64_t Mismatches(const Image& shot, const Image& picture)
    {
        int64_t wrong = 0;
        for (int32_t y = 0; y < shot.Height(); ++y)
            for (int32_t x = 0; x < shot.Width(); ++x)
                if (shot.Pixel(x, y) != picture.Pixel(x / kZoom, y / kZoom)) ++wrong;
        return wrong;
    }

    static int64_t Lit(const Image& picture)
    {
        int64_t lit = 0;
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t x = 0; x < picture.Width(); ++x)
                if (picture.Pixel(x, y) != 0) ++lit;
        return lit;
    }

    static void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        auto* test = static_cast<KoptraScreenTest*>(controller);
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        test->m_written.push_back({port, format, std::vector<uint8_t>(bytes, bytes + size)});
        if (test->on_write) test->on_write(test->m_written.back());
    }

    static int Resize(LV2UI_Feature_Handle handle, int width, int height)
    {
        auto* test = static_cast<KoptraScreenTest*>(handle);
        test->m_resized_width = width;
        test->m_resized_height = height;
        return 0;
    }

    Display* m_display = nullptr;
    Window m_parent = 0;
    void* m_ui_library = nullptr;
    const LV2UI_Descriptor* m_descriptor = nullptr;
    int (*m_idle)(LV2UI_Handle) = nullptr;
    UridMap m_urids;
    LV2_URID m_message_type = 0;
    LV2_URID m_event_transfer = 0;
    LV2UI_Port_Map m_port_map{this, &PortIndex};
    LV2UI_Resize m_resize{this, &KoptraScreenTest::Resize};
    LV2UI_Handle m_ui = nullptr;
    LV2UI_Widget m_widget = nullptr;
    Window m_window = 0;
    std::vector<Written> m_written;
    std::function<void(const Written&)> on_write;
    int m_resized_width = 0;
    int m_resized_height = 0;
};

// The whole road: module windows in, acknowledgements out, the panel's trail
// on the screen pixel for pixel, and an exposure redrawn without a new paint.
TEST_F(KoptraScreenTest, ShowsTheTrailThePanelDrawsFromTheModulesWindows)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(m_resized_width, kPanelSize * kZoom);
    EXPECT_EQ(m_resized_height, kPanelSize * kZoom);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int child_count = 0;
    ASSERT_NE(XQueryTree(m_display, m_window, &root, &parent, &children, &child_count), 0);
    if (children != nullptr) XFree(children);
    EXPECT_EQ(parent, m_parent);

    ModuleLibrary library(vorla::test::PluginPath("koptra"));
    vorla::host::InstanceOptions options;
    options.sample_rate = kSampleRate;
    options.block_size = kBlockSize;
    ModuleInstance module(library, options);
    module.SetConnected(0, true);
    module.SetConnected(1, true);
    module.Open();
    std::vector<std::vector<uint8_t>> outbox;  // panel_out events of the current block
    module.on_panel_message = [&](int32_t tag, const void* data, int32_t length) {
        outbox.push_back(MakePanelAtom(m_message_type, tag, length, data));
    };
    on_write = [&](const Written& written) {
        PanelMessageView message{};
        if (written.port == kPanelInPort && written.format == m_event_transfer &&
            ReadPanelAtom(written.atom.data(), static_cast<uint32_t>(written.atom.size()), m_message_type, &message))
            module.PostPanelMessage(message.tag, message.data, message.length);
    };

    PanelInstance reference(library);
    Canvas canvas(kPanelSize, kPanelSize);

    int32_t windows = 0;
    for (int32_t block = 0; block < kBlocks; ++block) {
        float* a = module.Buffer(0);
        float* b = module.Buffer(1);
        for (int32_t i = 0; i < kBlockSize; ++i) {
            const double t = static_cast<double>(block * kBlockSize + i) / kSampleRate;
            a[i] = static_cast<float>(0.9 * std::sin(2.0 * std::numbers::pi * kFrequencyA * t));
            b[i] = static_cast<float>(0.9 * std::sin(2.0 * std::numbers::pi * kFrequencyB * t));
        }
        module.RunBlock(kBlockSize);
        for (const std::vector<uint8_t>& atom : outbox) {
            const size_t acks_before = m_written.size();
            Deliver(atom);
            ASSERT_EQ(m_idle(m_ui), 0);
            ++windows;

            ASSERT_EQ(m_written.size(), acks_before + 1) << "window " << windows << " not acknowledged";
            const Written& ack = m_written.back();
            PanelMessageView message{};
            EXPECT_EQ(ack.port, kPanelInPort);
            EXPECT_EQ(ack.format, m_event_transfer);
            ASSERT_TRUE(
                ReadPanelAtom(ack.atom.data(), static_cast<uint32_t>(ack.atom.size()), m_message_type, &message));
            EXPECT_EQ(message.tag, kAck);
            EXPECT_EQ(message.length, 0);

            PanelMessageView data{};
            ASSERT_TRUE(ReadPanelAtom(atom.data(), static_cast<uint32_t>(atom.size()), m_message_type, &data));
            EXPECT_EQ(data.tag, kData);
            reference.DeliverModuleMessage(data.tag, data.length, data.data);
            canvas.Fill(0);
            reference.Paint(canvas.Dc(), kPanelSize, kPanelSize);
        }
        outbox.clear();
    }
    // Without the acknowledgements coming back the module would have sent one window only.
    EXPECT_EQ(windows, kBlocks);

    const Image shot = Screenshot();
    ASSERT_EQ(shot.Width(), kPanelSize * kZoom);
    ASSERT_EQ(shot.Height(), kPanelSize * kZoom);
    EXPECT_GT(Lit(canvas.Picture()), 400) << "the trail is too sparse to show anything";
    EXPECT_EQ(Mismatches(shot, canvas.Picture()), 0);
    const std::filesystem::path out(VORLA_OUT_DIR);
    std::filesystem::create_directories(out);
    shot.SavePng((out / "koptra-lv2-ui.png").string());

    // An exposure: the server clears the window; the screen puts the same
    // picture back without painting the panel again (a paint adds a trace).
    XClearArea(m_display, m_window, 0, 0, 0, 0, True);
    XSync(m_display, False);
    ASSERT_EQ(Lit(Screenshot()), 0) << "the window was not cleared";
    ASSERT_EQ(m_idle(m_ui), 0);
    EXPECT_EQ(Mismatches(Screenshot(), canvas.Picture()), 0);
}

// What is not a panel message on panel_out reaches neither the panel nor the
// plug-in: no "ack", no paint.
TEST_F(KoptraScreenTest, IgnoresWhatIsNotAPanelMessageOnPanelOut)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<uint8_t> window(832, 0);
    const std::vector<uint8_t> good = MakePanelAtom(m_message_type, kData, 832, window.data());
    std::vector<uint8_t> truncated = good;
    truncated.resize(good.size() - 1);  // the atom says more than the buffer holds
    std::vector<uint8_t> no_tag = MakePanelAtom(m_message_type, kData, 0, nullptr);
    no_tag[0] = 2;  // a body shorter than the tag
    const struct {
        const char* what;
        std::vector<uint8_t> atom;
        uint32_t port;
        uint32_t format;
    } cases[] = {
        {"another port", good, kPanelInPort, 0},
        {"not an atom event", good, kPanelOutPort, m_urids.Map(LV2_ATOM__atomTransfer)},
        {"another atom type", MakePanelAtom(m_urids.Map(LV2_ATOM__Chunk), kData, 832, window.data()), kPanelOutPort, 0},
        {"atom larger than the buffer", truncated, kPanelOutPort, 0},
        {"body shorter than the tag", no_tag, kPanelOutPort, 0},
    };
    for (const auto& c : cases) {
        Deliver(c.atom, c.port, c.format);
        EXPECT_EQ(m_idle(m_ui), 0);
        EXPECT_TRUE(m_written.empty()) << c.what;
    }
    EXPECT_EQ(Lit(Screenshot()), 0);

    Deliver(good);
    EXPECT_EQ(m_written.size(), 1u) << "a real message after them is answered";
}

// A host that cannot give what the screen needs gets no instance, and no crash.
TEST_F(KoptraScreenTest, RefusesWithoutParentUridMapOrModuleLibrary)
{
    const std::string bundle = std::string(VORLA_PLUGIN_DIR) + "/";
    std::vector<LV2_Feature> no_parent = AllFeatures();
    no_parent.erase(no_parent.begin() + 1);
    std::vector<LV2_Feature> no_map = AllFeatures();
    no_map.erase(no_map.begin());
    EXPECT_EQ(Instantiate(no_parent, bundle), nullptr);
    EXPECT_EQ(Instantiate(no_map, bundle), nullptr);
    EXPECT_EQ(Instantiate(AllFeatures(), "/nonexistent/bundle/"), nullptr);
}

}  // namespace
