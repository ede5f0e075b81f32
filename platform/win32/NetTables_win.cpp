// The connection tables through the SNMP extension agent (inetmib1.dll with
// the SNMP utility library) and the IP Helper tables. All three libraries
// are bound at run time from the system folder: a system without one of them
// answers "not available" instead of refusing to start the program, and
// Tidewall.exe does not load them before the page is used.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <snmp.h>

#include <memory>

#include "platform/win32/Win32Platform.h"

namespace tw {

namespace {

constexpr BYTE kGetNextRequest = 0xA1;  // SNMP_PDU_GETNEXT

HMODULE LoadSystemLibrary(const char* name) {
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::string path = std::string(folder, length) + "\\" + name;
  return LoadLibraryA(path.c_str());
}

template <class Function>
Function Bind(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

Ipv4Address AddressOf(DWORD networkOrder) {
  Ipv4Address address;
  memcpy(address.data(), &networkOrder, 4);
  return address;
}

// The tables keep a port in network order in the low 16 bits.
uint16_t PortOf(DWORD networkOrder) { return static_cast<uint16_t>(((networkOrder & 0xFF) << 8) | ((networkOrder >> 8) & 0xFF)); }

using InitFn = BOOL(WINAPI*)(DWORD, HANDLE*, AsnObjectIdentifier*);
using QueryFn = BOOL(WINAPI*)(BYTE, SnmpVarBindList*, AsnInteger32*, AsnInteger32*);
using OidAppendFn = SNMPAPI(WINAPI*)(AsnObjectIdentifier*, AsnObjectIdentifier*);
using VarBindFreeFn = VOID(WINAPI*)(SnmpVarBind*);
using ExtendedTableFn = DWORD(WINAPI*)(PVOID, PDWORD, BOOL, ULONG, ULONG, ULONG);

class Win32NetTables final : public NetTables {
 public:
  bool StartMib() override {
    if (started_) return *started_;
    started_ = false;
    agent_ = LoadSystemLibrary("inetmib1.dll");
    utility_ = LoadSystemLibrary("snmpapi.dll");
    const auto init = Bind<InitFn>(agent_, "SnmpExtensionInit");
    query_ = Bind<QueryFn>(agent_, "SnmpExtensionQuery");
    oidAppend_ = Bind<OidAppendFn>(utility_, "SnmpUtilOidAppend");
    varBindFree_ = Bind<VarBindFreeFn>(utility_, "SnmpUtilVarBindFree");
    if (!init || !query_ || !oidAppend_ || !varBindFree_) return false;
    HANDLE trap = nullptr;
    AsnObjectIdentifier region{};
    started_ = init(GetTickCount(), &trap, &region) != FALSE;
    return *started_;
  }

  std::optional<MibAnswer> MibGetNext(const MibOid& name) override {
    if (!started_ || !*started_) return std::nullopt;
    // The agent frees the name it is given and hands back one it allocated,
    // both through the utility library: the name is made there too.
    std::vector<UINT> ids(name.begin(), name.end());
    AsnObjectIdentifier request{static_cast<UINT>(ids.size()), ids.data()};
    SnmpVarBind binding{};
    binding.value.asnType = ASN_NULL;
    if (!oidAppend_(&binding.name, &request)) return std::nullopt;
    SnmpVarBindList list{&binding, 1};
    AsnInteger32 status = 0;
    AsnInteger32 index = 0;
    const BOOL answered = query_(kGetNextRequest, &list, &status, &index);
    std::optional<MibAnswer> answer;
    if (answered) {
      answer.emplace();
      answer->errorStatus = static_cast<uint32_t>(status);
      if (binding.name.ids) answer->object.name.assign(binding.name.ids, binding.name.ids + binding.name.idLength);
      MibValue& value = answer->object.value;
      switch (binding.value.asnType) {
        case ASN_NULL: value.type = MibType::Null; break;
        case ASN_INTEGER32:
          value.type = MibType::Integer;
          value.integer = binding.value.asnValue.number;
          break;
        case ASN_UNSIGNED32:
        case ASN_GAUGE32:
        case ASN_COUNTER32:
          value.type = MibType::Integer;
          value.integer = binding.value.asnValue.unsigned32;
          break;
        case ASN_IPADDRESS: {
          const AsnOctetString& bytes = binding.value.asnValue.address;
          value.type = MibType::IpAddress;
          if (bytes.stream) value.bytes.assign(bytes.stream, bytes.stream + bytes.length);
          break;
        }
        default: value.type = MibType::Other; break;
      }
    }
    varBindFree_(&binding);
    return answer;
  }

  std::optional<std::vector<TcpConnectionRow>> TcpConnections() override {
    const auto buffer = ReadTable("GetExtendedTcpTable", TCP_TABLE_OWNER_PID_ALL);
    if (!buffer) return std::nullopt;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer->data());
    std::vector<TcpConnectionRow> rows;
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& row = table->table[i];
      rows.push_back({row.dwState, AddressOf(row.dwLocalAddr), PortOf(row.dwLocalPort), AddressOf(row.dwRemoteAddr),
                      PortOf(row.dwRemotePort), row.dwOwningPid});
    }
    return rows;
  }

  std::optional<std::vector<UdpListenerRow>> UdpListeners() override {
    const auto buffer = ReadTable("GetExtendedUdpTable", UDP_TABLE_OWNER_PID);
    if (!buffer) return std::nullopt;
    const auto* table = reinterpret_cast<const MIB_UDPTABLE_OWNER_PID*>(buffer->data());
    std::vector<UdpListenerRow> rows;
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_UDPROW_OWNER_PID& row = table->table[i];
      rows.push_back({AddressOf(row.dwLocalAddr), PortOf(row.dwLocalPort), row.dwOwningPid});
    }
    return rows;
  }

 private:
  // One of the extended tables, whole: the buffer grows until the table
  // fits, as connections may open between asking the size and reading.
  std::optional<std::vector<DWORD>> ReadTable(const char* function, ULONG tableClass) {
    if (!helper_) helper_ = LoadSystemLibrary("iphlpapi.dll");
    const auto read = Bind<ExtendedTableFn>(helper_, function);
    if (!read) return std::nullopt;
    DWORD size = 4096;
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::vector<DWORD> buffer(size / sizeof(DWORD) + 1);
      DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(DWORD));
      const DWORD result = read(buffer.data(), &bytes, FALSE, AF_INET, tableClass, 0);
      if (result == NO_ERROR) return buffer;
      if (result != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
      size = bytes + bytes / 4 + 1024;
    }
    return std::nullopt;
  }

  std::optional<bool> started_;
  HMODULE agent_ = nullptr;
  HMODULE utility_ = nullptr;
  HMODULE helper_ = nullptr;
  QueryFn query_ = nullptr;
  OidAppendFn oidAppend_ = nullptr;
  VarBindFreeFn varBindFree_ = nullptr;
};

}  // namespace

std::unique_ptr<NetTables> CreateWin32NetTables() { return std::make_unique<Win32NetTables>(); }

}  // namespace tw
