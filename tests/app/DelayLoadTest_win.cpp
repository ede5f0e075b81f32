// Tidewall.exe reaches sound, the file dialogs, version resources, the URL
// cache, the socket library's name look-ups, the sniffer's sockets, the
// shell, the theme call, the gradient painter, the common controls, COM and
// code-signature verification through delay imports made
// from our own lists of their functions. A
// name or argument size wrong there links fine and fails only at the first
// call, so each listed function is called here once, through the same kind
// of import, with arguments that make it return at once.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <wininet.h>
#include <shellapi.h>
#include <shlobj.h>
#include <uxtheme.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <mscat.h>

#include <string>

#include "common/Text.h"
#include "platform/win32/LibrarySearch_win.h"

namespace {

// As each program does first thing, before any library loads on demand.
const bool kSearchRestricted = (tw::LoadLibrariesFromSystemFolderOnly(), true);

TEST(DelayImports, EveryListedFunctionIsReachedAndReturns) {
  EXPECT_EQ(GetModuleHandleA("wininet.dll"), nullptr) << "loaded before its first use";
  // Before the URL cache's calls: the cache library loads the socket library too.
  EXPECT_EQ(GetModuleHandleA("ws2_32.dll"), nullptr) << "loaded before its first use";

  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string kernel = std::string(system) + "\\kernel32.dll";
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(kernel.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(kernel.c_str(), 0, size, block.data()));
  void* fixed = nullptr;
  UINT length = 0;
  EXPECT_TRUE(VerQueryValueA(block.data(), "\\", &fixed, &length));

  DWORD entrySize = 0;
  HANDLE search = FindFirstUrlCacheEntryA(nullptr, nullptr, &entrySize);
  if (search) {
    FindNextUrlCacheEntryA(search, nullptr, &entrySize);
    FindCloseUrlCache(search);
  }
  EXPECT_FALSE(DeleteUrlCacheEntryA("http://tidewall.invalid/never-cached"));
  EXPECT_FALSE(GetUrlCacheEntryInfoA("http://tidewall.invalid/never-cached", nullptr, &entrySize));
  EXPECT_NE(GetModuleHandleA("wininet.dll"), nullptr);

  EXPECT_TRUE(sndPlaySoundA(nullptr, 0));
  EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));

  // A structure size of zero is refused before any dialog appears.
  OPENFILENAMEA dialog{};
  EXPECT_FALSE(GetOpenFileNameA(&dialog));
  EXPECT_FALSE(GetSaveFileNameA(&dialog));

  WSADATA data{};
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  const unsigned char loopback[4] = {127, 0, 0, 1};
  gethostbyaddr(reinterpret_cast<const char*>(loopback), 4, AF_INET);
  getservbyport(0x5000, "tcp");  // port 80 in network order
  const SOCKET udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(udp, INVALID_SOCKET);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  EXPECT_EQ(inet_pton(AF_INET, "127.0.0.1", &local.sin_addr), 1);
  EXPECT_EQ(bind(udp, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
  DWORD returned = 0;
  EXPECT_EQ(WSAIoctl(udp, 0, nullptr, 0, nullptr, 0, &returned, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_NE(WSAGetLastError(), 0);
  // No events asked for: it returns at once whatever the window.
  WSAAsyncSelect(udp, nullptr, 0, 0);
  char buffer[4];
  EXPECT_EQ(recv(INVALID_SOCKET, buffer, sizeof buffer, 0), SOCKET_ERROR);
  char name[256] = {};
  EXPECT_EQ(gethostname(name, sizeof name), 0);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo("localhost", nullptr, &hints, &found) == 0) freeaddrinfo(found);
  EXPECT_EQ(closesocket(udp), 0);
  EXPECT_EQ(WSACleanup(), 0);
}

// The folder dialog ends as soon as it is up.
int CALLBACK CloseAtOnce(HWND dialog, UINT message, LPARAM, LPARAM) {
  if (message == BFFM_INITIALIZED) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

TEST(DelayImports, TheShellThemeAndGradientFunctionsAreReachedAndReturn) {
  // The folder dialog asks for COM, as the program's thread has it.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  SHSTOCKICONINFO stock{};
  stock.cbSize = sizeof stock;
  SHGetStockIconInfo(SIID_FOLDER, SHGSI_ICONLOCATION, &stock);
  SHFILEINFOA info{};
  EXPECT_NE(SHGetFileInfoA("x.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME),
            0u);
  LPITEMIDLIST desktop = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &desktop), S_OK);
  char path[MAX_PATH] = {};
  EXPECT_TRUE(SHGetPathFromIDListA(desktop, path));
  CoTaskMemFree(desktop);
  BROWSEINFOA browse{};
  browse.lpfn = &CloseAtOnce;
  if (LPITEMIDLIST chosen = SHBrowseForFolderA(&browse)) CoTaskMemFree(chosen);
  // A file that is not there: each call fails without a window.
  const char missing[] = "C:\\tidewall-delay-import-test\\missing.exe\0";
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", missing, nullptr, nullptr, SW_HIDE)), 32);
  SHELLEXECUTEINFOA execute{};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_FLAG_NO_UI;
  execute.lpFile = missing;
  EXPECT_FALSE(ShellExecuteExA(&execute));
  SHFILEOPSTRUCTA operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = missing;  // ends in two NULs
  operation.fFlags = FOF_NO_UI;
  EXPECT_NE(SHFileOperationA(&operation), 0);
  NOTIFYICONDATAA icon{};
  icon.cbSize = sizeof icon;
  icon.uID = 0x7D;
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &icon));

  EXPECT_NE(SetWindowTheme(nullptr, L"", L""), S_OK);

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
  HGDIOBJ old = SelectObject(memory, bitmap);
  TRIVERTEX corners[2] = {{0, 0, 0, 0, 0, 0}, {4, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT rect{0, 1};
  EXPECT_TRUE(GradientFill(memory, corners, 2, &rect, 1, GRADIENT_FILL_RECT_H));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (SUCCEEDED(com)) CoUninitialize();
}

TEST(DelayImports, TheComFunctionsAreReachedAndReturn) {
  const HRESULT com = CoInitialize(nullptr);
  ASSERT_TRUE(SUCCEEDED(com));
  IShellLinkA* link = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                             reinterpret_cast<void**>(&link)),
            S_OK);
  link->Release();
  CoTaskMemFree(nullptr);
  BSTR text = SysAllocString(L"task");
  ASSERT_NE(text, nullptr);
  SysFreeString(text);
  text = SysAllocStringLen(L"task", 2);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[2], L'\0');
  SysFreeString(text);
  CoUninitialize();
}

TEST(DelayImports, TheCommonControlsFunctionsAreReachedAndReturn) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&controls));
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(ImageList_SetImageCount(list, 2));
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(ImageList_AddMasked(list, bitmap, RGB(255, 0, 255)), 2);
  DeleteObject(bitmap);
  EXPECT_TRUE(ImageList_Destroy(list));
}

TEST(DelayImports, TheSignatureFunctionsAreReachedAndReturn) {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring kernel = std::wstring(system) + L"\\kernel32.dll";
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = kernel.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  HWND noUser = static_cast<HWND>(INVALID_HANDLE_VALUE);
  WinVerifyTrust(noUser, &action, &data);
  if (CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData))
    WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  EXPECT_EQ(WinVerifyTrust(noUser, &action, &data), ERROR_SUCCESS);

  HCATADMIN admin = nullptr;
  ASSERT_TRUE(CryptCATAdminAcquireContext(&admin, nullptr, 0));
  HANDLE kernelFile = CreateFileW(kernel.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(kernelFile, INVALID_HANDLE_VALUE);
  DWORD size = 0;
  CryptCATAdminCalcHashFromFileHandle(kernelFile, &size, nullptr, 0);
  EXPECT_GT(size, 0u) << "the size of the hash";
  CloseHandle(kernelFile);
  BYTE hash[20] = {};
  HCATINFO catalog = CryptCATAdminEnumCatalogFromHash(admin, hash, sizeof hash, 0, nullptr);
  EXPECT_EQ(catalog, nullptr);
  CATALOG_INFO info{};
  info.cbStruct = sizeof info;
  EXPECT_FALSE(CryptCATCatalogInfoFromContext(nullptr, &info, 0));
  EXPECT_FALSE(CryptCATAdminReleaseCatalogContext(admin, nullptr, 0));
  EXPECT_TRUE(CryptCATAdminReleaseContext(admin, 0));

  // A certificate that holds no more than a subject of one common name, "x"
  // (its DER encoding by hand: the name library would be another import).
  BYTE subject[] = {0x30, 0x0C, 0x31, 0x0A, 0x30, 0x08, 0x06, 0x03, 0x55, 0x04, 0x03, 0x0C, 0x01, 'x'};
  CERT_INFO about{};
  about.Subject.cbData = sizeof subject;
  about.Subject.pbData = subject;
  CERT_CONTEXT certificate{};
  certificate.dwCertEncodingType = X509_ASN_ENCODING;
  certificate.pCertInfo = &about;
  wchar_t name[8] = {};
  EXPECT_EQ(CertGetNameStringW(&certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 8), 2u);
  EXPECT_STREQ(name, L"x");
}

// Run last in this file: by now every library below has loaded through its
// delay import, and each must have come from the system folder, whatever a
// folder searched before it holds (a version.dll put beside this test
// program is loaded from there without the restriction).
TEST(DelayImports, EveryLibraryLoadedOnDemandComesFromTheSystemFolder) {
  ASSERT_TRUE(kSearchRestricted);
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string folder = tw::AsciiUpper(std::string(system) + "\\");
  for (const char* library : {"version.dll", "winmm.dll", "wininet.dll", "ws2_32.dll", "comdlg32.dll", "shell32.dll",
                              "uxtheme.dll", "msimg32.dll", "comctl32.dll", "ole32.dll", "oleaut32.dll", "wintrust.dll", "crypt32.dll"}) {
    const HMODULE module = GetModuleHandleA(library);
    ASSERT_NE(module, nullptr) << library << " never loaded";
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(module, path, MAX_PATH), 0u) << library;
    EXPECT_EQ(tw::AsciiUpper(path).rfind(folder, 0), 0u) << library << " came from " << path;
  }
}

}  // namespace
