// Keeps Mesa's GL libraries loaded until the process ends. They are unloaded when the last GL
// context goes while they still hold their caches; the leak checker of the sanitizer build then
// finds those caches unreachable, with stacks into unmapped code it cannot name (so no
// suppression can single them out). Pinned, the drivers' memory stays reachable from their
// globals as in any run that keeps a context, and only the project's own leaks are reported.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include <gtest/gtest.h>

#include "tests/platform/render/mesa_pin.h"

namespace {

// Mesa's EGL driver, its software rasteriser and its GL dispatch table.
constexpr const char* kMesaLibraries[] = {"libEGL_mesa", "swrast_dri", "libglapi", "libgallium"};

int pinIfMesa(dl_phdr_info* info, size_t, void*) {
    for (const char* name : kMesaLibraries)
        if (info->dlpi_name && std::strstr(info->dlpi_name, name))
            dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// After every test, whatever Mesa loaded for it stays.
class PinMesa : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { kw::test::pinMesaLibraries(); }
};

}  // namespace

void kw::test::pinMesaLibraries() {
    dl_iterate_phdr(pinIfMesa, nullptr);
}

namespace {

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PinMesa);
    return true;
}();

}  // namespace
