// The job ticket: name=value lines naming a job's data file, display name, printer and copies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/string_list.h"
#include "interfaces/text_converter.h"

namespace quillaven {

class JobTicket {
 public:
  // Reads the lines of text by the string list's rules and takes the four values out of them:
  // first line whose key matches without regard to letter case, nothing trimmed.
  explicit JobTicket(std::string_view text);

  // The whole ticket, one entry per line, in file order.
  const StringList& Params() const { return params_; }
  // Value of "name", unconverted UTF-8; empty when missing.
  const std::string& Name() const { return name_; }
  // Value of "file": the data file's path, byte for byte.
  const std::string& File() const { return file_; }
  // Value of "printer", byte for byte.
  const std::string& Printer() const { return printer_; }
  // Value of "copies" exactly as the ticket has it; empty when missing.
  const std::string& CopiesText() const { return copiesText_; }
  // Value of "copies" as a number; 1 when missing or not a number.
  std::int32_t Copies() const { return copies_; }

 private:
  StringList params_;
  std::string name_;
  std::string file_;
  std::string printer_;
  std::string copiesText_;
  std::int32_t copies_ = 1;
};

// The data file that the ticket at ticketPath names: its "file" value, byte for byte; empty when
// it names none. Throws EFOpenError ("Cannot open file <ticketPath>") when the ticket cannot be
// read.
std::string DataFileNamedBy(const std::string& ticketPath);

// The ticket of data file dataFileName: its path with ".job" appended.
std::string TicketFileNameOf(const std::string& dataFileName);

// A job's name as it is shown and given to the spooler: name extended by three blanks and then
// converted into the system's character set; empty, blanks included, when name is not
// well-formed UTF-8.
std::string ConvertedJobName(const std::string& name, const TextConverter& converter);

}  // namespace quillaven
