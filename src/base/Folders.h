#pragma once

#include <string>

// Where the program keeps its files. Cached values are computed once, on the
// main thread during start-up, and read-only afterwards.

// Version code of the operating system; this platform always reports 8 (a current
// system), so files live in the shared data folder unless "_useXPdirs" says otherwise.
int WindowsVersionCode();

// Folder of the running program file.
std::string ProgramFolder();
// Makes another folder stand for the program's own (tests); the empty text goes back to the
// executable's folder. Forgets the cached folders.
void SetProgramFolder(const std::string& folder);

// True unless the marker file "_useXPdirs" sits in the program folder (cached).
bool UsesSharedDataFolder();
// $LUMETRA_DATA_DIR when set, else $XDG_DATA_HOME (or ~/.local/share) + "/Veltrix/Tarvex",
// created when missing; the empty text when it cannot be created (cached).
std::string SharedDataFolder();
// Drops the cached values so that the next call computes them again.
void ForgetCachedFolders();

std::string SettingsFilePath();
std::string LogFolder();  // created with its parents each time it is asked for
std::string LogFilePath();
std::string FtpServersFilePath();
std::string DocumentsFolder();
std::string DefaultExportFile();

// Creates a folder and every missing parent. True when the folder exists at the end.
bool MakeDirectoryTree(const std::string& path);
// Deletes the files of a folder and, recursively, its sub-folders whose names do not
// start with "."; removes the folder itself when removeFolder is set.
void DeleteFolderContents(const std::string& folder, bool removeFolder);
