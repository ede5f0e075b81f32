#pragma once
// The Net Sniffer page's logic: capture on every local address, decode and
// filter each packet, and keep the packet grid StringGrid1: at most 200
// packet rows, each holding the packet it shows, under which one empty row
// waits for the next packet. After the packet that fills row 200 the grid
// starts again empty, at row 1. A grid row is written whole for every
// packet, so a reused row never shows anything of an older packet.
//
// Beside the grid the sniffer keeps every packet it showed since "Start
// Capture" (or "Clear"), for "Save Capture...", within a byte budget: when a
// new packet would pass it, the oldest kept packets are dropped, and the save
// tells how many.
//
// Capture runs on the user-interface thread: the capture's data handler
// reads one packet per notification (ReadSocket). Starting again first
// closes what the last start opened; stopping closes each socket once.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/Prompter.h"
#include "platform/FileSystem.h"
#include "platform/PacketCapture.h"
#include "proctools/PacketDecoder.h"
#include "proctools/PacketFilter.h"
#include "proctools/PcapWriter.h"

namespace tw {

inline constexpr char kSnifferCaption[] = "Net Sniffer";
inline constexpr char kNoAddressText[] = "没有找到可绑定的IP!";
inline constexpr char kCaptureFileName[] = "capture.pcap";
// The memory the packets kept for "Save Capture..." take at most: each
// counts its bytes and what keeping it costs besides.
inline constexpr size_t kCaptureBudgetBytes = size_t{32} << 20;
inline constexpr size_t kCapturedPacketOverhead = 64;

struct TSnifferRow {
  // The seven cells: "Protocol", "Local Address", "Local Port", "Remote
  // Address", "Remote Port", "Data Size(Byte)", "Data".
  std::string proto, sourceIP, SourcePort, destIP, DestPort, DataSize, Data;
  std::vector<uint8_t> packet;  // the whole packet as received
  size_t payloadOffset = 0, payloadSize = 0;
  uint64_t timeMicroseconds = 0;
  uint64_t serial = 0;  // which packet the row holds: 1 for the first shown, then counting

  std::span<const uint8_t> Payload() const { return std::span(packet).subspan(payloadOffset, payloadSize); }
};

// The hex view of a payload: Memo1's lines (8 bytes each: two upper-case
// hex digits and a blank per byte, the last line padded to 24 characters,
// then "  |  " and the bytes as characters, "." below 20) and Memo2's text
// (every byte as a character, "." below 20).
struct THexDump {
  std::vector<std::string> lines;
  std::string text;
};
THexDump HexDump(std::span<const uint8_t> payload);

class TNetSniffer {
 public:
  static constexpr size_t kMaxRows = 200;
  static constexpr int kColumnCount = 7;
  static const char* const kColumns[kColumnCount];

  TNetSniffer(PacketCapture& capture, FileSystem& files, Prompter& prompter);
  ~TNetSniffer();
  TNetSniffer(const TNetSniffer&) = delete;
  TNetSniffer& operator=(const TNetSniffer&) = delete;

  // "Start Capture": the socket library, the local addresses, one socket
  // each, and a new capture to save. The user is told when no socket could
  // be opened (no address, or every opening refused, with each address's
  // failed step); false then.
  bool StartCapture1Click();
  // "Stop Capture": closes the sockets; the grid keeps its rows.
  void StopCapture1Click();
  // "Pause"/"Resume": while paused packets are read and dropped.
  void PauseResume1Click();
  // "Clear": no packet rows, the empty row alone, and nothing to save.
  void Clear1Click();
  // "Save Capture...": every packet kept since the start (or the clear) as a
  // pcap file, oldest first; the user is told when the oldest were dropped.
  void SaveCapture1Click();
  // A click on grid row `row` (0 = the first packet row): its payload's dump;
  // empty for the empty row.
  THexDump StringGrid1Click(size_t row) const;

  // Packets wait on socket `index`: read them (a bounded number) and, unless
  // paused, show them.
  void ReadSocket(size_t index);
  // Decodes a received packet and shows it unless it fails to decode or the
  // filter leaves it out. True when a row was written.
  bool cap_ip1Cap(std::span<const uint8_t> packet);

  // The filter rule ("" for none) and the content rules' text.
  void SetFilter(std::string rule, std::string content) { filter_ = TPacketFilter(std::move(rule), std::move(content)); }
  const std::string& FilterRule() const { return filter_.Rule(); }

  // The packet rows (at most kMaxRows); the grid shows one empty row below.
  size_t PacketCount() const { return count_; }
  const TSnifferRow& Row(size_t row) const { return rows_[row]; }
  // The grid's cell; "" for the empty row.
  std::string Cell(size_t row, int column) const;

  bool Capturing() const { return capturing_; }
  bool Paused() const { return paused_; }
  // The errors of the last start and of reads since, newest last, as shown
  // to the user.
  const std::vector<std::string>& Errors() const { return errors_; }
  // Packets read since the last start, shown or not.
  uint64_t PacketsRead() const { return read_; }
  // The packets kept for the save, and those dropped to stay within the budget.
  size_t CapturedCount() const { return captured_.size(); }
  uint64_t CapturedDropped() const { return capturedDropped_; }
  // The memory kept at most (kCaptureBudgetBytes unless a test sets less).
  size_t CaptureBudget = kCaptureBudgetBytes;

  // The clock of the rows' time stamps (microseconds since 1970, UTC).
  std::function<uint64_t()> Clock;
  // Called after a packet row was written or the grid emptied.
  std::function<void()> RowsChanged;

 private:
  struct TCapturedPacket {
    uint64_t timeMicroseconds = 0;
    std::vector<uint8_t> bytes;
  };

  void CloseAll();
  void KeepForSave(const TSnifferRow& row);
  void ForgetCapture();

  PacketCapture& capture_;
  FileSystem& files_;
  Prompter& prompter_;
  TPacketFilter filter_;
  std::array<TSnifferRow, kMaxRows> rows_;
  size_t count_ = 0;
  uint64_t serial_ = 0;
  size_t socketCount_ = 0;
  bool capturing_ = false;
  bool paused_ = false;
  std::vector<std::string> errors_;
  std::vector<uint8_t> buffer_;
  TDecodedPacket decoded_;
  uint64_t read_ = 0;
  std::deque<TCapturedPacket> captured_;
  size_t capturedBytes_ = 0;
  uint64_t capturedDropped_ = 0;
};

}  // namespace tw
