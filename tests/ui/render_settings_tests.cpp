// Whether the scene graph's software renderer is chosen: only when the user named no
// renderer of Qt Quick's; the X11 platform's GL setting is not such a choice.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <string>

#include "ui/render_settings.h"

namespace pricelookup::ui {
namespace {

constexpr std::array<const char*, 4> variables{"QT_QUICK_BACKEND", "QMLSCENE_DEVICE",
                                               "QSG_RHI_BACKEND", "QT_XCB_GL_INTEGRATION"};

struct RendererCase {
    const char* name;
    const char* variable;  // nullptr: none set
    const char* value;
    bool software;
};

class SoftwareSceneGraph : public ::testing::TestWithParam<RendererCase> {
  protected:
    void SetUp() override {
        for (const char* variable : variables) ::unsetenv(variable);
    }
    void TearDown() override {
        for (const char* variable : variables) ::unsetenv(variable);
    }
};

TEST_P(SoftwareSceneGraph, IsChosenOnlyWhenTheUserNamedNoRenderer) {
    const RendererCase& c = GetParam();
    if (c.variable != nullptr) ::setenv(c.variable, c.value, 1);
    EXPECT_EQ(software_scene_graph_chosen(), c.software);
}

const RendererCase renderer_cases[] = {
    {"NothingSet", nullptr, nullptr, true},
    {"QuickBackend", "QT_QUICK_BACKEND", "software", false},
    {"ScenegraphDevice", "QMLSCENE_DEVICE", "softwarecontext", false},
    {"RhiBackend", "QSG_RHI_BACKEND", "opengl", false},
    {"OnlyTheX11GlIntegration", "QT_XCB_GL_INTEGRATION", "xcb_egl", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SoftwareSceneGraph, ::testing::ValuesIn(renderer_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace pricelookup::ui
