#pragma once
// The programs' data folder: the all-users application data folder (SHGetFolderPathA with
// CSIDL_COMMON_APPDATA, on the desktop the user's data folder) followed by "quorvel/<program>/".
// Each program keeps its settings and logs in its own; both find it here.

// Copies <all-users data folder>/quorvel/<program>/, with its trailing "/", into `szPath`
// (MAX_PATH bytes), making each missing level with mode 0700. False, with nothing copied, for a
// null buffer or an empty program name, when a level cannot be made, or when the path would be
// longer than 259 characters (checked before anything is made).
bool GetProgramDataFolder(const char* program, char* szPath);
