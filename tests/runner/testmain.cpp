// The main of a folder's test executable: `<folder>_tests <name> [QtTest options]` runs the test of
// tst_<name>.cpp with the options, as that file's own program would; without a known name it lists
// the names it holds.

#include "testregistry.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
struct Entry
{
    std::string sourceFile;
    brimteltest::Runner run = nullptr;
};

std::map<std::string, Entry> &registry()
{
    static std::map<std::string, Entry> tests;
    return tests;
}

std::string testName(std::string path)
{
    if (const auto slash = path.find_last_of("/\\"); slash != std::string::npos)
        path.erase(0, slash + 1);
    if (const auto dot = path.rfind('.'); dot != std::string::npos)
        path.erase(dot);
    if (path.rfind("tst_", 0) == 0)
        path.erase(0, 4);
    return path;
}
} // namespace

bool brimteltest::registerTest(const char *sourceFile, Runner run)
{
    registry()[testName(sourceFile)] = Entry{sourceFile, run};
    return true;
}

int main(int argc, char *argv[])
{
    const auto found = argc > 1 ? registry().find(argv[1]) : registry().end();
    if (found == registry().end()) {
        std::fprintf(stderr, "usage: %s TEST [QtTest options]\ntests:", argc > 0 ? argv[0] : "tests");
        for (const auto &[name, entry] : registry())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The test sees its own program name and the options after its name, as if run alone.
    std::vector<char *> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    int count = argc - 1;
    // QFINDTESTDATA looks beside the test's own source, as with QtTest's main.
    QTest::setMainSourcePath(found->second.sourceFile.c_str());
    return found->second.run(count, args.data());
}
