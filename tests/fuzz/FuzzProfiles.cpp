// The stand-in's profile list (profiles.ini) on its text. Whatever the text, every profile taken
// has a usable name and is the one found by that name, its store is an absolute path, and when
// there is a profile there is a default one.

#include "FuzzInput.h"

#include "platform/outlook/store/ProfileList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Relative paths in the file are taken under the data folder, "~/" under the home folder.
    static const bool home = [] {
        ::setenv("HOME", "/home/fuzz", 1);
        ::setenv("XDG_DATA_HOME", "/home/fuzz/.local/share", 1);
        ::setenv("XDG_CONFIG_HOME", "/home/fuzz/.config", 1);
        return true;
    }();
    (void)home;

    ProfileList profiles;
    QString problem;
    profiles.ReadText(std::string(reinterpret_cast<const char*>(data), size), &problem);
    for (const Profile& profile : profiles.Profiles()) {
        FUZZ_CHECK(ProfileList::IsValidName(profile.name));
        FUZZ_CHECK(profiles.Find(profile.name) == &profile);
        FUZZ_CHECK(!profile.path.empty() && profile.path.front() == '/');
        for (const std::string* folder :
             {&profile.contacts, &profile.calendar, &profile.tasks, &profile.notes})
            FUZZ_CHECK(folder->empty() || folder->front() == '/');
    }
    FUZZ_CHECK(profiles.Profiles().empty() == (profiles.Find(QString()) == nullptr));
    return 0;
}
