#pragma once
// A client installation of its own for a fuzz target that reads files the
// client keeps in its folder: a fresh folder under the temporary folder with a
// registry file naming it the client path and a client configuration, made on
// first use and removed when the target ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct TFuzzInstallation {
    std::string folder;   // ends in "/"; the client folder is folder + "client/"

    TFuzzInstallation() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern + "/";
        std::ofstream(folder + "registry.ini") << "[Software\\QVN\\Velmora]\nClientPath=" << folder << "client\n";
        std::filesystem::create_directories(folder + "client/c_Data");
        std::ofstream(folder + "client/VelmoraC.ini") << "[CodePage]\nUICodePage=936\n";
        setenv("VELMORA_REGISTRY", (folder + "registry.ini").c_str(), 1);
    }
    ~TFuzzInstallation() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    TFuzzInstallation(const TFuzzInstallation&) = delete;
    TFuzzInstallation& operator=(const TFuzzInstallation&) = delete;
};
