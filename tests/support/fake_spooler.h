// A spooler and a held file that record what the print sequence does with them, in one
// transcript shared with the log.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/held_file.h"
#include "interfaces/spooler.h"
#include "logs/tlog.h"
#include "logs/ulogs.h"

namespace quillaven::testing {

using Transcript = std::vector<std::string>;

// Records each spooler call as its name (with its argument where it has one). Calls named in
// refuse return false; Write refuses from the failWrite-th call on (counting from 1, 0: never).
class FakeSpooler : public Spooler {
 public:
  explicit FakeSpooler(Transcript& transcript) : transcript_(transcript) {}

  bool OpenPrinter(const std::string& name) override {
    return Call("OpenPrinter(" + name + ")", "OpenPrinter");
  }
  bool StartDocument(const std::string& title) override {
    titles.push_back(title);
    return Call("StartDocument", "StartDocument");
  }
  bool StartPage() override { return Call("StartPage", "StartPage"); }
  bool Write(const char* data, std::size_t size) override {
    ++writes_;
    transcript_.push_back("Write(" + std::to_string(size) + ")");
    if (failWrite != 0 && writes_ >= failWrite) return false;
    document.append(data, size);
    return true;
  }
  void EndPage() override { Call("EndPage", "EndPage"); }
  // Like CUPS, with refuseEmpty a document without bytes cannot be ended.
  bool EndDocument() override {
    const bool refused = refuseEmpty && document.empty();
    const bool ended = Call("EndDocument", "EndDocument") && !refused;
    if (ended) documents.push_back(document);
    document.clear();
    documentId_ = ended && firstId != 0 ? firstId + static_cast<int>(documents.size()) - 1 : 0;
    return ended;
  }
  int DocumentId() const override { return documentId_; }
  void CancelDocument() override {
    Call("CancelDocument", "CancelDocument");
    document.clear();
  }
  void ClosePrinter() override { Call("ClosePrinter", "ClosePrinter"); }
  void CutOffAt(std::chrono::steady_clock::time_point deadline) override {
    cutOffs.push_back(deadline);
  }
  SpoolerFailure LastFailure() const override { return meets; }

  std::set<std::string> refuse;
  // What every refused call met, as LastFailure tells it.
  SpoolerFailure meets = SpoolerFailure::kRefused;
  std::size_t failWrite = 0;
  bool refuseEmpty = false;
  // Number of the first document handed over, counting up from it; 0: documents have none.
  int firstId = 0;
  std::vector<std::string> titles;
  std::vector<std::string> documents;  // each document that was ended, byte for byte
  std::string document;                // bytes of the document being written
  std::vector<std::chrono::steady_clock::time_point> cutOffs;  // each CutOffAt's deadline

 private:
  bool Call(const std::string& entry, const std::string& name) {
    transcript_.push_back(entry);
    return refuse.count(name) == 0;
  }

  Transcript& transcript_;
  std::size_t writes_ = 0;
  int documentId_ = 0;
};

// A held file over bytes in memory; reads fail from the failRead-th on (counting from 1).
class FakeHeldFile : public HeldFile {
 public:
  explicit FakeHeldFile(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Rewind() override {
    ++rewinds;
    if (failRewind) return false;
    position_ = 0;
    return true;
  }
  std::int64_t Read(char* buffer, std::size_t size) override {
    ++reads;
    readSizes.push_back(size);
    if (failRead != 0 && reads >= failRead) return -1;
    const std::size_t n = std::min(size, bytes_.size() - position_);
    bytes_.copy(buffer, n, position_);
    position_ += n;
    return static_cast<std::int64_t>(n);
  }

  bool failRewind = false;
  std::size_t failRead = 0;
  std::size_t rewinds = 0;
  std::size_t reads = 0;
  std::vector<std::size_t> readSizes;

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// A log sink that writes "LOG <message>" into the transcript.
class TranscriptLog : public TLog {
 public:
  explicit TranscriptLog(Transcript& transcript) : TLog({kLogChannel}), transcript_(transcript) {}

 protected:
  void InternalToLog(std::uint8_t, const std::string& message) override {
    transcript_.push_back("LOG " + message);
  }

 private:
  Transcript& transcript_;
};

}  // namespace quillaven::testing
