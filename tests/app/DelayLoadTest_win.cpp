// Tidewall.exe reaches sound, the file dialogs, version resources, the URL
// cache and the socket library's name look-ups through delay imports made from our own lists of their functions. A
// name or argument size wrong there links fine and fails only at the first
// call, so each listed function is called here once, through the same kind
// of import, with arguments that make it return at once.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <wininet.h>

namespace {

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
  EXPECT_NE(GetModuleHandleA("wininet.dll"), nullptr);

  EXPECT_TRUE(sndPlaySoundA(nullptr, 0));
  EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));

  WSADATA data{};
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  const unsigned char loopback[4] = {127, 0, 0, 1};
  gethostbyaddr(reinterpret_cast<const char*>(loopback), 4, AF_INET);
  getservbyport(0x5000, "tcp");  // port 80 in network order
  EXPECT_EQ(WSACleanup(), 0);

  // A structure size of zero is refused before any dialog appears.
  OPENFILENAMEA dialog{};
  EXPECT_FALSE(GetOpenFileNameA(&dialog));
  EXPECT_FALSE(GetSaveFileNameA(&dialog));
}

}  // namespace
