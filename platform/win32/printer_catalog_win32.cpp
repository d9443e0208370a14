// The printer list the way the start-up report asks for it: buffers from LocalAlloc, zero-filled,
// grown to the size the spooler says it needs.
#include "platform/win32/printer_catalog_win32.h"

#include <windows.h>
#include <winspool.h>

// The ANSI calls are named as such; the spooler interface's own names are no macros here.
#undef EnumPrinters

namespace quillaven {
namespace {

// Lists printer names and asks a single printer for the name it reports. Both questions run as
// free functions through calls_, bounded by bounds_.question, and hand back copied strings, so
// nothing returned points into a spooler buffer. An empty result from calls_ means no answer in
// time, which is kept apart from a failure the spooler itself reported.
inline constexpr DWORD kListedPrinters = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;

// A zero-filled LocalAlloc buffer, freed when it goes.
class LocalBuffer {
 public:
  explicit LocalBuffer(DWORD size) : data_(size > 0 ? LocalAlloc(LPTR, size) : nullptr) {}
  ~LocalBuffer() {
    if (data_ != nullptr) LocalFree(data_);
  }
  LocalBuffer(const LocalBuffer&) = delete;
  LocalBuffer& operator=(const LocalBuffer&) = delete;
  BYTE* Get() const { return static_cast<BYTE*>(data_); }

 private:
  HLOCAL data_;
};

struct Listing {
  bool listed = false;
  int errorCode = 0;
  std::vector<std::string> names;
};

Listing ListPrinters() {
  Listing listing;
  DWORD size = 0, count = 0;
  std::unique_ptr<LocalBuffer> buffer;
  // The first round passes no buffer and size 0, and the spooler writes the size it needs into
  // size. If the list grows between two calls, the loop goes round again with the larger size.
  while (!EnumPrintersA(kListedPrinters, nullptr, 4, buffer ? buffer->Get() : nullptr, size, &size,
                        &count)) {
    const DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER) {
      listing.errorCode = static_cast<int>(error);
      return listing;
    }
    buffer = std::make_unique<LocalBuffer>(size);
  }
  // Without printers the first call succeeds with no buffer; count is then 0 and records is never
  // read.
  const auto* records = buffer ? reinterpret_cast<const PRINTER_INFO_4A*>(buffer->Get()) : nullptr;
  for (DWORD i = 0; i < count; ++i)
    if (records[i].pPrinterName != nullptr) listing.names.emplace_back(records[i].pPrinterName);
  listing.listed = true;
  return listing;
}

std::optional<std::string> AskPrinterName(std::string name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(name.data(), &printer, nullptr)) return std::nullopt;
  std::optional<std::string> reported;
  DWORD needed = 0;
  // Meant to fail: it only fills needed. If that stays 0, the buffer is null and the second call
  // is skipped.
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  LocalBuffer buffer(needed);
  if (buffer.Get() != nullptr && GetPrinterA(printer, 2, buffer.Get(), needed, &needed)) {
    const char* reportedName = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.Get())->pPrinterName;
    if (reportedName != nullptr) reported = reportedName;
  }
  ClosePrinter(printer);
  return reported;
}

std::optional<std::string> AskDefaultPrinter() {
  DWORD size = 0;
  GetDefaultPrinterA(nullptr, &size);
  if (size == 0) return std::nullopt;
  std::string name(size, '\0');
  if (!GetDefaultPrinterA(name.data(), &size)) return std::nullopt;
  name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
  return name;
}

}  // namespace

bool Win32PrinterCatalog::EnumPrinters(std::vector<std::string>& names, int& errorCode) {
  names.clear();
  const auto listing = calls_.Call<Listing>(ListPrinters, bounds_.question);
  if (!listing) {
    errorCode = kSpoolerTimeoutCode;
    return false;
  }
  if (!listing->listed) {
    errorCode = listing->errorCode;
    return false;
  }
  names = listing->names;
  return true;
}

std::optional<std::string> Win32PrinterCatalog::QueryPrinter(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // The lambda owns a copy of name, as the question may outlast this call. No answer and an answer
  // without a name both come back as nullopt.
  return calls_
      .Call<std::optional<std::string>>([name] { return AskPrinterName(name); }, bounds_.question)
      .value_or(std::nullopt);
}

std::optional<std::string> Win32PrinterCatalog::DefaultPrinter() {
  return calls_.Call<std::optional<std::string>>(AskDefaultPrinter, bounds_.question)
      .value_or(std::nullopt);
}

}  // namespace quillaven
