#pragma once
// Defaults for the tests that open a GL context: offscreen through Mesa's software
// renderer, held to OpenGL 3.3. Values already in the environment (CI's) win.
#include <cstdlib>

namespace zarvo_test_env {
inline const bool GL_ENV_READY = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 0);
    return true;
}();
}  // namespace zarvo_test_env

// Mesa's driver keeps allocations until exit; LeakSanitizer would report them.
extern "C" __attribute__((weak, used)) const char* __lsan_default_options() {
    return "detect_leaks=0";
}
