#pragma once
// The Outlook profiles of this user, by name: what a Windows program reads from the registry key
// under which Outlook keeps one sub-key per profile. Here they are the sections of the Outlook
// stand-in's profiles.ini; without that file there is the stand-in's one built-in profile,
// "Outlook". For offering names only: opening a profile is the automation server's job.

#include <string>
#include <vector>

// $XDG_CONFIG_HOME/pimstore/profiles.ini; empty when there is no home folder.
std::string OutlookProfilesFile();

// The profile names in the file's order, each once (names compare without regard to case, A to Z).
std::vector<std::string> OutlookProfileNames();
