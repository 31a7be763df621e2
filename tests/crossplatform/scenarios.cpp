// vorla_scenarios: the same scenarios through the module libraries of every
// build, and the comparison of two builds' outputs sample by sample.
//
//   vorla_scenarios run <directory> [<plugin folder>]
//   vorla_scenarios compare <reference directory> <other directory>
//
// The plugin folder defaults to this build's; another one runs the same
// scenarios through module libraries installed elsewhere (an unpacked release).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "harness.h"

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if ((args.size() == 2 || args.size() == 3) && args[0] == "run")
            return vorla::crossplatform::RenderAll(args[1], args.size() == 3 ? args[2] : VORLA_PLUGIN_DIR);
        if (args.size() == 3 && args[0] == "compare") return vorla::crossplatform::CompareRuns(args[1], args[2]);
        std::cerr << "usage: vorla_scenarios run <directory> [<plugin folder>]\n"
                     "       vorla_scenarios compare <reference directory> <other directory>\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vorla_scenarios: " << error.what() << '\n';
        return 1;
    }
}
