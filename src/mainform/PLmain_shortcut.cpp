// Shortcut files that start the program on the current pair of folders.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/args.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "rules/pathrules.h"

namespace pl {

namespace {

// A folder that the command line would split is quoted right after its switch letter;
// the command-line splitting drops the quotes again.
std::wstring SwitchArgument(const wchar_t* letter, const std::wstring& folder) {
  for (wchar_t c : folder)
    if (c != L'\0' && c <= 0x20) return std::wstring(L" /") + letter + L"\"" + folder + L"\"";
  return std::wstring(L" /") + letter + folder;
}

}  // namespace

void TForm1::popHClick(void*) {
  const std::wstring source = Caption();
  const std::wstring destination = Label1.Caption();
  const std::wstring program = ParamStr(0);
  const std::wstring arguments = SwitchArgument(L"F", source) + SwitchArgument(L"T", destination);
  MakeShortcut(source + LinkNameFor(destination) + L".lnk", program, arguments, destination,
               ExtractFilePath(program));
}

void TForm1::MakeShortcut(const std::wstring& linkFile, const std::wstring& target,
                          const std::wstring& arguments, const std::wstring& description,
                          const std::wstring& workingDir) {
  Application.UseCom();
  ComPtr<IUnknown> object;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                object.put_void());
  if (FAILED(hr)) throw EOleSysError(hr);
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  if (FAILED(object->QueryInterface(IID_IShellLinkW, link.put_void()))) throw EIntfCastError();
  if (FAILED(object->QueryInterface(IID_IPersistFile, file.put_void()))) throw EIntfCastError();
  const std::wstring dir = workingDir.empty() ? ExtractFilePath(target) : workingDir;
  link->SetPath(target.c_str());
  link->SetArguments(arguments.c_str());
  link->SetWorkingDirectory(dir.c_str());
  link->SetDescription(description.c_str());
  file->Save(LongPath(linkFile).c_str(), FALSE);
}

}  // namespace pl
