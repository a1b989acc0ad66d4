// What the walk knows of the files it is about to move, shared by the walk and the moves
// (DropMover.cpp) and the groups written ahead of them (DropAhead.cpp).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mainform/DropMover.h"
#include "platform/fs/identity.h"

namespace pl {

// What a file's listing said of it: asked once, where it was listed.
struct Mover::Listed {
  FileStamp stamp;
  FileNumber id;
  ULONGLONG created;
};

// A tree listed before anything of it moves: so the drop knows its total, and each folder is
// listed once. Each folder's files are one block of the list; the folders come in the order
// their files move, a folder after its sub-folders. About 60 to 80 bytes per file.
struct Mover::TreePlan {
  struct File {
    uint32_t nameAt, nameLength;  // in `names`
    FileStamp stamp;
    FileNumber id;
    ULONGLONG created;
  };
  struct Folder {
    std::wstring path;
    size_t first, count;  // its files
  };
  std::wstring names;
  std::vector<File> files;
  std::vector<Folder> folders;
};

}  // namespace pl
