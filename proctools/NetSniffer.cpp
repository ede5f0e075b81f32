#include "proctools/NetSniffer.h"

#include <cstdio>

namespace tw {

namespace {

// Reads that fail are told once each in the error list; a flood of them
// must not grow it without end.
constexpr size_t kMaxErrors = 100;
// At most this many packets per notification, so one busy socket cannot
// hold the window for long.
constexpr int kReadsPerNotification = 64;

char Shown(uint8_t byte) { return byte >= 20 ? static_cast<char>(byte) : '.'; }

// "32 MB" for whole megabytes, otherwise the bytes.
std::string BytesText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

uint64_t SystemMicroseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

}  // namespace

const char* const TNetSniffer::kColumns[kColumnCount] = {"Protocol",    "Local Address",   "Local Port", "Remote Address",
                                                        "Remote Port", "Data Size(Byte)", "Data"};

THexDump HexDump(std::span<const uint8_t> payload) {
  static const char kDigits[] = "0123456789ABCDEF";
  THexDump dump;
  dump.text.reserve(payload.size());
  std::string hex, text;
  for (size_t i = 0; i < payload.size(); ++i) {
    const uint8_t byte = payload[i];
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
    hex.push_back(' ');
    text.push_back(Shown(byte));
    dump.text.push_back(Shown(byte));
    if (i % 8 == 7) {
      dump.lines.push_back(hex + "  |  " + text);
      hex.clear();
      text.clear();
    }
  }
  if (!hex.empty()) {
    hex.resize(24, ' ');
    dump.lines.push_back(hex + "  |  " + text);
  }
  return dump;
}

TNetSniffer::TNetSniffer(PacketCapture& capture, FileSystem& files, Prompter& prompter)
    : Clock(SystemMicroseconds), capture_(capture), files_(files), prompter_(prompter) {
  buffer_.reserve(kMaxPacketSize);
}

TNetSniffer::~TNetSniffer() {
  capture_.SetDataHandler(nullptr);
  CloseAll();
}

void TNetSniffer::CloseAll() {
  for (size_t i = 0; i < socketCount_; ++i) capture_.Close(i);
  socketCount_ = 0;
  capturing_ = false;
}

bool TNetSniffer::StartCapture1Click() {
  // A second start opens new sockets in place of the old ones, never beside them.
  CloseAll();
  errors_.clear();
  read_ = 0;
  paused_ = false;
  ForgetCapture();
  try {
    capture_.Startup();
  } catch (const CaptureError& error) {
    errors_.push_back(error.what());
    prompter_.Message(error.what(), kSnifferCaption, PromptIcon::Error, PromptButtons::Ok);
    return false;
  }
  const std::vector<std::string> addresses = capture_.LocalAddresses();
  if (addresses.empty()) {
    errors_.push_back(kNoAddressText);
    prompter_.Message(kNoAddressText, kSnifferCaption, PromptIcon::Error, PromptButtons::Ok);
    return false;
  }
  capture_.SetDataHandler([this](size_t index) { ReadSocket(index); });
  socketCount_ = addresses.size();
  size_t opened = 0;
  for (size_t i = 0; i < addresses.size(); ++i) {
    const auto failure = capture_.Open(i, addresses[i]);
    if (!failure) {
      ++opened;
      continue;
    }
    errors_.push_back(addresses[i] + ": " + failure->step + ": " + failure->Text());
  }
  capturing_ = opened > 0;
  if (!capturing_) {
    std::string text = "Cannot capture on any local address:";
    for (const std::string& error : errors_) text.append("\r\n").append(error);
    prompter_.Message(text, kSnifferCaption, PromptIcon::Error, PromptButtons::Ok);
    CloseAll();
  }
  return capturing_;
}

void TNetSniffer::StopCapture1Click() {
  CloseAll();
  paused_ = false;
}

void TNetSniffer::PauseResume1Click() {
  if (capturing_) paused_ = !paused_;
}

void TNetSniffer::Clear1Click() {
  count_ = 0;
  ForgetCapture();
  if (RowsChanged) RowsChanged();
}

void TNetSniffer::ReadSocket(size_t index) {
  // Packets that wait together are read on one notification: under a flood
  // the window's queue would otherwise hold one message per packet ahead of
  // the user's input.
  for (int i = 0; i < kReadsPerNotification; ++i) {
    std::string error;
    if (!capture_.Read(index, buffer_, error)) {
      if (!error.empty() && errors_.size() < kMaxErrors) errors_.push_back(error);
      return;
    }
    ++read_;
    if (!paused_) cap_ip1Cap(buffer_);
  }
}

bool TNetSniffer::cap_ip1Cap(std::span<const uint8_t> packet) {
  if (!DecodePacket(packet, decoded_)) return false;
  const auto payload = packet.subspan(decoded_.header_size, decoded_.data_size);
  if (filter_.FilterPacket(decoded_, payload)) return false;
  // Every field of the row is written: it may hold a packet of the last round.
  TSnifferRow& row = rows_[count_];
  row.proto = ProtocolText(decoded_);
  row.sourceIP = decoded_.sourceIP;
  row.SourcePort = decoded_.SourcePort;
  row.destIP = decoded_.destIP;
  row.DestPort = decoded_.DestPort;
  row.DataSize = std::to_string(decoded_.data_size);
  row.Data = PayloadText(payload);
  row.packet.assign(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(decoded_.header_size + decoded_.data_size));
  row.payloadOffset = decoded_.header_size;
  row.payloadSize = decoded_.data_size;
  row.timeMicroseconds = Clock ? Clock() : 0;
  row.serial = ++serial_;
  KeepForSave(row);
  // The packet that fills the last row ends the round: the grid starts again empty.
  count_ = count_ + 1 == kMaxRows ? 0 : count_ + 1;
  if (RowsChanged) RowsChanged();
  return true;
}

std::string TNetSniffer::Cell(size_t row, int column) const {
  if (row >= count_) return {};
  const TSnifferRow& r = rows_[row];
  switch (column) {
    case 0: return r.proto;
    case 1: return r.sourceIP;
    case 2: return r.SourcePort;
    case 3: return r.destIP;
    case 4: return r.DestPort;
    case 5: return r.DataSize;
    case 6: return r.Data;
    default: return {};
  }
}

THexDump TNetSniffer::StringGrid1Click(size_t row) const {
  if (row >= count_) return {};
  return HexDump(rows_[row].Payload());
}

void TNetSniffer::KeepForSave(const TSnifferRow& row) {
  const size_t cost = row.packet.size() + kCapturedPacketOverhead;
  while (!captured_.empty() && capturedBytes_ + cost > CaptureBudget) {
    capturedBytes_ -= captured_.front().bytes.size() + kCapturedPacketOverhead;
    captured_.pop_front();
    ++capturedDropped_;
  }
  if (cost > CaptureBudget) {
    ++capturedDropped_;
    return;
  }
  captured_.push_back({row.timeMicroseconds, row.packet});
  capturedBytes_ += cost;
}

void TNetSniffer::ForgetCapture() {
  captured_.clear();
  capturedBytes_ = 0;
  capturedDropped_ = 0;
}

void TNetSniffer::SaveCapture1Click() {
  if (captured_.empty()) {
    prompter_.Message("There are no packets to save.", kSnifferCaption, PromptIcon::Information, PromptButtons::Ok);
    return;
  }
  const auto path = prompter_.PickSaveFile(kCaptureFileName, kPcapFilter);
  if (!path) return;
  std::vector<TPcapPacket> packets;
  packets.reserve(captured_.size());
  for (const TCapturedPacket& packet : captured_) packets.push_back({packet.timeMicroseconds, packet.bytes});
  try {
    SavePcap(files_, *path, packets);
  } catch (const FileError& error) {
    prompter_.Message(error.what(), kSnifferCaption, PromptIcon::Error, PromptButtons::Ok);
    return;
  }
  if (capturedDropped_ == 0) return;
  prompter_.Message("The capture keeps at most " + BytesText(CaptureBudget) + " of packets: the oldest " +
                        std::to_string(capturedDropped_) + " packets were dropped, and the file holds the newest " +
                        std::to_string(captured_.size()) + ".",
                    kSnifferCaption, PromptIcon::Information, PromptButtons::Ok);
}

}  // namespace tw
