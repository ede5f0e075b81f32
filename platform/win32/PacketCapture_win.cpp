// Raw IPv4 sockets switched to receive-all (SIO_RCVALL), one per local
// address, whose readiness WSAAsyncSelect posts to a message-only window of
// ours. ws2_32.dll is delay-loaded: Startup loads it first, so a system
// without it (or without one of the calls) is told as an error instead of
// failing at the first call.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <array>
#include <map>

#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

// The first notification: WM_USER + 200, then one message per socket.
constexpr UINT kFirstSocketMessage = WM_USER + 200;
constexpr DWORD kReceiveAll = 0x98000001;  // SIO_RCVALL
constexpr const char kWindowClass[] = "TCap_ip";
// Every call of ws2_32 this adapter makes; all must be there before any is used.
constexpr std::array<const char*, 13> kEntryPoints = {
    "WSAStartup",  "WSACleanup", "WSAGetLastError", "socket",      "bind",        "WSAIoctl",  "WSAAsyncSelect",
    "recv",        "closesocket", "gethostname",    "getaddrinfo", "freeaddrinfo", "inet_pton"};

std::string SystemText(int code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length && text ? std::string(text, length) : std::string();
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

CaptureStepError StepError(const char* step) {
  const int code = WSAGetLastError();
  return CaptureStepError{step, code, SystemText(code)};
}

std::string Dotted(const in_addr& address) {
  const auto* b = reinterpret_cast<const unsigned char*>(&address);
  return std::to_string(b[0]) + '.' + std::to_string(b[1]) + '.' + std::to_string(b[2]) + '.' + std::to_string(b[3]);
}

class Win32PacketCapture final : public PacketCapture {
 public:
  ~Win32PacketCapture() override {
    for (auto& [index, socket] : sockets_) closesocket(socket);
    sockets_.clear();
    if (started_) WSACleanup();
    if (window_) DestroyWindow(window_);
    if (library_) FreeLibrary(library_);
  }

  void Startup() override {
    if (started_) return;
    if (!library_) {
      library_ = LoadLibraryA("ws2_32.dll");
      if (!library_) throw CaptureError("Unable to register ws2_32.dll");
    }
    for (const char* name : kEntryPoints)
      if (!GetProcAddress(library_, name)) throw CaptureError("加载dll函数错误!");
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw CaptureError("初始化SOCKET2函数失败!");
    started_ = true;
    CreateNotificationWindow();
  }

  std::vector<std::string> LocalAddresses() override {
    std::vector<std::string> addresses;
    if (!started_) return addresses;
    // Host names may be up to 255 characters: a short buffer would cut the
    // name and resolve another one.
    char name[256] = {};
    if (gethostname(name, sizeof name) != 0) return addresses;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* entry = found; entry && addresses.size() < kMaxCaptureAddresses; entry = entry->ai_next) {
      if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
      const std::string dotted = Dotted(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
      bool seen = false;
      for (const std::string& known : addresses) seen = seen || known == dotted;
      if (!seen) addresses.push_back(dotted);
    }
    freeaddrinfo(found);
    return addresses;
  }

  std::optional<CaptureStepError> Open(size_t index, const std::string& address) override {
    Close(index);
    if (!started_ || !window_) return CaptureStepError{"socket", WSANOTINITIALISED, SystemText(WSANOTINITIALISED)};
    SOCKET socket = ::socket(AF_INET, SOCK_RAW, IPPROTO_IP);
    if (socket == INVALID_SOCKET) return StepError("socket");
    // A failed step leaves no socket behind: this one is closed here, once.
    const auto fail = [&](const char* step) {
      CaptureStepError error = StepError(step);
      closesocket(socket);
      return error;
    };
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
      closesocket(socket);
      return CaptureStepError{"bind", WSAEINVAL, SystemText(WSAEINVAL)};
    }
    if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == SOCKET_ERROR) return fail("bind");
    DWORD on = 1, returned = 0;
    char answer[44] = {};
    if (WSAIoctl(socket, kReceiveAll, &on, sizeof on, answer, sizeof answer, &returned, nullptr, nullptr) ==
        SOCKET_ERROR)
      return fail("receive-all");
    if (WSAAsyncSelect(socket, window_, kFirstSocketMessage + static_cast<UINT>(index), FD_READ | FD_CLOSE) ==
        SOCKET_ERROR)
      return fail("notify");
    sockets_[index] = socket;
    return std::nullopt;
  }

  bool Read(size_t index, std::vector<uint8_t>& packet, std::string& error) override {
    error.clear();
    const auto found = sockets_.find(index);
    if (found == sockets_.end()) {
      error = std::to_string(WSAENOTSOCK) + SystemText(WSAENOTSOCK);
      return false;
    }
    packet.resize(kMaxPacketSize);
    const int received = recv(found->second, reinterpret_cast<char*>(packet.data()), static_cast<int>(packet.size()), 0);
    if (received == SOCKET_ERROR) {
      const int code = WSAGetLastError();
      packet.clear();
      // A notification may come for data another read has taken already.
      if (code != WSAEWOULDBLOCK) error = std::to_string(code) + SystemText(code);
      return false;
    }
    packet.resize(static_cast<size_t>(received));
    return true;
  }

  void Close(size_t index) override {
    const auto found = sockets_.find(index);
    if (found == sockets_.end()) return;
    // Out of the table first: whatever happens, this handle is never closed again.
    const SOCKET socket = found->second;
    sockets_.erase(found);
    closesocket(socket);
  }

  bool IsOpen(size_t index) const override { return sockets_.count(index) != 0; }

  void SetDataHandler(std::function<void(size_t index)> handler) override { handler_ = std::move(handler); }

 private:
  void CreateNotificationWindow() {
    if (window_) return;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA existing{};
    if (!GetClassInfoA(instance, kWindowClass, &existing)) {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = WindowProc;
      windowClass.hInstance = instance;
      windowClass.lpszClassName = kWindowClass;
      RegisterClassA(&windowClass);
    }
    // Message-only: it receives the sockets' notifications and is never
    // listed among the desktop's windows.
    window_ = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
  }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32PacketCapture*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && message >= kFirstSocketMessage && message < kFirstSocketMessage + kMaxCaptureAddresses) {
      const size_t index = message - kFirstSocketMessage;
      // The handler guards itself; nothing it throws may leave this procedure.
      if (self->handler_ && self->IsOpen(index) && WSAGETSELECTEVENT(lParam) == FD_READ) {
        try {
          self->handler_(index);
        } catch (...) {
        }
      }
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  HMODULE library_ = nullptr;
  HWND window_ = nullptr;
  bool started_ = false;
  std::map<size_t, SOCKET> sockets_;
  std::function<void(size_t)> handler_;
};

}  // namespace

std::unique_ptr<PacketCapture> CreateWin32PacketCapture() { return std::make_unique<Win32PacketCapture>(); }

}  // namespace tw
