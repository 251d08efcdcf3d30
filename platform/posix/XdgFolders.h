#pragma once
// The desktop's base folders (the XDG Base Directory rules), looked up one way for the whole
// project: the all-users application data folder (AppDataFolder.h) and the Outlook stand-in's
// profiles and stores all start from here.

#include <string>

// $HOME when it holds an absolute path, else the account's home folder from the password
// database; empty when neither gives one.
std::string HomeFolder();

// $XDG_DATA_HOME when it holds an absolute path (a relative one is ignored, as the rules ask),
// else <home>/.local/share. Without a trailing "/"; empty when there is no home folder.
std::string XdgDataHome();

// $XDG_CONFIG_HOME when it holds an absolute path, else <home>/.config; as XdgDataHome.
std::string XdgConfigHome();
