#pragma once

#include <string>

// The built plug-in module's path as this process sees it: wine maps the Unix root to drive Z.
// The test program's build gives SKARVOLDE_PLUGIN_PATH.
inline std::string builtPluginPath() {
    std::string path = SKARVOLDE_PLUGIN_PATH;
#ifdef _WIN32
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
#endif
    return path;
}
