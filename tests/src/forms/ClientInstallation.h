#pragma once
// A client installation in a temporary folder for program windows that run
// against the work center and the in-process server: the registry store, the
// server's data folder and the cache live in `dir`; the session comes from the
// window, never from the environment.
#include "tests/support/TempDir.h"

struct TClientInstallation {
    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv data{"VELMORA_DATA_DIR", dir.File("data").c_str()};
    ScopedEnv cache{"XDG_CACHE_HOME", dir.File("cache").c_str()};
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};
    ScopedEnv user{"VELMORA_USER", nullptr};
    ScopedEnv company{"VELMORA_COMPANY", nullptr};
    ScopedEnv database{"VELMORA_DATABASE", nullptr};
};
