#pragma once
// The launcher's application table, the current choice and the actions behind its window.

constexpr int APP_COUNT = 6;
constexpr int APP_CAPTION_SIZE = 32; // 31 characters and the terminating zero

// One row of the application table. The program and the picture always follow the identifier of
// the chosen row, never its position in the list.
struct AppItem
{
    char szCaption[APP_CAPTION_SIZE];
    int nAppID;
    const char* szProgram; // program file in the launcher's own folder
    const char* szPicture; // object name of the picture control on the main window
};

extern const AppItem g_AppList[APP_COUNT];

// The chosen application's identifier: always 1 to 6 after start-up.
extern int g_AppID;

// The row of an identifier, or null for an identifier outside the table.
const AppItem* FindAppItem(int nAppID);

// Builds the launcher's data folder, the all-users data folder ($XDG_DATA_HOME, else ~/.local/share)
// followed by "quorvel/Kestro/", creating each missing level, and copies it with its trailing "/"
// into szPath (at least MAX_PATH bytes). False when szPath is null, when a level cannot be created
// or when the path would exceed 259 characters. Both programs find their data folder through
// GetProgramDataFolder (common/misc/DataFolder.h).
bool GetDataFolder(char* szPath);

// Reads AppID from section Kestro of the settings file; a value outside 1 to 6 (or no number at
// all) becomes 1.
void LoadAppID();

// Writes g_AppID as AppID.
void SaveAppID();

// Starts the program of g_AppID from the launcher's own folder and does not wait for it. False when
// nothing was started (unknown identifier, missing or unusable program file); nothing is shown.
bool StartApp();

// Opens the toolkit's home page with the desktop's opener. The address is a build setting; a plain
// file name means the file of that name beside the program (by default the user guide).
bool OpenHomePage();
