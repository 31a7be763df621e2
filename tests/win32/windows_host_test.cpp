// The substitute host's Windows parts, run as a Windows program: every module
// DLL loaded with LoadLibrary, and the canvas whose device context takes real
// GDI drawing calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "canvas_win32.h"
#include "host_error.h"
#include "module_library.h"
#include "plugin_path.h"

namespace {

using vorla::host::Canvas;
using vorla::host::HostError;
using vorla::host::ModuleLibrary;

std::vector<std::string> BuiltModules()
{
    std::vector<std::string> names;
    std::stringstream list(VORLA_BUILT_MODULES);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

int32_t KitOf(const std::string& module) { return module == "durvane" ? 2230 : 2120; }

TEST(WindowsModuleLibrary, EveryModuleDllLoadsAndDescribesItself)
{
    const std::vector<std::string> modules = BuiltModules();
    ASSERT_FALSE(modules.empty());
    std::vector<std::unique_ptr<ModuleLibrary>> loaded;  // all at once, as in a patch
    for (const std::string& module : modules) {
        SCOPED_TRACE(module);
        const std::string path = vorla::test::PluginPath(module);
        ASSERT_EQ(path.substr(path.size() - 4), ".dll");
        loaded.push_back(std::make_unique<ModuleLibrary>(path));
        EXPECT_EQ(loaded.back()->Description().name, module);
        EXPECT_EQ(loaded.back()->Description().kit_version, KitOf(module));
    }
}

TEST(WindowsCanvas, GdiPixelCallsDrawIntoTheCanvas)
{
    Canvas canvas(40, 30);
    const HDC dc = reinterpret_cast<HDC>(static_cast<intptr_t>(canvas.Dc()));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(canvas.Pixel(0, 0), 0u);
    EXPECT_EQ(canvas.Pixel(39, 29), 0u);

    // 0x00BBGGRR in, 0x00BBGGRR out; red and blue must not swap.
    EXPECT_EQ(SetPixel(dc, 3, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(SetPixel(dc, 39, 29, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, 2), 0x001E140Au);
    EXPECT_EQ(canvas.Pixel(39, 29), 0x000000FFu);
    EXPECT_EQ(canvas.Pixel(2, 3), 0u);  // x and y not exchanged

    // Outside the surface the pixel is clipped: no neighbour changes, no row wraps.
    SetPixel(dc, 40, 0, RGB(1, 2, 3));
    SetPixel(dc, -1, 5, RGB(1, 2, 3));
    EXPECT_EQ(canvas.Pixel(0, 1), 0u);
    EXPECT_EQ(canvas.Pixel(40, 0), 0u);
    EXPECT_EQ(canvas.Pixel(0, 5), 0u);

    canvas.Fill(RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(3, 2), 0x00FF0000u);
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(0, 0, 255));
}

TEST(WindowsCanvas, CanvasesAreIndependent)
{
    Canvas a(8, 8);
    Canvas b(8, 8);
    EXPECT_NE(a.Dc(), b.Dc());
    SetPixel(reinterpret_cast<HDC>(static_cast<intptr_t>(a.Dc())), 1, 1, RGB(9, 9, 9));
    EXPECT_EQ(a.Pixel(1, 1), 0x00090909u);
    EXPECT_EQ(b.Pixel(1, 1), 0u);
    EXPECT_THROW(Canvas(0, 8), HostError);
}

}  // namespace
