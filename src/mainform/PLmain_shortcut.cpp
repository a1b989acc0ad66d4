// Shortcut files that start the program on the current pair of folders.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "common/pathrules.h"
#include "mainform/PLmain.h"
#include "platform/args.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/text.h"

namespace pl {

namespace {

// A folder that the command line would split is quoted right after its switch letter;
// the command-line splitting drops the quotes again.
std::string SwitchArgument(const char* letter, const std::string& folder) {
  for (char c : folder)
    if (c != '\0' && static_cast<unsigned char>(c) <= 0x20)
      return std::string(" /") + letter + "\"" + folder + "\"";
  return std::string(" /") + letter + folder;
}

}  // namespace

void TForm1::popHClick(void*) {
  const LeadBytes& lb = SystemLeadBytes();
  const std::string source = Caption();
  const std::string destination = Label1.Caption();
  const std::string program = ParamStr(0);
  const std::string arguments = SwitchArgument("F", source) + SwitchArgument("T", destination);
  MakeShortcut(source + LinkNameFor(destination, lb) + ".lnk", program, arguments, destination,
               ExtractFilePath(program, lb));
}

void TForm1::MakeShortcut(const std::string& linkFile, const std::string& target,
                          const std::string& arguments, const std::string& description,
                          const std::string& workingDir) {
  ComPtr<IUnknown> object;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                object.put_void());
  if (FAILED(hr)) throw EOleSysError(hr);
  ComPtr<IShellLinkA> link;
  ComPtr<IPersistFile> file;
  if (FAILED(object->QueryInterface(IID_IShellLinkA, link.put_void()))) throw EIntfCastError();
  if (FAILED(object->QueryInterface(IID_IPersistFile, file.put_void()))) throw EIntfCastError();
  const std::string dir =
      workingDir.empty() ? ExtractFilePath(target, SystemLeadBytes()) : workingDir;
  link->SetPath(target.c_str());
  link->SetArguments(arguments.c_str());
  link->SetWorkingDirectory(dir.c_str());
  link->SetDescription(description.c_str());
  file->Save(ToWide(linkFile).c_str(), FALSE);
}

}  // namespace pl
