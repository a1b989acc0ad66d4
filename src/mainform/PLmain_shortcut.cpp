// Shortcut files that start the program on the current pair of folders.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/args.h"
#include "platform/errors.h"
#include "platform/fs/pathtext.h"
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
  // Names dropped on the shortcut, or sent to it, come after /D.
  const std::wstring arguments =
      SwitchArgument(L"F", source) + SwitchArgument(L"T", destination) + L" /D";
  MakeShortcut(source + LinkNameFor(destination) + L".lnk", program, arguments, destination,
               ExtractFilePath(program));
}

void TForm1::MakeShortcut(const std::wstring& linkFile, const std::wstring& target,
                          const std::wstring& arguments, const std::wstring& description,
                          const std::wstring& workingDir) {
  Application.UseCom();
  ComPtr<IUnknown> object;
  // The shell link's class, spelled here: the import library of interface ids would bring
  // every id it knows into the program.
  static const CLSID kShellLinkClass = {
      0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  HRESULT hr = CoCreateInstance(kShellLinkClass, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, __uuidof(IUnknown),
                                object.put_void());
  if (FAILED(hr)) throw EOleSysError(hr);
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  if (FAILED(object->QueryInterface(__uuidof(IShellLinkW), link.put_void())))
    throw EIntfCastError();
  if (FAILED(object->QueryInterface(__uuidof(IPersistFile), file.put_void())))
    throw EIntfCastError();
  const std::wstring dir = workingDir.empty() ? ExtractFilePath(target) : workingDir;
  link->SetPath(target.c_str());
  link->SetArguments(arguments.c_str());
  link->SetWorkingDirectory(dir.c_str());
  link->SetDescription(description.c_str());
  file->Save(LongPath(linkFile).c_str(), FALSE);
}

}  // namespace pl
