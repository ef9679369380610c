#pragma once
// What the executable hands the hosts: the system's parts (how files are read,
// the audio engine, where the assets and the player's data live) and the
// game's words (its name and title, the services it calls by name, what the
// dialogs say, the picture it shares). The engine names none of them;
// app/main.cpp fills one in and every host runs on it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/file_reader.hpp"

namespace engine {

class AudioEngine;

struct Platform {
    // How the program calls itself: what it says on the terminal starts
    // "NAME: ", each run's lines in the log follow a "--- NAME run ..." line,
    // and a recorded script says how to replay it.
    std::string programName;
    // The window's and the exit dialog's.
    std::string title;
    // In the data folder: every run's lines. None when empty.
    std::string logFileName;
    // A picture of the pack for the window's icon ("" for none).
    std::string iconImage;

    // The names the game calls its host's services by
    // (engine/host/host_services.hpp); an empty one is not offered.
    struct Services {
        std::string exitDialog;
        std::string shareDialog;
        std::string fullScreenAd;
        std::string appsPage;  // the maker's other apps
    } services;
    // What the dialogs say. In shareText, "{path}" stands for the picture's path.
    struct Dialogs {
        std::string exitText, exitYes, exitNo;
        std::string shareTitle, shareText, shareOpen, shareClose;
    } dialogs;
    // The picture the share service offers, in the data folder.
    std::string sharePicture;

    // Searched after the player's --assets folder, in this order; folders
    // that are not there are skipped.
    std::vector<std::string> assetDirs;
    // How every file is read (null: the disk's).
    std::shared_ptr<const FileReader> reader;
    const FileReader& fileReader() const { return reader ? *reader : *diskReader(); }
    // The per-user data folder, used when the player names none; "" (and
    // why) when the system has none: the current folder stands in.
    std::function<std::string(std::string& why)> userDataFolder;
    // Each session's audio engine (null: one that records and plays nothing).
    std::function<std::unique_ptr<AudioEngine>()> makeAudio;
    // Where the system's libraries also log through it (SDL does): sends
    // those lines to `note` while the libraries' lines go into the game's log
    // (HostOptions::libraryLinesToLog), and back where they went when `note`
    // is null.
    std::function<void(void (*note)(const std::string& line))> routeLibraryLog;
};

}  // namespace engine
