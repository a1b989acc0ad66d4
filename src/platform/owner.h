// Who owns a file, asked of the system through a seam: the journals are read only when they
// belong to the user who reads them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace pl {

// The owner of an open file as its security descriptor names it (a SID's bytes); false when
// the system does not say.
using FileOwnerQuery = bool (*)(HANDLE file, std::vector<BYTE>& owner);
bool SystemFileOwner(HANDLE file, std::vector<BYTE>& owner);
// What the program asks; tests put a double that gives other owners for chosen files.
extern FileOwnerQuery QueryFileOwner;

// This process's user, and the owner its token gives the files it makes (the user, or the
// administrators for an elevated one).
const std::vector<BYTE>& CurrentUserSid();
const std::vector<BYTE>& CurrentDefaultOwnerSid();
// Another process's user; empty when the system does not say.
std::vector<BYTE> ProcessUserSid(DWORD processId);

// The file's owner is this process's user (or the owner this process gives its own files).
bool OwnedByCurrentUser(HANDLE file);
bool OwnedByCurrentUser(const std::wstring& path);

// A folder that only this user, the administrators and the system may change; true when it
// is there (made now or before).
bool MakePrivateFolder(const std::wstring& path);

}  // namespace pl
